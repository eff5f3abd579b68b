/*
 * Tests the regular expression parser by compiling patterns and running them over character
 * streams, comparing the whole list of positions a match leaves and not just where it starts. The
 * table of match cases goes through search, which runs one compiled parser over one or two kinds
 * of stream and turns each outcome into a TMatch. The other tests drive the parser directly to pin
 * its error codes, its rewriting of "||", its limit on entries and its end on a stream that does
 * not move. Execute needs a successful Compile first, and a stream used again has to be rewound,
 * because a match leaves it at its end.
 */
#include "editor/search/regexp_engine.h"

#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"
#include "tests/editor/edit_test_support.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace std::literals;

namespace {

// One search outcome in a form that compares as a whole. A value left at its defaults means not
// found, which is why the tables write a failed search as {}.
struct TMatch {
    bool Found = false;
    std::vector<qint64> Entries; // 0 to the match count
    // The index of the last entry, not the size of the list: "abc" found at 1 gives the entries 1
    // 2 3 4 and a count of 3.
    int Count = 0;
    bool operator==(const TMatch &) const = default;
};

// GoogleTest picks this up when a comparison of two TMatch values fails, so the log shows the
// positions.
std::ostream &operator<<(std::ostream &out, const TMatch &m)
{
    out << (m.Found ? "found" : "not found") << " count " << m.Count << " [";
    for (qint64 e : m.Entries)
        out << ' ' << e;
    return out << " ]";
}

// Copies the parser's list after an Execute. A failed search returns before the count and
// positions are read, so it equals the {} of the tables whatever the parser still holds.
TMatch resultOf(TREParser &parser, bool found)
{
    TMatch m;
    m.Found = found;
    if (!found)
        return m;
    m.Count = parser.MatchCount();
    // Entries run from 0 to the count inclusive. The second bound keeps the index valid, since
    // GetPosition throws for 256.
    for (int i = 0; i <= m.Count && i < 256; ++i)
        m.Entries.push_back(parser.GetPosition(i));
    return m;
}

// Searches text through the editor's own stream, where the text holds no LF
// (the store turns one into a line end), and through a stream over a string.
std::vector<TMatch> search(const QString &pattern, const QString &text, qint64 start, bool forward)
{
    std::vector<TMatch> results;
    // One parser serves both streams, so the second search also shows that nothing of the first
    // remains in its list.
    TREParser parser;
    // A failed compile does not stop the helper here, but the Execute below then throws
    // reInvalidParameter, which ends the test.
    EXPECT_TRUE(parser.Compile(pattern)) << pattern.toStdString() << ": " << parser.ErrorCode();
    TFastMemoryStream memory(text);
    memory.SetCharPos(start);
    results.push_back(resultOf(parser, parser.Execute(memory, forward)));
    if (!text.contains(QChar(10))) {
        TSyntaxEditorCore core;
        LoadText(core, text);
        TEdStream stream(&core);
        // A TEdStream that was never placed in its text does not move, so this comes before the
        // start position is set.
        stream.SetLinePos(0, 0, 0);
        stream.SetCharPos(start);
        results.push_back(resultOf(parser, parser.Execute(stream, forward)));
    }
    return results;
}

// The length is passed along so that a NUL inside a pattern or text survives; read as a terminated
// string, "a\0" would shrink to "a".
QString u(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

} // namespace

TEST(TREParser, MatchLists)
{
    struct Case {
        std::u16string_view Pattern;
        std::u16string_view Text;
        // Where the stream stands before the search. Going backward it is the first place tried,
        // not a limit on where the match ends: "ab" on "abab" from 2 gives 2 to 4, while from 1
        // the attempt at 1 fails and the one at 0 matches.
        qint64 Start;
        bool Forward;
        // When found, entry 0 is the start of the match and the last entry its end. Between them,
        // atoms add the position after them: "ab*c" on "abbbc" gives 0, then 1 after the a, 4
        // after the three b's and 5 after the c. A starred character thus adds one entry however
        // often it repeats, a counted one adds an entry per round, and a group at depth 1 adds two
        // per round.
        TMatch Want;
    };
    // Repetitions take as much as they can and give back only when the rest fails, so "a.*b" on
    // "axbxb" ends at 5 and not at 3. If giving back does not help, the start moves on: "a{2,3}b"
    // on "aaaab" fails at 0, where an a follows even three a's, and matches from 1 to 5.
    const Case cases[] = {
        // Every character is an atom of its own; a quoted text is one.
        {u"abc"sv, u"xabc"sv, 0, true, {true, {1, 2, 3, 4}, 3}},
        {u"\"abc\""sv, u"xabc"sv, 0, true, {true, {1, 4}, 1}},
        {u"\"a\\\"b\""sv, u"xa\"b"sv, 0, true, {true, {1, 4}, 1}},
        // A depth-1 group leaves its start and its first inner entry.
        {u"(ab)c"sv, u"abc"sv, 0, true, {true, {0, 0, 2, 3}, 3}},
        {u"(a)(b)"sv, u"ab"sv, 0, true, {true, {0, 0, 1, 1, 2}, 4}},
        {u"((a)b)c"sv, u"abc"sv, 0, true, {true, {0, 0, 2, 3}, 3}},
        {u"x(a(b(c)))y"sv, u"xabcy"sv, 0, true, {true, {0, 1, 1, 4, 5}, 4}},
        {u"a|b"sv, u"xb"sv, 0, true, {true, {1, 2}, 1}},
        // Either order.
        {u"a||b"sv, u"ab"sv, 0, true, {true, {0, 0, 2}, 2}},
        {u"a||b"sv, u"ba"sv, 0, true, {true, {0, 0, 2}, 2}},
        {u"a||b"sv, u"a"sv, 0, true, {true, {0, 0, 1}, 2}},
        {u"a||b"sv, u"b"sv, 0, true, {true, {0, 0, 1}, 2}},
        {u"a||b||c"sv, u"cba"sv, 0, true, {true, {0, 0, 3}, 2}},
        {u"a||b||c"sv, u"bca"sv, 0, true, {true, {0, 0, 2}, 2}},
        {u"x|a||b"sv, u"xba"sv, 0, true, {true, {0, 1}, 1}},
        // Repetitions.
        {u"ab*c"sv, u"abbbc"sv, 0, true, {true, {0, 1, 4, 5}, 3}},
        {u"ab*c"sv, u"ac"sv, 0, true, {true, {0, 1, 1, 2}, 3}},
        {u"a.*b"sv, u"axbxb"sv, 0, true, {true, {0, 1, 4, 5}, 3}},
        {u"\\d+"sv, u"ab123c"sv, 0, true, {true, {2, 5}, 1}},
        {u"a?b"sv, u"b"sv, 0, true, {true, {0, 1}, 1}},
        {u"(ab)*c"sv, u"ababc"sv, 0, true, {true, {0, 0, 2, 2, 4, 5}, 5}},
        {u"(ab)+"sv, u"abab"sv, 0, true, {true, {0, 0, 2, 2, 4}, 4}},
        // Counted forms; {0} is once, {0,} and {n,} at least once and n times.
        {u"a{3}"sv, u"aaaa"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"a{3}"sv, u"aa"sv, 0, true, {}},
        {u"a{0}"sv, u"ba"sv, 0, true, {true, {1, 2}, 1}},
        {u"ba{0}c"sv, u"bc"sv, 0, true, {}},
        {u"a{1}"sv, u"ba"sv, 0, true, {true, {1, 2}, 1}},
        {u"a{0,}"sv, u"b"sv, 0, true, {}},
        {u"a{0,}"sv, u"aaa"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"a{2,}"sv, u"aaab"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"a{2,}"sv, u"ab"sv, 0, true, {}},
        {u"xa{,2}"sv, u"xaaa"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"xa{,2}"sv, u"xb"sv, 0, true, {true, {0, 1}, 1}},
        {u"xa{0,2}"sv, u"xaaa"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"xa{,0}y"sv, u"xy"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"xa{,0}y"sv, u"xay"sv, 0, true, {}},
        {u"xa{0,0}y"sv, u"xy"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"a{2,3}"sv, u"aaaa"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"a{2,3}"sv, u"aab"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"a{2,3}"sv, u"a"sv, 0, true, {}},
        {u"a{2,3}b"sv, u"aaaab"sv, 0, true, {true, {1, 2, 3, 4, 5}, 4}},
        {u"(ab){2}"sv, u"ababab"sv, 0, true, {true, {0, 0, 2, 2, 4}, 4}},
        // The end of the text is no character, and a NUL is an ordinary one.
        {u"a."sv, u"xa"sv, 0, true, {}},
        {u"a."sv, u"xab"sv, 0, true, {true, {1, 2, 3}, 2}},
        {u"a."sv, u"a\0"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"a[^x]"sv, u"a\0"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"a[^x]"sv, u"a"sv, 0, true, {}},
        {u"\\0"sv, u"a\0"sv, 0, true, {true, {1, 2}, 1}},
        {u"\\0"sv, u"a"sv, 0, true, {}},
        // Characters above U+00FF: themselves as literals, ÿ in a class.
        {u"\u4e2d"sv, u"\u65e5\u4e2d"sv, 0, true, {true, {1, 2}, 1}},
        {u"\u4e2d"sv, u"\u65e5\u4e2d"sv, 2, true, {}},
        {u"\u4e2d"sv, u"\u65e5\u00ff"sv, 0, true, {}},
        {u"[\u00ff]"sv, u"\u4e2d"sv, 0, true, {true, {0, 1}, 1}},
        {u"[^\u00ff]"sv, u"\u4e2d"sv, 0, true, {}},
        {u"[\u4e2d]"sv, u"\u00ff"sv, 0, true, {true, {0, 1}, 1}},
        {u"\\400"sv, u"A\u0100"sv, 0, true, {true, {1, 2}, 1}},
        {u"\\777"sv, u"\u01ff"sv, 0, true, {true, {0, 1}, 1}},
        {u"[\\400]"sv, u"\u4e2d"sv, 0, true, {true, {0, 1}, 1}},
        // Escapes.
        {u"\\101"sv, u"xA"sv, 0, true, {true, {1, 2}, 1}},
        {u"\\12x"sv, u"\nx"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"\\x41\\X4a"sv, u"AJ"sv, 0, true, {true, {0, 1, 2}, 2}},
        {u"\\N"sv, u"a\rb"sv, 0, true, {true, {1, 2}, 1}},
        {u"\\r"sv, u"a\nb"sv, 0, true, {true, {1, 2}, 1}},
        {u"a\\ b"sv, u"a b"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"[\\d]"sv, u"5d"sv, 0, true, {true, {1, 2}, 1}},
        {u"\\s\\w\\W"sv, u"x a."sv, 0, true, {true, {1, 2, 3, 4}, 3}},
        {u"[a-c]+"sv, u"xcab"sv, 0, true, {true, {1, 4}, 1}},
        {u"{a}"sv, u"{a}"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"a\\"sv, u"a\\"sv, 0, true, {true, {0, 1, 2}, 2}},
        // Line ends: "^" steps over one, so never matches on the first line;
        // "$" needs one and does not take it.
        {u"^b"sv, u"b"sv, 0, true, {}},
        {u"^b"sv, u"a\rb"sv, 0, true, {true, {2, 3}, 1}},
        {u"a$"sv, u"a"sv, 0, true, {}},
        {u"a$"sv, u"a\r"sv, 0, true, {true, {0, 1, 1}, 2}},
        {u"a.b"sv, u"a\rb"sv, 0, true, {}},
        {u"a[^x]b"sv, u"a\rb"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        {u"a\\nb"sv, u"a\rb"sv, 0, true, {true, {0, 1, 2, 3}, 3}},
        // Backward: each start from the last character down, each attempt forward.
        {u"ab"sv, u"abab"sv, 4, false, {true, {2, 3, 4}, 2}},
        {u"ab"sv, u"abab"sv, 2, false, {true, {2, 3, 4}, 2}},
        {u"ab"sv, u"abab"sv, 1, false, {true, {0, 1, 2}, 2}},
        {u"ab"sv, u"abab"sv, 100, false, {true, {2, 3, 4}, 2}},
        {u"a"sv, u"bab"sv, 3, false, {true, {1, 2}, 1}},
        {u"c"sv, u"bab"sv, 3, false, {}},
        {u"[ab]"sv, u"xxab"sv, 4, false, {true, {3, 4}, 1}},
        {u"a"sv, u""sv, 0, false, {}},
        {u"a"sv, u""sv, 0, true, {}},
    };
    for (const Case &c : cases) {
        // A text with an LF yields one result and the others two; each is held against the same
        // expected list, so the two streams have to agree.
        for (const TMatch &got : search(u(c.Pattern), u(c.Text), c.Start, c.Forward))
            EXPECT_EQ(got, c.Want) << u(c.Pattern).toStdString() << " on "
                                   << u(c.Text).toStdString() << " from " << c.Start
                                   << (c.Forward ? " forward" : " backward");
    }
}

TEST(TREParser, Errors)
{
    struct Case {
        std::u16string_view Pattern;
        int Code;
        // A zero-based offset into the pattern. An unclosed group is reported at the end of the
        // text, so "(a" gives 2, and a stray ")" at its own place, so "a)" gives 1. The same holds
        // after a rewrite: "a||b" grows to 21 characters, which puts a ")" behind it at 21, and a
        // "(" before it moves the end to 22.
        int Position;
    };
    const Case cases[] = {
        {u""sv, reInvalidParameter, 0},
        {u"((((((((((a))))))))))"sv, reTooManySubexpressions, 10},
        {u"(a"sv, reUnmatchedParenthesis, 2},
        {u"a)"sv, reUnmatchedParenthesis, 1},
        {u"*a"sv, reInvalidRepeat, 1},
        {u"a|?"sv, reInvalidRepeat, 3},
        {u"(a*)*"sv, reInvalidRepeat, 4},
        {u"^*"sv, reInvalidRepeat, 1},
        {u"^{2}"sv, reInvalidRepeat, 1},
        {u"a{0}*"sv, reNestedRepeat, 4},
        {u"a**"sv, reNestedRepeat, 2},
        {u"a{2}+"sv, reNestedRepeat, 4},
        {u"[z-a]"sv, reInvalidRange, 4},
        {u"[a-]"sv, reInvalidRange, 3},
        {u"[a-"sv, reInvalidRange, 3},
        {u"a{}"sv, reInvalidRange, 2},
        {u"a{,}"sv, reInvalidRange, 3},
        {u"a{3,2}"sv, reInvalidRange, 5},
        {u"a{2"sv, reInvalidRange, 3},
        {u"[]"sv, reUnmatchedBracket, 1},
        {u"[a"sv, reUnmatchedBracket, 2},
        {u"[^]"sv, reUnmatchedBracket, 2},
        {u"\\xg"sv, reHexDigitExpected, 2},
        {u"[\\x]"sv, reHexDigitExpected, 3},
        {u"\"abc"sv, reQuoteExpected, 4},
        // Positions after a rewrite are those of the rewritten text, here
        // "(((a)(b)?)|((b)(a)?))" and then the ")".
        {u"a||b)"sv, reUnmatchedParenthesis, 21},
        {u"(a||b"sv, reUnmatchedParenthesis, 22},
    };
    for (const Case &c : cases) {
        TREParser parser;
        const QString pattern = u(c.Pattern);
        EXPECT_FALSE(parser.Compile(pattern)) << pattern.toStdString();
        EXPECT_EQ(parser.ErrorCode(), c.Code) << pattern.toStdString();
        EXPECT_EQ(parser.ErrorPosition(), c.Position) << pattern.toStdString();
        // The failed pattern is compiled, and reported, again.
        EXPECT_FALSE(parser.Compile(pattern)) << pattern.toStdString();
        // The shortcut for an unchanged pattern must not turn a repeated failure into a success or
        // lose its code.
        EXPECT_EQ(parser.ErrorCode(), c.Code) << pattern.toStdString();
    }
    EXPECT_EQ(TREParser::ErrorText(reQuoteExpected), QStringLiteral("' expected"));
    EXPECT_EQ(TREParser::ErrorText(reNoErrors), QStringLiteral("No errors detected"));
}

// The rewritten form spells out both orders, each with its second operand optional. That is why
// "a||b" also matches a lone a or a lone b.
TEST(TREParser, RewritesEitherOrderIntoGroups)
{
    TREParser parser;
    ASSERT_TRUE(parser.Compile(QStringLiteral("x|a||b")));
    // "||" binds tighter than "|", so the x stays outside the new groups.
    EXPECT_EQ(parser.PatternText(), QStringLiteral("x|(((a)(b)?)|((b)(a)?))"));
    ASSERT_TRUE(parser.Compile(QStringLiteral("(ab)||c")));
    // An operand that is already a group is not wrapped again: "(ab)" is used as it stands, while
    // the bare c becomes "(c)".
    EXPECT_EQ(parser.PatternText(), QStringLiteral("(((ab)(c)?)|((c)(ab)?))"));
    EXPECT_EQ(parser.ErrorCode(), reNoErrors);
}

// Nothing compiled, a failed compile and an index past the list are errors, not
// searches of an old program.
TEST(TREParser, SearchingWithoutAProgramIsAnError)
{
    TREParser parser;
    const QString text = QStringLiteral("abc");
    TFastMemoryStream stream(text);
    // True only if Execute throws and the exception, the parser's stored code and the message all
    // agree. A search that returns normally, found or not, counts as false.
    const auto failsWith = [&](int code) {
        try {
            parser.Execute(stream, true);
        } catch (const ERegExprError &e) {
            return e.Code() == code && parser.ErrorCode() == code && e.Message() == TREParser::ErrorText(code);
        }
        return false;
    };
    EXPECT_TRUE(failsWith(reInvalidParameter));
    ASSERT_TRUE(parser.Compile(QStringLiteral("b")));
    EXPECT_TRUE(parser.Execute(stream, true));
    // The code left by the failed search above has been cleared.
    EXPECT_EQ(parser.ErrorCode(), 0);
    // The b of "abc" lies from 1 to 2, and the stream is left at the end of the match.
    EXPECT_EQ(stream.GetCharPos(), 2);
    EXPECT_FALSE(parser.Compile(QStringLiteral("b[")));
    // From the start of the text, a leftover program for "b" would find its match again and not
    // throw, so the next check would notice it.
    stream.SetCharPos(0);
    EXPECT_TRUE(failsWith(reInvalidParameter));
    // The valid indexes are 0 to 255, and they do not depend on the last match: 256 throws, while
    // an unused entry reads as -1.
    EXPECT_THROW(parser.GetPosition(256), ERegExprError);
    EXPECT_EQ(parser.GetPosition(255), -1);
}

// At most 255 positions in one attempt: a repeated group over a long text runs
// out of entries and says so.
TEST(TREParser, TooManyEntriesIsAnIndexRangeError)
{
    // Each round of "(ab)" adds two entries, so 127 rounds use 254 and the 128th needs one too
    // many. With 5120 rounds available, the limit is reached long before the text ends.
    const QString text = QStringLiteral("ab").repeated(5 * 1024);
    TSyntaxEditorCore core;
    LoadText(core, text);
    TEdStream stream(&core);
    stream.SetLinePos(0, 0, 0);
    TREParser parser;
    ASSERT_TRUE(parser.Compile(QStringLiteral("(ab)*")));
    try {
        parser.Execute(stream, true);
        // Reached only if Execute returns, whatever its result.
        ADD_FAILURE() << "no error";
    } catch (const ERegExprError &e) {
        EXPECT_EQ(e.Code(), reIndexRangeError);
        EXPECT_EQ(e.Message(), QStringLiteral("Index range error"));
        EXPECT_EQ(parser.ErrorCode(), reIndexRangeError);
    }

    // 255 atoms fit, 256 do not.
    ASSERT_TRUE(parser.Compile(QString(255, u'a')));
    // Longer than both patterns, so the 256 atoms fail for want of entries and not for want of
    // characters.
    const QString as300(300, u'a');
    TFastMemoryStream as(as300);
    EXPECT_TRUE(parser.Execute(as, true));
    EXPECT_EQ(parser.MatchCount(), 255);
    EXPECT_EQ(parser.GetPosition(255), 255);
    ASSERT_TRUE(parser.Compile(QString(256, u'a')));
    // The match before left the stream at 255. From there only 45 characters remain, and the
    // search would run out of text before it ran out of entries.
    as.SetCharPos(0);
    EXPECT_THROW(parser.Execute(as, true), ERegExprError);
}

// Backtracking lives on the heap: a pattern of many thousand optional pieces
// matches without exhausting the call stack.
TEST(TREParser, LongPatternsBacktrackOnTheHeap)
{
    TREParser parser;
    // At the first two places no piece takes a character and the b fails, so the stacked
    // alternatives have to be worked through each time.
    ASSERT_TRUE(parser.Compile(QStringLiteral("a?").repeated(20000) + u'b'));
    const QString text = QStringLiteral("xxb");
    TFastMemoryStream stream(text);
    ASSERT_TRUE(parser.Execute(stream, true));
    // Skipped optional pieces leave no entry; otherwise 20000 of them would overrun the list. Only
    // the b counts, from 2 to 3.
    EXPECT_EQ(parser.MatchCount(), 1);
    EXPECT_EQ(parser.GetPosition(0), 2);
    EXPECT_EQ(parser.GetPosition(1), 3);
}

// The same pattern is not compiled again; a different one is.
TEST(TREParser, RecompilesOnlyAChangedPattern)
{
    TREParser parser;
    ASSERT_TRUE(parser.Compile(QStringLiteral("a||b")));
    // PatternText holds the rewritten form and not the "a||b" handed in, and compiling that same
    // input again has to leave it unchanged.
    const QString rewritten = parser.PatternText();
    ASSERT_TRUE(parser.Compile(QStringLiteral("a||b")));
    EXPECT_EQ(parser.PatternText(), rewritten);
    ASSERT_TRUE(parser.Compile(QStringLiteral("c")));
    EXPECT_EQ(parser.PatternText(), QStringLiteral("c"));
}

// A stream that was never placed in its text does not move: the search ends.
TEST(TREParser, AStreamThatDoesNotMoveEndsTheSearch)
{
    TSyntaxEditorCore core;
    LoadText(core, QStringLiteral("xxab"));
    TEdStream stream(&core);
    TREParser parser;
    // Each pattern would match at 2 in a placed stream, so a false result comes from the stream
    // standing still. The three begin differently, with a literal, a class and an alternation, and
    // each has to notice this or the search would not end.
    for (const char *pattern : {"ab", "[ab]", "a.|b"}) {
        ASSERT_TRUE(parser.Compile(QString::fromLatin1(pattern)));
        EXPECT_FALSE(parser.Execute(stream, true)) << pattern;
    }
}
