/*
 * Drives TSyntaxEditorCore directly: a test loads or types text, sets a selection, inserts, and
 * compares text, selection, reported events and undo log with what is expected. Small hook and
 * annotation classes passed to the core and its store record what these report back. Two larger
 * tests work against a model: one follows random edits on a list of plain strings, the other sets
 * ReplaceRanges beside the same replacements made one at a time on a second core. Several undo
 * tests rely on the order of entries on the log, so a change to that layout shows in more than one
 * of them.
 */
#include "editor/text/edit_core.h"

#include "tests/editor/edit_test_support.h"
#include "editor/text/edit_streams.h"
#include "editor/text/text_routines.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace {

// Counts the beeps and keeps the flags of each change notice in order of arrival, so a test can
// tell one combined notice from several separate ones.
class TCountingHooks : public TEditCoreHooks {
public:
    void Beep() override { ++Beeps; }
    void Changed(quint8 flags) override { ChangeFlags.push_back(flags); }
    int Beeps = 0;
    std::vector<quint8> ChangeFlags;
};

// The store takes ownership of its annotations through a unique_ptr, so the count is kept in an
// int of the test, by reference, where it can still be read after the handover.
class TEmptiedAnnotations : public TTextAnnotations {
public:
    explicit TEmptiedAnnotations(int &emptied) : FEmptied(emptied) {}
    void TextEmptied() override { ++FEmptied; }

private:
    int &FEmptied;
};

// Types one character as the key path does: its own undo group.
void Type(TSyntaxEditorCore &core, QStringView text, int group = ugTyping)
{
    // The outer group decides. InsertText opens a group of its own, but a begin is ignored while
    // another group is open and an end with a different identifier closes nothing, so the
    // insertion lands in this group and two calls of Type give two undo steps.
    core.UndoGroupBegin(group);
    core.InsertText(text);
    core.UndoGroupEnd(group);
}

} // namespace

TEST(EditCore, SelectAllAndInsertNothingEmptiesTheText)
{
    TSyntaxEditorCore core;
    int emptied = 0;
    core.Store().SetAnnotations(std::make_unique<TEmptiedAnnotations>(emptied));
    LoadText(core, "a\rb\rc");
    TEvents events;
    RecordEvents(core, events);
    core.SelectAll();
    core.InsertText({});
    // An emptied text has no rows at all, not one empty row.
    EXPECT_EQ(core.Store().RowCount(), 0);
    EXPECT_EQ(core.Store().CharCount(), 0);
    // Removing the whole text is reported as the pair 0, 0 and not as a removal of 5 characters at
    // 0, which is how a partial removal would look (see the 1, -3 pairs in the next test).
    EXPECT_EQ(events, (TEvents{{0, 0}}));
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(core.SelAnchor(), 0);
    EXPECT_EQ(core.SelCaret(), 0);
    EXPECT_TRUE(core.Modified());
    core.Undo();
    EXPECT_EQ(core.Text(), "a\rb\rc");
}

