/*
 * Checks how a wizard's result is split into an opening and a closing part, and how a closing
 * tag's search pattern is built from a tag's text.
 */
#include "shell/common/wizard_exchange.h"

#include <gtest/gtest.h>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(SplitWizardResult, AtTheResultOrAllBefore)
{
    // The text has 7 characters: 3 cuts after the first tag, while 7 and anything larger put
    // everything into the opening part.
    struct Case {
        int result;
        QString opening, closing;
    } cases[] = {
        {0, "", "<b></b>"}, {3, "<b>", "</b>"}, {7, "<b></b>", ""}, {8, "<b></b>", ""}, {1000, "<b></b>", ""},
    };
    for (const Case &c : cases) {
        QString opening, closing;
        SplitWizardResult(QStringLiteral("<b></b>"), c.result, opening, closing);
        EXPECT_EQ(opening, c.opening) << c.result;
        EXPECT_EQ(closing, c.closing) << c.result;
    }
    EXPECT_EQ(FirstTagOf(QStringLiteral("<b><i>")), "<b>");
    EXPECT_EQ(FirstTagOf(QStringLiteral("text")), "text");
}

TEST(ClosingTagPattern, NameEndsAtWhiteSpace)
{
    EXPECT_EQ(ClosingTagPattern(QStringLiteral(" a\thref=\"x\"")), "\"</\"[Aa]\\s*[>]");
    EXPECT_EQ(ClosingTagPattern(QStringLiteral("a\rname=x")), "\"</\"[Aa]\\s*[>]");
    // A bracket in the name is escaped inside its own character class.
    EXPECT_EQ(ClosingTagPattern(QStringLiteral("x]y a=1")), "\"</\"[Xx][\\]][Yy]\\s*[>]");
    EXPECT_EQ(ClosingTagPattern(QStringLiteral("   ")), "");
}
