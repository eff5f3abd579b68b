// The highlighting scheme components the main window holds: each serves every
// document editor of its language and keeps the display settings (the style
// string) that the settings load hands it.
#pragma once

#include <QString>

#include <memory>

class TSyntaxEditorParser;

namespace orv {

class TSyntaxEditorParser {
public:
    explicit TSyntaxEditorParser(const QString &name);
    ~TSyntaxEditorParser();
    TSyntaxEditorParser(const TSyntaxEditorParser &) = delete;
    TSyntaxEditorParser &operator=(const TSyntaxEditorParser &) = delete;

    QString Name() const { return FName; }
    void SetStyleString(const QString &styles) { FStyles = styles; }
    QString StyleString() const { return FStyles; }

    // The scheme the editors attach, filled from the shipped scheme of this name
    // on first use. A scheme that cannot be read stays empty (plain text) and
    // LoadError says why.
    ::TSyntaxEditorParser &Scheme();
    QString LoadError() const { return FLoadError; }

private:
    QString FName;
    QString FStyles;
    QString FLoadError;
    std::unique_ptr<::TSyntaxEditorParser> FScheme;
};

} // namespace orv
