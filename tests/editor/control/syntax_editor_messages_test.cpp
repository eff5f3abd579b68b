/*
 * Drives the editor control through numeric messages, sent with window-style wParam and lParam
 * values, and through the EditorMsg wrappers around them. The larger tests are tables: a case
 * names the input and the expected result, and one loop runs the cases and compares the state left
 * in the text core and the row store. The tests use the same ten-character text, apart from the
 * one for the empty control, so offsets can be followed by hand. Buffers are filled with marker
 * values before a call, so a write beyond the promised amount shows up. Notifications are observed
 * through handlers installed after the text is loaded, which keeps the load itself out of the
 * counts.
 */
#include "editor/control/syntax_editor_messages.h"

#include "editor/text/undo_log.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Three rows: "abc" CR, "de" CR, "fgh"; ten characters.
const QString SmallText = QStringLiteral("abc\rde\rfgh");

// Gives each caller its own control holding the text. The text goes in through the set-text
// wrapper and not as an insertion, so the control starts unmodified, which the cases that expect
// Modified to be false rely on.
std::unique_ptr<TSyntaxEditor> EditorWith(const QString &text)
{
    auto editor = std::make_unique<TSyntaxEditor>();
    EditorMsg::SetText(*editor, &text);
    return editor;
}

// Returns the message's raw result. The defaults of 0 matter: for the messages that take semSet in
// wParam, leaving it out makes the call a read.
qintptr Send(TSyntaxEditor &e, quint32 msg, quintptr wParam = 0, qintptr lParam = 0)
{
    return e.PerformMessage(msg, wParam, lParam);
}

// Pointers travel as integers, P for lParam and WP for wParam. The pointee must live until Send
// returns, which holds for the locals and string literals used here.
template <class T> qintptr P(T *pointer) { return reinterpret_cast<qintptr>(pointer); }
template <class T> quintptr WP(T *pointer) { return reinterpret_cast<quintptr>(pointer); }

} // namespace

