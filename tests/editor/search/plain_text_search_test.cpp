#include "editor/search/plain_text_search.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/ascii_case.h"
#include "editor/text/edit_core.h"
#include "editor/text/edit_core_hooks.h"
#include "editor/text/edit_streams.h"
#include "tests/editor/edit_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A text in an editing core and the stream the searches read it through.
struct TSearchedText {
    explicit TSearchedText(const QString &text)
    {
        LoadText(Core, text);
        Stream.SetLinePos(0, 0, 0);
    }
    qint64 Find(const QString &pattern, qint64 start, bool backward = false, bool matchCase = true,
                bool wholeWord = false)
    {
        return FindPlainText(Hooks, Stream, Core.Store().CharCount() - 1, Cache, wholeWord, matchCase, backward,
                             start, pattern);
    }
    TSyntaxEditorCore Core;
    TEdStream Stream{&Core};
    TEditCoreHooks Hooks;
    TSearchCache Cache;
};

bool isWordChar(const TEditCoreHooks &hooks, QChar c) { return hooks.CharIsInWord(c) || hooks.CharStartsWord(c); }

// What the search must give, found the slow way.
qint64 naiveFind(const TEditCoreHooks &hooks, const QString &text, const QString &pattern, qint64 start,
                 bool backward, bool matchCase, bool wholeWord)
{
    const qint64 length = text.size();
    const qint64 n = pattern.size();
    const QString t = matchCase ? text : UpperCaseAZ(text);
    const QString p = matchCase ? pattern : UpperCaseAZ(pattern);
    const auto acceptable = [&](qint64 at) {
        if (QStringView(t).mid(at, n) != p)
            return false;
        if (!wholeWord)
            return true;
        if (at > 0 && isWordChar(hooks, text[at - 1]))
            return false;
        return !(at + n < length && isWordChar(hooks, text[at + n]));
    };
    if (backward) {
        for (qint64 at = std::min(start, length) - n; at >= 0; --at) {
            if (acceptable(at))
                return at;
        }
    } else {
        for (qint64 at = std::max<qint64>(start, 0); at + n <= length; ++at) {
            if (acceptable(at))
                return at;
        }
    }
    return length;
}

} // namespace

// Random texts over a small alphabet that holds word and non-word characters,
// both letter cases, a line end, a NUL and two characters that share the last
// table entry; patterns cut from the text with their letter case shuffled, so
// that they are found in one case only. Every answer is the slow search's.
TEST(FindPlainText, AgreesWithANaiveSearch)
{
    const char16_t alphabet[] = {u'a', u'b', u'A', u'B', u'_', u' ', 13, 0, 0x4E2D, 0xFF};
    std::mt19937 random(20261215);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    TEditCoreHooks hooks;
    int found = 0;
    int total = 0;
    for (int round = 0; round < 120; ++round) {
        // Long patterns need texts longer than 256, a few texts run over several
        // rows, and some over several blocks, so that occurrences straddle them.
        const int maxPattern = round % 4 == 0 ? 300 : round % 4 == 1 ? 40 : 8;
        const int length = round % 20 == 19 ? pick(17000, 30000)
                           : round % 10 == 9 ? pick(2000, 5000)
                                             : pick(0, maxPattern + 400);
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(alphabet[pick(0, std::size(alphabet) - 1)]);
        TSearchedText searched(text);
        ASSERT_EQ(searched.Core.Text(), text);
        for (int k = 0; k < 40; ++k) {
            const int n = pick(1, maxPattern);
            QString pattern;
            if (length >= n && pick(0, 3) > 0) {
                pattern = text.mid(pick(0, length - n), n);
                for (QChar &c : pattern) {
                    if (pick(0, 5) == 0 && c.unicode() < 128 && QChar::isLetter(c.unicode()))
                        c = QChar(c.unicode() ^ 0x20);
                }
            } else {
                for (int i = 0; i < n; ++i)
                    pattern += QChar(alphabet[pick(0, std::size(alphabet) - 1)]);
            }
            const bool backward = pick(0, 1);
            const bool matchCase = pick(0, 1);
            const bool wholeWord = pick(0, 1);
            const qint64 start = pick(-2, length + 3);
            const qint64 want = naiveFind(hooks, text, pattern, start, backward, matchCase, wholeWord);
            const qint64 got = searched.Find(pattern, start, backward, matchCase, wholeWord);
            ASSERT_EQ(got, want) << "round " << round << " length " << length << " pattern length " << n
                                 << " start " << start << (backward ? " backward" : " forward")
                                 << (matchCase ? " case" : "") << (wholeWord ? " words" : "");
            found += want < length;
            ++total;
        }
    }
    // The comparison means something only when both outcomes are common.
    EXPECT_GT(found, total / 8);
    EXPECT_LT(found, total * 7 / 8);
}

