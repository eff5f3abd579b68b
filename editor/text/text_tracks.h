// Text tracks and breakpoints of a text store: character ranges with a data
// word that follow the text through edits, and the rows shown as breakpoints
// or as the code break, with their gutter glyphs and colours.
#pragma once

#include "platform/win_colors.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

// ---- tracks -----------------------------------------------------------------------

// A track's handle is a positive integer that no later track of the list reuses;
// 0 stands for none.
struct TTextTrack {
    qint32 Start = 0;
    qint32 End = 0; // Start <= End always
    quint8 Flags = 0;
    qint32 Data = 0;
    int Handle = 0;
};

class TTrackList {
public:
    // The range start .. start + length, its ends put in order; inserted in start
    // order before tracks with an equal start. Returns the handle.
    int Add(qint32 start, qint32 length, qint32 data, quint8 flags = 0);
    // The first track in start order that touches the closed range
    // start .. start + length; false (and handle 0) when none does.
    bool Find(qint32 start, qint32 length, int &handle) const;
    bool IsTrack(int handle) const { return FIndex.count(handle) != 0; }
    const TTextTrack *Track(int handle) const;
    // The track's range becomes (min, max) of its other end and position, and it
    // moves to its place in start order. False for no such track.
    bool SetStart(int handle, qint32 position);
    bool SetEnd(int handle, qint32 position);
    // Unlinks the track with no event.
    bool Delete(int handle);
    int First() const { return FTracks.empty() ? 0 : FTracks.front().Handle; }
    // The track after handle; false (and handle 0) at the end or for no such track.
    bool Next(int &handle) const;
    // Frees every track, the free event firing for each from the last to the first.
    void Clear();
    int Count() const { return int(FTracks.size()); }
    std::vector<TTextTrack> Tracks() const { return {FTracks.begin(), FTracks.end()}; }

    // count characters inserted at position: tracks starting at or after it
    // move, a track it lies in grows at its end.
    void ShiftForInsert(qint32 position, qint32 count);
    // The characters from .. to deleted. A track wholly inside goes (free event);
    // a track cut at one end keeps covering exactly the text it keeps; tracks
    // after the range move back; tracks ending at or before from stay.
    void ShiftForDelete(qint32 from, qint32 to);

    // For the renderer: the first track after `after` (0: from the first) with
    // start <= rangeStart < end, or with rangeStart <= start < rangeEnd; 0 for none.
    int NextInRange(int after, qint32 rangeStart, qint32 rangeEnd) const;

    std::function<void(int handle)> OnFree;
    std::function<void(int handle)> OnChange;

private:
    using TIter = std::list<TTextTrack>::iterator;
    void Place(TTextTrack track);
    TIter At(int handle) const;

    std::list<TTextTrack> FTracks; // ascending start
    // No track ends after this: a range past it touches none, so marking matches
    // one after another in text order does not walk the whole list each time.
    qint32 FEndBound = INT32_MIN;
    std::unordered_map<int, TIter> FIndex;
    int FNextHandle = 1;
};

// ---- breakpoints ------------------------------------------------------------------

class TSM_Breakpoints;

// One breakpoint: the offset of its row's start, and what it was created with.
class TSM_BreakpointData {
public:
    TSM_BreakpointData(qint32 offset, qint32 value1, qint32 value2, const QString &text);
    // Fires the free event.
    ~TSM_BreakpointData();
    TSM_BreakpointData(const TSM_BreakpointData &) = delete;
    TSM_BreakpointData &operator=(const TSM_BreakpointData &) = delete;

    bool Enabled() const { return FEnabled; }
    // A change repaints the owner's control, sets its changed flag and fires the
    // state-change event.
    void SetEnabled(bool value);

    qint32 Offset = 0;
    bool Alive = true;
    qint32 Value1 = 0;
    qint32 Value2 = 0;
    QString Text;
    TSM_Breakpoints *Owner = nullptr;
    // When unset, the owner's events fire instead.
    std::function<void(TSM_BreakpointData &data)> OnFree;
    std::function<void(TSM_BreakpointData &data)> OnStateChange;

private:
    bool FEnabled = true;
};

// Pre-edit knowledge of a deletion, which the store gathers before the rows change.
struct TBreakpointEditContext {
    // True when the breakpoint's whole row lay inside the deleted range.
    std::function<bool(const TSM_BreakpointData &data)> RowDeleted;
    // The start of the row that holds an offset after the edit.
    std::function<qint32(qint32 offset)> RowStartOf;
};

// The glyph and colours a row gets in the gutter.
struct TLineStyle {
    int Glyph = 0;
    orv::TColor TextColor = 0;
    orv::TColor BackColor = 0;
};

class TSM_Breakpoints {
public:
    TSM_Breakpoints();
    virtual ~TSM_Breakpoints();
    TSM_Breakpoints(const TSM_Breakpoints &) = delete;
    TSM_Breakpoints &operator=(const TSM_Breakpoints &) = delete;

    // Fires the change event with value and clears the changed flag.
    virtual void DoChange(int value);
    // True when a breakpoint stands at the row's start offset, with its style.
    virtual bool GetLineStyle(qint32 rowOffset, TLineStyle &style);
    // delta characters inserted at position, or removed there when negative.
    virtual void AdjustForEdit(qint32 position, qint32 delta, const TBreakpointEditContext *context = nullptr);

    // Adds a breakpoint at a row's start offset; the list owns it.
    TSM_BreakpointData &Add(qint32 offset, qint32 value1 = 0, qint32 value2 = 0, const QString &text = {});
    // Frees a breakpoint of the list (free event); false when it is not one.
    bool Remove(TSM_BreakpointData *data);
    void Clear();
    int Count() const { return int(FItems.size()); }
    TSM_BreakpointData &At(int index) { return *FItems[size_t(index)]; }
    // The first breakpoint at offset, or none.
    TSM_BreakpointData *Find(qint32 offset);

    TLineStyle EnabledStyle{11, 0xFFFFFF, 255};
    TLineStyle DisabledStyle{12, 0xFFFF, 0x8000};
    bool NeedsSort = false;
    bool Changed = false;

    // Bound by the control: repaint, and its two virtual operations.
    std::function<void()> Repaint;
    std::function<void(int value)> OnChange;
    std::function<void(const TSM_BreakpointData &data)> OnFree;
    std::function<void(const TSM_BreakpointData &data)> OnStateChange;

    void BreakpointStateChanged(TSM_BreakpointData &data);
    void BreakpointFreed(TSM_BreakpointData &data);

protected:
    void Sort();
    std::vector<std::unique_ptr<TSM_BreakpointData>> FItems; // ascending offset
};

// The code break: one row of its own, shown only while enabled.
class TSM_CodeBreak : public TSM_Breakpoints {
public:
    TSM_CodeBreak();
    bool GetLineStyle(qint32 rowOffset, TLineStyle &style) override;
    // Follows edits while enabled; when its row goes it is disabled, not freed.
    void AdjustForEdit(qint32 position, qint32 delta, const TBreakpointEditContext *context = nullptr) override;
    TSM_BreakpointData &Data() { return FData; }

private:
    TSM_BreakpointData FData{0, 0, 0, QString()};
};