// Each message on the small text: its result, and the text and selection it leaves.
TEST(SyntaxEditorMessages, MessagesOnASmallText)
{
    // One row of the table. Send may issue several messages and pack their answers into one
    // number, so that a single Result checks them together.
    struct Case {
        const char *Name;
        // Anchor may lie after Caret: the selection has a direction, and the checks compare the
        // two ends separately.
        qint32 Anchor, Caret; // the selection before
        std::function<qintptr(TSyntaxEditor &)> Send;
        qintptr Result;
        // The loop tests for a null string, not for an empty one. A case that expects an emptied
        // control therefore passes QStringLiteral(""), which is empty but not null.
        QString Text;                 // empty: the small text
        qint32 AnchorAfter, CaretAfter; // -2: as before
        bool Modified;
    };
    // Default-constructed and so null, which the loop reads as "the small text is unchanged".
    const QString same;
    const std::vector<Case> cases = {
        {"selection set clamps to the text", 0, 0,
         [](TSyntaxEditor &e) { TSelectionPair p{5, 1000}; return Send(e, SEM_SELECTION, semSet, P(&p)); },
         0, same, 5, 10, false},
        {"selection set with anchor -1 selects all", 2, 2,
         [](TSyntaxEditor &e) { TSelectionPair p{-1, 3}; return Send(e, SEM_SELECTION, semSet | semQuiet, P(&p)); },
         0, same, 0, 10, false},
        {"selection get keeps anchor after caret", 7, 2,
         [](TSyntaxEditor &e) {
             // The pair is filled by the message, as wParam lacks semSet. Anchor 7 and caret 2
             // pack to 7 * 100 + 2 = 702; a pair sorted by position would give 207.
             TSelectionPair p;
             Send(e, SEM_SELECTION, 0, P(&p));
             return qintptr(p.Anchor * 100 + p.Caret);
         },
         702, same, -2, -2, false},
        {"EM_GETSEL writes anchor and caret", 8, 3,
         [](TSyntaxEditor &e) {
             // The start value -9 exposes a side that is not written: a missing caret would give 8
             // * 100 - 9 = 791 instead of 803.
             qint32 a = -9, c = -9;
             Send(e, EM_GETSEL, WP(&a), P(&c));
             return qintptr(a * 100 + c);
         },
         803, same, -2, -2, false},
        {"EM_GETSEL with no caret pointer", 8, 3,
         [](TSyntaxEditor &e) {
             // A null lParam means the caret is not wanted; the anchor must still arrive through
             // wParam.
             qint32 a = -9;
             Send(e, EM_GETSEL, WP(&a), 0);
             return qintptr(a);
         },
         8, same, -2, -2, false},
        {"EM_SETSEL 0, -1 selects all", 4, 4, [](TSyntaxEditor &e) { return Send(e, EM_SETSEL, 0, -1); },
         0, same, 0, 10, false},
        {"EM_SETSEL keeps its order", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_SETSEL, 8, 3); },
         0, same, 8, 3, false},
        {"EM_SETSEL anchor -1 selects all", 0, 0,
         [](TSyntaxEditor &e) { return Send(e, EM_SETSEL, quintptr(qintptr(-1)), 4); }, 0, same, 0, 10, false},
        {"EM_LINEINDEX 0", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINEINDEX, 0); }, 0, same, -2, -2, false},
        {"EM_LINEINDEX 2", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINEINDEX, 2); }, 7, same, -2, -2, false},
        {"EM_LINEINDEX past the rows", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINEINDEX, 1000); }, 10,
         same, -2, -2, false},
        {"EM_LINEINDEX -1 is the caret's row", 5, 5,
         [](TSyntaxEditor &e) { return Send(e, EM_LINEINDEX, quintptr(qintptr(-1))); }, 4, same, -2, -2, false},
        {"EM_LINEFROMCHAR", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINEFROMCHAR, 5); }, 1, same, -2, -2,
         false},
        {"EM_LINEFROMCHAR -1 is the caret", 8, 8,
         [](TSyntaxEditor &e) { return Send(e, EM_LINEFROMCHAR, quintptr(qintptr(-1))); }, 2, same, -2, -2, false},
        {"EM_LINEFROMCHAR at the end", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINEFROMCHAR, 10); }, 2,
         same, -2, -2, false},
        {"EM_LINELENGTH leaves out the CR", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINELENGTH, 5); }, 2,
         same, -2, -2, false},
        {"EM_LINELENGTH of the last row", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_LINELENGTH, 9); }, 3,
         same, -2, -2, false},
        {"EM_GETLINECOUNT", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_GETLINECOUNT); }, 3, same, -2, -2,
         false},
        {"EM_GETLINE size 2", 0, 0,
         [](TSyntaxEditor &e) { return qintptr(EditorMsg::GetLine(e, 0, 2) == QStringLiteral("ab")) * 10 + 2; },
         12, same, -2, -2, false},
        {"EM_GETLINE size 10 stops before the CR", 0, 0,
         [](TSyntaxEditor &e) {
             // EM_GETLINE takes the buffer's capacity from its first element, here 10, and then
             // overwrites that element with text.
             char16_t buffer[10] = {10, u'#', u'#', u'#', u'#'};
             const qintptr n = Send(e, EM_GETLINE, 0, P(buffer));
             // The match contributes 10 and the copied length 3, giving 13. The fourth element
             // must still be '#', which shows that neither the CR nor a closing NUL is written
             // after the row.
             return qintptr(QStringView(buffer, 4) == u"abc#") * 10 + n;
         },
         13, same, -2, -2, false},
        {"EM_GETLINE of the last row", 0, 0,
         [](TSyntaxEditor &e) { return qintptr(EditorMsg::GetLine(e, 2, 10) == QStringLiteral("fgh")); }, 1,
         same, -2, -2, false},
        {"EM_GETLINE of a row that does not exist", 0, 0,
         [](TSyntaxEditor &e) {
             // The text has rows 0 to 2, so row 3 is the first one that does not exist and copies
             // nothing.
             char16_t buffer[4] = {4};
             return Send(e, EM_GETLINE, 3, P(buffer));
         },
         0, same, -2, -2, false},
        {"WM_GETTEXTLENGTH counts CR LF", 0, 0, [](TSyntaxEditor &e) { return Send(e, WM_GETTEXTLENGTH); }, 12,
         same, -2, -2, false},
        {"WM_GETTEXT stops at its size", 0, 0,
         [](TSyntaxEditor &e) {
             char16_t buffer[8];
             // Filling the buffer first makes the element just past the size given to the message
             // checkable.
             std::fill(std::begin(buffer), std::end(buffer), u'#');
             const qintptr n = Send(e, WM_GETTEXT, 4, P(buffer));
             // Size 4 counts the NUL, so three characters fit and the result is 1 * 10 + 3 = 13.
             // The view gets its length explicitly because the expected text has a NUL inside it.
             return qintptr(QStringView(buffer, 5) == QStringView(u"abc\0#", 5)) * 10 + n;
         },
         13, same, -2, -2, false},
        {"WM_SETTEXT replaces the text, not modified", 1, 1,
         [](TSyntaxEditor &e) { return Send(e, WM_SETTEXT, 0, P(u"x\r\ny")); }, 1, QStringLiteral("x\ry"), 0, 0,
         false},
        {"WM_SETTEXT without a text empties", 1, 1, [](TSyntaxEditor &e) { return Send(e, WM_SETTEXT, 0, 0); }, 1,
         QStringLiteral(""), 0, 0, false},
        {"SEM_INSERTTEXT replaces the selection", 1, 2,
         [](TSyntaxEditor &e) { return Send(e, SEM_INSERTTEXT, 0, P(u"ZZ")); }, 0,
         QStringLiteral("aZZc\rde\rfgh"), 3, 3, true},
        {"SEM_INSERTTEXT quiet", 10, 10,
         [](TSyntaxEditor &e) { return Send(e, SEM_INSERTTEXT, semQuiet, P(u"!")); }, 0,
         QStringLiteral("abc\rde\rfgh!"), 11, 11, true},
        {"EM_REPLACESEL", 4, 6, [](TSyntaxEditor &e) { return Send(e, EM_REPLACESEL, 0, P(u"X")); }, 0,
         QStringLiteral("abc\rX\rfgh"), 5, 5, true},
        {"insert, then EM_UNDO", 0, 0,
         [](TSyntaxEditor &e) {
             EditorMsg::InsertText(e, QStringLiteral("Q"));
             // Asked before the undo, since undoing the one edit changes the answer.
             const qintptr could = Send(e, EM_CANUNDO);
             Send(e, EM_UNDO);
             // Undo was possible before and redo is possible after, so 1 * 10 + 1 = 11. The case
             // also expects Modified to be false: taking back the only edit returns the control to
             // its unmodified state.
             return could * 10 + Send(e, SEM_CANREDO);
         },
         11, same, 0, 0, false},
        {"insert, undo, SEM_REDO", 0, 0,
         [](TSyntaxEditor &e) {
             EditorMsg::InsertText(e, QStringLiteral("Q"));
             Send(e, WM_UNDO);
             Send(e, SEM_REDO);
             // Both queries for the modified state must agree after the redo: 1 * 10 + 1 = 11.
             return Send(e, SEM_MODIFIED) * 10 + Send(e, EM_GETMODIFY);
         },
         11, QStringLiteral("Qabc\rde\rfgh"), 1, 1, true},
        {"SEM_MODIFIED set 0 forgets the edits", 0, 0,
         [](TSyntaxEditor &e) {
             EditorMsg::InsertText(e, QStringLiteral("Q"));
             // Clearing the modified state also drops the undo history: EM_CANUNDO then answers 0
             // although the inserted Q stays in the text.
             Send(e, SEM_MODIFIED, semSet, 0);
             return Send(e, EM_CANUNDO);
         },
         0, QStringLiteral("Qabc\rde\rfgh"), 1, 1, false},
        {"EM_EMPTYUNDOBUFFER", 0, 0,
         [](TSyntaxEditor &e) {
             EditorMsg::InsertText(e, QStringLiteral("Q"));
             // The Q stays in the text, yet the case expects Modified to be false afterwards:
             // emptying the history takes the modified state with it.
             Send(e, EM_EMPTYUNDOBUFFER);
             return Send(e, EM_CANUNDO);
         },
         0, QStringLiteral("Qabc\rde\rfgh"), 1, 1, false},
        {"SEM_GETSELTEXT length with CR LF", 2, 6,
         [](TSyntaxEditor &e) { return Send(e, SEM_GETSELTEXT, 1, 0); }, 5, same, -2, -2, false},
        {"SEM_GETSELTEXT with CR", 2, 6,
         [](TSyntaxEditor &e) { return qintptr(EditorMsg::GetSelText(e, 0) == QStringLiteral("c\rde")); }, 1,
         same, -2, -2, false},
        {"SEM_GETSELTEXT with LF", 6, 2,
         [](TSyntaxEditor &e) { return qintptr(EditorMsg::GetSelText(e, 8) == QStringLiteral("c\nde")); }, 1,
         same, -2, -2, false},
        {"SEM_UPDATELOCK get", 0, 0,
         [](TSyntaxEditor &e) {
             Send(e, SEM_UPDATELOCK, semSet, 1);
             // Read while the lock is held; the second read comes after the release, so the packed
             // result is 1 * 10 + 0 = 10.
             const qintptr locked = Send(e, SEM_UPDATELOCK);
             Send(e, SEM_UPDATELOCK, semSet, 0);
             return locked * 10 + Send(e, SEM_UPDATELOCK);
         },
         10, same, -2, -2, false},
        {"SEM_OPTIONS set and get", 0, 0,
         [](TSyntaxEditor &e) {
             // semSet goes in wParam and the option word in lParam; the read must give back
             // exactly these two flags.
             Send(e, SEM_OPTIONS, semSet, smoUseTAB | smoAutoIndent);
             return Send(e, SEM_OPTIONS);
         },
         smoUseTAB | smoAutoIndent, same, -2, -2, false},
        {"SEM_TOPLINE set and get", 0, 0,
         [](TSyntaxEditor &e) {
             Send(e, SEM_TOPLINE, semSet, 2);
             // Two messages report the same zero-based top row, so row 2 gives 2 * 10 + 2 = 22.
             return Send(e, SEM_TOPLINE) * 10 + Send(e, EM_GETFIRSTVISIBLELINE);
         },
         22, same, -2, -2, false},
        {"SEM_LEFTCOLUMN set and get", 0, 0,
         [](TSyntaxEditor &e) {
             // The column stays within the longest row (four characters here).
             Send(e, SEM_LEFTCOLUMN, semSet | semQuiet, 9);
             return Send(e, SEM_LEFTCOLUMN);
         },
         3, same, -2, -2, false},
        {"EM_LINESCROLL and WM_VSCROLL", 0, 0,
         [](TSyntaxEditor &e) {
             // wParam is the columns and lParam the rows, so this moves to left column 3 and top
             // row 1. One line down makes the row 2, one step back makes the column 2, and the
             // packed result is 22.
             Send(e, EM_LINESCROLL, 3, 1);
             Send(e, WM_VSCROLL, MakeParam(SB_LINEDOWN, 0));
             Send(e, WM_HSCROLL, MakeParam(SB_LINEUP, 0));
             return Send(e, SEM_TOPLINE) * 10 + Send(e, SEM_LEFTCOLUMN);
         },
         22, same, -2, -2, false},
        {"WM_VSCROLL thumb track", 0, 0,
         [](TSyntaxEditor &e) {
             // The low half of the parameter is the scroll code and the high half the thumb
             // position, which becomes the top row.
             Send(e, WM_VSCROLL, MakeParam(SB_THUMBTRACK, 1));
             return Send(e, SEM_TOPLINE);
         },
         1, same, -2, -2, false},
        {"SEM_VERSION", 0, 0,
         [](TSyntaxEditor &e) { return qintptr(EditorMsg::Version(e) == QStringLiteral("<TSyntaxEditor>:3.00.39")); },
         1, same, -2, -2, false},
        {"SEM_TEXTSTORE get", 0, 0,
         [](TSyntaxEditor &e) { return qintptr(EditorMsg::GetTextStore(e) == &e.Store()); }, 1, same, -2, -2,
         false},
        {"WM_GETDLGCODE with TAB", 0, 0, [](TSyntaxEditor &e) { return Send(e, WM_GETDLGCODE); }, 0x83, same, -2,
         -2, false},
        {"WM_GETDLGCODE without TAB", 0, 0,
         [](TSyntaxEditor &e) {
             // Without WantTab the answer drops from 0x83 to 0x81, so the bit 0x02 is what tells
             // that the control takes the Tab key.
             e.WantTab = false;
             return Send(e, WM_GETDLGCODE);
         },
         0x81, same, -2, -2, false},
        {"EM_CHARFROMPOS left of the text area", 0, 0,
         [](TSyntaxEditor &e) { return EditorMsg::CharFromPos(e, QPoint(e.TextLeft() - 1, 0)); }, -1, same, -2,
         -2, false},
        {"EM_CHARFROMPOS without a point", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_CHARFROMPOS, 0, 0); },
         -1, same, -2, -2, false},
        {"EM_CANPASTE of another format", 0, 0, [](TSyntaxEditor &e) { return Send(e, EM_CANPASTE, 49152); }, 0,
         same, -2, -2, false},
        {"a private number without a handler", 3, 4,
         [](TSyntaxEditor &e) { return Send(e, SEM_BASE + 0x03, semSet, P(u"x")); }, 0, same, -2, -2, false},
        {"SEM_SELECTION set without a pair", 3, 4, [](TSyntaxEditor &e) { return Send(e, SEM_SELECTION, semSet, 0); },
         0, same, 3, 4, false},
    };
    // A new control per case keeps the cases independent, so their order does not matter and one
    // can be added anywhere.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto editor = EditorWith(SmallText);
        // Offsets refer to the loaded text, so the selection is set after it.
        editor->SetSelection(c.Anchor, c.Caret, true);
        // Runs before the other checks, which look at the state this call leaves behind.
        EXPECT_EQ(c.Send(*editor), c.Result);
        EXPECT_EQ(editor->Core().Text(), c.Text.isNull() ? SmallText : c.Text);
        EXPECT_EQ(editor->Core().SelAnchor(), c.AnchorAfter == -2 ? c.Anchor : c.AnchorAfter);
        EXPECT_EQ(editor->Core().SelCaret(), c.CaretAfter == -2 ? c.Caret : c.CaretAfter);
        EXPECT_EQ(editor->Modified(), c.Modified);
        // Checked for messages that only read as well, since they must not disturb the row store
        // either.
        EXPECT_TRUE(editor->Store().CheckConsistency());
    }
}

