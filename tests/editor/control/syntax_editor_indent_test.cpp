#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "editor/text/undo_log.h"
#include "platform/message_dlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TSyntaxEditor> EditorWith(const QString &text, bool wrap = false)
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(300, 200);
    EditorMsg::SetText(*editor, &text);
    editor->SetWordWrap(wrap);
    editor->SetModified(false);
    return editor;
}

QStringList LinesOf(const QString &text)
{
    return text.split(u'\r');
}

// Every row within the cap, and every continuation row behind a row that does not
// end in CR.
bool RowsAreSound(TTextStore &store)
{
    return store.CheckConsistency() && store.ComputeLongestRow() <= MaxRowLength;
}

int UndoDepth(TSyntaxEditor &editor)
{
    return int(editor.Core().GetUndoStack()->Depth());
}

QString Words(int length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("word ");
    text.truncate(length);
    return text;
}

} // namespace

// Which lines an indent shifts, and the selection it leaves.
TEST(SyntaxEditorIndent, AffectedLinesAndTheSelection)
{
    const QString six = QStringLiteral("l1\rl2\rline3\rl4\rl5\rl6\rl7");
    struct Case {
        const char *Name;
        QString Text;
        bool Wrap;
        qint64 Anchor, Caret;
        std::vector<int> Shifted; // lines, from 0
    };
    const qint64 row3 = 6, row6 = 18; // the middle of line 3 (index 2), the start of line 6 (index 5)
    const QString longLine = Words(5000);
    const std::vector<Case> cases = {
        {"from the middle of row 3 to column 0 of row 6", six, false, row3 + 2, row6, {2, 3, 4}},
        {"the same selection backwards", six, false, row6, row3 + 2, {2, 3, 4}},
        {"an empty selection", six, false, row3 + 2, row3 + 2, {}},
        {"a selection inside one row", six, false, row3 + 1, row3 + 3, {2}},
        {"to the end of the text", six, false, 0, six.size(), {0, 1, 2, 3, 4, 5, 6}},
        {"a wrapped line from a later row", Words(400) + u'\r' + QStringLiteral("x"), true, 300, 402, {0, 1}},
        {"a 5,000-character line without word wrap", longLine + u'\r' + QStringLiteral("y"), false, 4500,
         5002, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto editor = EditorWith(c.Text, c.Wrap);
        editor->SetIndentStep(3);
        if (c.Wrap) {
            ASSERT_GT(editor->Store().RowCount(), 2);
        }
        editor->SetSelection(c.Anchor, c.Caret, true);
        EditorMsg::IndentBlock(*editor);
        QStringList expected = LinesOf(c.Text);
        for (int line : c.Shifted)
            expected[line].prepend(QStringLiteral("   "));
        EXPECT_EQ(LinesOf(editor->Core().Text()), expected);
        EXPECT_TRUE(RowsAreSound(editor->Store()));
        const qint64 start = std::min(c.Anchor, c.Caret), end = std::max(c.Anchor, c.Caret);
        if (c.Shifted.empty()) {
            EXPECT_EQ(UndoDepth(*editor), 0);
            continue;
        }
        EXPECT_EQ(editor->Core().SelAnchor(), start);
        EXPECT_EQ(editor->Core().SelCaret(), end + 3 * qint64(c.Shifted.size()));
        editor->Core().Undo();
        EXPECT_EQ(editor->Core().Text(), c.Text);
        EXPECT_TRUE(RowsAreSound(editor->Store()));
    }
}

// TABs only where both the caller and the options ask for them; width as given.
TEST(SyntaxEditorIndent, IndentTextOfTheWidth)
{
    auto editor = EditorWith(QStringLiteral("a\rb"));
    editor->SetOptions(editor->Options() & ~smoUseTAB);
    editor->SetSelection(0, 3, true);
    EditorMsg::IndentBlock(*editor, 3, true);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("   a\r   b"));
    editor->SetOptions(editor->Options() | smoUseTAB);
    EditorMsg::IndentBlock(*editor, 2, true);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("\t\t   a\r\t\t   b"));
    EditorMsg::IndentBlock(*editor, 1, false);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral(" \t\t   a\r \t\t   b"));
    // One undo per shift.
    editor->Core().Undo();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("\t\t   a\r\t\t   b"));
}

