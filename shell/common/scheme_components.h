// The highlighting scheme components the main window holds: each serves every
// document editor of its language and keeps the display settings (the style
// string) that the settings load hands it.
#pragma once

#include <QString>

#include <functional>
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
    // Keeps the display settings read from the settings key; a loaded scheme takes
    // them at once, the others when they load.
    void SetStyleString(const QString &styles, const QString &key = QString());
    // What the settings file gets back: the loaded scheme's current form, else
    // the kept string unchanged.
    QString StyleString() const;
    // Told once of a kept string the scheme could not read, naming its key; the
    // scheme stays as the reading left it.
    std::function<void(const QString &message)> OnStyleError;
    // The configuration folder, where a scheme's registry copy would be written.
    void SetConfigDir(const QString &folder);

    // The scheme the editors attach, filled from the shipped scheme of this name
    // on first use. A scheme that cannot be read stays empty (plain text) and
    // LoadError says why.
    ::TSyntaxEditorParser &Scheme();
    QString LoadError() const { return FLoadError; }

private:
    void applyStyles();

    QString FName;
    QString FStyles;
    QString FStyleKey;
    QString FConfigDir;
    bool FStyleErrorShown = false;
    QString FLoadError;
    std::unique_ptr<::TSyntaxEditorParser> FScheme;
};

} // namespace orv