// The empty control answers the row messages without rows.
TEST(SyntaxEditorMessages, EmptyText)
{
    TSyntaxEditor editor;
    // An empty text still counts as one line, though the store has no rows to look up.
    EXPECT_EQ(Send(editor, EM_GETLINECOUNT), 1);
    // A row past the end answers with the text length, which is 0 here; the same rule gives 10 for
    // row 1000 of the small text.
    EXPECT_EQ(Send(editor, EM_LINEINDEX, 5), 0);
    EXPECT_EQ(Send(editor, EM_LINELENGTH, 0), 0);
    EXPECT_EQ(Send(editor, EM_LINEFROMCHAR, 0), 0);
    EXPECT_EQ(EditorMsg::GetLine(editor, 0, 10), QString());
    EXPECT_EQ(Send(editor, SEM_GETSELTEXT, 1, 0), 0);
    // The value 7 shows whether the call touches the buffer when there are no characters to report
    // on.
    quint8 bytes[4] = {7, 7, 7, 7};
    EXPECT_EQ(EditorMsg::GetStyleBytes(editor, bytes, 4), 0);
    EXPECT_EQ(bytes[0], 7);
}

// A short buffer takes what fits (its NUL included) and the result says how much
// moved; nothing is written past it.
TEST(SyntaxEditorMessages, SelectedTextIntoShortBuffers)
{
    // The selection is six characters, or eight when its two row ends are sent as CR LF. A buffer
    // of 8 thus takes seven characters and the NUL, and one of 3 takes "c" and the CR, splitting
    // the pair.
    struct Case {
        // Chooses the line end: 1 gives CR LF, 0 gives CR and 8 gives LF.
        int Format;
        // Capacity in characters, with the NUL counted.
        qint64 Size; // -1: no buffer
        // Characters copied, without the NUL. With no buffer it is the full length, so a caller
        // needs one element more than that.
        qintptr Result;
        QString Copied;
    };
    // The selection "c" CR "de" CR "f".
    const Case cases[] = {
        {1, -1, 8, {}},
        {1, 0, 0, {}},
        {1, 1, 0, QStringLiteral("")},
        {1, 3, 2, QStringLiteral("c\r")},
        {1, 8, 7, QStringLiteral("c\r\nde\r\n")},
        {1, 100, 8, QStringLiteral("c\r\nde\r\nf")},
        {0, 5, 4, QStringLiteral("c\rde")},
        {8, 6, 5, QStringLiteral("c\nde\n")},
    };
    auto editor = EditorWith(SmallText);
    editor->SetSelection(2, 8, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Format << " " << c.Size);
        // Four extra elements behind the stated size act as a guard area. Size -1 is raised to 0
        // here, as a negative count would become a huge vector.
        std::vector<char16_t> memory(size_t(std::max<qint64>(c.Size, 0) + 4), u'#');
        TTextBuffer buffer{memory.data(), c.Size};
        // For size -1 a null lParam goes out instead of the descriptor, which asks for the length
        // alone.
        const qintptr result = Send(*editor, SEM_GETSELTEXT, quintptr(c.Format), c.Size < 0 ? 0 : P(&buffer));
        EXPECT_EQ(result, c.Result);
        // A buffer of size 0 has no room even for the NUL, so there is nothing to compare but the
        // guard area.
        if (c.Size > 0) {
            EXPECT_EQ(QStringView(memory.data(), c.Copied.size()), c.Copied);
            EXPECT_EQ(memory[size_t(c.Copied.size())], 0);
        }
        // Starts at the stated size, so for sizes 0 and -1 the whole memory must still be
        // untouched.
        for (size_t i = size_t(std::max<qint64>(c.Size, 0)); i < memory.size(); ++i)
            EXPECT_EQ(memory[i], u'#') << i;
    }
}

