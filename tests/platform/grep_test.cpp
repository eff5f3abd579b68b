#include "platform/grep.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Hit {
    qsizetype start, end;
    QString text;
    bool operator==(const Hit &) const = default;
};

void PrintTo(const Hit &h, std::ostream *os)
{
    *os << '(' << h.start << ',' << h.end << ",\"" << h.text.toStdString() << "\")";
}

// Every match Find reports, until it says false (at most 20).
std::vector<Hit> allMatches(TGrep &grep)
{
    std::vector<Hit> hits;
    while (hits.size() < 20 && grep.Find()) {
        const TSubRegExp &m = grep.GetSub(0);
        hits.push_back({m.StartPos, m.EndPos, m.Text});
    }
    return hits;
}

std::vector<Hit> matches(const QString &pattern, const QString &text)
{
    TGrep grep;
    grep.SetRegExp(pattern);
    grep.SetText(text);
    return allMatches(grep);
}

const QChar yuml(0xFF);
const QString zhong = QStringLiteral("中");

// The link collector's pattern for a tag and an attribute, each letter as a
// bracket pair of its two cases.
QString linkPattern()
{
    const QString y(yuml);
    return QStringLiteral("(<[Aa][^>]* [Hh][Rr][Ee][Ff]=\"([#-") + y + QStringLiteral("! ]+)\"[^>]*>)|(<[Aa][^>]* [Hh][Rr][Ee][Ff]=([#-=?-[]-")
           + y + QStringLiteral("!]+)[^>]*>)");
}

} // namespace

TEST(Grep, SuccessiveMatches)
{
    const QString surrogatePair = QString::fromUcs4(U"\U0001F600");
    struct Case {
        QString pattern, text;
        std::vector<Hit> hits;
    } cases[] = {
        // An empty match, then the match after it; the search stops at the end.
        {"a*", "baa", {{1, 1, ""}, {2, 4, "aa"}}},
        // "^" stands at every search start.
        {"^a", "aaa", {{1, 2, "a"}, {2, 3, "a"}, {3, 4, "a"}}},
        // An empty match ahead of the position is not reported again.
        {"(?=a)", "ba", {{2, 2, ""}}},
        {"$", "ab", {{3, 3, ""}}},
        {"x*", surrogatePair, {{1, 1, ""}}},
        {"\\([0-9-]+\\):", "2~x(1-2): y", {{4, 10, "(1-2):"}}},
        // A class listing U+00FF takes every character above it; a literal only itself.
        {QStringLiteral("[#-") + yuml + "]+", "a" + zhong + "b", {{1, 4, "a" + zhong + "b"}}},
        {zhong, QStringLiteral("日") + zhong, {{2, 3, zhong}}},
        {QStringLiteral("[^") + yuml + "]", zhong, {}},
        {QStringLiteral("[^#-") + yuml + "]", zhong + "b", {}},
        {QStringLiteral("[") + yuml + "-]+", "-" + zhong + yuml + "a", {{1, 4, "-" + zhong + yuml}}},
        {"[\\xff]", zhong, {{1, 2, zhong}}},
        {"[a-z]", zhong, {}},
        {"[\\x{100}-\\x{4dff}]", zhong, {}},
        {QString(yuml), zhong, {}},
        // Positions count UTF-16 units; NUL, CR and LF are characters like others.
        {QStringLiteral("c"), QStringLiteral("a") + QChar(0) + "b\r\n" + surrogatePair + "c", {{8, 9, "c"}}},
        {QStringLiteral("b.."), QStringLiteral("ab\r\nc"), {{2, 5, "b\r\n"}}},
        {QString(QChar(0)) + "b", QStringLiteral("a") + QChar(0) + "b", {{2, 4, QString(QChar(0)) + "b"}}},
        {".", surrogatePair + "x", {{1, 3, surrogatePair}, {3, 4, "x"}}},
        {"a", "", {}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " on " + c.text.toStdString());
        EXPECT_EQ(matches(c.pattern, c.text), c.hits);
    }
}

TEST(Grep, GroupsComeFromTheText)
{
    TGrep grep;
    grep.SetRegExp("(a)(b)");
    grep.SetText("xab");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(1).StartPos, 2);
    EXPECT_EQ(grep.GetSub(2).Text, "b");
    const TSubRegExp &unset = grep.GetSub(3);
    EXPECT_EQ(unset.StartPos, 0);
    EXPECT_EQ(unset.EndPos, 0);
    EXPECT_EQ(unset.Text, "");
    EXPECT_THROW(grep.GetSub(10), ERegErr);
    EXPECT_THROW(grep.GetSub(-1), ERegErr);
    // After a Find that found nothing every group is unset.
    EXPECT_FALSE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 0);
    EXPECT_EQ(grep.GetSub(1).Text, "");

    // A group that took no part, and one past the nine kept.
    grep.SetRegExp("(x)|(y)(1)(2)(3)(4)(5)(6)(7)(8)(9)");
    grep.SetText("y123456789");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(1).StartPos, 0);
    EXPECT_EQ(grep.GetSub(2).Text, "y");
    EXPECT_EQ(grep.GetSub(9).Text, "7");

    // A lone surrogate matches as U+FFFD, and the group holds the text's own unit.
    const QString lone = QStringLiteral("x") + QChar(0xD800) + "y";
    grep.SetRegExp(".(y)");
    grep.SetText(lone);
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 2);
    EXPECT_EQ(grep.GetSub(0).Text, lone.mid(1));
    grep.SetRegExp("\\x{fffd}");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 2);

    // Long texts are checked in blocks: a pair across a block's end stays a pair.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString longText = QString(63, u'a') + pair + QString(66, u'b') + QChar(0xDC00) + "y";
    grep.SetText(longText);
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 132);
    EXPECT_FALSE(grep.Find());
    grep.SetRegExp("\\x{1F600}");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 64);
    EXPECT_EQ(grep.GetSub(0).Text, pair);
}

