// The thesaurus: MyThes over a data file and its index (Debian's mythes
// dictionaries), loaded when the first word is looked up.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class MyThes;

namespace orv {

struct TThesaurusMeaning {
    QString Definition;   // the part of speech and the meaning's first word, "(adj) glad"
    QStringList Synonyms; // as the file gives them, "glad", "willing (similar term)"
};

class TThesaurus {
public:
    TThesaurus(const QString &indexFile, const QString &dataFile);
    ~TThesaurus();
    TThesaurus(const TThesaurus &) = delete;
    TThesaurus &operator=(const TThesaurus &) = delete;

    // False when the files cannot be read as a thesaurus.
    bool Load();
    // The meanings of a word; the word is tried as given, then in lower case.
    QList<TThesaurusMeaning> Lookup(const QString &word);

    // The word of a synonym entry without its note: "willing (similar term)" gives "willing".
    static QString PlainSynonym(const QString &entry);

private:
    QList<TThesaurusMeaning> lookupExact(const QString &word);
    QString FIndexFile, FDataFile;
    std::unique_ptr<MyThes> FThes;
    bool FTried = false;
    bool FLatin1 = false;
};

} // namespace orv
