/*
 * Checks which quotes enclose an attribute value: double ones by default, single ones if the value
 * holds only double quotes, and &quot; inside double ones if it holds both.
 */
#include "platform/attribute_quotes.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(AttributeQuotes, TheValuesOwnQuotesSurvive)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a.gif", "\"a.gif\""},
        {"", "\"\""},
        {"it's.gif", "\"it's.gif\""},
        {"a\"b.gif", "'a\"b.gif'"},
        {"a\"b'c.htm", "\"a&quot;b'c.htm\""},
        {"\"\"'", "\"&quot;&quot;'\""},
    };
    for (const auto &[value, quoted] : cases)
        EXPECT_EQ(QuotedAttributeValue(QString::fromUtf8(value)), QString::fromUtf8(quoted)) << value;
}
