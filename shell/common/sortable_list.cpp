/*
 * Orders the top-level rows of a tree widget by a comparison the caller supplies. ColumnClick
 * changes just the stored column and direction; the rows move at the next Sort, which reads both.
 * CompareTextNoCase is a text order such a comparison can use.
 */
#include "shell/common/sortable_list.h"

#include "editor/text/ascii_case.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace orv {

int CompareTextNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = LowerCaseAZ(a[i].unicode()), y = LowerCaseAZ(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void TSortableList::ColumnClick(int column)
{
    if (column == SortColumn) {
        SortDescending = !SortDescending;
    } else {
        SortColumn = column;
        SortDescending = false;
    }
}

void TSortableList::Sort(QTreeWidget &view, const TCompare &compare) const
{
    const QList<QTreeWidgetItem *> selected = view.selectedItems();
    QTreeWidgetItem *current = view.currentItem();
    const bool updates = view.updatesEnabled();
    view.setUpdatesEnabled(false);
    std::vector<QTreeWidgetItem *> rows;
    rows.reserve(size_t(view.topLevelItemCount()));
    // Rows are taken from the end, so the reversal below must restore the old order for
    // stable_sort to keep equal rows in place.
    while (view.topLevelItemCount() > 0)
        rows.push_back(view.takeTopLevelItem(view.topLevelItemCount() - 1));
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return Directed(compare(a, b, SortColumn)) < 0;
    });
    for (QTreeWidgetItem *row : rows)
        view.addTopLevelItem(row);
    // Rows taken out of the view lose their selection, so it is set again; NoUpdate then moves the
    // current row without disturbing it.
    for (QTreeWidgetItem *row : selected)
        row->setSelected(true);
    if (current)
        view.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    view.header()->setSortIndicator(SortColumn, SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    view.setUpdatesEnabled(updates);
}

} // namespace orv
