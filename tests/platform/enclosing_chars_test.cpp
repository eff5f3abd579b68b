/*
 * Checks that one enclosing character at most goes from each end, even when only one end has it.
 */
#include "platform/enclosing_chars.h"

#include <gtest/gtest.h>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(StringHelpers, StripEnclosingCharTakesOneFromEachEnd)
{
    // A lone quote is both first and last character, yet leaves empty text.
    struct Case {
        const char *text, *stripped;
    } cases[] = {
        {"\"a.gif\"", "a.gif"}, {"\"a.gif", "a.gif"}, {"a.gif\"", "a.gif"}, {"\"\"x\"\"", "\"x\""},
        {"\"", ""},             {"", ""},            {"a\"b", "a\"b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StripEnclosingChar(c.text, '"'), c.stripped) << c.text;
}