TEST(FindPlainText, Cases)
{
    struct Case {
        const char16_t *Text;
        const char16_t *Pattern;
        qint64 Start;
        bool Backward;
        bool MatchCase;
        bool WholeWord;
        qint64 Want;
    };
    const Case cases[] = {
        {u"xxabcxx", u"abc", 2, false, true, false, 2},
        {u"xxabcxx", u"abc", 2, true, true, false, 7},
        {u"xxabcxx", u"abc", 5, true, true, false, 2},
        {u"aab", u"ab", 0, false, true, false, 1},
        {u"xaBcx", u"ABC", 0, false, false, false, 1},
        {u"xaBcx", u"ABC", 0, false, true, false, 5},
        {u"\u00e4", u"\u00c4", 0, false, false, false, 1},
        {u"concat", u"cat", 0, false, true, true, 6},
        {u"cats", u"cat", 0, false, true, true, 4},
        {u"cat.", u"cat", 0, false, true, true, 0},
        {u"a cat", u"cat", 0, false, true, true, 2},
        {u"a cat", u"cat", 5, true, true, true, 2},
        {u"cat a", u"cat", 5, true, true, true, 0},
        // After an occurrence touching a word, the next may overlap it.
        {u"ola la la", u"la la", 0, false, true, true, 4},
        {u"la la lax", u"la la", 9, true, true, true, 0},
        // A backward start past the end counts as the end.
        {u"abab", u"ab", 100, true, true, false, 2},
        {u"abab", u"b", 100, true, true, false, 3},
        // An empty pattern is never found, and an empty text holds nothing.
        {u"abc", u"", 0, false, true, false, 3},
        {u"abc", u"", 3, true, true, false, 3},
        {u"", u"a", 0, false, true, false, 0},
        {u"", u"a", 0, true, true, false, 0},
        // A character above U+00FF is compared whole, though it shares a table entry.
        {u"\u4e2d\u00ff\u65e5", u"\u65e5", 0, false, true, false, 2},
        {u"\u4e2d\u00ff\u65e5", u"\u00ff", 3, true, true, false, 1},
    };
    for (const Case &c : cases) {
        TSearchedText searched(QString::fromUtf16(c.Text));
        EXPECT_EQ(searched.Find(QString::fromUtf16(c.Pattern), c.Start, c.Backward, c.MatchCase, c.WholeWord), c.Want)
            << QString::fromUtf16(c.Pattern).toStdString() << " in " << QString::fromUtf16(c.Text).toStdString()
            << " from " << c.Start << (c.Backward ? " backward" : " forward");
    }
}

TEST(FindPlainText, PatternsLongerThanTheTableFindTheirText)
{
    QString pattern;
    for (int i = 0; i < 700; ++i)
        pattern += QChar(u'a' + (i * 7) % 26);
    const QString text = QString(300, u'z') + pattern + QString(50, u'z') + pattern + u'z';
    TSearchedText searched(text);
    EXPECT_EQ(searched.Find(pattern, 0), 300);
    EXPECT_EQ(searched.Find(pattern, 301), 1050);
    EXPECT_EQ(searched.Find(pattern, text.size(), true), 1050);
    EXPECT_EQ(searched.Find(pattern, 1749, true), 300);
    EXPECT_EQ(searched.Find(pattern.toUpper(), 0, false, false), 300);
}

// The tables are built once per text: find-next and a change of letter case that
// folding does not see reuse them, a new text builds them again.
TEST(FindPlainText, TablesAreBuiltOnlyForANewText)
{
    TSearchedText searched(QStringLiteral("abc ABC abc ").repeated(200));
    qint64 at = -1;
    int hits = 0;
    while ((at = searched.Find(QStringLiteral("abc"), at + 1)) < searched.Core.Store().CharCount())
        ++hits;
    EXPECT_EQ(hits, 400);
    EXPECT_EQ(searched.Cache.Builds, 1u);
    EXPECT_EQ(searched.Find(QStringLiteral("ABC"), 0, false, false), 0);
    EXPECT_EQ(searched.Cache.Builds, 1u);
    // Exact comparison needs the tables of the text as typed.
    EXPECT_EQ(searched.Find(QStringLiteral("ABC"), 0, false, true), 4);
    EXPECT_EQ(searched.Cache.Builds, 2u);
    EXPECT_EQ(searched.Find(QStringLiteral("abc"), 1, true, false), 12 * 200);
    EXPECT_EQ(searched.Find(QStringLiteral("abc"), 1, false, false), 4);
    EXPECT_EQ(searched.Cache.Builds, 2u);
    EXPECT_EQ(searched.Find(QStringLiteral("abc"), 1, false, true), 8);
    EXPECT_EQ(searched.Cache.Builds, 3u);
}

