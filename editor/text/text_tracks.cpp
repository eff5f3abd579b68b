/*
 * Keeps character ranges and breakpoint offsets in step with the edits made to a text. Tracks live
 * in a linked list ordered by start, with a map from handle to list position, so a lookup by
 * handle needs no walk, while searches by position stop at the first start past their range.
 * Breakpoints live in a vector ordered by offset that may fall out of order after an edit and is
 * sorted again before the next search or insertion. The code break reuses the breakpoint logic for
 * a single entry held outside that vector. In the edit and clearing paths, events wait until the
 * containers are settled, so handlers see the result.
 */
#include "editor/text/text_tracks.h"

#include <algorithm>

// ---- tracks -----------------------------------------------------------------------

TTrackList::TIter TTrackList::At(int handle) const
{
    // The cast lets const lookups share this with the methods that change the list. The end
    // iterator means no such handle, and callers must test for it before dereferencing.
    auto it = FIndex.find(handle);
    return it == FIndex.end() ? const_cast<std::list<TTextTrack> &>(FTracks).end() : it->second;
}

const TTextTrack *TTrackList::Track(int handle) const
{
    auto it = FIndex.find(handle);
    return it == FIndex.end() ? nullptr : &*it->second;
}

void TTrackList::Place(TTextTrack track)
{
    // Tracks mostly come in text order: look for the place from the back.
    auto at = FTracks.end();
    // Going on past equal starts puts the newcomer ahead of them: with starts 5, 10, 10, a new 10
    // lands right after the 5.
    while (at != FTracks.begin() && std::prev(at)->Start >= track.Start)
        --at;
    // For a track being moved this overwrites the entry still holding the erased node's iterator.
    // List iterators survive changes to other nodes, so the remaining entries stay valid.
    FIndex[track.Handle] = FTracks.insert(at, track);
    // An upper bound, not the exact greatest end: removing or shortening tracks does not lower it,
    // which costs a longer search but misses nothing.
    FEndBound = std::max(FEndBound, track.End);
}

int TTrackList::Add(qint32 start, qint32 length, qint32 data, quint8 flags)
{
    // Worked out in 64 bits so that a large length cannot overflow before the clamp. A negative
    // length reaches backwards: start 10 with length -4 gives 6 to 10.
    const qint64 end = qint64(start) + length;
    TTextTrack t;
    t.Start = qint32(std::clamp<qint64>(std::min<qint64>(start, end), INT32_MIN, INT32_MAX));
    t.End = qint32(std::clamp<qint64>(std::max<qint64>(start, end), INT32_MIN, INT32_MAX));
    t.Flags = flags;
    t.Data = data;
    t.Handle = FNextHandle++;
    Place(t);
    return t.Handle;
}

bool TTrackList::Find(qint32 start, qint32 length, int &handle) const
{
    const qint64 a = std::min<qint64>(start, qint64(start) + length);
    const qint64 b = std::max<qint64>(start, qint64(start) + length);
    handle = 0;
    if (FEndBound < a)
        return false;
    for (const TTextTrack &t : FTracks) {
        // Starts ascend, so no later track can touch the range. Ends have no such order, so a
        // track that ends too early is skipped instead of ending the search.
        if (t.Start > b)
            break;
        if (t.End >= a) {
            handle = t.Handle;
            return true;
        }
    }
    return false;
}

bool TTrackList::SetStart(int handle, qint32 position)
{
    auto it = At(handle);
    if (it == FTracks.end())
        return false;
    // A copy, because the erase below destroys the node. Moving the start past the end swaps their
    // roles: 5 to 10 with its start set to 15 becomes 10 to 15. The handle is unchanged.
    TTextTrack t = *it;
    const qint32 other = t.End;
    t.Start = std::min(other, position);
    t.End = std::max(other, position);
    FTracks.erase(it);
    Place(t);
    return true;
}

bool TTrackList::SetEnd(int handle, qint32 position)
{
    auto it = At(handle);
    if (it == FTracks.end())
        return false;
    TTextTrack t = *it;
    const qint32 other = t.Start;
    t.Start = std::min(other, position);
    t.End = std::max(other, position);
    FTracks.erase(it);
    Place(t);
    return true;
}

bool TTrackList::Delete(int handle)
{
    auto it = At(handle);
    if (it == FTracks.end())
        return false;
    FTracks.erase(it);
    FIndex.erase(handle);
    return true;
}

bool TTrackList::Next(int &handle) const
{
    auto it = At(handle);
    if (it == FTracks.end() || ++it == FTracks.end()) {
        handle = 0;
        return false;
    }
    handle = it->Handle;
    return true;
}

void TTrackList::Clear()
{
    // The list is emptied before the events fire, so a handler finds none of the old tracks. The
    // handle counter is not reset, which keeps old handles from being reused.
    std::list<TTextTrack> freed;
    freed.swap(FTracks);
    FIndex.clear();
    FEndBound = INT32_MIN;
    if (OnFree) {
        for (auto it = freed.rbegin(); it != freed.rend(); ++it)
            OnFree(it->Handle);
    }
}