// Un-indent of mixed leading characters: at most width of them, one undo puts
// back exactly what went, TABs and no-break spaces included.
TEST(SyntaxEditorIndent, UnindentOfMixedRowsAndItsUndo)
{
    const QString text = QString::fromUtf16(u"\t \u00a0 a\r  b\rc\r\u00a0\t\r\r \u00a0\t x");
    auto editor = EditorWith(text);
    editor->SetSelection(0, text.size(), true);
    EditorMsg::UnindentBlock(*editor, 3);
    EXPECT_EQ(editor->Core().Text(), QString::fromUtf16(u" a\rb\rc\r\r\r x"));
    EXPECT_EQ(editor->Core().SelAnchor(), 0);
    EXPECT_EQ(editor->Core().SelCaret(), editor->Core().Store().CharCount());
    editor->Core().Undo();
    EXPECT_EQ(editor->Core().Text(), text);
    editor->Core().Redo();
    EXPECT_EQ(editor->Core().Text(), QString::fromUtf16(u" a\rb\rc\r\r\r x"));
}

// Nothing to remove opens no undo group; width 0 is the indent step.
TEST(SyntaxEditorIndent, NothingRemovedLeavesNoUndoGroup)
{
    auto editor = EditorWith(QStringLiteral("a\rb\r  c"));
    editor->SetSelection(0, 3, true);
    EditorMsg::UnindentBlock(*editor);
    EXPECT_EQ(UndoDepth(*editor), 0);
    EXPECT_FALSE(editor->Modified());
    editor->SetIndentStep(4);
    editor->SetSelection(0, 7, true);
    EditorMsg::UnindentBlock(*editor, 3);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("a\rb\rc"));
}

// Each end of the selection moves back by what was removed before it in its own
// line, never past that line's start, so a second un-indent shifts the same lines.
TEST(SyntaxEditorIndent, UnindentMovesTheSelectionEndsBackWithinTheirLines)
{
    const QString text = QStringLiteral("    aa\r    bb\r    cc\r    dd");
    struct Case {
        qint64 Anchor, Caret;
        qint64 AnchorAfter, CaretAfter;
    };
    // Line starts: 0, 7, 14, 21.
    const std::vector<Case> cases = {
        {2, 16, 0, 14 - 8},    // both ends inside removed blanks
        {5, 19, 5 - 4, 19 - 12}, // both ends after the blanks
        {16, 2, 14 - 8, 0},    // backwards
        {1, 14, 0, 14 - 8},    // the end at the start of line 3: lines 1 and 2 only
    };
    for (const Case &c : cases) {
        auto editor = EditorWith(text);
        editor->SetSelection(c.Anchor, c.Caret, true);
        EditorMsg::UnindentBlock(*editor, 4);
        const qint64 start = std::min(c.AnchorAfter, c.CaretAfter), end = std::max(c.AnchorAfter, c.CaretAfter);
        EXPECT_EQ(editor->Core().SelAnchor(), start) << c.Anchor << " " << c.Caret;
        EXPECT_EQ(editor->Core().SelCaret(), end) << c.Anchor << " " << c.Caret;
        // The same lines again.
        const QString once = editor->Core().Text();
        EditorMsg::IndentBlock(*editor, 2);
        EditorMsg::UnindentBlock(*editor, 2);
        EXPECT_EQ(editor->Core().Text(), once);
    }
    auto editor = EditorWith(text);
    editor->SetSelection(2, 16, true);
    EditorMsg::UnindentBlock(*editor, 4);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("aa\rbb\rcc\r    dd"));
}