TEST(EditCore, LargeInsertionReportsEachPiece)
{
    struct Case {
        const char *name;
        QString text;
        TEvents expected;
    };
    // Each event is a position and a count, negative for a removal. Replacing "bcd" gives 1, -3,
    // then the new text follows in pieces of at most 8192 characters: 20000 is 8192 + 8192 + 3616,
    // at 1, 8193 and 16385. Counts are of stored characters, after line ends became single CRs, so
    // 8190 x's with CR LF make a piece of 8191 and the next one starts at 8192.
    const Case cases[] = {
        {"20000 without CR", QString(20000, 'x'), {{1, -3}, {1, 8192}, {8193, 8192}, {16385, 3616}}},
        // A piece whose last character is a CR ends before it.
        {"CR at the piece's end", QString(8191, 'x') + "\ryyyyyyyyyy", {{1, -3}, {1, 8191}, {8192, 11}}},
        // An LF CR across the end of a piece stays one line end.
        {"LF CR across", QString(8191, 'x') + "\n\rzz", {{1, -3}, {1, 8191}, {8192, 3}}},
        {"CR LF inside", QString(8190, 'x') + "\r\nzz", {{1, -3}, {1, 8191}, {8192, 2}}},
        {"one LF becomes CR", "\n", {{1, -3}, {1, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSyntaxEditorCore core;
        LoadText(core, "abcde");
        TEvents events;
        RecordEvents(core, events);
        core.SetSelection(1, 4);
        core.InsertText(c.text);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(core.Text(), "a" + NormalizeText(c.text) + "e");
        // The caret ends behind the last piece, counted in stored characters. With the raw length,
        // the CR LF and LF CR cases would be one too far.
        EXPECT_EQ(core.SelCaret(), 1 + NormalizeText(c.text).size());
        EXPECT_EQ(core.SelAnchor(), core.SelCaret());
        EXPECT_TRUE(core.Store().CheckConsistency());
    }
}

TEST(EditCore, SelectionLengthAndTextByLineStyle)
{
    TSyntaxEditorCore core;
    LoadText(core, "xa\rby");
    // The stored text is x, a, CR, b, y at offsets 0 to 4, so the range holds three characters.
    // The start is the smaller end, whichever end the caret is on.
    core.SetSelection(4, 1); // a, CR, b; the caret before the anchor
    EXPECT_EQ(core.GetSelStart(), 1);
    core.Store().SelLineStyle = lsCRLF;
    // Lengths follow the line style, not the store: with lsCRLF the one CR counts as two, which
    // makes 4 for the selection and 6 for the whole text of 5.
    EXPECT_EQ(core.GetSelLength(), 4);
    EXPECT_EQ(core.GetSelText(), "a\r\nb");
    EXPECT_EQ(core.GetTextLength(), 6);
    core.Store().SelLineStyle = lsLF;
    EXPECT_EQ(core.GetSelLength(), 3);
    // The lsLF style changes only the counting; the text still comes out with the stored CR. A
    // real LF takes WriteSelection with wfLF.
    EXPECT_EQ(core.GetSelText(), "a\rb");
    EXPECT_EQ(core.GetTextLength(), 5);
    EXPECT_EQ(core.WriteSelection(wfLF), "a\nb");
    // Setting a length turns a backward selection round: the anchor moves from 4 to the start at
    // 1, and the caret goes to 1 + 2 = 3.
    core.SetSelLength(2);
    EXPECT_EQ(core.SelAnchor(), 1);
    EXPECT_EQ(core.SelCaret(), 3);
    core.SetSelection(2, 99);
    EXPECT_EQ(core.SelCaret(), 5); // clamped to the text
    // Setting the start also collapses the selection, so the range from 2 to 5 is gone and the
    // length is 0.
    core.SetSelStart(3);
    EXPECT_EQ(core.GetSelLength(), 0);
    EXPECT_EQ(core.GetSelText(), "");
}

TEST(EditCore, GetSelTextBufStaysInsideItsBuffer)
{
    TSyntaxEditorCore core;
    LoadText(core, "a\rb\rc");
    core.SelectAll();
    struct Case {
        qsizetype size;
        QString expected;
    };
    // The size includes the closing NUL, and a CR LF pair is not split. The full text is 7
    // characters and needs 8. Size 6 has room for 5, but the fifth would be a lone CR, so 4 are
    // written; size 3 gives just "a" for the same reason.
    const Case cases[] = {
        {100, "a\r\nb\r\nc"}, {8, "a\r\nb\r\nc"}, {7, "a\r\nb\r\n"}, {6, "a\r\nb"},
        {4, "a\r\n"},         {3, "a"},          {1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // Four extra characters behind the stated size, all preset to '#', make any write past the
        // end visible.
        std::vector<char16_t> buffer(size_t(c.size) + 4, u'#');
        const qsizetype n = core.GetSelTextBuf(buffer.data(), c.size);
        EXPECT_EQ(QString(reinterpret_cast<const QChar *>(buffer.data()), n), c.expected);
        EXPECT_EQ(buffer[size_t(n)], 0);
        for (size_t k = size_t(c.size); k < buffer.size(); ++k)
            EXPECT_EQ(buffer[k], u'#'); // nothing written past the buffer
    }
    // Without a buffer the call returns 0 even though there is a selection.
    EXPECT_EQ(core.GetSelTextBuf(nullptr, 10), 0);
}

TEST(EditCore, NulIsACharacterLikeAnyOther)
{
    TSyntaxEditorCore core;
    // The length is given because a plain C string would end at the first NUL. The six characters
    // are a, NUL, b, NUL, CR, NUL.
    const QString withNul = QString::fromLatin1("a\0b\0\r\0", 6);
    core.InsertText(withNul);
    EXPECT_EQ(core.Store().CharCount(), 6);
    EXPECT_EQ(core.Text(), withNul);
    TFastMemoryStream stream(QStringView(u"x\0y", 3));
    core.InsertStream(stream);
    EXPECT_EQ(core.Text(), withNul + QString::fromLatin1("x\0y", 3));
    // The text insertion and the stream insertion are one undo step each, so two steps lead back
    // to the empty text.
    core.Undo();
    core.Undo();
    EXPECT_EQ(core.Text(), "");
}

TEST(EditCore, TypingBeyondTheRowEndFillsAsOneStep)
{
    TSyntaxEditorCore core;
    LoadText(core, "ab\rcd");
    core.SetSelection(2, 2);
    // The caret stands at offset 2, the end of "ab", but is meant for column 5. Typing there has
    // to put in 5 - 2 = 3 spaces before the x, which leaves the caret at 6.
    core.SetBeyondEnd(true, 5);
    Type(core, u"x");
    EXPECT_EQ(core.Text(), "ab   x\rcd");
    // The insertion ends the state beyond the row's end; if it stayed on, the next character would
    // be padded again.
    EXPECT_FALSE(core.BeyondEnd());
    EXPECT_EQ(core.SelCaret(), 6);
    // The spaces and the x belong to one group, so a single undo removes both and nothing is left
    // to undo.
    core.Undo();
    EXPECT_EQ(core.Text(), "ab\rcd");
    EXPECT_FALSE(core.CanUndo());
}

TEST(EditCore, TypingTwoCharactersAndTheGroupUndo)
{
    TSyntaxEditorCore core;
    Type(core, u"a");
    Type(core, u"b");
    EXPECT_EQ(core.Text(), "ab");
    core.Undo(); // removes only the b
    EXPECT_EQ(core.Text(), "a");
    core.Redo();
    EXPECT_EQ(core.Text(), "ab");

    // The program's undo-group command: rewind, peek, step back with merging.
    TUndoStack *log = core.GetUndoStack();
    // The same variable receives the identifier of the group found by the peek and is later handed
    // to UndoRedoTo, so rewind, peek, step and UndoRedoTo have to run in this order.
    int id = 0;
    EXPECT_EQ(core.UndoHistoryStep(log, uhRewind, id), uhRewound);
    ASSERT_EQ(core.UndoHistoryStep(log, uhPeekBack, id), 1);
    EXPECT_EQ(id, ugTyping);
    // Merging takes neighbouring groups in one step when the selections join up: the a leaves the
    // caret at 1, and that is where the b was typed.
    EXPECT_EQ(core.UndoHistoryStep(log, uhStepBack | uhMerge, id), ugTyping);
    core.UndoRedoTo(log, id);
    EXPECT_EQ(core.Text(), ""); // both, since the selections meet
    EXPECT_FALSE(core.Modified());

    // And the redo-group command brings both back.
    core.UndoHistoryStep(log, uhRewind, id);
    // The walk is rewound again before it changes direction; the peek forward then finds the first
    // undone group.
    ASSERT_EQ(core.UndoHistoryStep(log, uhPeekForward, id), 1);
    EXPECT_EQ(core.UndoHistoryStep(log, uhStepForward | uhMerge, id), ugTyping);
    core.UndoRedoTo(log, id);
    EXPECT_EQ(core.Text(), "ab");
    EXPECT_FALSE(core.CanRedo());
}

TEST(EditCore, NewChangeAfterUndoingEverything)
{
    TSyntaxEditorCore core;
    Type(core, u"a");
    Type(core, u"b");
    core.Undo();
    core.Undo();
    EXPECT_FALSE(core.Modified());
    EXPECT_TRUE(core.CanRedo());
    Type(core, u"c");
    // A group begin and a group end take three entries each and a change takes six, so one typed
    // character makes 3 + 6 + 3 = 12. The two undone groups are cut off by the new change; had
    // they stayed, the size would be 36.
    EXPECT_EQ(core.GetUndoStack()->Size(), 12); // one group: begin, change, end
    EXPECT_EQ(core.GetUndoStack()->Depth(), 12);
    EXPECT_TRUE(core.Modified());
    EXPECT_FALSE(core.CanRedo());
    core.Redo(); // nothing to redo
    EXPECT_EQ(core.Text(), "c");
    core.Undo();
    EXPECT_EQ(core.Text(), "");
}

TEST(EditCore, ModifiedFollowsTheLog)
{
    TSyntaxEditorCore core;
    LoadText(core, "text");
    EXPECT_FALSE(core.Modified());
    core.SetSelection(4, 4);
    Type(core, u"!");
    EXPECT_TRUE(core.Modified());
    core.Undo();
    EXPECT_FALSE(core.Modified());
    Type(core, u"?");
    core.SetModified(true); // does nothing
    EXPECT_TRUE(core.Modified());
    // Clearing the flag also drops the history, so what was typed before can no longer be undone.
    core.SetModified(false);
    EXPECT_FALSE(core.Modified());
    EXPECT_FALSE(core.CanUndo());
}

TEST(EditCore, DetachedLogRecordsNothing)
{
    TSyntaxEditorCore core;
    Type(core, u"a");
    // The caller becomes owner of the log taken out. While none is attached, typing still changes
    // the text, but Modified stays false and Undo does nothing.
    std::unique_ptr<TUndoStack> kept = core.SetUndoStack(nullptr);
    Type(core, u"b");
    EXPECT_EQ(core.Text(), "ab");
    EXPECT_FALSE(core.Modified());
    core.Undo();
    EXPECT_EQ(core.Text(), "ab");
    core.UndoGroupBegin(ugPaste); // no log: nothing to open
    // Returns the log that was attached until now, here none, so the result is null.
    EXPECT_EQ(core.SetUndoStack(std::move(kept)), nullptr);
    EXPECT_TRUE(core.Modified());
    // The log knows only that one character was put in at 0. The unrecorded b went in behind it
    // and did not move it, so the undo hits the a and leaves "b".
    core.Undo(); // the history kept: removes the a, where it was recorded
    EXPECT_EQ(core.Text(), "b");
}

TEST(EditCore, GroupsDoNotNest)
{
    TSyntaxEditorCore core;
    core.UndoGroupBegin(ugInsertText);
    // An end whose identifier differs from the open group's is ignored, so the group opened first
    // stays open.
    core.UndoGroupEnd(ugDrop);
    EXPECT_TRUE(core.GetUndoStack()->GroupOpen);
    EXPECT_EQ(core.GetUndoStack()->GroupId, ugInsertText);
    core.UndoGroupBegin(ugPaste); // ignored while 24 is open
    EXPECT_EQ(core.GetUndoStack()->GroupId, ugInsertText);
    core.InsertText(u"a"); // its own group is the open one: it stays open
    EXPECT_TRUE(core.GetUndoStack()->GroupOpen);
    core.InsertText(u"b");
    // Only the end with the matching identifier closes the group; both insertions made since its
    // begin are then one step.
    core.UndoGroupEnd(ugInsertText);
    EXPECT_FALSE(core.GetUndoStack()->GroupOpen);
    core.Undo(); // both insertions are one step
    EXPECT_EQ(core.Text(), "");
}

TEST(EditCore, BadTransactionEmptiesTheLogAndRaises)
{
    TSyntaxEditorCore core;
    TCountingHooks hooks;
    // The core keeps a plain pointer to the hooks. They are declared after it and so destroyed
    // before it, which is why the tests with hooks take them off again at the end.
    core.SetHooks(&hooks);
    Type(core, u"a");
    // This first call must pass, as it stands outside the try block. The same kind of bracket
    // straight after it is what raises.
    core.UndoBracket(ubTextChange, 1, u"x");
    try {
        core.UndoBracket(ubTextChange, 1, u"y");
        FAIL() << "no exception";
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), "Bad transaction log entry");
    }
    EXPECT_EQ(hooks.Beeps, 1);
    // The typed a was on the log, yet the core no longer counts as modified: the error emptied the
    // whole log, not just the bad entry.
    EXPECT_FALSE(core.Modified());
    EXPECT_THROW(core.UndoBracket(ubTextChange, 5), ESyntaxEditor);
    core.SetHooks(nullptr);
}

TEST(EditCore, DamagedLogIsEmptiedByUndoWithABeep)
{
    TSyntaxEditorCore core;
    TCountingHooks hooks;
    core.SetHooks(&hooks);
    Type(core, u"abc");
    core.GetUndoStack()->Push(TUndoEntry::Selection(0, 0)); // not a marker
    // Unlike UndoBracket, which raises on a bad entry, Undo deals with a damaged log itself: one
    // beep, the log emptied and the text left as it is.
    EXPECT_NO_THROW(core.Undo());
    EXPECT_EQ(hooks.Beeps, 1);
    EXPECT_FALSE(core.CanUndo());
    EXPECT_EQ(core.Text(), "abc");
    // A change run whose texts are missing.
    core.GetUndoStack()->Push(TUndoEntry::Marker(umChange, ucTextChange));
    // A whole change run is six entries: marker, selection before, old text, new text, selection
    // after, marker. Here the two markers stand side by side with nothing between them.
    core.GetUndoStack()->Push(TUndoEntry::Marker(umChange, ucTextChange));
    core.Undo();
    EXPECT_EQ(hooks.Beeps, 2);
    EXPECT_EQ(core.Text(), "abc");
    // Undo has to turn recording on again on the failure path as well, or later edits would go
    // unrecorded.
    EXPECT_TRUE(core.UndoRecording());
    core.SetHooks(nullptr);
}

// The changes of a group undone before a damaged entry was met are made, with
// the texts the log held, and then the log is emptied.
TEST(EditCore, UndoOfAGroupMakesTheChangesBeforeADamagedEntry)
{
    TSyntaxEditorCore core;
    TCountingHooks hooks;
    core.SetHooks(&hooks);
    LoadText(core, "one two three");
    core.UndoGroupBegin(ugReplace);
    // A change run whose texts are missing, older than the two changes after it.
    core.GetUndoStack()->Push(TUndoEntry::Marker(umChange, ucTextChange));
    core.GetUndoStack()->Push(TUndoEntry::Marker(umChange, ucTextChange));
    core.SetSelection(0, 3, true);
    core.InsertText(u"1");
    // Offsets are those of the text after the first replacement: in "1 two three" the word "two"
    // lies at 2 to 5.
    core.SetSelection(2, 5, true);
    core.InsertText(u"2");
    core.UndoGroupEnd(ugReplace);
    ASSERT_EQ(core.Text(), "1 2 three");
    // Undo works from the newest change back: "2" becomes "two", "1" becomes "one", and then it
    // meets the two bare markers. That costs one beep and the log, but both restored words stay.
    core.Undo();
    EXPECT_EQ(core.Text(), "one two three");
    EXPECT_EQ(hooks.Beeps, 1);
    EXPECT_FALSE(core.CanUndo());
    EXPECT_TRUE(core.Store().CheckConsistency());
    core.SetHooks(nullptr);
}

TEST(EditCore, GroupRunOfAnotherIdentifierIsSteppedOver)
{
    TSyntaxEditorCore core;
    TCountingHooks hooks;
    core.SetHooks(&hooks);
    LoadText(core, "base");
    core.SetSelection(4, 4);
    // UndoBracket is called directly here with an identifier of its own, to get a group run on the
    // log that undo and redo must pass without taking it for damage.
    core.UndoBracket(ubGroupBegin, 5); // an identifier below the group range
    core.InsertText(u"+");
    core.UndoBracket(ubGroupEnd, 5);
    EXPECT_EQ(core.Text(), "base+");
    // The loop leaves open how many steps this takes; what counts is that the text comes back and
    // that no beep was heard on the way.
    while (core.CanUndo())
        core.Undo();
    EXPECT_EQ(core.Text(), "base");
    EXPECT_EQ(hooks.Beeps, 0);
    while (core.CanRedo())
        core.Redo();
    EXPECT_EQ(core.Text(), "base+");
    core.SetHooks(nullptr);
}

TEST(EditCore, RecordedBlankRemovalAndIndent)
{
    TSyntaxEditorCore core;
    LoadText(core, "ab\rcd");
    // Characters removed at 1 (already gone from the text), then undone and
    // redone: undo puts back what was removed, TABs and no-break spaces too.
    core.UndoBracket(ubBlanksRemoved, 1, u"\t \u00a0", 3);
    // The bracket above only recorded the removal and left the text alone, so this undo puts the
    // three characters in at offset 1 for the first time, and the redo takes them out again.
    core.Undo();
    EXPECT_EQ(core.Text(), QString::fromUtf16(u"a\t \u00a0b\rcd"));
    core.Redo();
    EXPECT_EQ(core.Text(), "ab\rcd");
    // Indent characters inserted at 3 (put there in place), then undone and redone.
    core.SetModified(false);
    core.SetSelection(3, 3);
    core.InsertText(u"  ");
    // Empties the log once more, so that the insertion's own record is gone and the single undo
    // below works on the indent entry alone.
    core.SetModified(false);
    // Offset 3 is the start of the second row, behind "ab" and its CR. The two spaces are already
    // there, and the call only notes them.
    core.UndoBracket(ubIndentInserted, 3, u"  ", 2);
    core.Undo();
    EXPECT_EQ(core.Text(), "ab\rcd");
    core.Redo();
    EXPECT_EQ(core.Text(), "ab\r  cd");
}

TEST(EditCore, NotificationsWaitForPaintingAndTheLock)
{
    TSyntaxEditorCore core;
    TCountingHooks hooks;
    core.SetHooks(&hooks);
    core.InsertTextMessage(u"a", false);
    ASSERT_EQ(hooks.ChangeFlags.size(), 1u);
    // Text and selection change together in an insertion and are reported in one notice, not two.
    EXPECT_EQ(hooks.ChangeFlags[0], cfText | cfSelection);
    core.SetUpdateLock(true);
    core.InsertTextMessage(u"b", false);
    EXPECT_EQ(hooks.ChangeFlags.size(), 1u);
    core.SetUpdateLock(false);
    ASSERT_EQ(hooks.ChangeFlags.size(), 2u);
    // The reasons gathered under the lock come out as one notice when it is released, with
    // cfDisplay added.
    EXPECT_EQ(hooks.ChangeFlags[1], cfText | cfSelection | cfDisplay);
    core.SetSelection(0, 1);
    EXPECT_EQ(hooks.ChangeFlags.back(), cfSelection);
    core.SetSelection(0, 1); // the same range: no reason, no notification
    EXPECT_EQ(hooks.ChangeFlags.size(), 3u);
    core.SetHooks(nullptr);
}

TEST(EditCore, ClearEmptiesTextAndLog)
{
    TSyntaxEditorCore core;
    Type(core, u"some\rtext");
    core.Clear();
    EXPECT_EQ(core.Text(), "");
    EXPECT_FALSE(core.Modified());
    // Clear must leave painting switched on, or later changes would not be shown.
    EXPECT_TRUE(core.Painting());
}

// Random edits with selections against a list of texts: undo walks back through
// the list exactly, redo forward, and a new edit cuts off what was undone.
TEST(EditCore, RandomEditsUndoAndRedoFollowAPlainString)
{
    // The fixed seed gives the same edits on each run, so a failing step number can be reproduced.
    std::mt19937 rng(103);
    auto randomText = [&]() {
        QString s;
        const int parts = int(rng() % 5);
        // Parts may join up: an LF part followed by a CR part makes one line end out of two. The
        // long runs are there to fill whole rows, and those of up to 11999 characters exceed one
        // piece of 8192.
        for (int p = 0; p < parts; ++p) {
            switch (rng() % 10) {
            case 0: s += "\r\n"; break;
            case 1: s += "\n\r"; break;
            case 2: s += "\n"; break;
            case 3: s += "\r"; break;
            case 4: s += QChar(0); break;
            case 5: s += QString(2040 + int(rng() % 14), 'w'); break;
            case 6: s += QString(int(rng() % 12000), 'k') + "\r\n"; break;
            default: s += QString(1 + int(rng() % 8), QChar(u'a' + char16_t(rng() % 26))); break;
            }
        }
        return s;
    };
    TSyntaxEditorCore core;
    const QString initial = "start\rof the\r\ntext";
    LoadText(core, initial);
    struct TState {
        QString Text;
        qint64 AnchorBefore, CaretBefore; // the selection the edit replaced
    };
    // Entry k is the text after k edits, with the selection that edit k replaced; entry 0 is the
    // loaded text. The index below marks where the core stands between undo and redo.
    std::vector<TState> states{{NormalizeText(initial), 0, 0}};
    size_t at = 0;
    for (int step = 0; step < 600; ++step) {
        const unsigned op = rng() % 10;
        if (op < 2 && at > 0) {
            core.Undo();
            // The entry at this index belongs to the edit just undone, so its selection is
            // compared before the index moves down.
            ASSERT_EQ(core.SelAnchor(), states[at].AnchorBefore) << step;
            ASSERT_EQ(core.SelCaret(), states[at].CaretBefore) << step;
            --at;
        } else if (op < 3 && at + 1 < states.size()) {
            core.Redo();
            ++at;
        } else {
            const qint64 size = states[at].Text.size();
            if (size > 60000) {
                // Once the text has passed 60000 characters, nearly all of it is selected, which
                // keeps it from growing through the 600 steps.
                core.SetSelection(qint64(rng() % 100), size);
            } else {
                // Both ends are drawn on their own, so the caret is often before the anchor and
                // sometimes on it.
                core.SetSelection(qint64(rng() % (size + 1)), qint64(rng() % (size + 1)));
            }
            // Read before the insertion, which collapses the selection; the model needs the old
            // range.
            const qint64 anchor = core.SelAnchor(), caret = core.SelCaret();
            const QString text = rng() % 6 == 0 ? QString() : randomText();
            if (rng() % 3 == 0) {
                // One edit in three goes in as a stream, with sizes of 1 and 2 and sizes at and
                // next to 8192, the length at which an insertion is cut into pieces.
                TThrottledSource source(text, std::array<qint64, 5>{1, 2, 8191, 8192, 8193}[rng() % 5]);
                core.InsertStream(source);
            } else {
                core.InsertText(text);
            }
            QString next = states[at].Text;
            // minmax returns references, which stay valid here because both arguments are named
            // locals.
            const auto [s, e] = std::minmax(anchor, caret);
            // Only the new text is normalised, not the joined result: an LF put in right behind a
            // CR of the text becomes a line end of its own.
            next.replace(s, e - s, NormalizeText(text));
            // A new edit drops the undone states, just as the core drops its redo entries. This
            // must come before the push, so that the new state lands at the next index.
            states.resize(at + 1);
            states.push_back({next, anchor, caret});
            ++at;
        }
        ASSERT_EQ(core.Text(), states[at].Text) << "step " << step;
        // Modified goes by the position on the log, not by the text: an edit that leaves the text
        // as it was still counts.
        ASSERT_EQ(core.Modified(), at > 0) << "step " << step;
    }
    ASSERT_TRUE(core.Store().CheckConsistency());
    const QString edited = states[at].Text;
    while (core.CanUndo())
        core.Undo();
    EXPECT_EQ(core.Text(), states[0].Text);
    // Redo may go further than the last step of the loop, since edits undone there can still be
    // waiting. The end to compare with is therefore the last state, not the current one.
    while (core.CanRedo())
        core.Redo();
    EXPECT_EQ(core.Text(), states.back().Text);
    EXPECT_TRUE(core.Store().CheckConsistency());
}

TEST(EditCore, RowOperationsOfTheEditControl)
{
    TSyntaxEditorCore core;
    EXPECT_EQ(core.LineCount(), 1); // at least 1, also without rows
    EXPECT_EQ(core.LineLength(0), 0);
    EXPECT_EQ(core.GetLine(0, 10), "");
    LoadText(core, "abc\rxy\rde");
    EXPECT_EQ(core.LineCount(), 3);
    struct Case {
        int row;
        qint64 index;
    };
    // The rows start at 0, 4 and 7. A row past the last one gives the text length, 9, however far
    // past it is.
    for (const Case &c : {Case{0, 0}, Case{1, 4}, Case{2, 7}, Case{3, 9}, Case{1000, 9}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(core.LineIndex(c.row), c.index);
    }
    core.SetSelection(5, 5);
    EXPECT_EQ(core.LineIndex(-1), 4); // the caret's row
    EXPECT_EQ(core.LineFromChar(-1), 1);
    EXPECT_EQ(core.LineFromChar(8), 2);
    // LineLength takes a character offset, not a row: 1 lies in "abc" and 8 in "de". GetLine below
    // takes a row and the most characters to return.
    EXPECT_EQ(core.LineLength(1), 3); // less its CR
    EXPECT_EQ(core.LineLength(8), 2);
    EXPECT_EQ(core.GetLine(0, 2), "ab");
    EXPECT_EQ(core.GetLine(0, 10), "abc");
    EXPECT_EQ(core.GetLine(2, 10), "de");
    EXPECT_EQ(core.GetLine(3, 10), "");
    LoadText(core, "ab\r");
    EXPECT_EQ(core.LineFromChar(3), 1); // the empty line after the final CR
    core.SetSelection(3, 3);
    EXPECT_EQ(core.LineIndex(-1), 3);
}

namespace {

// Gives the core a fixed view height, so that what depends on the visible rows comes out the same
// in both cores compared.
class TFourRowView : public TEditCoreHooks {
public:
    int VisibleRows() const override { return 4; }
};

// Each edit the annotations follow: 0 deleted, 1 inserted, 2 breakpoints.
using TAnnotationCalls = std::vector<std::tuple<int, qint64, qint64>>;

class TAnnotationLog : public TTextAnnotations {
public:
    explicit TAnnotationLog(TAnnotationCalls &calls) : FCalls(calls) {}
    void TextDeleted(qint64 from, qint64 to) override { FCalls.emplace_back(0, from, to); }
    void TextInserted(qint64 at, qint64 count) override { FCalls.emplace_back(1, at, count); }
    void AdjustBreakpoints(qint64 start, qint64 extent) override { FCalls.emplace_back(2, start, extent); }

private:
    TAnnotationCalls &FCalls;
};

// What is compared of a row. Of its styles only their presence is noted, not their values.
struct TRowState {
    int Length;
    quint16 Flags;
    quint16 Bits;
    bool Styled;
    std::vector<std::pair<qint32, qint32>> Marks;
    bool operator==(const TRowState &) const = default;
};

// A core with a view of four rows that logs what it reports.
struct TLoggedCore {
    TSyntaxEditorCore Core;
    TFourRowView View;
    TAnnotationCalls Calls;
    TEvents Events;

    TLoggedCore(const QString &text, int topRow)
    {
        // The text is loaded before the annotations and the event recorder are attached, so
        // neither holds anything from the loading.
        Core.SetHooks(&View);
        LoadText(Core, text);
        Core.Store().SetAnnotations(std::make_unique<TAnnotationLog>(Calls));
        RecordEvents(Core, Events);
        ClearRowFlags();
        Core.Store().TopRowCache.Row = topRow;
        // Starts without a rescan row, so that what is compared later was set by the edits under
        // test.
        Core.RescanStart.Row = -1;
    }
    // The view is declared after the core and destroyed before it. The destructor body runs before
    // either goes, so the core is not left with a dangling pointer.
    ~TLoggedCore() { Core.SetHooks(nullptr); }
    // Rows waiting for nothing, as a scan leaves them, so that the flags of the next edit show.
    void ClearRowFlags()
    {
        for (int r = 0; r < Core.Store().RowCount(); ++r)
            Core.Store().SetRowFlags(r, quint16(Core.Store().RowFlags(r) & rfHasTab));
    }

    std::vector<TRowState> Rows()
    {
        std::vector<TRowState> rows;
        TTextStore &s = Core.Store();
        for (int r = 0; r < s.RowCount(); ++r) {
            // A run of changes flags only the rows it changes for the rescan and
            // paints the view whole, where one change at a time also flags the rows
            // after it: those two flags may differ (the colour tests check the result).
            const quint16 flags = quint16(s.RowFlags(r) & ~(rfRescan | rfRepaint));
            rows.push_back({s.RowLength(r), flags, s.RowBookmarkBits(r), s.RowStyles(r) != nullptr, {}});
            if (const TLineMarks *marks = s.RowMarks(r))
                for (int k = 0; k < marks->Count(); ++k)
                    rows.back().Marks.emplace_back((*marks)[k].Start, (*marks)[k].Length);
        }
        return rows;
    }
    // A mark over the first characters of every seventh row, as a spelling pass leaves them.
    void MarkRows()
    {
        TTextStore &s = Core.Store();
        for (int r = 3; r < s.RowCount(); r += 7) {
            // Rows 3, 10, 17 and so on get a mark, cut to the row's length where the row is
            // shorter than three characters.
            auto marks = std::make_unique<TLineMarks>();
            marks->AddMark(0, std::min(3, s.RowLength(r)), 1);
            s.SetRowMarks(r, std::move(marks));
        }
    }
    std::vector<std::tuple<qint32, qint32, qint64, qint64, QString>> Log() const
    {
        std::vector<std::tuple<qint32, qint32, qint64, qint64, QString>> entries;
        const TUndoStack &log = *Core.GetUndoStack();
        for (TUndoStack::TNode n = 0; n <= log.Top(); ++n) {
            const TUndoEntry &e = log.Item(n);
            // A text entry is listed by its text, the other kinds by their two numbers; the unused
            // fields are set to zero or empty so that entries compare as plain tuples.
            if (e.Kind == ukText)
                entries.emplace_back(e.Value, e.Kind, 0, 0, e.Text);
            else
                entries.emplace_back(e.Value, e.Kind, e.P2, e.P3, QString());
        }
        return entries;
    }
};

void ExpectSameState(TLoggedCore &made, TLoggedCore &reference)
{
    EXPECT_EQ(made.Core.Text(), reference.Core.Text());
    EXPECT_TRUE(made.Rows() == reference.Rows());
    EXPECT_EQ(made.Calls, reference.Calls);
    EXPECT_EQ(made.Events, reference.Events);
    EXPECT_EQ(made.Log(), reference.Log());
    EXPECT_EQ(made.Core.SelAnchor(), reference.Core.SelAnchor());
    EXPECT_EQ(made.Core.SelCaret(), reference.Core.SelCaret());
    EXPECT_EQ(made.Core.Store().LongestRow(), reference.Core.Store().LongestRow());
    EXPECT_EQ(made.Core.Store().LineEndCount(), reference.Core.Store().LineEndCount());
    EXPECT_EQ(made.Core.Store().TopRowCache.Row, reference.Core.Store().TopRowCache.Row);
    EXPECT_EQ(made.Core.RescanStart.Row, reference.Core.RescanStart.Row);
    EXPECT_TRUE(made.Core.Store().CheckConsistency());
    // Emptied after the comparison, so that the next phase compares only its own calls and events.
    made.Calls.clear();
    made.Events.clear();
    reference.Calls.clear();
    reference.Events.clear();
}

// The changes of the one group on the log, oldest first: before, old, new, after.
struct TLoggedChange {
    TUndoEntry Before, Old, New, After;
};
std::vector<TLoggedChange> GroupChanges(const TSyntaxEditorCore &core)
{
    std::vector<TLoggedChange> changes;
    const TUndoStack &log = *core.GetUndoStack();
    // Entries 0 to 2 are the group's begin and the last three its end; between them each change
    // takes six, of which the middle four are kept. With one change the top is 11: n = 3 passes
    // because 9 <= 9, and n = 9 stops because 15 > 9. The log must hold this one group and nothing
    // else.
    for (TUndoStack::TNode n = 3; n + 6 <= log.Top() - 2; n += 6)
        changes.push_back({log.Item(n + 1), log.Item(n + 2), log.Item(n + 3), log.Item(n + 4)});
    return changes;
}

} // namespace

// Replacing many ranges at once leaves what replacing them one by one leaves: the
// text, every row's length, flags and bits, what is reported and what the log
// holds; and its undo and redo leave what replaying the changes one by one does.
TEST(EditCore, ReplacingRangesTogetherLeavesWhatOneByOneLeaves)
{
    const QString longRow = QString(2040, u'w') + QStringLiteral("QXZW") + QString(3, u'w');
    QString many;
    // Each row has three hits, and the last two touch, so ranges that meet without a gap are
    // covered as well.
    for (int i = 0; i < 400; ++i)
        many += QStringLiteral("<p>QXZW and\tQXZWQXZW %1</p>\r").arg(i);
    struct TCase {
        const char *Name;
        QString Text;
        QString Find;
        QString Replacement;
        int TopRow = -1;
        bool Marked = false;
    };
    const TCase cases[] = {
        {"longer", many, QStringLiteral("QXZW"), QStringLiteral("<found/>"), 30},
        {"shorter", many, QStringLiteral("QXZW"), QStringLiteral("q"), 0},
        {"one character", many, QStringLiteral("Q"), QStringLiteral("k"), 200},
        {"empty", many, QStringLiteral("QXZW"), QString(), 5},
        {"same length", many, QStringLiteral("QXZW"), QStringLiteral("abcd")},
        {"tab", many, QStringLiteral("\t"), QStringLiteral(" ")},
        {"row starts", many, QStringLiteral("<p>"), QStringLiteral("<div>"), 50},
        {"row ends", many, QStringLiteral("</p>"), QStringLiteral("</div>")},
        {"line ends", many, QStringLiteral("\r"), QStringLiteral("\r\r")},
        {"line ends away", many, QStringLiteral("</p>\r"), QStringLiteral("</p>")},
        {"a line end put in", many, QStringLiteral("and"), QStringLiteral("a\nb")},
        {"every character", QStringLiteral("aaaa\raaa\r"), QStringLiteral("a"), QStringLiteral("bb")},
        {"past the row cap", longRow + QStringLiteral("\r") + longRow, QStringLiteral("QXZW"),
         QStringLiteral("<found/>")},
        {"no line end at the end", QStringLiteral("xQXZWyQXZW"), QStringLiteral("QXZW"), QStringLiteral("--")},
        // Hits a few rows apart: the rows between them are only flagged for a rescan.
        {"sparse", many, QStringLiteral("7</p>"), QStringLiteral("seven</p>"), 100},
        {"sparse and shorter", many, QStringLiteral("3</p>"), QStringLiteral("</p>")},
        // Rows with marks are changed one by one, the others together.
        {"marked rows", many, QStringLiteral("<p>"), QStringLiteral("<p class=\"x\">"), 20, true},
        {"marked rows shrink", many, QStringLiteral("QXZW"), QStringLiteral("-"), -1, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TLoggedCore reference(c.Text, c.TopRow);
        TLoggedCore made(c.Text, c.TopRow);
        if (c.Marked) {
            reference.MarkRows();
            made.MarkRows();
        }
        std::vector<std::pair<qint64, qint64>> hits;
        // The search goes on behind each hit, so ranges do not overlap and come in rising order.
        for (qsizetype at = c.Text.indexOf(c.Find); at >= 0; at = c.Text.indexOf(c.Find, at + c.Find.size()))
            hits.emplace_back(at, at + c.Find.size());
        ASSERT_FALSE(hits.empty());
        // Takes the raw length of the replacement, which is right as long as normalising keeps it,
        // as it does for the single LF in "a\nb". A CR LF in a replacement would shift the later
        // ranges wrongly.
        const qint64 grows = c.Replacement.size() - c.Find.size();
        reference.Core.BeginBatch();
        reference.Core.UndoGroupBegin(ugReplace);
        for (size_t k = 0; k < hits.size(); ++k) {
            // Offsets are those of the text as changed by the earlier hits. In "longer" each hit
            // grows by 4, so the third one, found at 16, is replaced at 16 + 2 * 4 = 24.
            reference.Core.SetSelection(hits[k].first + qint64(k) * grows, hits[k].second + qint64(k) * grows, true);
            reference.Core.InsertText(c.Replacement);
        }
        reference.Core.UndoGroupEnd(ugReplace);
        reference.Core.EndBatch();
        made.Core.BeginBatch();
        made.Core.UndoGroupBegin(ugReplace);
        // The callback gives range k in the same shifted offsets as the loop above. It hands over
        // a pointer to the replacement, which therefore has to outlive the call.
        made.Core.ReplaceRanges(qsizetype(hits.size()), [&](qsizetype k) {
            const qint64 shift = k * grows;
            return TSyntaxEditorCore::TRangeReplacement{hits[size_t(k)].first + shift,
                                                        hits[size_t(k)].second + shift, &c.Replacement};
        });
        made.Core.UndoGroupEnd(ugReplace);
        made.Core.EndBatch();
        ExpectSameState(made, reference);

        // The replays one by one, as undo and redo made them before.
        const std::vector<TLoggedChange> changes = GroupChanges(reference.Core);
        ASSERT_EQ(changes.size(), hits.size());
        const auto replay = [&](bool back) {
            TSyntaxEditorCore &core = reference.Core;
            // Recording is off during the replay, so the reference keeps its log untouched and the
            // changes can be read from it for both directions.
            core.UndoBracket(ubRecordingOff);
            core.BeginBatch();
            for (size_t i = 0; i < changes.size(); ++i) {
                // Going back starts at the newest change, since the logged offsets fit the text
                // only once the later changes are undone.
                const TLoggedChange &ch = changes[back ? changes.size() - 1 - i : i];
                if (back) {
                    // From the start of the selection before to the end of the one after is just
                    // the new text. For the first hit of "longer" that is 3 to 11, which takes
                    // "QXZW" back in.
                    core.SetSelection(std::min(ch.Before.P2, ch.Before.P3), std::max(ch.After.P2, ch.After.P3), true);
                    core.InsertText(ch.Old.Text);
                    core.SetSelection(ch.Before.P2, ch.Before.P3, true);
                } else {
                    core.SetSelection(ch.Before.P2, ch.Before.P3, true);
                    core.InsertText(ch.New.Text);
                    core.SetSelection(ch.After.P2, ch.After.P3, true);
                }
            }
            const TUndoStack &log = *core.GetUndoStack();
            // The middle entry of a group's begin or end holds a selection: item 1 is the one to
            // restore after going back, the last but one after going forward.
            const TUndoEntry &selection = log.Item(back ? 1 : log.Top() - 1);
            core.SetSelection(selection.P2, selection.P3, true);
            core.EndBatch();
            core.UndoBracket(ubRecordingOn);
        };
        // After a step back or forward, the core that undid as a run against the replays.
        const auto expectSameAsReplayed = [&] {
            EXPECT_EQ(made.Core.Text(), reference.Core.Text());
            EXPECT_TRUE(made.Rows() == reference.Rows());
            EXPECT_EQ(made.Calls, reference.Calls);
            EXPECT_EQ(made.Events, reference.Events);
            EXPECT_EQ(made.Core.SelAnchor(), reference.Core.SelAnchor());
            EXPECT_EQ(made.Core.SelCaret(), reference.Core.SelCaret());
            EXPECT_EQ(made.Core.Store().LongestRow(), reference.Core.Store().LongestRow());
            EXPECT_EQ(made.Core.Store().TopRowCache.Row, reference.Core.Store().TopRowCache.Row);
            EXPECT_TRUE(made.Core.Store().CheckConsistency());
            made.Calls.clear();
            made.Events.clear();
            reference.Calls.clear();
            reference.Events.clear();
            // Flags are cleared in both cores, so the next step shows just the flags it sets
            // itself.
            reference.ClearRowFlags();
            made.ClearRowFlags();
        };
        const QString replaced = made.Core.Text();
        reference.ClearRowFlags();
        made.ClearRowFlags();
        replay(true);
        made.Core.Undo();
        EXPECT_EQ(made.Core.Text(), c.Text);
        const auto log = reference.Log();
        // Undo moves the cursor to the bottom but keeps the entries, which the redo below needs:
        // the depth is 0 and the size unchanged.
        EXPECT_EQ(made.Core.GetUndoStack()->Depth(), 0);
        EXPECT_EQ(made.Core.GetUndoStack()->Size(), qsizetype(log.size()));
        // The log itself is the same one; its cursor moved in the core that undid.
        expectSameAsReplayed();
        replay(false);
        made.Core.Redo();
        EXPECT_EQ(made.Core.Text(), replaced);
        expectSameAsReplayed();
    }
}

// A replacement as long as what it replaces, over the cut between two rows of
// a long line, leaves the rows cut where they were: one edit in each row. Its
// undo and redo are one step each.
TEST(EditCore, ReplacingAcrossARowCutKeepsTheRowsAsCut)
{
    // "QXZW" every 37 characters: over the cuts of 100 rows, some lie across
    // one, and some across one that ends a block of the store as well.
    QString line;
    while (line.size() < 100 * MaxRowLength)
        line += QStringLiteral("abc QXZW def ghi jkl mno pqr stu vw ");
    const QString text = line + QStringLiteral("\r") + line + QStringLiteral("\r");
    TSyntaxEditorCore core;
    LoadText(core, text);
    const TTextStore &store = core.Store();
    std::vector<int> lengths;
    for (int r = 0; r < store.RowCount(); ++r)
        lengths.push_back(store.RowLength(r));
    std::vector<qint64> hits;
    int across = 0, acrossBlocks = 0;
    for (qsizetype at = text.indexOf(u"QXZW"); at >= 0; at = text.indexOf(u"QXZW", at + 4)) {
        hits.push_back(at);
        const TRowPos spot = store.LocateOffset(at);
        // The hit starts in this row but ends behind it, so it lies over a row cut.
        if (at + 4 > store.RowStartOffset(spot.Row) + store.RowLength(spot.Row)) {
            ++across;
            const char16_t *chars = nullptr;
            qint64 blockStart = 0, blockLength = 0;
            ASSERT_TRUE(store.Rows().TextWindow(at, chars, blockStart, blockLength));
            // Adds one when the four characters do not fit in the block of text that holds the
            // first, which means the cut also ends a block.
            acrossBlocks += at + 4 > blockStart + blockLength;
        }
    }
    // Makes sure that both kinds occur, cuts inside a block and cuts at its end; without them the
    // test would pass while checking nothing special.
    ASSERT_GT(across, acrossBlocks);
    ASSERT_GT(acrossBlocks, 0);
    const QString replacement = QStringLiteral("abcd");
    const auto rowLengths = [&] {
        std::vector<int> now;
        for (int r = 0; r < store.RowCount(); ++r)
            now.push_back(store.RowLength(r));
        return now;
    };
    core.BeginBatch();
    core.UndoGroupBegin(ugReplace);
    core.ReplaceRanges(qsizetype(hits.size()), [&](qsizetype k) {
        // Old and new text are both four characters long, so no offset needs a shift.
        return TSyntaxEditorCore::TRangeReplacement{hits[size_t(k)], hits[size_t(k)] + 4, &replacement};
    });
    core.UndoGroupEnd(ugReplace);
    core.EndBatch();
    const QString replaced = QString(text).replace(QStringLiteral("QXZW"), replacement);
    EXPECT_EQ(core.Text(), replaced);
    // Equal text is not enough: a replacement taken out and put in as a whole could move the cuts,
    // so each row's length is compared as well.
    EXPECT_TRUE(rowLengths() == lengths);
    EXPECT_TRUE(store.CheckConsistency());
    core.Undo();
    EXPECT_EQ(core.Text(), text);
    EXPECT_TRUE(rowLengths() == lengths);
    core.Redo();
    EXPECT_EQ(core.Text(), replaced);
    EXPECT_TRUE(rowLengths() == lengths);
    core.Undo();
    EXPECT_EQ(core.Text(), text);
    // A single undo took back all the replacements, so nothing may be left on the log to undo.
    EXPECT_FALSE(core.CanUndo());
}
