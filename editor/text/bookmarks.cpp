/*
 * Numbered bookmarks live in two places in the text store: a bit on the row that carries one,
 * found by scanning the rows, and a column kept per index, where 0 means none. Reading a bookmark
 * back needs both, so a column whose row bit has gone counts as unset. Named bookmarks are held
 * twice as well, in a list sorted by offset and in a map keyed by name. Every change must reach
 * both with the same offset, since removal finds the list entry through the map's offset.
 */
#include "editor/text/bookmarks.h"

#include "editor/text/text_store.h"

#include <algorithm>

// ---- numbered bookmarks ----------------------------------------------------------

void CheckBookmarkIndex(int index)
{
    if (index < 0 || index >= BookmarkCount)
        throw ESyntaxEditor(QString::fromLatin1(SBookmarkIndexRange));
}

int FindBookmarkRow(const TTextStore &store, int index)
{
    // Answers -1 for a bad index instead of throwing, so callers that must report one run
    // CheckBookmarkIndex first.
    if (index < 0 || index >= BookmarkCount)
        return -1;
    const quint16 bit = quint16(1u << index);
    int found = -1;
    store.Rows().ForEachRow(0, store.RowCount(), [&](int row, const TRowRecord &r, QStringView) {
        // The walk does not stop at a match; the test on found keeps the first row.
        if (found < 0 && (r.BookmarkBits & bit))
            found = row;
    });
    return found;
}

int BookmarkOnRow(const TTextStore &store, int row)
{
    if (row < 0 || row >= store.RowCount())
        return -1;
    const quint16 bits = store.RowBookmarkBits(row) & bbBookmarkMask;
    // The lowest index wins if several bits are set: bits 3 and 5 give 3.
    for (int k = 0; k < BookmarkCount; ++k) {
        if (bits & (1u << k))
            return k;
    }
    return -1;
}

namespace {

void ClearRowBits(TTextStore &store, int row)
{
    // Bits of the word outside bbBookmarkMask stay as they were.
    store.SetRowBookmarkBits(row, quint16(store.RowBookmarkBits(row) & ~bbBookmarkMask));
    store.SetRowFlags(row, quint16(store.RowFlags(row) | rfRepaint));
}

} // namespace

TBookmarkSetResult SetStoreBookmark(TTextStore &store, int index, int row, int column, bool wordWrap)
{
    CheckBookmarkIndex(index);
    TBookmarkSetResult result;
    // The old row is cleared before anything else, so the index never stands on two rows, and
    // previous still tells a toggle from a move.
    const int previous = FindBookmarkRow(store, index);
    if (previous >= 0) {
        ClearRowBits(store, previous);
        result.ClearedRow = previous;
    }
    if (store.RowCount() == 0) {
        store.SetBookmarkColumn(index, 0);
        return result;
    }
    row = std::clamp(row, 0, store.RowCount() - 1);
    // The floor of 1 keeps a placed bookmark apart from the stored 0, and the ceiling fits
    // quint16.
    column = std::clamp(column, 1, 0xFFFF);
    // The same row again takes the bookmark away; a toggle leaves no column.
    if (row == previous) {
        store.SetBookmarkColumn(index, 0);
        return result;
    }
    if (wordWrap) {
        while (row > 0 && (store.RowBookmarkBits(row) & bbContinuation))
            --row;
        // The toggle is tested again after the walk: with the bookmark on row 4 and its
        // continuations on rows 5 and 6, setting it on 6 lands on 4 and removes it.
        if (row == previous) {
            store.SetBookmarkColumn(index, 0);
            return result;
        }
    }
    // Any other numbered bookmark on this row loses its bit here, though its stored column
    // remains.
    store.SetRowBookmarkBits(
        row, quint16((store.RowBookmarkBits(row) & ~bbBookmarkMask) | (1u << index)));
    store.SetRowFlags(row, quint16(store.RowFlags(row) | rfRepaint));
    store.SetBookmarkColumn(index, quint16(column));
    result.Placed = true;
    result.PlacedRow = row;
    return result;
}

bool ClearStoreBookmark(TTextStore &store, int index, int *clearedRow)
{
    CheckBookmarkIndex(index);
    const int row = FindBookmarkRow(store, index);
    if (clearedRow)
        *clearedRow = row;
    if (row >= 0)
        ClearRowBits(store, row);
    store.SetBookmarkColumn(index, 0);
    return row >= 0;
}

bool GetStoreBookmark(const TTextStore &store, int index, int &row, int &column)
{
    CheckBookmarkIndex(index);
    const int stored = store.GetBookmarkColumn(index);
    if (stored == 0)
        return false;
    const int found = FindBookmarkRow(store, index);
    if (found < 0)
        return false;
    row = found;
    column = std::min(stored, store.RowLength(found));
    return true;
}