void TTrackList::ShiftForInsert(qint32 position, qint32 count)
{
    if (count <= 0)
        return;
    std::vector<int> changed;
    for (TTextTrack &t : FTracks) {
        // With 3 characters inserted at 10, a track 10 to 15 becomes 13 to 18, 5 to 10 becomes 5
        // to 13, and 5 to 9 stays. Starts at or after the position move equally, so the order
        // holds.
        if (t.Start >= position) {
            t.Start += count;
            t.End += count;
        } else if (position <= t.End) {
            t.End += count;
        } else {
            continue;
        }
        changed.push_back(t.Handle);
    }
    if (!changed.empty())
        FEndBound = qint32(std::min<qint64>(INT32_MAX, qint64(FEndBound) + count));
    if (OnChange) {
        for (int h : changed)
            OnChange(h);
    }
}

void TTrackList::ShiftForDelete(qint32 from, qint32 to)
{
    if (from > to)
        std::swap(from, to);
    const qint32 count = to - from;
    if (count == 0)
        return;
    std::vector<int> changed, freed;
    for (auto it = FTracks.begin(); it != FTracks.end();) {
        TTextTrack &t = *it;
        if (t.End <= from) {
            ++it;
            continue;
        }
        // Deleting 10 to 20 turns 25 to 30 into 15 to 20, frees 12 to 18, turns 5 to 25 into 5 to
        // 15 and 5 to 15 into 5 to 10, and leaves 10 to 15 of a track 12 to 25.
        if (t.Start >= to) {
            t.Start -= count;
            t.End -= count;
        } else if (t.Start >= from && t.End <= to) {
            freed.push_back(t.Handle);
            FIndex.erase(t.Handle);
            it = FTracks.erase(it);
            continue;
        } else if (t.Start < from) {
            // Around the range, or cut at its end: what is left ends at from.
            t.End = t.End >= to ? t.End - count : from;
        } else {
            // Cut at its start: it keeps the text after the range.
            t.Start = from;
            t.End -= count;
        }
        changed.push_back(t.Handle);
        ++it;
    }
    // The order by start holds: every start moved towards from, none past it.
    if (OnChange) {
        for (int h : changed)
            OnChange(h);
    }
    if (OnFree) {
        for (int h : freed)
            OnFree(h);
    }
}

int TTrackList::NextInRange(int after, qint32 rangeStart, qint32 rangeEnd) const
{
    auto it = FTracks.begin();
    if (after != 0) {
        it = At(after);
        if (it == FTracks.end())
            return 0;
        ++it;
    }
    for (; it != FTracks.end(); ++it) {
        if (it->Start >= rangeEnd)
            break;
        // The end is exclusive here, unlike in Find: for a range from 10, a track 5 to 10 is
        // passed over and 5 to 11 is returned. An empty track still counts when it starts within
        // the range.
        if ((it->Start <= rangeStart && rangeStart < it->End)
            || (rangeStart <= it->Start && it->Start < rangeEnd))
            return it->Handle;
    }
    return 0;
}

// ---- breakpoints ------------------------------------------------------------------

TSM_BreakpointData::TSM_BreakpointData(qint32 offset, qint32 value1, qint32 value2, const QString &text)
    : Offset(offset), Value1(value1), Value2(value2), Text(text)
{
}

TSM_BreakpointData::~TSM_BreakpointData()
{
    // Cleared first so that the free handler already sees it false. The owner must still exist
    // here, since its event is the fallback.
    Alive = false;
    if (OnFree)
        OnFree(*this);
    else if (Owner)
        Owner->BreakpointFreed(*this);
}

void TSM_BreakpointData::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    if (Owner) {
        Owner->Changed = true;
        if (Owner->Repaint)
            Owner->Repaint();
    }
    if (OnStateChange)
        OnStateChange(*this);
    else if (Owner)
        Owner->BreakpointStateChanged(*this);
}

TSM_Breakpoints::TSM_Breakpoints() = default;

TSM_Breakpoints::~TSM_Breakpoints()
{
    Clear();
}

void TSM_Breakpoints::BreakpointStateChanged(TSM_BreakpointData &data)
{
    if (OnStateChange)
        OnStateChange(data);
}

void TSM_Breakpoints::BreakpointFreed(TSM_BreakpointData &data)
{
    if (OnFree)
        OnFree(data);
}

void TSM_Breakpoints::DoChange(int value)
{
    if (OnChange)
        OnChange(value);
    Changed = false;
}

void TSM_Breakpoints::Sort()
{
    // Stable, so breakpoints sharing an offset keep their order and Find goes on returning the
    // same one.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto &a, const auto &b) { return a->Offset < b->Offset; });
    NeedsSort = false;
}

