#include "editor/text/store_marks.h"
#include "editor/control/syntax_editor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TTrackEvents {
    std::vector<int> Freed, Changed;
};

void Watch(TTrackList &tracks, TTrackEvents &events)
{
    tracks.OnFree = [&events](int h) { events.Freed.push_back(h); };
    tracks.OnChange = [&events](int h) { events.Changed.push_back(h); };
}

QString Digits(int n)
{
    QString s;
    for (int k = 0; k < n; ++k)
        s += QChar(u'0' + k % 10);
    return s;
}

} // namespace

// A track from 10 to 20 through inserts and deletes before, at, inside, across
// and after it. Every track keeps start <= end, and one that keeps any text
// covers exactly that text.
TEST(TextTracks, TrackFollowsEdits)
{
    struct Case {
        const char *Name;
        bool Insert;
        qint32 A, B;           // insert B characters at A, or delete A .. B
        qint32 Start, End;     // after; Start -1: freed
        bool Changed;
    };
    const Case cases[] = {
        {"insert at its end", true, 20, 5, 10, 25, true},
        {"insert at its start", true, 10, 5, 15, 25, true},
        {"insert inside", true, 15, 3, 10, 23, true},
        {"insert before", true, 2, 4, 14, 24, true},
        {"insert after", true, 21, 4, 10, 20, false},
        {"delete inside", false, 12, 15, 10, 17, true},
        {"delete the whole track and more", false, 5, 25, -1, -1, false},
        {"delete exactly the track", false, 10, 20, -1, -1, false},
        {"delete before", false, 2, 6, 6, 16, true},
        {"delete ending at its start", false, 5, 10, 5, 15, true},
        {"delete starting at its end", false, 20, 24, 10, 20, false},
        {"delete after", false, 22, 30, 10, 20, false},
        {"delete its first characters", false, 10, 13, 10, 17, true},
        {"delete across its start", false, 5, 13, 5, 12, true},
        {"delete its last characters", false, 17, 20, 10, 17, true},
        {"delete across its end", false, 15, 25, 10, 15, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTrackList tracks;
        TTrackEvents events;
        Watch(tracks, events);
        const int h = tracks.Add(10, 10, 3);
        if (c.Insert)
            tracks.ShiftForInsert(c.A, c.B);
        else
            tracks.ShiftForDelete(c.A, c.B);
        const TTextTrack *t = tracks.Track(h);
        if (c.Start < 0) {
            EXPECT_EQ(t, nullptr);
            EXPECT_FALSE(tracks.IsTrack(h));
            EXPECT_EQ(events.Freed, std::vector<int>{h});
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Start, c.Start);
        EXPECT_EQ(t->End, c.End);
        EXPECT_EQ(t->Data, 3);
        EXPECT_EQ(events.Changed, c.Changed ? std::vector<int>{h} : std::vector<int>{});
        EXPECT_TRUE(events.Freed.empty());
    }
}

// The control's track operations: ordering of ends, moving an end past the
// other, lookups, walking, and clearing from the last.
TEST(TextTracks, ControlTrackOperations)
{
    TSyntaxEditor editor;
    editor.SetSelText(Digits(60));
    std::vector<int> freed;
    editor.OnMarkFree = [&freed](TCustomSyntaxEditor &, int mark) { freed.push_back(mark); };

    EXPECT_EQ(editor.FirstTrack(), 0);
    int found = -1;
    EXPECT_FALSE(editor.FindTrack(0, 100, found));

    const int a = editor.AddTrack(20, -5, 7);
    EXPECT_EQ(editor.GetTrackStart(a), 15);
    EXPECT_EQ(editor.GetTrackEnd(a), 20);
    EXPECT_EQ(editor.GetTrackData(a), 7);
    const int b = editor.AddTrack(30, 10, 8);
    const int c = editor.AddTrack(5, 2, 9);
    EXPECT_EQ(editor.FirstTrack(), c);
    int walk = editor.FirstTrack();
    std::vector<int> order{walk};
    while (editor.NextTrack(walk))
        order.push_back(walk);
    EXPECT_EQ(order, (std::vector<int>{c, a, b}));
    EXPECT_EQ(walk, 0);

    // Touching the closed range counts, end and start alike.
    EXPECT_TRUE(editor.FindTrack(20, 3, found));
    EXPECT_EQ(found, a);
    EXPECT_TRUE(editor.FindTrack(28, 2, found));
    EXPECT_EQ(found, b);
    EXPECT_FALSE(editor.FindTrack(22, 5, found));

    // A start beyond the end swaps the ends, and the track takes its new place.
    editor.SetTrackStart(a, 50);
    EXPECT_EQ(editor.GetTrackStart(a), 20);
    EXPECT_EQ(editor.GetTrackEnd(a), 50);
    editor.SetTrackEnd(c, 1);
    EXPECT_EQ(editor.GetTrackStart(c), 1);
    EXPECT_EQ(editor.GetTrackEnd(c), 5);

    // For the renderer: tracks meeting the range 25 .. 35.
    int inRange = editor.NextTrackInRange(0, 25, 35);
    EXPECT_EQ(inRange, a);
    inRange = editor.NextTrackInRange(inRange, 25, 35);
    EXPECT_EQ(inRange, b);
    EXPECT_EQ(editor.NextTrackInRange(inRange, 25, 35), 0);
    EXPECT_EQ(editor.NextTrackInRange(0, 6, 10), 0);

    editor.DeleteTrack(c);
    EXPECT_FALSE(editor.IsTrack(c));
    EXPECT_TRUE(freed.empty());
    editor.ClearTracks();
    EXPECT_EQ(freed, (std::vector<int>{b, a}));
    EXPECT_FALSE(editor.IsTrack(a));
    // Handles are not given out again.
    const int d = editor.AddTrack(1, 1, 0);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
}

// Tracks follow the control's edits, with the events naming their handles.
TEST(TextTracks, ControlEditsMoveTracks)
{
    TSyntaxEditor editor;
    editor.SetSelText(Digits(40));
    std::vector<int> freed, changed;
    editor.OnMarkFree = [&freed](TCustomSyntaxEditor &, int mark) { freed.push_back(mark); };
    editor.OnMarkChange = [&changed](TCustomSyntaxEditor &, int mark) { changed.push_back(mark); };
    const int t = editor.AddTrack(10, 10, 0);
    const int inner = editor.AddTrack(12, 2, 0);
    editor.SetSelection(5, 5);
    editor.SetSelText(u"abc\rd");
    EXPECT_EQ(editor.GetTrackStart(t), 15);
    EXPECT_EQ(editor.GetTrackEnd(t), 25);
    EXPECT_EQ(changed, (std::vector<int>{t, inner}));
    editor.SetSelection(16, 20);
    editor.SetSelText(u"");
    EXPECT_EQ(freed, std::vector<int>{inner});
    EXPECT_EQ(editor.GetTrackStart(t), 15);
    EXPECT_EQ(editor.GetTrackEnd(t), 21);
    editor.SelectAll();
    editor.SetSelText(u"");
    EXPECT_EQ(freed, (std::vector<int>{inner, t}));
}

// Line marks through the store's edits, a mark ending exactly at the deletion
// point included.
TEST(TextTracks, LineMarksFollowRowEdits)
{
    struct Case {
        const char *Name;
        qint64 From, To;
        const char16_t *Text;
        std::vector<TLineMark> After; // marks of row 0
    };
    // Row 0 is "0123456789\r" with marks 2..5 and 6..9.
    const Case cases[] = {
        {"type inside a mark", 3, 3, u"x", {{2, 4, 0}, {7, 3, 1}}},
        {"type at a mark's first letter", 2, 2, u"x", {{2, 3, 0}, {7, 3, 1}}},
        {"delete ending at a mark's end", 4, 5, u"", {{2, 2, 0}, {5, 3, 1}}},
        {"delete from a mark's end", 5, 6, u"", {{2, 3, 0}, {5, 3, 1}}},
        {"delete across a mark's start", 5, 7, u"", {{2, 3, 0}, {5, 2, 1}}},
        {"delete across a mark's end", 8, 10, u"", {{2, 3, 0}, {6, 2, 1}}},
        {"delete a whole mark", 6, 9, u"", {{2, 3, 0}}},
        {"delete before the marks", 1, 2, u"", {{1, 3, 0}, {5, 3, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSyntaxEditor editor;
        editor.SetSelText(u"0123456789\rabc");
        auto marks = std::make_unique<TLineMarks>();
        marks->AddMark(2, 3, 0);
        marks->AddMark(6, 3, 1);
        editor.Store().SetRowMarks(0, std::move(marks));
        editor.SetSelection(c.From, c.To);
        editor.SetSelText(c.Text);
        const TLineMarks *after = editor.Store().RowMarks(0);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Marks(), c.After);
        for (const TLineMark &m : after->Marks())
            EXPECT_GE(m.Length, 0);
    }
}

// Breakpoints through edits: rows inserted and deleted before, at and inside
// them; a deletion that takes a row's start but not the whole row leaves the
// breakpoint at the start of the row that now holds it.
TEST(TextTracks, BreakpointsFollowEdits)
{
    struct Case {
        const char *Name;
        qint64 From, To;
        const char16_t *Text;
        qint32 Offset; // of the breakpoint on row "bbbb" (offset 5) after; -1 freed
    };
    // Rows: "aaaa\r" 0, "bbbb\r" 5, "cccc\r" 10, "dd" 15.
    const Case cases[] = {
        {"insert a line before", 0, 0, u"x\r", 7},
        {"insert at the row's start", 5, 5, u"x", 5},
        {"insert a line at the row's start", 5, 5, u"x\r", 7},
        {"insert inside the row", 7, 7, u"xy", 5},
        {"insert after", 12, 12, u"xy", 5},
        {"delete before", 0, 2, u"", 3},
        {"delete the line end before", 4, 5, u"", 0},
        {"delete across the row's start", 3, 7, u"", 0},
        {"delete the row's first characters", 5, 7, u"", 5},
        {"delete the row's text", 5, 9, u"", -1},
        {"delete the whole row", 5, 10, u"", -1},
        {"delete across the whole row", 3, 12, u"", -1},
        {"delete inside the row", 6, 8, u"", 5},
        {"delete after", 10, 12, u"", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSyntaxEditor editor;
        editor.SetSelText(u"aaaa\rbbbb\rcccc\rdd");
        std::vector<qint32> freed;
        editor.OnBreakpointFree = [&freed](TCustomSyntaxEditor &, const TSM_BreakpointData &d) {
            freed.push_back(d.Offset);
        };
        TStoreMarks &marks = editor.Marks();
        TSM_BreakpointData &bp = marks.Breakpoints.Add(5);
        marks.Breakpoints.Add(15).SetEnabled(false);
        editor.SetSelection(c.From, c.To);
        editor.SetSelText(c.Text);
        if (c.Offset < 0) {
            EXPECT_EQ(marks.Breakpoints.Count(), 1);
            EXPECT_EQ(freed.size(), 1u);
            continue;
        }
        ASSERT_EQ(marks.Breakpoints.Count(), 2);
        EXPECT_EQ(bp.Offset, c.Offset);
        EXPECT_TRUE(freed.empty());
        TLineStyle style;
        const TRowPos pos = editor.Store().LocateOffset(c.Offset);
        ASSERT_TRUE(editor.RowLineStyle(pos.Row, style));
        EXPECT_EQ(style.Glyph, 11);
        EXPECT_EQ(style.TextColor, 0xFFFFFF);
        EXPECT_EQ(style.BackColor, 255);
        // The disabled one on the last row keeps to its row's start.
        const int last = editor.Store().RowCount() - 1;
        ASSERT_TRUE(editor.RowLineStyle(last, style));
        EXPECT_EQ(style.Glyph, 12);
        EXPECT_EQ(style.TextColor, 0xFFFF);
        EXPECT_EQ(style.BackColor, 0x8000);
    }
}

// The code break shows only while enabled, asked before the breakpoints, and is
// disabled rather than freed when its row goes.
TEST(TextTracks, CodeBreakShowsWhileEnabled)
{
    TSyntaxEditor editor;
    editor.SetSelText(u"aaaa\rbbbb\rcccc");
    int changes = 0;
    editor.OnBreakpointStateChange = [&changes](TCustomSyntaxEditor &, const TSM_BreakpointData &) { ++changes; };
    TStoreMarks &marks = editor.Marks();
    TLineStyle style;
    EXPECT_FALSE(editor.RowLineStyle(1, style));
    marks.Breakpoints.Add(5);
    marks.CodeBreaks.Data().Offset = 5;
    marks.CodeBreaks.Data().SetEnabled(true);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(editor.RowLineStyle(1, style));
    EXPECT_EQ(style.Glyph, 12);
    EXPECT_EQ(style.BackColor, 0x800000);
    editor.SetSelection(0, 0);
    editor.SetSelText(u"x\r");
    EXPECT_EQ(marks.CodeBreaks.Data().Offset, 7);
    editor.SetSelection(7, 12);
    editor.SetSelText(u"");
    EXPECT_FALSE(marks.CodeBreaks.Data().Enabled());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(marks.Breakpoints.Count(), 0);
    EXPECT_FALSE(editor.RowLineStyle(1, style));
}

// Live spelling on and off frees every row's marks and asks for a check.
TEST(TextTracks, LiveSpellingSwitchFreesMarks)
{
    TSyntaxEditor editor;
    editor.SetSelText(u"one\rtwo");
    TTextStore &store = editor.Store();
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        for (int row = 0; row < store.RowCount(); ++row) {
            auto marks = std::make_unique<TLineMarks>();
            marks->AddMark(0, 2, 0);
            store.SetRowMarks(row, std::move(marks));
            store.SetRowFlags(row, quint16(store.RowFlags(row) & ~rfSpellPending));
        }
        editor.SetLiveSpelling(on != 0);
        EXPECT_EQ(editor.LiveSpelling(), on != 0);
        for (int row = 0; row < store.RowCount(); ++row) {
            EXPECT_EQ(store.RowMarks(row), nullptr);
            EXPECT_EQ(bool(store.RowFlags(row) & rfSpellPending), on != 0);
        }
    }
}

// Find answers from every track, however the tracks got where they are: added,
// moved by inserts, stretched, cleared.
TEST(TextTracks, FindSeesTracksMovedAndStretched)
{
    TTrackList tracks;
    int handle = -1;
    EXPECT_FALSE(tracks.Find(0, 100, handle));
    EXPECT_EQ(handle, 0);
    const int a = tracks.Add(10, 5, 0);
    EXPECT_FALSE(tracks.Find(16, 3, handle));
    tracks.ShiftForInsert(0, 100); // now 110 .. 115
    EXPECT_TRUE(tracks.Find(112, 0, handle));
    EXPECT_EQ(handle, a);
    EXPECT_FALSE(tracks.Find(116, 2, handle));
    ASSERT_TRUE(tracks.SetEnd(a, 300));
    EXPECT_TRUE(tracks.Find(299, 1, handle));
    tracks.ShiftForDelete(0, 200); // now 0 .. 100
    EXPECT_TRUE(tracks.Find(100, 5, handle));
    EXPECT_FALSE(tracks.Find(101, 5, handle));
    tracks.Clear();
    EXPECT_FALSE(tracks.Find(0, 0, handle));
    const int b = tracks.Add(5, 0, 0);
    EXPECT_TRUE(tracks.Find(5, 0, handle));
    EXPECT_EQ(handle, b);
}