qint64 BookmarkTargetOffset(const TTextStore &store, int index, int *row)
{
    CheckBookmarkIndex(index);
    const int stored = store.GetBookmarkColumn(index);
    const int found = stored != 0 ? FindBookmarkRow(store, index) : -1;
    if (row)
        *row = found;
    if (found < 0)
        return -1;
    // The column is 1-based, hence the -1: a row starting at 100 with length 20 gives 104 for
    // column 5 and 119 for column 50.
    return store.RowStartOffset(found) + std::min(stored, store.RowLength(found)) - 1;
}

// ---- named bookmarks -------------------------------------------------------------

TCustomBookmarks::~TCustomBookmarks()
{
    Clear();
}

void TCustomBookmarks::Add(const QString &name, qint32 offset)
{
    // Needed first, because emplace would leave an existing entry of that name unchanged.
    Delete(name);
    FNames.emplace(name, offset);
    auto at = std::lower_bound(FOrder.begin(), FOrder.end(), offset,
                               [](const TBookmarkName &b, qint32 o) { return b.Offset < o; });
    FOrder.insert(at, TBookmarkName{name, offset});
}

void TCustomBookmarks::RemoveEntry(const QString &name, qint32 offset)
{
    // Binary search narrows to the entries sharing the offset; the name then picks one of them.
    auto [from, to] = std::equal_range(
        FOrder.begin(), FOrder.end(), TBookmarkName{QString(), offset},
        [](const TBookmarkName &a, const TBookmarkName &b) { return a.Offset < b.Offset; });
    for (auto it = from; it != to; ++it) {
        if (QString::compare(it->Name, name, Qt::CaseInsensitive) == 0) {
            FOrder.erase(it);
            return;
        }
    }
}

void TCustomBookmarks::Delete(const QString &name)
{
    auto it = FNames.find(name);
    if (it == FNames.end())
        return;
    // The list entry goes first, while the map entry that supplies its name and offset still
    // exists.
    RemoveEntry(it->first, it->second);
    FNames.erase(it);
}

void TCustomBookmarks::DeleteStartingWith(const QString &prefix)
{
    std::erase_if(FOrder, [&prefix](const TBookmarkName &b) { return b.Name.startsWith(prefix); });
    std::erase_if(FNames, [&prefix](const auto &entry) { return entry.first.startsWith(prefix); });
}

qint32 TCustomBookmarks::Find(const QString &name) const
{
    auto it = FNames.find(name);
    return it == FNames.end() ? -1 : it->second;
}

void TCustomBookmarks::ShiftForInsert(qint32 count, qint32 position)
{
    for (TBookmarkName &b : FOrder) {
        // A bookmark exactly at the insertion point moves too: inserting 3 at 10 takes 10 to 13
        // and leaves 9.
        if (b.Offset >= position) {
            b.Offset += count;
            FNames[b.Name] = b.Offset;
        }
    }
}

void TCustomBookmarks::ShiftForDelete(qint32 count, qint32 position)
{
    std::vector<QString> freed;
    std::vector<TBookmarkName> kept;
    kept.reserve(FOrder.size());
    for (TBookmarkName &b : FOrder) {
        if (b.Offset >= position) {
            // The range is half open: deleting 4 at 10 frees offsets 10 to 13, and 14 becomes 10.
            if (b.Offset < position + count) {
                freed.push_back(b.Name);
                FNames.erase(b.Name);
                continue;
            }
            b.Offset -= count;
            FNames[b.Name] = b.Offset;
        }
        // The move empties b, so it comes after the last use of its name.
        kept.push_back(std::move(b));
    }
    FOrder = std::move(kept);
    // The lists are whole again before anyone hears of it.
    if (OnFree) {
        for (const QString &name : freed)
            OnFree(name);
    }
}

void TCustomBookmarks::Clear()
{
    std::vector<TBookmarkName> freed;
    // Both containers are empty before the first OnFree call, so a handler calling Find gets -1.
    freed.swap(FOrder);
    FNames.clear();
    if (OnFree) {
        for (const TBookmarkName &b : freed)
            OnFree(b.Name);
    }
}

std::vector<TBookmarkName> TCustomBookmarks::Names() const
{
    std::vector<TBookmarkName> names;
    names.reserve(FNames.size());
    // Follows the map, so the order is by name without regard to case, not by offset.
    for (const auto &[name, offset] : FNames)
        names.push_back(TBookmarkName{name, offset});
    return names;
}
