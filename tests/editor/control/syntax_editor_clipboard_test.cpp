/*
 * Drives a syntax editor through copy, cut and paste, and checks two pieces of text work as
 * tables: trimming HTML and filling a gap between display columns. The clipboard is state shared
 * by the whole process, so a test that reads or pastes it first copies, cuts or puts its own data
 * there. The editors are built per test or per case, which keeps text, options and undo log apart.
 * Offsets count stored characters, where a line end is a single CR; LF appears only on the
 * clipboard side.
 */
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/text/undo_log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TSyntaxEditor> EditorWith(const QString &text)
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(400, 200);
    EditorMsg::SetText(*editor, &text);
    return editor;
}

// A null string leaves its format out of the data altogether, so a caller picks the formats on
// offer by passing QString() for the unwanted one. An empty but non-null string would still be
// set.
void PutOnClipboard(const QString &text, const QString &html)
{
    auto *data = new QMimeData;
    if (!text.isNull())
        data->setText(text);
    if (!html.isNull())
        data->setHtml(html);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

// A copy offers the text with LF line ends and the RTF form, in one data object.
TEST(SyntaxEditorClipboard, CopyOffersTextAndRtf)
{
    auto editor = EditorWith(QStringLiteral("one\rtwo\rthree"));
    // Offsets 0 to 7 cover "one", its CR and "two", but not the CR after "two"; the copied text
    // therefore has no final line end.
    editor->SetSelection(0, 7, true);
    editor->CopyToClipboard();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("one\ntwo"));
    ASSERT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1 "));
    // The CR inside the selection becomes a \line, while "two", selected without its CR, gets
    // none. Each row's source still ends in CR LF before the closing braces.
    EXPECT_TRUE(rtf.endsWith("one\\line \r\ntwo\r\n}}"));

    // Only the formats asked for.
    editor->ClipCopyFormats = smRTF;
    editor->SetSelection(4, 7, true);
    editor->CopyToClipboard();
    // Fetched again because the second copy replaced the clipboard's data, and the earlier pointer
    // must not be used after that.
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(data->hasText());
    EXPECT_TRUE(data->data(QStringLiteral("text/rtf")).endsWith("\\cb1 two\r\n}}"));
}

// Cut is one undo group; nothing happens read-only.
TEST(SyntaxEditorClipboard, CutIsOneUndoStepAndReadOnlyKeepsTheText)
{
    auto editor = EditorWith(QStringLiteral("one\rtwo"));
    // The selection takes in the CR, so the cut leaves "two" as the first row and the clipboard
    // gets "one" with an LF. The refused cut has to keep this selection, since the second cut
    // relies on it.
    editor->SetSelection(0, 4, true);
    editor->ReadOnly = true;
    editor->CutToClipboard();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("one\rtwo"));
    editor->ReadOnly = false;
    editor->CutToClipboard();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("two"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\n"));
    const TUndoStack *log = editor->Core().GetUndoStack();
    ASSERT_GT(log->Size(), 0);
    // The newest log entry carries the kind of the group in P2. The single Undo below must then
    // bring back both the text and its line end.
    EXPECT_EQ(log->Item(log->Top()).P2, ugCut);
    editor->Core().Undo();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("one\rtwo"));
}