// Style bytes row by row: all rows, a range of rows, and buffers that end early.
TEST(SyntaxEditorMessages, StyleBytes)
{
    // One byte per character, row ends included: row 0 has 1 to 4, row 1 has 5 to 7 and row 2 has
    // 8 to 10.
    const quint8 all[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        const char *Name;
        bool Set;
        bool Ranged;
        // Both ends are included: {1, 1} is one row and {2, 1} is none. An end past the last row
        // is cut, so {2, 50} covers row 2 alone.
        TRowRange Range;
        qint64 Size;
        // Bytes really transferred, bounded by both the buffer and the rows in range.
        qintptr Moved;
        std::vector<quint8> Expected; // get: the buffer; set: the text's bytes afterwards
    };
    // With a range, the buffer's first byte belongs to the first character of the first row in it.
    // Setting row 1 alone therefore puts 1, 2, 3 at offsets 4 to 6 and leaves zeros around them.
    const std::vector<Case> cases = {
        {"get all", false, false, {}, 10, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"get a short buffer", false, false, {}, 5, 5, {1, 2, 3, 4, 5}},
        {"get one row", false, true, {1, 1}, 10, 3, {5, 6, 7}},
        {"get from the last row on", false, true, {2, 50}, 10, 3, {8, 9, 10}},
        {"get a range past the rows", false, true, {3, 5}, 10, 0, {}},
        {"get an empty range", false, true, {2, 1}, 10, 0, {}},
        {"set all", true, false, {}, 10, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"set a short buffer", true, false, {}, 6, 6, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
        {"set one row", true, true, {1, 1}, 10, 3, {0, 0, 0, 0, 1, 2, 3, 0, 0, 0}},
        {"set a range past the rows", true, true, {4, 9}, 10, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto editor = EditorWith(SmallText);
        // The four bytes beyond the size given to the call stay 0xEE unless something writes past
        // it.
        std::vector<quint8> memory(size_t(c.Size) + 4, 0xEE);
        // A null range stands for the whole text.
        const TRowRange *range = c.Ranged ? &c.Range : nullptr;
        if (c.Set) {
            // Rows start without style bytes: their bytes read back as zeros.
            std::copy_n(all, std::min<qint64>(c.Size, 10), memory.begin());
            EXPECT_EQ(EditorMsg::SetStyleBytes(*editor, memory.data(), c.Size, range), c.Moved);
            quint8 back[10];
            // Reads the whole text back, because the moved count alone does not tell which
            // characters received the bytes.
            ASSERT_EQ(EditorMsg::GetStyleBytes(*editor, back, 10), 10);
            EXPECT_EQ(std::vector<quint8>(back, back + 10), c.Expected);
        } else {
            // Gives the text known bytes first; rows that were never set would read as zeros.
            ASSERT_EQ(EditorMsg::SetStyleBytes(*editor, all, 10), 10);
            EXPECT_EQ(EditorMsg::GetStyleBytes(*editor, memory.data(), c.Size, range), c.Moved);
            EXPECT_EQ(std::vector<quint8>(memory.begin(), memory.begin() + c.Moved), c.Expected);
            // Covers the unused part of the buffer as well as the guard bytes, so a short read
            // must not pad with zeros.
            for (size_t i = size_t(c.Moved); i < memory.size(); ++i)
                EXPECT_EQ(memory[i], 0xEE) << i;
        }
    }
}

// A set that ends inside a row keeps the rest of that row's bytes; one that
// reaches the end of the text leaves no rescan pending.
TEST(SyntaxEditorMessages, StyleBytesSetKeepsWhatTheBufferDoesNotReach)
{
    auto editor = EditorWith(SmallText);
    const quint8 nines[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Plants a pending rescan at row 1, so that the -1 expected below must come from the call.
    editor->Core().RescanStart.Row = 1;
    ASSERT_EQ(EditorMsg::SetStyleBytes(*editor, nines, 10), 10);
    EXPECT_EQ(editor->Core().RescanStart.Row, -1);
    // The rows are flagged rfRescan even though no rescan start is left pending; the two are
    // separate state.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(editor->Store().RowFlags(row) & rfRescan);

    editor->Core().RescanStart.Row = 1;
    // Five bytes cover the four characters of row 0 and the first of row 1. The set stops short of
    // the text's end, so the planted rescan start must survive, and the other two characters of
    // row 1 keep their 9.
    const quint8 ones[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(EditorMsg::SetStyleBytes(*editor, ones, 5), 5);
    EXPECT_EQ(editor->Core().RescanStart.Row, 1);
    quint8 back[10] = {};
    EditorMsg::GetStyleBytes(*editor, back, 10);
    EXPECT_EQ(std::vector<quint8>(back, back + 10), (std::vector<quint8>{1, 1, 1, 1, 1, 9, 9, 9, 9, 9}));
    // Without a buffer nothing moves and the result is 0.
    EXPECT_EQ(Send(*editor, SEM_SETSTYLEBYTES, 0, 0), 0);
}

// The change notification: an update lock holds it back until released, and a
// selection set again to the same range reports no reason.
TEST(SyntaxEditorMessages, ChangeNotification)
{
    auto editor = EditorWith(SmallText);
    std::vector<quint8> reported;
    // The flags are read inside the handler, while they describe the change being reported.
    editor->OnChange = [&](TCustomSyntaxEditor &e) { reported.push_back(e.ChangeFlags()); };

    EditorMsg::SetUpdateLock(*editor, true);
    EditorMsg::InsertText(*editor, QStringLiteral("x"));
    EXPECT_TRUE(reported.empty());
    EditorMsg::SetUpdateLock(*editor, false);
    ASSERT_EQ(reported.size(), 1u);
    // The single delayed notification carries the reasons gathered under the lock: the insertion
    // changed the text, the selection and the display.
    EXPECT_EQ(reported[0], cfText | cfSelection | cfDisplay);

    reported.clear();
    // The insertion left the caret at 1, so the first call is a real move and the second is not;
    // one notification is expected for the pair.
    EditorMsg::SetSelection(*editor, 2, 5);
    EditorMsg::SetSelection(*editor, 2, 5);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], cfSelection);

    reported.clear();
    // The last argument makes both calls quiet. They still take effect: the x at offset 0 is
    // selected and replaced by y.
    EditorMsg::SetSelection(*editor, 0, 1, true);
    EditorMsg::InsertText(*editor, QStringLiteral("y"), true);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("yabc\rde\rfgh"));

    reported.clear();
    EditorMsg::SetRedraw(*editor, false);
    EditorMsg::InsertText(*editor, QStringLiteral("z"));
    EXPECT_TRUE(reported.empty());
    // Turning painting back on sends the notification itself, for the display, and the text
    // inserted meanwhile is already in place.
    EditorMsg::SetRedraw(*editor, true);
    ASSERT_EQ(reported.size(), 1u);
    // An insertion while painting is off gathers no reason of its own.
    EXPECT_EQ(reported[0], cfDisplay);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("yzabc\rde\rfgh"));
}