// The control answers the word tests, with the overrides it was given.
TEST(FindPlainText, WholeWordsAskTheControl)
{
    TSyntaxEditor editor;
    editor.SetLines({QStringLiteral("cat.dog cat")});
    TSyntaxEditorCore &core = editor.Core();
    TEdStream stream(&core);
    stream.SetLinePos(0, 0, 0);
    const qint64 last = core.Store().CharCount() - 1;
    EXPECT_EQ(FindPlainText(core.Hooks(), stream, last, editor.SearchCache(), true, true, false, 0, QStringLiteral("cat")), 0);
    EXPECT_EQ(stream.GetCharPos(), 0);
    editor.fn_CharIsInWord = [](QChar c) { return c.isLetter() || c == u'.'; };
    EXPECT_EQ(FindPlainText(core.Hooks(), stream, last, editor.SearchCache(), true, true, false, 0, QStringLiteral("cat")), 8);
    EXPECT_EQ(stream.GetCharPos(), 8);
}

// An occurrence that straddles the end of one stretch of stored text and the
// start of the next is found where it starts, as one inside a stretch is.
TEST(FindPlainText, OccurrencesAcrossStoredStretchesAreFound)
{
    QString text;
    for (int i = 0; text.size() < 40000; ++i)
        text += QStringLiteral("row %1 of words\r").arg(i);
    TSearchedText searched(text);
    TEditCoreHooks hooks;
    std::vector<qint64> boundaries;
    const char16_t *chars = nullptr;
    qint64 start = 0, length = 0;
    for (qint64 at = 0; searched.Core.Store().Rows().TextWindow(at, chars, start, length); at = start + length)
        boundaries.push_back(start + length);
    boundaries.pop_back();
    ASSERT_GE(boundaries.size(), 3u);
    for (const qint64 b : boundaries) {
        for (const int n : {2, 5, 9}) {
            for (int d = 1; d < n; ++d) {
                const QString pattern = text.mid(b - d, n);
                SCOPED_TRACE(pattern.toStdString());
                EXPECT_EQ(searched.Find(pattern, b - d), b - d);
                EXPECT_EQ(searched.Find(pattern, b - d - 3), naiveFind(hooks, text, pattern, b - d - 3, false, true, false));
            }
        }
    }
}

// The search inside one stretch of characters finds the first start, with and
// without letter case: at every place of short and long texts, where the
// pattern's first and last characters stand often without the rest, and past
// the eight-character steps.
TEST(FindPlainText, FindInCharsFindsTheFirstStart)
{
    const auto naive = [](const QString &hay, const QString &pattern, bool fold) -> qsizetype {
        const QString h = fold ? UpperCaseAZ(hay) : hay;
        const QString p = fold ? UpperCaseAZ(pattern) : pattern;
        for (qsizetype at = 0; at + p.size() <= h.size(); ++at)
            if (QStringView(h).mid(at, p.size()) == p)
                return at;
        return -1;
    };
    const auto find = [](const QString &hay, const QString &pattern, bool fold) {
        const QString p = fold ? UpperCaseAZ(pattern) : pattern;
        return FindInChars(reinterpret_cast<const char16_t *>(hay.utf16()), hay.size(),
                           reinterpret_cast<const char16_t *>(p.utf16()), p.size(), fold);
    };
    std::mt19937 random(107);
    const char16_t alphabet[] = {u's', u'S', u'e', u'E', u'-', u'a', 13, 0, 0x4E2D, 0x0153, 0xFF, u'['};
    int hits = 0, total = 0;
    for (int length = 0; length <= 70; ++length) {
        QString hay;
        for (int i = 0; i < length; ++i)
            hay += QChar(alphabet[random() % std::size(alphabet)]);
        for (int n = 1; n <= 11; ++n) {
            for (int from = 0; from + n <= length + 2; ++from) {
                // Taken from the text (or past its end), with letters of the other case.
                QString pattern = hay.mid(from, n);
                while (pattern.size() < n)
                    pattern += QChar(alphabet[random() % std::size(alphabet)]);
                for (QChar &c : pattern)
                    if (random() % 4 == 0 && c.unicode() < 128 && c.isLetter())
                        c = QChar(c.unicode() ^ 0x20);
                for (const bool fold : {false, true}) {
                    const qsizetype want = naive(hay, pattern, fold);
                    ASSERT_EQ(find(hay, pattern, fold), want)
                        << "length " << length << " pattern " << pattern.toStdString() << (fold ? " folded" : "");
                    hits += want >= 0;
                    ++total;
                }
            }
        }
    }
    EXPECT_GT(hits, total / 8);
    EXPECT_LT(hits, total * 7 / 8);
    // Heads and tails in place many times before the one whole occurrence.
    const QString hay = QStringLiteral("sig-namx sIg-name sxg-name ").repeated(40) + QStringLiteral("sig-name");
    EXPECT_EQ(find(hay, QStringLiteral("sig-name"), false), hay.size() - 8);
    EXPECT_EQ(find(hay, QStringLiteral("SIG-NAME"), true), 9);
    EXPECT_EQ(find(QStringLiteral("abc"), QString(), false), 0);
}
