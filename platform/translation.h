// Run-time translation of user-visible texts from the program's dictionary file.
//
// The dictionary file is UTF-8 text. "[<language number> <name>]" starts the
// section of one interface language (the number is the one stored in
// [Options] Language; the name is optional). Each entry is "English=translation".
// Blanks around either side are dropped; inside either side "\s" is a blank
// (for one at either end), "\=" an equals sign, "\n" a line feed, "\t" a TAB and
// "\\" a backslash. ";" starts a comment line. Where an English text occurs twice
// in a language the first entry wins; lines that are none of these are skipped.
#pragma once

#include "platform/delphi_format.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <initializer_list>

namespace orv {

class TTranslationDictionary {
public:
    // False when the file cannot be read; the dictionary is then empty.
    bool LoadFromFile(const QString &fileName);
    void LoadFromText(const QString &text);
    void Clear();

    // Line numbers (from 1) that were skipped by the last load.
    const QList<int> &SkippedLines() const { return FSkipped; }

    void SetLanguage(int language) { FLanguage = language; }
    int Language() const { return FLanguage; }
    QList<int> Languages() const { return FNames.keys(); }
    QString LanguageName(int language) const { return FNames.value(language); }

    // The translation in the current language, or the text itself when there is none.
    QString Lookup(const QString &text) const;

private:
    QHash<int, QHash<QString, QString>> FEntries;
    QMap<int, QString> FNames;
    QList<int> FSkipped;
    int FLanguage = 1;
};

// The dictionary Translate uses; none means every text stays as it is. The
// dictionary must outlive its use here.
void SetActiveDictionary(const TTranslationDictionary *dictionary);
const TTranslationDictionary *ActiveDictionary();

QString Translate(const QString &text);

// Translates a pattern and fills its "%s", "%d" and "%0:s" placeholders. A
// translated pattern that does not fit the arguments falls back to the English one.
QString TranslateFormat(const QString &pattern, std::initializer_list<FormatArg> args);

} // namespace orv