// The undo log can be swapped out; the log that was in comes back to the caller.
TEST(SyntaxEditorMessages, UndoStackSwap)
{
    auto editor = EditorWith(SmallText);
    // Gives the original log something to undo, so that CanUndo turning false after the swap shows
    // the new log is the one in use.
    EditorMsg::InsertText(*editor, QStringLiteral("Q"));
    TUndoStack *held = EditorMsg::GetUndoStack(*editor);
    ASSERT_NE(held, nullptr);
    auto fresh = std::make_unique<TUndoStack>();
    // Kept because release() empties the smart pointer, while the later checks still compare
    // against this address.
    TUndoStack *freshLog = fresh.get();
    // Ownership crosses in both directions: the control is handed the new log, and the caller must
    // delete the one returned. That is why setting the log already held has to return null;
    // otherwise the caller would delete a log still in use.
    std::unique_ptr<TUndoStack> back(EditorMsg::SetUndoStack(*editor, fresh.release()));
    EXPECT_EQ(back.get(), held);
    EXPECT_EQ(EditorMsg::GetUndoStack(*editor), freshLog);
    EXPECT_FALSE(EditorMsg::CanUndo(*editor));
    // Setting the log already held changes nothing and gives nothing back.
    EXPECT_EQ(EditorMsg::SetUndoStack(*editor, freshLog), nullptr);
    EXPECT_EQ(EditorMsg::GetUndoStack(*editor), freshLog);
}

