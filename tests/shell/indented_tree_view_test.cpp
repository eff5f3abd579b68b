/*
 * Feeds indented lines, one leading blank per level, into a THETreeView and compares the tree, or
 * the lines it saves again, with what is expected. Since SaveToStrings writes the nodes in tree
 * order with their indentation, one string list shows both depth and order after a load or a sort.
 * A line at an impossible depth makes the load throw ETreeViewError with its line number and
 * leaves the nodes before it in place. Sorting is tried as a lasting type, which also applies to
 * later loads, and as a single call with a compare function.
 */
#include "shell/common/indented_tree_view.h"

#include "../kept_file.h"
#include "../test_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Direct children only, in their present order; invisibleRootItem() as the parent gives the top
// level.
QStringList texts(const QTreeWidgetItem *parent)
{
    QStringList list;
    for (int i = 0; i < parent->childCount(); ++i)
        list << parent->child(i)->text(0);
    return list;
}

TEST(IndentedTreeViewFile, ReadsEveryLineEndAndWritesCrLfByteForByte)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.dat"));
    const QByteArray crlf("root\r\n a\r\n  b\r\n c\r\n");
    // Four spellings of one tree: CRLF, LF without a last line end, CR, and tabs as indentation,
    // where a tab counts as one level just as a space does.
    for (const QByteArray &bytes : {crlf, QByteArray("root\n a\n  b\n c"), QByteArray("root\r a\r  b\r c\r"),
                                    QByteArray("root\r\n\ta\r\n\t\tb\n c\r\n")}) {
        WriteFile(name, bytes);
        THETreeView tree;
        tree.LoadFromFile(name);
        ASSERT_EQ(tree.topLevelItemCount(), 1) << bytes.constData();
        const QTreeWidgetItem *root = tree.topLevelItem(0);
        EXPECT_EQ(texts(root), QStringList({"a", "c"}));
        EXPECT_EQ(texts(root->child(0)), QStringList({"b"}));
        tree.SaveToFile(name);
        // The result is the same for each input: CRLF, spaces for levels and an end after the last
        // line.
        EXPECT_EQ(ReadFile(name), crlf);
    }
}

// A project file saved over keeps its mode and the text its other name sees.
TEST(IndentedTreeViewFile, SavingKeepsTheFilesModeAndLinks)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.dat"));
    // LoadFromStrings does not touch the file, so SaveToFile is the only write the helper sees.
    ExpectModeAndLinksKept(name, "old\r\n", [&] {
        THETreeView tree;
        tree.LoadFromStrings({QStringLiteral("root"), QStringLiteral(" a")});
        tree.SaveToFile(name);
    });
    EXPECT_EQ(ReadFile(name), QByteArray("root\r\n a\r\n"));
}

TEST(IndentedTreeViewFile, ABadLineIsNamedByItsNumber)
{
    // line counts from 1; kept is what the tree still holds after the failure.
    struct Case {
        QStringList lines;
        int line;
        QStringList kept;
    };
    const Case cases[] = {
        {{"root", "   x"}, 2, {"root"}},
        {{" first", "second"}, 2, {"first"}},
        {{"root", " a", "  b", "    c", " d"}, 4, {"root", " a", "  b"}},
    };
    for (const Case &c : cases) {
        THETreeView tree;
        try {
            tree.LoadFromStrings(c.lines);
            ADD_FAILURE() << "loaded " << c.lines.join(u'|').toStdString();
        } catch (const ETreeViewError &e) {
            EXPECT_EQ(e.text, QStringLiteral("Invalid TreeNode Level"));
            EXPECT_EQ(e.Line, c.line);
        }
        EXPECT_EQ(tree.SaveToStrings(), c.kept);
    }
    // Lines count in the file as they stand, whatever ends them.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("p.dat"));
    WriteFile(name, "root\r\n a\r\r\n     x\n");
    THETreeView tree;
    try {
        tree.LoadFromFile(name);
        ADD_FAILURE();
    } catch (const ETreeViewError &e) {
        EXPECT_EQ(e.Line, 4);
    }
}