// Which data a paste takes, by the flags the handler leaves.
TEST(SyntaxEditorClipboard, PasteTakesWhatTheFlagsSay)
{
    // The version line stands before the first tag, so the three ways of taking the HTML give
    // three different results: the fragment alone, everything from <html>, or the whole with the
    // version line.
    const QString html =
        QStringLiteral("Version:1.0\r\n<html><body><!--StartFragment--><b>bold</b><!--EndFragment--></body></html>");
    struct Case {
        const char *Name;
        std::function<void(int &)> Handler; // none: no handler
        QString Expected;
        int Offered;
    };
    // The handlers that want HTML clear stText, as plain text is also on offer. Even HTML left as
    // it is has its CR LF stored as CR, hence the replace in the expected text.
    const std::vector<Case> cases = {
        {"no handler: the text wins", nullptr, QStringLiteral("plain"), 0},
        {"a handler that takes the fragment",
         [](int &flags) { flags = (flags & ~stText) | stHTMLFragment; }, QStringLiteral("<b>bold</b>"), 0},
        {"a handler that takes the HTML from its first tag",
         [](int &flags) { flags = (flags & ~stText) | stFromFirstTag; },
         QStringLiteral("<html><body><!--StartFragment--><b>bold</b><!--EndFragment--></body></html>"), 0},
        {"a handler that leaves the HTML as it is",
         [](int &flags) { flags = (flags & ~stText) | stLeaveHTML | stHTMLFragment; },
         QString(html).replace(QStringLiteral("\r\n"), QStringLiteral("\r")), 0},
        {"a handler that takes nothing", [](int &flags) { flags = 0; }, QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto editor = EditorWith(QString());
        int offered = -1;
        if (c.Handler)
            editor->OnDataDrop = [&](TCustomSyntaxEditor &, int &flags) {
                // Recorded before the case's handler changes the flags, to check what the paste
                // offered and not what was left of it.
                offered = flags;
                c.Handler(flags);
            };
        PutOnClipboard(QStringLiteral("plain"), html);
        editor->PasteFromClipboard();
        EXPECT_EQ(editor->Core().Text(), c.Expected);
        if (c.Handler) {
            EXPECT_EQ(offered, stText | stHTML | stClipboard);
        }
    }
}

// Pasted data goes in whole and in one undo step: NULs, control characters,
// line ends of every kind, a megabyte.
TEST(SyntaxEditorClipboard, PastedDataGoesInWholeAsOneUndoStep)
{
    QString big;
    while (big.size() < (1 << 20))
        big += QStringLiteral("<p class=\"x\">text &amp; more</p>\n");
    // The explicit length carries the string past its embedded NUL, where a conversion without one
    // would stop.
    const QString odd = QString::fromUtf16(u"a\0b\x01\x1f\r\nc\nd\re", 13);
    for (const QString &text : {odd, big}) {
        auto editor = EditorWith(QStringLiteral("[]"));
        // The caret stands between the brackets, so the check also shows that the paste goes in at
        // the selection and leaves its neighbours alone.
        editor->SetSelection(1, 1, true);
        PutOnClipboard(text, QString());
        editor->PasteFromClipboard();
        QString stored = text;
        // CR LF must be replaced first: the other way round, each pair would turn into two CRs and
        // count as two line ends.
        stored.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
        EXPECT_EQ(editor->Core().Text(), u'[' + stored + u']');
        editor->Core().Undo();
        EXPECT_EQ(editor->Core().Text(), QStringLiteral("[]"));
    }
    // Read-only: nothing.
    auto editor = EditorWith(QStringLiteral("x"));
    editor->ReadOnly = true;
    PutOnClipboard(QStringLiteral("y"), QString());
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("x"));
}

