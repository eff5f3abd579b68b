/*
 * Tests a text comparison without case and a sorter that remembers one column and one direction.
 * ColumnClick changes that state, Directed turns a comparison result round when the order is
 * descending, and Sort applies both to a tree widget through the comparison it is given.
 */
#include "shell/common/sortable_list.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(CompareTextNoCase, FoldsAsciiLettersOnly)
{
    struct Case {
        const char16_t *a, *b;
        int sign;
    };
    const Case cases[] = {
        {u"abc", u"ABC", 0}, {u"abc", u"abd", -1}, {u"B", u"a", 1}, {u"ab", u"abc", -1},
        {u"", u"", 0},       {u"[", u"a", -1}, // letters fold to lower case, so "[" comes first
        {u"\u00e9", u"\u00c9", 1},
    };
    for (const Case &c : cases) {
        const int r = CompareTextNoCase(c.a, c.b);
        // Only the sign is compared, as the size of a nonzero result is not fixed.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << QString::fromUtf16(c.a).toStdString();
        // Swapped arguments must give the opposite sign, or the comparison could not serve as a
        // sort order.
        const int back = CompareTextNoCase(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(TSortableList, TheSortingColumnTurnsAnotherSortsAscending)
{
    TSortableList list(1);
    struct Step {
        int click, column;
        bool descending;
    };
    // The steps build on each other: the list starts ascending on column 1, so the first click
    // there turns it to descending. A click on another column starts ascending again.
    const Step steps[] = {{1, 1, true}, {1, 1, false}, {3, 3, false}, {3, 3, true}, {0, 0, false}};
    for (const Step &s : steps) {
        list.ColumnClick(s.click);
        EXPECT_EQ(list.SortColumn, s.column);
        EXPECT_EQ(list.SortDescending, s.descending);
    }
    EXPECT_EQ(list.Directed(-1), -1);
    list.ColumnClick(0);
    EXPECT_EQ(list.Directed(-1), 1);
}

QStringList firstColumn(const QTreeWidget &view)
{
    QStringList texts;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        texts << view.topLevelItem(i)->text(0);
    return texts;
}

TEST(TSortableList, SortsRowsStablyAndKeepsSelectionAndCurrentRow)
{
    QTreeWidget view;
    view.setColumnCount(2);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    const std::pair<const char *, const char *> rows[] = {{"b", "1"}, {"A", "2"}, {"a", "3"}, {"c", "4"}};
    for (const auto &[name, order] : rows)
        new QTreeWidgetItem(&view, {QLatin1StringView(name), QLatin1StringView(order)});
    // Followed by pointer, because sorting moves the item to another row.
    QTreeWidgetItem *c = view.topLevelItem(3);
    view.setCurrentItem(c);
    // Adds "A" to the selection that setCurrentItem gave "c", so two selected rows have to survive
    // the sort.
    view.topLevelItem(1)->setSelected(true);

    const auto byText = [](const QTreeWidgetItem *a, const QTreeWidgetItem *b, int column) {
        return CompareTextNoCase(a->text(column), b->text(column));
    };
    TSortableList list(0);
    list.Sort(view, byText);
    // "A" and "a" are equal without case and keep their order.
    EXPECT_EQ(firstColumn(view), (QStringList{"A", "a", "b", "c"}));
    EXPECT_EQ(view.currentItem(), c);
    EXPECT_TRUE(c->isSelected());
    EXPECT_TRUE(view.topLevelItem(0)->isSelected());
    EXPECT_EQ(view.header()->sortIndicatorSection(), 0);
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);

    list.ColumnClick(0);
    list.Sort(view, byText);
    // "A" stays before "a" here too: the comparison is reversed, not the finished list, which
    // would give "a" before "A".
    EXPECT_EQ(firstColumn(view), (QStringList{"c", "b", "A", "a"}));
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

} // namespace