// A line over the row cap is shifted as one line, and its rows are cut again at
// the cap; with word wrap an un-indent wraps the line anew, as an indent does.
TEST(SyntaxEditorIndent, LongAndWrappedLinesStayWholeAndCut)
{
    const QString line = QString(4, u' ') + QString(2043, u'x') + QString(4, u' ') + QString(3000, u'y');
    auto editor = EditorWith(line + QStringLiteral("\rz"));
    ASSERT_EQ(editor->Store().RowCount(), 4);
    editor->SetSelection(0, editor->Store().CharCount(), true);
    EditorMsg::UnindentBlock(*editor, 4);
    EXPECT_EQ(editor->Core().Text(), line.mid(4) + QStringLiteral("\rz"));
    EXPECT_TRUE(RowsAreSound(editor->Store()));
    // Cut again as a long line is cut, not left as a shorter first row.
    EXPECT_NE(editor->Store().RowLength(0), MaxRowLength - 4);
    EditorMsg::IndentBlock(*editor, 6);
    EXPECT_EQ(editor->Core().Text(), QString(6, u' ') + line.mid(4) + QStringLiteral("\r      z"));
    EXPECT_TRUE(RowsAreSound(editor->Store()));

    const QString words = QStringLiteral("        ") + Words(600);
    auto wrapped = EditorWith(words, true);
    const int rows = wrapped->Store().RowCount();
    ASSERT_GT(rows, 2);
    wrapped->SetSelection(0, 5, true);
    EditorMsg::UnindentBlock(*wrapped, 8);
    EXPECT_EQ(wrapped->Text(), words.mid(8));
    EXPECT_EQ(wrapped->Store().RowStartOffset(1), EditorWith(words.mid(8), true)->Store().RowStartOffset(1));
}

// Width 0 is the indent step for the commands and the messages alike.
TEST(SyntaxEditorIndent, WidthZeroIsTheIndentStepEverywhere)
{
    for (const bool command : {false, true}) {
        auto editor = EditorWith(QStringLiteral("a\rb"));
        editor->SetIndentStep(5);
        editor->SetSelection(0, 3, true);
        if (command)
            editor->ExecuteCommand(caBLOCKIND, 0, false);
        else
            EditorMsg::IndentBlock(*editor, 0);
        EXPECT_EQ(editor->Core().Text(), QStringLiteral("     a\r     b")) << command;
        editor->SetIndentStep(2);
        if (command)
            editor->ExecuteCommand(caBLOCKUND, 0, false);
        else
            EditorMsg::UnindentBlock(*editor, 0);
        EXPECT_EQ(editor->Core().Text(), QStringLiteral("   a\r   b")) << command;
    }
}

// Without a scheme in the active slot: the information box, and nothing else.
TEST(SyntaxEditorIndent, SchemePropertiesWithoutASchemeSaysSo)
{
    TSyntaxEditor editor;
    QString shown;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
                                    10000));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        shown = box->text();
        box->accept();
    });
    editor.EditSchemeProperties();
    EXPECT_EQ(shown, QStringLiteral("No active parser"));
}

// With a scheme: the dialog sees the pages the control shows, and the control
// stays attached to the scheme afterwards.
TEST(SyntaxEditorIndent, SchemePropertiesRunsTheDialogWithTheVisiblePages)
{
    TSyntaxEditorParser scheme;
    TSyntaxEditor editor;
    editor.SetParser(1, &scheme);
    editor.SetActiveParser(1);
    editor.VisiblePropEdPages = ppOPTIONS | ppKEYS;
    int pages = -1;
    bool attachedDuring = true;
    const auto previous = OptionsDialogExecute;
    OptionsDialogExecute = [&](TSyntaxEditorParser &s, int p) {
        pages = p;
        attachedDuring = s.HasEditor(&editor);
        s.Settings().Options |= smoWordWrap;
        return true;
    };
    editor.EditSchemeProperties();
    OptionsDialogExecute = previous;
    EXPECT_EQ(pages, ppOPTIONS | ppKEYS);
    EXPECT_FALSE(attachedDuring);
    EXPECT_TRUE(scheme.HasEditor(&editor));
    EXPECT_TRUE(editor.WordWrap());
    editor.SetParser(1, nullptr);
}

namespace {

// A highlighted control on the shipped HTML scheme, word wrap off.
struct THtmlEditor {
    TSyntaxEditorParser Scheme;
    TSyntaxEditor Editor;

