// The sort state of a list view that the user sorts by clicking its headers: a
// column and a direction, the case-blind text order its text columns use, and
// the re-sort of the view's rows. Shared by the tool windows with such lists.
#pragma once

#include <QStringView>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

// <0, 0 or >0 as a sorts before, with or after b, ASCII letter case ignored.
int CompareTextNoCase(QStringView a, QStringView b);

class TSortableList {
public:
    // Ascending order of two rows for a column: <0, 0 or >0.
    using TCompare = std::function<int(const QTreeWidgetItem *a, const QTreeWidgetItem *b, int column)>;

    explicit TSortableList(int sortColumn = 0) : SortColumn(sortColumn) {}

    int SortColumn;
    bool SortDescending = false;

    // A click on the sorting column turns the direction; on another column it
    // sorts by that one, ascending.
    void ColumnClick(int column);
    // The ascending result as the direction wants it.
    int Directed(int ascending) const { return SortDescending ? -ascending : ascending; }
    // Puts the view's top-level rows in order (equal rows keep theirs), keeping the
    // selection and the current row, and shows the order in the header.
    void Sort(QTreeWidget &view, const TCompare &compare) const;
};

} // namespace orv