// Options: a quiet set stores the word without a notification; word wrap toggled
// puts the view back at column 0.
TEST(SyntaxEditorMessages, OptionsAndDroppedFiles)
{
    auto editor = EditorWith(SmallText);
    int changes = 0;
    editor->OnChange = [&](TCustomSyntaxEditor &) { ++changes; };
    // Moves the view off column 0 first, as the reset by word wrap would not show otherwise.
    EditorMsg::SetLeftColumn(*editor, 3, true);
    EditorMsg::SetOptions(*editor, smoWordWrap, true);
    EXPECT_EQ(EditorMsg::GetOptions(*editor), quint32(smoWordWrap));
    EXPECT_EQ(EditorMsg::GetLeftColumn(*editor), 0);
    // Both calls so far were quiet, although the second also moved the view.
    EXPECT_EQ(changes, 0);
    EditorMsg::SetOptions(*editor, smoProcessDroppedFiles);
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(editor->acceptDrops());

    // Inside tells whether the drop point lies in the text area's reach; for a drop outside, the
    // handler gets (-1, -1) instead of the point.
    struct Drop {
        bool Inside;
        QPoint Expected;
    };
    for (const Drop &d : {Drop{true, QPoint(5, 6)}, Drop{false, QPoint(-1, -1)}}) {
        QStringList names;
        QPoint at;
        // Holds references to this round's locals, so it is installed anew for each drop and
        // replaced again after the loop.
        editor->OnFilesDropped = [&](TCustomSyntaxEditor &, const QStringList &files, QPoint point) {
            names = files;
            at = point;
        };
        EditorMsg::DropFiles(*editor, TDroppedFiles{{QStringLiteral("/tmp/a.html")}, QPoint(5, 6), d.Inside});
        EXPECT_EQ(names, QStringList{QStringLiteral("/tmp/a.html")});
        EXPECT_EQ(at, d.Expected);
    }
    // Without the option the names go nowhere; text drops are still taken.
    EditorMsg::SetOptions(*editor, 0);
    EXPECT_TRUE(editor->acceptDrops());
    bool called = false;
    editor->OnFilesDropped = [&](TCustomSyntaxEditor &, const QStringList &, QPoint) { called = true; };
    EditorMsg::DropFiles(*editor, TDroppedFiles{{QStringLiteral("/tmp/b")}, QPoint(), true});
    EXPECT_FALSE(called);
}