TEST(Grep, QuotedLinkValueIsGroupTwo)
{
    TGrep grep;
    grep.SetRegExp(linkPattern());
    const QString value = QStringLiteral("ş中.htm");
    grep.SetText("<p><a class=x href=\"" + value + "\">t</a> <A HREF=\"b c.htm\">");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(2).Text, value);
    EXPECT_EQ(grep.GetSub(2).StartPos, 21);
    EXPECT_EQ(grep.GetSub(4).Text, "");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(2).Text, "b c.htm");
    EXPECT_FALSE(grep.Find());
}

TEST(Grep, PatternErrors)
{
    TGrep grep;
    grep.SetRegExp("a");
    grep.SetText("aaa");
    ASSERT_TRUE(grep.Find());
    try {
        grep.SetRegExp("(a");
        FAIL() << "no error";
    } catch (const ERegErr &e) {
        EXPECT_EQ(e.text, "ERegErr: missing closing parenthesis at offset 2");
    }
    EXPECT_EQ(grep.RegExp(), "(a");
    EXPECT_FALSE(grep.Found());
    EXPECT_FALSE(grep.Find());
    EXPECT_FALSE(grep.Find());
    // The offset is the one in the pattern as written, also after a widened class.
    try {
        grep.SetRegExp(QStringLiteral("[") + yuml + "](");
        FAIL() << "no error";
    } catch (const ERegErr &e) {
        EXPECT_EQ(e.text, "ERegErr: missing closing parenthesis at offset 4");
    }
    // A good pattern afterwards works again.
    grep.SetRegExp("a+");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).Text, "aaa");
}

TEST(Grep, MatchLimitIsAnError)
{
    TGrep grep;
    grep.SetRegExp("(a+)+$");
    grep.SetText(QString(40, u'a') + "!");
    EXPECT_THROW(grep.Find(), ERegErr);
    EXPECT_FALSE(grep.Found());
    // The search is over; it starts again only when reset.
    EXPECT_FALSE(grep.Find());
}

TEST(Grep, StateAndEvents)
{
    TGrep grep;
    std::vector<bool> events;
    grep.OnGrep = [&events](TGrep &sender) { events.push_back(sender.Found()); };
    EXPECT_FALSE(grep.Find()); // neither program nor text
    grep.SetRegExp("b");
    grep.SetText("abab");
    EXPECT_TRUE(grep.Find());
    EXPECT_TRUE(grep.Find());
    EXPECT_FALSE(grep.Find());
    EXPECT_FALSE(grep.Find());
    EXPECT_EQ(events, (std::vector<bool>{false, true, true, false, false}));
    grep.Reset();
    EXPECT_FALSE(grep.Found());
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 2);
    // A new text or pattern starts over.
    grep.SetText("bb");
    EXPECT_FALSE(grep.Found());
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 1);
    grep.SetRegExp("b");
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.GetSub(0).StartPos, 1);
    // The text is the component's own copy.
    QString text = "xb";
    grep.SetText(text);
    text[1] = u'y';
    ASSERT_TRUE(grep.Find());
    EXPECT_EQ(grep.Text(), "xb");
}

TEST(Grep, WidenLatin1Classes)
{
    const QString y(yuml);
    const QString up = QStringLiteral("\\x{ff}-\\x{10ffff}");
    struct Case {
        QString pattern, widened;
    } cases[] = {
        {"[#-" + y + "]", "[#-" + y + up + "]"},
        {"[^" + y + "]", "[^" + y + up + "]"},
        {"[]" + y + "]", "[]" + y + up + "]"},
        // A "-" before "]" stays last, or it would start a range.
        {"[" + y + "-]", "[" + y + up + "-]"},
        {"[a-z" + y + "-]", "[a-z" + y + up + "-]"},
        {"[\\xff]", "[\\xff" + up + "]"},
        {"[\\xFF]", "[\\xFF" + up + "]"},
        {"[\\x{00ff}]", "[\\x{00ff}" + up + "]"},
        {"[\\377]", "[\\377" + up + "]"},
        {"[\\o{377}]", "[\\o{377}" + up + "]"},
        {"[\\N{U+FF}]", "[\\N{U+FF}" + up + "]"},
        {"[a-\\x{10ffff}]", "[a-\\x{10ffff}" + up + "]"},
        {"[[:alpha:]" + y + "]", "[[:alpha:]" + y + up + "]"},
        {"[\\Q" + y + "\\E]", "[\\Q" + y + "\\E" + up + "]"},
        {"[\\]" + y + "]", "[\\]" + y + up + "]"},
        {"[" + y + "][a][" + y + "]", "[" + y + up + "][a][" + y + up + "]"},
        // Not listing U+00FF, or not a class at all.
        {"[a-z]", "[a-z]"},
        {"[\\x{100}-\\x{200}]", "[\\x{100}-\\x{200}]"},
        {"[\\xfe]", "[\\xfe]"},
        {"[\\W]", "[\\W]"},
        {"[[:^alpha:]]", "[[:^alpha:]]"},
        {y, y},
        {"\\[" + y + "]", "\\[" + y + "]"},
        {"\\Q[" + y + "]\\E", "\\Q[" + y + "]\\E"},
        {"(?#[" + y + "])", "(?#[" + y + "])"},
        {"\\c[" + y + "]", "\\c[" + y + "]"},
        {"[" + y, "[" + y},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(WidenLatin1Classes(c.pattern), c.widened);
    }
}
