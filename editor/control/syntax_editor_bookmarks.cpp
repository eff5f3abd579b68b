// The control's bookmarks: the ten numbered ones, which the gutter shows and
// commands 20 to 39 set and go to, and the named ones of the text store.
#include "editor/control/syntax_editor.h"

#include <algorithm>
#include <limits>

// Converts between the callers' one-based lines and the store's zero-based rows. Numbered
// bookmarks go through store functions that take an index, named ones through a list of offsets in
// the store's marks. Going to either kind looks up an offset, gives up if it is negative, and
// otherwise moves by sending the control a message.
void TCustomSyntaxEditor::SetBookmark(int index, int line, int column)
{
    CheckBookmarkIndex(index);
    TTextStore &store = Store();
    int row = 0;
    if (line == -1) {
        const qint64 caret = FCore->SelCaret();
        const TRowPos pos = store.LocateOffset(caret);
        row = pos.Index;
        // Index and Row differ when the caret lies on no stored row, so there is no row start to
        // count from and column 1 is used.
        column = pos.Index == pos.Row ? int(caret - pos.Start) + 1 : 1;
    } else {
        row = std::max(line, 1) - 1;
        column = std::max(column, 1);
    }
    const TBookmarkSetResult result = SetStoreBookmark(store, index, row, column, WordWrap());
    if (result.Placed && OnBookmarkSet)
        OnBookmarkSet(*this, index);
    Repaint();
}

bool TCustomSyntaxEditor::GetBookmark(int index, int &line, int &column)
{
    int row = 0;
    if (!GetStoreBookmark(Store(), index, row, column))
        return false;
    line = row + 1;
    return true;
}

void TCustomSyntaxEditor::GotoBookmark(int index)
{
    int row = -1;
    const qint64 offset = BookmarkTargetOffset(Store(), index, &row);
    if (offset < 0)
        return;
    TSelectionPair pair;
    // Anchor and caret are equal, so nothing is left selected.
    pair.Anchor = pair.Caret = qint32(std::min<qint64>(offset, std::numeric_limits<qint32>::max()));
    PerformMessage(SEM_SELECTION, semSet | semQuiet, qintptr(&pair));
    // Puts the row about mid-view: row 100 with 40 visible rows gives top row 80.
    PerformMessage(SEM_TOPLINE, semSet, std::max(0, row - VisibleRows() / 2));
}

void TCustomSyntaxEditor::ClearBookmark(int index)
{
    if (ClearStoreBookmark(Store(), index) && OnBookmarkClear)
        OnBookmarkClear(*this, index);
    Repaint();
}

void TCustomSyntaxEditor::SetNamedBookmark(const QString &name, qint64 offset)
{
    // A negative offset is stored as it is, and GotoNamedBookmark then ignores it.
    Marks().NamedBookmarks.Add(name, qint32(std::clamp<qint64>(offset, std::numeric_limits<qint32>::min(),
                                                               std::numeric_limits<qint32>::max())));
}

qint64 TCustomSyntaxEditor::FindNamedBookmark(const QString &name)
{
    return Marks().NamedBookmarks.Find(name);
}

void TCustomSyntaxEditor::GotoNamedBookmark(const QString &name)
{
    const qint64 offset = FindNamedBookmark(name);
    if (offset >= 0)
        PerformMessage(EM_SETSEL, quintptr(offset), offset);
}

void TCustomSyntaxEditor::DeleteNamedBookmark(const QString &name)
{
    Marks().NamedBookmarks.Delete(name);
}

void TCustomSyntaxEditor::DeleteNamedBookmarksStartingWith(const QString &prefix)
{
    Marks().NamedBookmarks.DeleteStartingWith(prefix);
}

const std::vector<TBookmarkName> &TCustomSyntaxEditor::GetBookmarkNames()
{
    TStoreMarks &marks = Marks();
    // The caller gets a reference to this list, which the next call overwrites.
    marks.BookmarkNames = marks.NamedBookmarks.Names();
    return marks.BookmarkNames;
}

bool TCustomSyntaxEditor::BookmarkCommand(int command)
{
    if (command >= 20 && command <= 29) {
        // Command 23 sets bookmark 3 at the caret; -1 makes the column argument irrelevant.
        SetBookmark(command - 20, -1, 0);
        return true;
    }
    if (command >= 30 && command <= 39) {
        GotoBookmark(command - 30);
        return true;
    }
    return false;
}

int TCustomSyntaxEditor::RowBookmark(int row) const
{
    return BookmarkOnRow(FCore->Store(), row);
}

bool TCustomSyntaxEditor::RowLineStyle(int row, TLineStyle &style)
{
    if (row < 0 || row >= Store().RowCount())
        return false;
    const qint64 offset = Store().RowStartOffset(row);
    // Styles are looked up by the row's start offset, not its number.
    return Marks().GetLineStyle(qint32(std::min<qint64>(offset, std::numeric_limits<qint32>::max())), style);
}
