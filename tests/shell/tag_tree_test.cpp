/*
 * Checks the order in which tag names are sorted and the tree that is built from indented lines.
 * CompareTagText sets the order, and TagLowerBound searches a list that must already be sorted by
 * it. TTagTree turns leading tabs or spaces into levels, and FindChildNode then looks below one
 * node by index. A bad level raises ETreeViewError with the number of the line.
 */
#include "shell/common/indented_lines.h"
#include "shell/common/tag_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orv;

namespace {

// Sorted in this order, a typed name finds itself before the longer names it begins.
TEST(TagOrder, CaseIsIgnoredAndTildeSortsBelowEverything)
{
    struct Case {
        const char *a, *b;
        int sign;
    } const cases[] = {
        {"b~7", "base~7", -1},  {"B~7", "b~7", 0},     {"col~7", "colgroup~7", -1},
        {"th~7", "thead~7", -1}, {"!COLORred", "aqua", -1}, {"\ta~1", "\tA~1", 0},
        {"b", "b~", -1},         {"li~", "link~", -1}, {"~", " ", -1},
    };
    // In plain character order "~" comes after the letters, which would put "base~7" before "b~7";
    // here it ranks below even a space. Each pair is also compared the other way round, because
    // std::sort needs both answers to agree.
    for (const Case &c : cases) {
        const int got = CompareTagText(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " " << c.b;
        const int back = CompareTagText(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " " << c.a;
    }
    QStringList list{QStringLiteral("base~1"), QStringLiteral("body~1"), QStringLiteral("b~1"),
                     QStringLiteral("big~1"), QStringLiteral("br~1")};
    std::sort(list.begin(), list.end(), [](const QString &x, const QString &y) { return CompareTagText(x, y) < 0; });
    EXPECT_EQ(list.front(), QStringLiteral("b~1"));
    EXPECT_EQ(TagLowerBound(list, u"b"), 0);
    EXPECT_EQ(list[TagLowerBound(list, u"bo")], QStringLiteral("body~1"));
    // A name beyond the last entry gives the list's size, so a caller must check the result before
    // using it as an index.
    EXPECT_EQ(TagLowerBound(list, u"zz"), list.size());
}

TEST(TagTree, NodesAreFoundByTheNameBeforeTheirTilde)
{
    TTagTree tree;
    // Nodes are numbered in line order, so border= is 2 and its child 3. A name ends at its first
    // tilde, even when more follow, and a mere beginning such as "tab" does not match.
    tree.LoadFromStrings({QStringLiteral("Root"), QStringLiteral("\ttable~7"), QStringLiteral("\t\tborder=~7~~x"),
                          QStringLiteral("\t\t\t0~7"), QStringLiteral("\t\tBgColor=~6"), QStringLiteral("\ttd~7")});
    ASSERT_EQ(tree.Count(), 6);
    EXPECT_EQ(tree.FindChildNode(0, u"TABLE"), 1);
    EXPECT_EQ(tree.FindChildNode(0, u"td"), 5);
    EXPECT_EQ(tree.FindChildNode(0, u"tab"), -1);
    EXPECT_EQ(tree.FindChildNode(1, u"bgcolor="), 4);
    EXPECT_EQ(tree.Node(3).Parent, 2);
    EXPECT_EQ(tree.FindChildNode(-1, u"x"), -1);
    EXPECT_EQ(tree.FindChildNode(99, u"x"), -1);
    EXPECT_TRUE(NodeNameIs(u"abc", u"ABC"));
    EXPECT_FALSE(NodeNameIs(u"abcd~1", u"abc"));
}

// A jump of more than one level stops the load at its line; what came before stays.
TEST(TagTree, ALevelJumpStopsTheLoadWithItsLine)
{
    struct Case {
        QStringList lines;
        int loaded;
        int badLine; // 0: none
    } const cases[] = {
        {{QStringLiteral("a"), QStringLiteral("\t\tb")}, 1, 2},
        {{QStringLiteral("\ta"), QStringLiteral("b")}, 1, 2},
        {{QStringLiteral("a"), QStringLiteral("\tb"), QStringLiteral("\t\t\t\tc")}, 2, 3},
        {{QStringLiteral("a"), QStringLiteral("\tb"), QStringLiteral(" c"), QString(QChar(26)), QStringLiteral("\t\t\tx")}, 3, 0},
    };
    for (const Case &c : cases) {
        TTagTree tree;
        int bad = 0;
        try {
            tree.LoadFromStrings(c.lines);
        } catch (const ETreeViewError &e) {
            EXPECT_EQ(e.text, QStringLiteral("Invalid TreeNode Level"));
            bad = e.Line;
        }
        EXPECT_EQ(bad, c.badLine) << c.lines.join(u'|').toStdString();
        EXPECT_EQ(tree.Count(), c.loaded) << c.lines.join(u'|').toStdString();
    }
}

} // namespace
