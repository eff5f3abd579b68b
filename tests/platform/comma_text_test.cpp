/*
 * Checks that comma text splits into the right items and that written lists read back unchanged.
 */
#include "platform/comma_text.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(CommaText, ParseTable)
{
    struct Case {
        const char *text;
        QStringList items;
    };
    // A blank parts items like a comma, a comma at the end adds an empty item, and a quote left
    // open runs to the end.
    const Case cases[] = {
        {"Common,Font,\"Tables & lists\",ESIs", {"Common", "Font", "Tables & lists", "ESIs"}},
        {"a b", {"a", "b"}},
        {" a , b ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"open", {"open"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCommaText(c.text), c.items);
    }
}

TEST(CommaText, WritesWhatItReadsBack)
{
    // A list of one empty item must be written as a quoted empty text, since empty text reads as
    // no items.
    const QList<QStringList> lists = {
        {"Common", "Tables & lists", "Misc. functions"}, {"a,b", "say \"hi\"", ""}, {""}, {}, {"x"}};
    for (const QStringList &l : lists) {
        SCOPED_TRACE(MakeCommaText(l).toStdString());
        EXPECT_EQ(ParseCommaText(MakeCommaText(l)), l);
    }
    EXPECT_EQ(MakeCommaText({"Common", "Tables & lists"}), "Common,\"Tables & lists\"");
}
