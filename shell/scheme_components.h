// A stand-in for the highlighting scheme components the main window holds,
// until the scheme component itself is built: it keeps the display settings
// (the style string) that the settings load hands it and gives them back.
#pragma once

#include <QString>

namespace orv {

class TSyntaxEditorParser {
public:
    explicit TSyntaxEditorParser(const QString &name) : FName(name) {}

    QString Name() const { return FName; }
    void SetStyleString(const QString &styles) { FStyles = styles; }
    QString StyleString() const { return FStyles; }

private:
    QString FName;
    QString FStyles;
};

} // namespace orv