TEST(SyntaxEditorClipboard, TrimHTMLFormatTable)
{
    const QString page = QStringLiteral("junk<p><!--StartFragment-->mid<!--EndFragment--></p>");
    struct Case {
        QString Text;
        int Flags;
        QString Expected;
    };
    // The rows fix the precedence: without stHTML nothing is trimmed, stLeaveHTML beats
    // stHTMLFragment, and so does stFromFirstTag. "junk" is 4 characters long, so mid(4) starts at
    // <p>.
    const std::vector<Case> cases = {
        {page, 0, page},                                   // not HTML
        {page, stHTML, page},                              // HTML, nothing asked
        {page, stHTML | stLeaveHTML | stHTMLFragment, page}, // left as it is
        {page, stHTML | stFromFirstTag, page.mid(4)},
        {page, stHTML | stFromFirstTag | stHTMLFragment, page.mid(4)},
        {page, stHTML | stHTMLFragment, QStringLiteral("mid")},
        // An empty fragment, or the comments the wrong way round: from the first tag.
        {QStringLiteral("x<!--StartFragment--><!--EndFragment-->"), stHTML | stHTMLFragment,
         QStringLiteral("<!--StartFragment--><!--EndFragment-->")},
        {QStringLiteral("<!--EndFragment-->a<!--StartFragment-->"), stHTML | stHTMLFragment,
         QStringLiteral("<!--EndFragment-->a<!--StartFragment-->")},
        {QStringLiteral("no tag at all"), stHTML | stHTMLFragment, QStringLiteral("no tag at all")},
        {QString(), stHTML | stHTMLFragment, QString()},
    };
    for (const Case &c : cases) {
        // Trimming works in place, so each case works on a copy.
        QString text = c.Text;
        TrimHTMLFormat(text, c.Flags);
        EXPECT_EQ(text, c.Expected) << c.Text.toStdString() << " " << c.Flags;
    }
}

// The fill of display columns: TABs to each tab stop that fits when both
// options are on, blanks for the rest.
TEST(SyntaxEditorClipboard, SmartFillTable)
{
    struct Case {
        bool Tabs;
        int From, To;
        QString Expected;
    };
    // Tab stops are at 4, 8, 12. From 1 to 10, one TAB reaches 4, another 8, and two blanks fill
    // the rest because 12 lies beyond the target. From 2 to 3 no stop fits, so a blank is used; an
    // empty or backward range gives nothing.
    const std::vector<Case> cases = {
        {true, 1, 10, QStringLiteral("\t\t  ")},
        {true, 0, 8, QStringLiteral("\t\t")},
        {true, 2, 3, QStringLiteral(" ")},
        {true, 3, 4, QStringLiteral("\t")},
        {true, 5, 5, QString()},
        {true, 6, 2, QString()},
        {false, 1, 10, QString(9, u' ')},
    };
    TSyntaxEditor editor;
    editor.SetTabDefault(4);
    for (const Case &c : cases) {
        // Both options are cleared first, so a case does not depend on the defaults or on the case
        // before it.
        const quint32 options = editor.Options() & ~(smoUseTAB | smoSmartFill);
        editor.SetOptions(c.Tabs ? options | smoUseTAB | smoSmartFill : options);
        EXPECT_EQ(editor.SmartFill(c.From, c.To, true), c.Expected) << c.From << ".." << c.To;
    }
    // One option alone gives blanks.
    editor.SetOptions((editor.Options() & ~smoSmartFill) | smoUseTAB);
    EXPECT_EQ(editor.SmartFill(0, 8, true), QString(8, u' '));
    // Not only returned: inserted at the selection.
    editor.SetOptions(editor.Options() | smoSmartFill);
    editor.SmartFill(0, 4);
    // A lone TAB also proves that the earlier calls, with true as the last argument, inserted
    // nothing into this same editor.
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("\t"));
}

// Typing beyond a row's end fills up to the caret with the same rule.
TEST(SyntaxEditorClipboard, TypingBeyondTheRowEndFillsWithTabs)
{
    auto editor = EditorWith(QStringLiteral("a"));
    editor->SetTabDefault(4);
    editor->SetOptions(editor->Options() | smoUseTAB | smoSmartFill | smoCaretAfterEOL);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    editor->SetSelection(1, 1);
    editor->setFocus();
    // From column 1, nine steps right put the caret at column 10, past the end of the row, as
    // smoCaretAfterEOL permits. The typed x then needs the fill from 1 to 10: two TABs and two
    // blanks.
    for (int k = 0; k < 9; ++k)
        QTest::keyClick(editor.get(), Qt::Key_Right);
    QTest::keyClicks(editor.get(), QStringLiteral("x"));
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("a\t\t  x"));
}
