/*
 * Looks up the meanings and synonyms of a word in a MyThes index and data file. The constructor
 * only stores the paths; the first Lookup of a word that is not blank opens the files through
 * Load. Lookup then hands the trimmed word to lookupExact, which needs the FThes and FLatin1 that
 * Load has set.
 */
#include "platform/thesaurus.h"

#include <QFileInfo>

#include <mythes.hxx>

namespace orv {

TThesaurus::TThesaurus(const QString &indexFile, const QString &dataFile)
    : FIndexFile(indexFile), FDataFile(dataFile)
{
}

TThesaurus::~TThesaurus() = default;

bool TThesaurus::Load()
{
    if (FTried)
        return FThes != nullptr;
    // Set before the checks, so that a failed load is not tried again for each word.
    FTried = true;
    // MyThes reports unreadable files only on stderr: look first.
    if (!QFileInfo(FIndexFile).isReadable() || !QFileInfo(FDataFile).isReadable())
        return false;
    auto thes = std::make_unique<MyThes>(QFile::encodeName(FIndexFile).constData(),
                                         QFile::encodeName(FDataFile).constData());
    const char *encoding = thes->get_th_encoding();
    if (!encoding)
        return false;
    // Decides both how the key is encoded and how the returned strings are read.
    FLatin1 = qstricmp(encoding, "UTF-8") != 0;
    FThes = std::move(thes);
    return true;
}

QList<TThesaurusMeaning> TThesaurus::lookupExact(const QString &word)
{
    const QByteArray key = FLatin1 ? word.toLatin1() : word.toUtf8();
    if (key.isEmpty() || key.size() >= 200)
        return {};
    const auto text = [this](const char *s) { return FLatin1 ? QString::fromLatin1(s) : QString::fromUtf8(s); };
    mentry *meanings = nullptr;
    const int count = FThes->Lookup(key.constData(), int(key.size()), &meanings);
    QList<TThesaurusMeaning> result;
    for (int i = 0; i < count; ++i) {
        TThesaurusMeaning meaning;
        meaning.Definition = text(meanings[i].defn ? meanings[i].defn : "");
        for (int k = 0; k < meanings[i].count; ++k)
            if (meanings[i].psyns[k])
                meaning.Synonyms << text(meanings[i].psyns[k]);
        result << meaning;
    }
    // Must come after the loop: it frees the strings in meanings, of which the result holds its
    // own copies.
    if (meanings)
        FThes->CleanUpAfterLookup(&meanings, count);
    return result;
}

QList<TThesaurusMeaning> TThesaurus::Lookup(const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || !Load())
        return {};
    QList<TThesaurusMeaning> result = lookupExact(trimmed);
    // The word as given goes first; lower case is a second try, skipped when it would repeat the
    // same key.
    if (result.isEmpty() && trimmed.toLower() != trimmed)
        result = lookupExact(trimmed.toLower());
    return result;
}

QString TThesaurus::PlainSynonym(const QString &entry)
{
    QString word = entry;
    if (word.endsWith(u')')) {
        // Only the last group is cut: "big (a) (b)" gives "big (a)".
        const qsizetype open = word.lastIndexOf(QLatin1String(" ("));
        if (open > 0)
            word.truncate(open);
    }
    return word.trimmed();
}

} // namespace orv
