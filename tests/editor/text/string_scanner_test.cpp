/*
 * Checks that scanner positions count from 1, stop one past the last character and read as zero
 * there.
 */
#include "editor/text/string_scanner.h"

#include <gtest/gtest.h>

TEST(StringScanner, StepsToOnePastTheEndAndGivesZeroThere)
{
    TStringScanner scanner("ab");
    EXPECT_EQ(scanner.Position(), 1);
    EXPECT_EQ(scanner.CurrentChar(), u'a');
    scanner.NextChar();
    EXPECT_EQ(scanner.CurrentChar(), u'b');
    EXPECT_FALSE(scanner.AtEnd());
    scanner.NextChar();
    EXPECT_TRUE(scanner.AtEnd());
    EXPECT_EQ(scanner.CurrentChar(), 0);
    // A further step changes nothing, so two characters leave the position at 3.
    scanner.NextChar();
    EXPECT_EQ(scanner.Position(), 3);

    // An empty text starts at 0, already at its end.
    scanner.SetText(QString());
    EXPECT_EQ(scanner.Position(), 0);
    EXPECT_TRUE(scanner.AtEnd());
    EXPECT_EQ(scanner.CurrentChar(), 0);

    scanner.SetText("xyz");
    scanner.SetPosition(3);
    EXPECT_EQ(scanner.CurrentChar(), u'z');
}