    explicit THtmlEditor(const QString &text, bool wrap = false)
    {
        LoadShippedScheme(QStringLiteral("HTMLParser"), Scheme.Tables(), Scheme.Settings());
        Editor.resize(600, 400);
        Editor.SetParser(1, &Scheme);
        Editor.SetActiveParser(1);
        Editor.SetWordWrap(wrap);
        Editor.SetTextMessage(&text);
    }
    ~THtmlEditor() { Editor.SetParser(1, nullptr); }
};

// Each row's length and bookmark bits, then the style byte of every character
// (0xFFFF where a row has none), as the store holds them.
struct TRowsAndStyles {
    std::vector<std::pair<int, int>> Rows;
    std::vector<int> Styles;
    bool operator==(const TRowsAndStyles &) const = default;
};

TRowsAndStyles RowsAndStyles(const TTextStore &store)
{
    TRowsAndStyles seen;
    for (int r = 0; r < store.RowCount(); ++r) {
        seen.Rows.emplace_back(store.RowLength(r), store.RowBookmarkBits(r));
        const quint8 *styles = store.RowStyles(r);
        for (int k = 0; k < store.RowLength(r); ++k)
            seen.Styles.push_back(styles ? styles[k] : 0xFFFF);
    }
    return seen;
}

} // namespace

// With word wrap off a line past the row cap is cut at the cap, as a load cuts
// it, whatever the window's width: after each block indent, un-indent and word
// wrap switch the rows and their style bytes are a fresh load's. One page's long
// line keeps its row count, the other's grows a row with the first indent.
TEST(SyntaxEditorIndent, LongLinesAreCutAtTheRowCapAsALoadCutsThem)
{
    for (const int longLine : {5500, 2 * MaxRowLength - 2}) {
        SCOPED_TRACE(longLine);
        const QString head = QStringLiteral("<html>\r");
        QString line = QStringLiteral("  <p class=\"x\">");
        for (int word = 0; line.size() < longLine - 5; ++word)
            line += QStringLiteral("w%1 ").arg(word % 10);
        line = line.left(longLine - 5) + QStringLiteral("</p>\r");
        QString text = head + line;
        for (int n = 1; n <= 30; ++n)
            text += QStringLiteral("<p class=\"y\">line %1</p>\r").arg(n);
        text += QStringLiteral("<!-- c -->\r<p>end</p>\r");

        THtmlEditor h(text);
        const auto holdsAsLoaded = [&](const char *step) {
            SCOPED_TRACE(step);
            THtmlEditor fresh(h.Editor.Core().Text(), h.Editor.WordWrap());
            const TRowsAndStyles seen = RowsAndStyles(h.Editor.Store());
            const TRowsAndStyles loaded = RowsAndStyles(fresh.Editor.Store());
            EXPECT_EQ(seen.Rows, loaded.Rows);
            ASSERT_EQ(seen.Styles.size(), loaded.Styles.size());
            int unlike = 0, first = -1;
            for (size_t k = 0; k < seen.Styles.size(); ++k)
                if (seen.Styles[k] != loaded.Styles[k] && unlike++ == 0)
                    first = int(k);
            EXPECT_EQ(unlike, 0) << "styles differ from character " << first;
        };
        holdsAsLoaded("loaded");
        ASSERT_EQ(h.Editor.Store().RowLength(1), MaxRowLength);
        const auto shift = [&](bool indent) {
            h.Editor.SetSelection(0, h.Editor.Store().CharCount(), true);
            if (indent)
                EditorMsg::IndentBlock(h.Editor, 0);
            else
                EditorMsg::UnindentBlock(h.Editor, 0);
        };
        for (const char *step : {"indent 1", "indent 2", "indent 3"}) {
            shift(true);
            holdsAsLoaded(step);
        }
        for (const char *step : {"un-indent 1", "un-indent 2"}) {
            shift(false);
            holdsAsLoaded(step);
        }
        h.Editor.SetWordWrap(true);
        holdsAsLoaded("word wrap on");
        EXPECT_GT(h.Editor.Store().RowCount(), 40);
        h.Editor.SetWordWrap(false);
        holdsAsLoaded("word wrap off");
        shift(true);
        holdsAsLoaded("indent after the switch");
    }
}