TEST(IndentedTreeViewSort, ASortingTypeSortsEveryLevelAlsoAfterALoad)
{
    THETreeView tree;
    EXPECT_TRUE(tree.PrintOutTitle.isEmpty());
    EXPECT_EQ(tree.SortType(), stNone);
    // Set while the tree is empty, so the order below can only come from the load.
    tree.SetSortType(stText);
    tree.LoadFromStrings({"root2", " b", " A", "  z", "  y", "Root1"});
    EXPECT_EQ(tree.SortType(), stText);
    EXPECT_EQ(texts(tree.invisibleRootItem()), QStringList({"Root1", "root2"}));
    const QTreeWidgetItem *root = tree.topLevelItem(1);
    EXPECT_EQ(texts(root), QStringList({"A", "b"}));
    EXPECT_EQ(texts(root->child(0)), QStringList({"y", "z"}));

    // Also what came before a bad line.
    try {
        // "   bad" is two levels too deep under " c", so " a" is never read; d and c are sorted
        // all the same.
        tree.LoadFromStrings({"r", " d", " c", "   bad", " a"});
    } catch (const ETreeViewError &) {
    }
    EXPECT_EQ(tree.SaveToStrings(), QStringList({"r", " c", " d"}));
    EXPECT_EQ(tree.SortType(), stText);

    // stData sorts only with a handler, and the handler orders the children.
    THETreeView data;
    data.LoadFromStrings({"b", "a", " yy", " x", " zzz"});
    data.SetSortType(stData);
    EXPECT_EQ(data.SaveToStrings(), QStringList({"b", "a", " yy", " x", " zzz"}));
    // Back to stNone, so that the next stData is a change of type with the handler in place.
    data.SetSortType(stNone);
    data.OnCompare = [](const QTreeWidgetItem *a, const QTreeWidgetItem *b, qintptr) {
        return int(b->text(0).size() - a->text(0).size()); // longest first
    };
    data.SetSortType(stData);
    // The top level goes by text; the children by the handler.
    EXPECT_EQ(data.SaveToStrings(), QStringList({"a", " zzz", " yy", " x", "b"}));
}

TEST(IndentedTreeViewSort, ACustomSortGoesByItsCompareAndKeepsEqualNodesInOrder)
{
    THETreeView tree;
    // The second list gives each line its data: " 1" is the third line and carries 3.
    tree.LoadFromStrings({"bb", " 22", " 1", " 33", "a", "cc", " 4"}, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->data(0, Qt::UserRole).toInt(), 3);
    qintptr seen = 0;
    const TTVCompare byLength = [&seen](const QTreeWidgetItem *a, const QTreeWidgetItem *b, qintptr data) {
        seen = data;
        // Shorter first: "a" moves before "bb", while "bb" and "cc", of equal length, keep their
        // order, as do 22 and 33.
        return int(a->text(0).size() - b->text(0).size());
    };
    EXPECT_TRUE(tree.CustomSortAll(byLength, 42));
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(tree.SaveToStrings(), QStringList({"a", "bb", " 1", " 22", " 33", "cc", " 4"}));
    // The data of the nodes goes with them.
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->data(0, Qt::UserRole).toInt(), 3);

    // The default order: text without regard to case.
    tree.LoadFromStrings({"B", " d", " C", "a"});
    EXPECT_TRUE(tree.SortAll());
    EXPECT_EQ(tree.SaveToStrings(), QStringList({"a", "B", " C", " d"}));
}

TEST(IndentedTreeViewDrag, ScrollsWithinTwentyPixelsOfAnEdge)
{
    THETreeView tree;
    // The margin has an effect only while auto scroll is on.
    EXPECT_TRUE(tree.hasAutoScroll());
    EXPECT_EQ(tree.autoScrollMargin(), 20);
}

} // namespace
