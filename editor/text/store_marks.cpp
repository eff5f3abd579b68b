/*
 * Carries named bookmarks, tracks, breakpoints and the code break along as a store's text changes.
 * Bookmarks and tracks shift at once, while breakpoints take two steps: the deletion notice notes
 * which ones lose their row, and the later adjustment uses those notes and then forgets them. The
 * notes are addresses, so the breakpoint data must stay in place between the two calls.
 */
#include "editor/text/store_marks.h"

#include <algorithm>
#include <limits>

namespace {

qint32 ToOffset(qint64 value)
{
    return qint32(std::clamp<qint64>(value, 0, std::numeric_limits<qint32>::max()));
}

} // namespace

void TStoreMarks::TextDeleted(qint64 from, qint64 to)
{
    if (from > to)
        std::swap(from, to);
    // Which breakpoint rows go must be decided while the rows still stand.
    FDoomed.clear();
    FDeleteFrom = from;
    FDeleteTo = to;
    const auto gather = [&](const TSM_BreakpointData &data) {
        if (data.Offset < from || data.Offset >= to)
            return;
        const TRowPos pos = FStore.LocateOffset(data.Offset);
        if (pos.Row < 0 || pos.Start != data.Offset)
            return;
        const int length = FStore.RowLength(pos.Row);
        // A closing CR need not be deleted for the row to count as gone: with "abc" and a CR at
        // 10, deleting 10 to 13 is enough. A row holding only a CR counts as one character, so
        // there the CR itself must go.
        const int content = std::max(1, length - (FStore.RowEndsInCR(pos.Row) ? 1 : 0));
        if (data.Offset + content <= to)
            FDoomed.push_back(&data);
    };
    for (int k = 0; k < Breakpoints.Count(); ++k)
        gather(Breakpoints.At(k));
    gather(CodeBreaks.Data());

    NamedBookmarks.ShiftForDelete(ToOffset(to - from), ToOffset(from));
    Tracks.ShiftForDelete(ToOffset(from), ToOffset(to));
}

void TStoreMarks::TextInserted(qint64 at, qint64 count)
{
    NamedBookmarks.ShiftForInsert(ToOffset(count), ToOffset(at));
    Tracks.ShiftForInsert(ToOffset(at), ToOffset(count));
}

void TStoreMarks::TextEmptied()
{
    NamedBookmarks.Clear();
}

void TStoreMarks::AdjustBreakpoints(qint64 start, qint64 extent)
{
    if (!ReadsRows()) {
        // Nothing follows the edit: no breakpoint, no code break in effect.
        FDoomed.clear();
        FDeleteFrom = FDeleteTo = -1;
        return;
    }
    TBreakpointEditContext context;
    // The notes apply only to the deletion they were made for: 10 to 13 arrives as start 10 and
    // extent -3, and 10 - (-3) gives 13 again.
    const bool known = extent < 0 && start == FDeleteFrom && start - extent == FDeleteTo;
    context.RowDeleted = [&](const TSM_BreakpointData &data) {
        return known && std::find(FDoomed.begin(), FDoomed.end(), &data) != FDoomed.end();
    };
    context.RowStartOf = [this](qint32 offset) {
        // The empty line after a final line end has no row to snap to.
        if (FStore.RowCount() == 0 || offset >= FStore.CharCount())
            return offset;
        return ToOffset(FStore.LocateOffset(offset).Start);
    };
    Breakpoints.AdjustForEdit(ToOffset(start), qint32(std::clamp<qint64>(extent, INT32_MIN, INT32_MAX)),
                              &context);
    CodeBreaks.AdjustForEdit(ToOffset(start), qint32(std::clamp<qint64>(extent, INT32_MIN, INT32_MAX)),
                             &context);
    FDoomed.clear();
    FDeleteFrom = FDeleteTo = -1;
}

bool TStoreMarks::GetLineStyle(qint32 rowOffset, TLineStyle &style)
{
    return CodeBreaks.GetLineStyle(rowOffset, style) || Breakpoints.GetLineStyle(rowOffset, style);
}

TStoreMarks &StoreMarks(TTextStore &store)
{
    if (auto *marks = dynamic_cast<TStoreMarks *>(&store.Annotations()))
        return *marks;
    // Annotations of any other kind are replaced here, which makes the cast below valid.
    store.SetAnnotations(std::make_unique<TStoreMarks>(store));
    return static_cast<TStoreMarks &>(store.Annotations());
}