TSM_BreakpointData &TSM_Breakpoints::Add(qint32 offset, qint32 value1, qint32 value2, const QString &text)
{
    if (NeedsSort)
        Sort();
    auto data = std::make_unique<TSM_BreakpointData>(offset, value1, value2, text);
    data->Owner = this;
    // A new breakpoint goes after those with an equal offset, so Find still returns the earlier
    // one.
    auto at = std::upper_bound(FItems.begin(), FItems.end(), offset,
                               [](qint32 o, const auto &b) { return o < b->Offset; });
    TSM_BreakpointData &added = **FItems.insert(at, std::move(data));
    Changed = true;
    if (Repaint)
        Repaint();
    return added;
}

bool TSM_Breakpoints::Remove(TSM_BreakpointData *data)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [data](const auto &p) { return p.get() == data; });
    if (it == FItems.end())
        return false;
    // Taken out of the list before it is destroyed, so the free handler no longer finds it there.
    // The caller's pointer is dead afterwards.
    std::unique_ptr<TSM_BreakpointData> gone = std::move(*it);
    FItems.erase(it);
    Changed = true;
    gone.reset();
    if (Repaint)
        Repaint();
    return true;
}

void TSM_Breakpoints::Clear()
{
    std::vector<std::unique_ptr<TSM_BreakpointData>> gone;
    gone.swap(FItems);
    gone.clear();
}

TSM_BreakpointData *TSM_Breakpoints::Find(qint32 offset)
{
    if (NeedsSort)
        Sort();
    auto at = std::lower_bound(FItems.begin(), FItems.end(), offset,
                               [](const auto &b, qint32 o) { return b->Offset < o; });
    return at != FItems.end() && (*at)->Offset == offset ? at->get() : nullptr;
}

bool TSM_Breakpoints::GetLineStyle(qint32 rowOffset, TLineStyle &style)
{
    const TSM_BreakpointData *data = Find(rowOffset);
    if (!data)
        return false;
    style = data->Enabled() ? EnabledStyle : DisabledStyle;
    return true;
}

namespace {

// Where a breakpoint goes after an edit, or false when its row went with it.
bool MoveBreakpoint(TSM_BreakpointData &data, qint32 position, qint32 delta,
                    const TBreakpointEditContext *context)
{
    // Removing 10 characters at 20 moves a breakpoint at 40 to 30 and one at 25 to 20; one at 15
    // stays.
    if (data.Offset < position)
        return true;
    if (delta > 0) {
        data.Offset += delta;
    } else {
        // Asked before the offset changes, as the question concerns the row as it was before the
        // edit.
        if (context && context->RowDeleted && context->RowDeleted(data))
            return false;
        // A row whose start went with the deletion starts where the range did.
        if (data.Offset > position)
            data.Offset = std::max(position, data.Offset + delta);
    }
    // Text put in front of a row's first character, or a joined line end, leaves
    // the breakpoint with the row that now holds it.
    if (context && context->RowStartOf)
        data.Offset = context->RowStartOf(data.Offset);
    return true;
}

} // namespace

void TSM_Breakpoints::AdjustForEdit(qint32 position, qint32 delta, const TBreakpointEditContext *context)
{
    if (delta == 0 || FItems.empty())
        return;
    if (NeedsSort)
        Sort();
    // Holds the removed breakpoints until the loop and the order check are done; their free events
    // then fire on a settled list.
    std::vector<std::unique_ptr<TSM_BreakpointData>> gone;
    for (auto it = FItems.begin(); it != FItems.end();) {
        if (!MoveBreakpoint(**it, position, delta, context)) {
            gone.push_back(std::move(*it));
            it = FItems.erase(it);
            Changed = true;
        } else {
            ++it;
        }
    }
    // Rows that joined may leave offsets out of order.
    NeedsSort = !std::is_sorted(FItems.begin(), FItems.end(),
                                [](const auto &a, const auto &b) { return a->Offset < b->Offset; });
    gone.clear();
}

TSM_CodeBreak::TSM_CodeBreak()
{
    EnabledStyle = TLineStyle{12, 0xFFFFFF, 0x800000};
    DisabledStyle = EnabledStyle;
    FData.Owner = this;
    // No code break is shown until one is placed and enabled.
    FData.OnStateChange = [](TSM_BreakpointData &) {};
    // Disabling goes through the setter, which marks the owner as changed; that is why the flag is
    // reset below.
    FData.SetEnabled(false);
    FData.OnStateChange = nullptr;
    Changed = false;
}

bool TSM_CodeBreak::GetLineStyle(qint32 rowOffset, TLineStyle &style)
{
    if (!FData.Enabled() || FData.Offset != rowOffset)
        return false;
    style = EnabledStyle;
    return true;
}

void TSM_CodeBreak::AdjustForEdit(qint32 position, qint32 delta, const TBreakpointEditContext *context)
{
    // A disabled code break does not follow edits, so its offset must be set anew before it is
    // enabled again.
    if (delta == 0 || !FData.Enabled())
        return;
    if (!MoveBreakpoint(FData, position, delta, context))
        FData.SetEnabled(false);
}
