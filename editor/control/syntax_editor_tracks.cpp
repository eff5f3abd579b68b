// The control's text tracks, live spelling switch, and the binding of the
// store's marks to the control's events.
#include "editor/control/syntax_editor.h"

#include <algorithm>
#include <limits>

namespace {

// Gives the control's callers access to the tracks in the text store and ties the store's marks to
// the control's events. Positions come in as 64-bit offsets but the track calls are given 32-bit
// ones, so ToInt32 cuts them to the nearest limit instead of letting them wrap: 3000000000 becomes
// 2147483647. Changes to a track end in a repaint, while the live spelling switch resets marks and
// flags row by row before it starts a check. BindTextMarks and UnbindTextMarks form a pair around
// the control's use of a store.
qint32 ToInt32(qint64 value)
{
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

} // namespace

void TCustomSyntaxEditor::BindTextMarks()
{
    TStoreMarks &marks = Marks();
    // The callbacks look up their event when they are called, so a handler may be set or taken
    // away after the binding.
    marks.NamedBookmarks.OnFree = [this](const QString &name) {
        if (OnCustomBookmarkFree)
            OnCustomBookmarkFree(*this, name);
    };
    marks.Tracks.OnFree = [this](int track) {
        if (OnMarkFree)
            OnMarkFree(*this, track);
    };
    marks.Tracks.OnChange = [this](int track) {
        if (OnMarkChange)
            OnMarkChange(*this, track);
    };
    for (TSM_Breakpoints *list : {static_cast<TSM_Breakpoints *>(&marks.Breakpoints),
                                  static_cast<TSM_Breakpoints *>(&marks.CodeBreaks)}) {
        list->Repaint = [this] { Repaint(); };
        list->OnFree = [this](const TSM_BreakpointData &data) { BreakpointFreed(data); };
        list->OnStateChange = [this](const TSM_BreakpointData &data) { BreakpointStateChanged(data); };
    }
}

// The callbacks hold the control's address, so they have to be cleared before the control goes if
// the store lives on.
void TCustomSyntaxEditor::UnbindTextMarks()
{
    TStoreMarks &marks = Marks();
    marks.NamedBookmarks.OnFree = nullptr;
    marks.Tracks.OnFree = nullptr;
    marks.Tracks.OnChange = nullptr;
    for (TSM_Breakpoints *list : {static_cast<TSM_Breakpoints *>(&marks.Breakpoints),
                                  static_cast<TSM_Breakpoints *>(&marks.CodeBreaks)}) {
        list->Repaint = nullptr;
        list->OnFree = nullptr;
        list->OnStateChange = nullptr;
        list->OnChange = nullptr;
    }
}

int TCustomSyntaxEditor::AddTrack(qint64 start, qint64 length, qint32 data)
{
    const int track = Marks().Tracks.Add(ToInt32(start), ToInt32(length), data);
    Repaint();
    return track;
}

bool TCustomSyntaxEditor::FindTrack(qint64 start, qint64 length, int &track)
{
    return Marks().Tracks.Find(ToInt32(start), ToInt32(length), track);
}

// An unknown track gives 0, the same as a track at the text's start; IsTrack tells the two apart.
qint64 TCustomSyntaxEditor::GetTrackStart(int track)
{
    const TTextTrack *t = Marks().Tracks.Track(track);
    return t ? t->Start : 0;
}

void TCustomSyntaxEditor::SetTrackStart(int track, qint64 position)
{
    if (Marks().Tracks.SetStart(track, ToInt32(position)))
        Repaint();
}

void TCustomSyntaxEditor::SetTrackEnd(int track, qint64 position)
{
    if (Marks().Tracks.SetEnd(track, ToInt32(position)))
        Repaint();
}

qint64 TCustomSyntaxEditor::GetTrackEnd(int track)
{
    const TTextTrack *t = Marks().Tracks.Track(track);
    return t ? t->End : 0;
}

void TCustomSyntaxEditor::DeleteTrack(int track)
{
    if (Marks().Tracks.Delete(track))
        Repaint();
}

bool TCustomSyntaxEditor::IsTrack(int track)
{
    return Marks().Tracks.IsTrack(track);
}

int TCustomSyntaxEditor::FirstTrack()
{
    return Marks().Tracks.First();
}

bool TCustomSyntaxEditor::NextTrack(int &track)
{
    return Marks().Tracks.Next(track);
}

qint32 TCustomSyntaxEditor::GetTrackData(int track)
{
    const TTextTrack *t = Marks().Tracks.Track(track);
    return t ? t->Data : 0;
}

void TCustomSyntaxEditor::ClearTracks()
{
    Marks().Tracks.Clear();
    SetRedraw(true);
}

int TCustomSyntaxEditor::NextTrackInRange(int after, qint64 rangeStart, qint64 rangeEnd)
{
    return Marks().Tracks.NextInRange(after, ToInt32(rangeStart), ToInt32(rangeEnd));
}

void TCustomSyntaxEditor::SetLiveSpelling(bool on)
{
    if (on == FLiveSpelling)
        return;
    // BeginSpellPass tests this switch, and after the first row SpellNextRow reads only flagged
    // rows, so both the switch and the flags have to be set before CheckSpelling.
    FLiveSpelling = on;
    TTextStore &store = Store();
    store.SpellMarking = on;
    for (int row = 0; row < store.RowCount(); ++row) {
        // Old marks go in both directions, so switching on starts from bare rows.
        store.SetRowMarks(row, nullptr);
        const quint16 flags = store.RowFlags(row);
        store.SetRowFlags(row, quint16(on ? flags | rfSpellPending : flags & ~rfSpellPending));
    }
    if (on) {
        CheckSpelling();
        // A full re-colouring, so that no row is left flagged for a rescan that a
        // stopped scan never reached: every later keystroke would walk over them.
        ApplySettingsChange(false);
        Redraw();
    } else {
        SetRedraw(true);
    }
}

bool TCustomSyntaxEditor::GetLineStyle(qint64 rowOffset, int &glyph, orv::TColor &textColor,
                                       orv::TColor &background)
{
    // The three outputs are written even when no style was found; the result tells whether to use
    // them.
    TLineStyle style;
    const bool found = RowLineStyle(Store().LocateOffset(rowOffset).Row, style);
    glyph = style.Glyph;
    textColor = style.TextColor;
    background = style.BackColor;
    return found;
}

std::vector<TTrackSpan> TCustomSyntaxEditor::TracksInRange(qint64 start, qint64 end)
{
    std::vector<TTrackSpan> spans;
    // 0 both starts the walk and ends it, so it cannot name a track here. Should the calls answer
    // 3, then 7, then 0, the result holds the spans of tracks 3 and 7.
    for (int track = NextTrackInRange(0, start, end); track != 0; track = NextTrackInRange(track, start, end))
        spans.push_back({GetTrackStart(track), GetTrackEnd(track), track});
    return spans;
}
