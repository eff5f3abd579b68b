/*
 * Checks two string helpers: the cut at the last delimiter and the case-sensitive list lookup.
 */
#include "shell/common/text_cuts.h"

#include <gtest/gtest.h>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(StringHelpers, CutAtLastDelimiterAndExactIndex)
{
    EXPECT_EQ(CutAtLastDelimiter('#', "page.htm#a#b"), "page.htm#a");
    EXPECT_EQ(CutAtLastDelimiter('#', "page.htm"), "page.htm");
    EXPECT_EQ(CutAtLastDelimiter('#', "#top"), "");
    // The spelling a.htm differs, and A.htm stands twice, so index 1 wins over 3.
    const QStringList list{"a.htm", "A.htm", "b.htm", "A.htm"};
    EXPECT_EQ(IndexOfExact(list, "A.htm"), 1);
    EXPECT_EQ(IndexOfExact(list, "B.htm"), -1);
    EXPECT_EQ(IndexOfExact({}, ""), -1);
}