// The selection written to a device in each text form.
TEST(SyntaxEditorMessages, SaveStreamForms)
{
    // The selection from 2 to 5 is "c", a row end and "d": three bytes with CR or LF, four with CR
    // LF. The result is the number of bytes written, not the characters selected.
    const struct {
        int Format;
        QByteArray Bytes;
    } cases[] = {{0, "c\rd"}, {1, "c\r\nd"}, {8, "c\nd"}};
    auto editor = EditorWith(SmallText);
    editor->SetSelection(2, 5, true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Format);
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        EXPECT_EQ(EditorMsg::SaveStream(*editor, c.Format, device), c.Bytes.size());
        EXPECT_EQ(device.data(), c.Bytes);
    }
}

// The view messages: the background message marks rows only while the control is
// shown, a size is recorded with a display reason, and a paint asks for every row.
TEST(SyntaxEditorMessages, ViewMessages)
{
    auto editor = EditorWith(SmallText);
    TTextStore &store = editor->Store();
    // Clears just the rescan bit and keeps the other row flags. It must run before a step whose
    // marks are counted, or marks from loading or from an earlier step would be counted too.
    const auto clearMarks = [&] {
        for (int row = 0; row < store.RowCount(); ++row)
            store.SetRowFlags(row, store.RowFlags(row) & quint16(~rfRescan));
    };
    const auto marked = [&] {
        int count = 0;
        for (int row = 0; row < store.RowCount(); ++row)
            count += (store.RowFlags(row) & rfRescan) ? 1 : 0;
        return count;
    };

    clearMarks();
    // While the control is hidden the message reports false and leaves the rows unmarked; the same
    // call after show() marks all three.
    EXPECT_FALSE(EditorMsg::EraseBackground(*editor));
    EXPECT_EQ(marked(), 0);
    editor->show();
    EXPECT_TRUE(EditorMsg::EraseBackground(*editor));
    EXPECT_EQ(marked(), 3);

    clearMarks();
    // Emptied so that the display reason found below can only stem from the size message.
    editor->Core().ChangeFlags = 0;
    EditorMsg::Size(*editor, 400, 170);
    EXPECT_EQ(editor->ViewWidth(), 400);
    EXPECT_EQ(marked(), 3);
    EXPECT_TRUE(editor->ChangeFlags() & cfDisplay);

    // Reset before each of the two messages that request a full repaint, so one cannot pass on the
    // other's result.
    editor->Core().FullRepaint = false;
    EditorMsg::Paint(*editor);
    EXPECT_TRUE(editor->Core().FullRepaint);

    editor->Core().FullRepaint = false;
    EditorMsg::EnabledChanged(*editor);
    EXPECT_TRUE(editor->Core().FullRepaint);

    EditorMsg::SetScanStart(*editor, 2);
    EXPECT_EQ(editor->Core().RescanStart.Row, 2);
}
