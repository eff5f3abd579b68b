/*
 * Looks words up in the MyThes English thesaurus installed under /usr/share/mythes and checks how
 * the class behaves without its files. Load comes before Lookup and reports whether the files
 * could be used. Lookup returns a list of meanings, whose synonyms may carry a note that
 * PlainSynonym takes off.
 */
#include "platform/thesaurus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

const QString kIndex = QStringLiteral("/usr/share/mythes/th_en_US_v2.idx");
const QString kData = QStringLiteral("/usr/share/mythes/th_en_US_v2.dat");

// Notes are stripped before comparing, so "glad (similar term)" would count as "glad"; letter case
// must match.
bool anySynonym(const QList<TThesaurusMeaning> &meanings, const QString &word)
{
    for (const TThesaurusMeaning &m : meanings)
        for (const QString &s : m.Synonyms)
            if (TThesaurus::PlainSynonym(s) == word)
                return true;
    return false;
}

} // namespace

TEST(Thesaurus, LooksUpWordsInDebiansDictionary)
{
    TThesaurus thesaurus(kIndex, kData);
    ASSERT_TRUE(thesaurus.Load());
    const QList<TThesaurusMeaning> happy = thesaurus.Lookup(QStringLiteral("happy"));
    ASSERT_GE(happy.size(), 2);
    EXPECT_TRUE(happy[0].Definition.startsWith(QLatin1String("(adj)")));
    EXPECT_TRUE(anySynonym(happy, QStringLiteral("glad")));
    // Any letter case, blanks around it; an unknown word or none gives nothing.
    EXPECT_EQ(thesaurus.Lookup(QStringLiteral(" Happy ")).size(), happy.size());
    EXPECT_TRUE(thesaurus.Lookup(QStringLiteral("qzxqzx")).isEmpty());
    EXPECT_TRUE(thesaurus.Lookup(QString()).isEmpty());
    // A word of 500 letters must simply not be found, like any unknown one.
    EXPECT_TRUE(thesaurus.Lookup(QString(500, u'a')).isEmpty());
}

TEST(Thesaurus, MissingFilesGiveNothing)
{
    QTemporaryDir dir;
    TThesaurus missing(dir.filePath(QStringLiteral("th.idx")), dir.filePath(QStringLiteral("th.dat")));
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(missing.Lookup(QStringLiteral("happy")).isEmpty());
}

TEST(Thesaurus, PlainSynonymDropsTheNote)
{
    EXPECT_EQ(TThesaurus::PlainSynonym(QStringLiteral("willing (similar term)")), QStringLiteral("willing"));
    EXPECT_EQ(TThesaurus::PlainSynonym(QStringLiteral("glad")), QStringLiteral("glad"));
    // A text that is all note stays whole, since stripping it would leave nothing.
    EXPECT_EQ(TThesaurus::PlainSynonym(QStringLiteral("(adj)")), QStringLiteral("(adj)"));
}
