/*
 * Checks the turning of mixed line ends into single CRs, for a whole text and for a text cut into
 * pieces, along with a few small helpers. Table cases pin the joining of CR LF and LF CR pairs,
 * then the cut points that keep such pairs whole. A seeded random test ties the two together:
 * cutting by NormalizedChunkLength and normalising each piece must give what normalising the whole
 * text gives.
 */
#include "editor/text/text_routines.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Takes code units as a list, so a 0 becomes a character of the string instead of ending it.
QString U(std::initializer_list<char16_t> chars)
{
    QString s;
    for (char16_t c : chars)
        s.append(QChar(c));
    return s;
}

} // namespace

TEST(NormalizeText, LineEndsAndControlCharacters)
{
    struct Case {
        const char *name;
        QString in;
        QString out;
    };
    // Pairs are taken from the left and a character joins only one: in LF CR LF the first two make
    // one CR and the last LF another.
    const Case cases[] = {
        {"mixed pairs", U({'a', CR, LF, 'b', LF, CR, 'c', LF, 'd'}), U({'a', CR, 'b', CR, 'c', CR, 'd'})},
        {"final LF", U({'a', LF}), U({'a', CR})},
        {"final CR LF", U({'a', CR, LF}), U({'a', CR})},
        {"final LF CR", U({'a', LF, CR}), U({'a', CR})},
        {"lone CRs", U({CR, CR, 'x', CR}), U({CR, CR, 'x', CR})},
        {"CR LF CR LF", U({CR, LF, CR, LF}), U({CR, CR})},
        {"LF LF", U({LF, LF}), U({CR, CR})},
        {"CR CR LF", U({CR, CR, LF}), U({CR, CR})},
        {"LF CR LF", U({LF, CR, LF}), U({CR, CR})},
        // Control characters stay as they are, so they survive loading and saving.
        {"NUL BEL ESC kept", U({0, 'a', 7, 27, TAB, 0}), U({0, 'a', 7, 27, TAB, 0})},
        {"high characters", QString::fromUtf8("\xC3\xBC\xE2\x82\xAC"), QString::fromUtf8("\xC3\xBC\xE2\x82\xAC")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizeText(c.in), c.out);
        // The 0xFFFF filling makes the check for a closing 0 meaningful, and the extra element
        // holds that 0 when nothing gets shorter.
        std::vector<char16_t> dest(size_t(c.in.size()) + 1, 0xFFFF);
        const qsizetype n = NormalizeText(dest.data(), QStringView(c.in).utf16(), c.in.size());
        EXPECT_EQ(n, c.out.size());
        EXPECT_EQ(dest[size_t(n)], 0);
    }
}

TEST(NormalizeText, PairIsJoinedOnlyInsideTheSpan)
{
    const QString text = U({'a', CR, LF, 'b'});
    char16_t dest[4];
    EXPECT_EQ(NormalizeText(dest, QStringView(text).utf16(), 2), 2); // a, CR: the LF lies outside
    EXPECT_EQ(dest[1], CR);
}

TEST(NormalizedChunkLength, NeverCutsAPairAndLeavesACrForTheNextPiece)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype limit;
        qsizetype expected;
    };
    // Two steps can add up: in a, b, LF, CR, LF with limit 4 the final CR is left out, then the LF
    // that pairs with it, giving 2. In the CR LF CR LF run the LF already belongs to the CR before
    // it, so the cut stays at 3.
    const Case cases[] = {
        {"fits", "abcdef", 8, 6},
        {"plain cut", "abcdefgh", 4, 4},
        {"limit on a CR", U({'a', 'b', 'c', CR, 'x'}), 4, 3},
        {"limit on CR of CR LF", U({'a', 'b', 'c', CR, LF}), 4, 3},
        {"limit on LF of LF CR", U({'a', 'b', 'c', LF, CR}), 4, 3},
        {"LF not followed by CR", U({'a', 'b', 'c', LF, 'x'}), 4, 4},
        {"CR LF inside", U({'a', 'b', CR, LF, 'x'}), 4, 4},
        {"LF CR straddled after CR rule", U({'a', 'b', LF, CR, LF}), 4, 2},
        {"CR LF CR LF run", U({'a', CR, LF, CR, LF, 'x'}), 4, 3},
        {"LF LF run", U({'a', 'b', LF, LF, 'x'}), 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizedChunkLength(QStringView(c.text).utf16(), c.text.size(), c.limit), c.expected);
    }
}

TEST(NormalizedChunkLength, PiecesNormaliseLikeTheWhole)
{
    std::mt19937 rng(7);
    const char16_t alphabet[] = {'a', CR, LF, CR, LF, 'b'};
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int n = int(rng() % 40);
        for (int i = 0; i < n; ++i)
            text.append(QChar(alphabet[rng() % 6]));
        // At least 3, since a cut can give back two characters and must still leave one.
        const qsizetype limit = 3 + rng() % 6;
        QString pieces;
        for (qsizetype pos = 0; pos < text.size();) {
            const qsizetype len = NormalizedChunkLength(QStringView(text).utf16() + pos, text.size() - pos, limit);
            // A length of 0 would keep pos in place and loop forever, so the test stops here.
            ASSERT_GT(len, 0);
            ASSERT_LE(len, limit);
            pieces += NormalizeText(QStringView(text).mid(pos, len));
            pos += len;
        }
        ASSERT_EQ(pieces, NormalizeText(text)) << "round " << round;
    }
}

TEST(TextRoutines, SmallHelpers)
{
    EXPECT_EQ(OrderRange(std::pair<int, int>(7, 3)), (std::pair<int, int>(3, 7)));
    EXPECT_EQ(OrderRange(std::pair<int, int>(3, 7)), (std::pair<int, int>(3, 7)));
    EXPECT_EQ(Min(4, -2), -2);
    EXPECT_EQ(ReverseString(u"abc"), "cba");
    EXPECT_EQ(ReverseString(u""), "");
    const TCharSet set = CharSetFromString(QString::fromUtf8(">|\xE2\x82\xAC"));
    EXPECT_TRUE(set.test('>'));
    EXPECT_TRUE(set.test('|'));
    EXPECT_TRUE(set.test(0xFF)); // the euro sign counts as U+00FF
    EXPECT_FALSE(set.test('a'));
    EXPECT_EQ(set.count(), 3u);
}
