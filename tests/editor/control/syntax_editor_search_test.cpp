/*
 * Drives the editor's search and replace in two ways: by direct calls such as SearchText,
 * GetTokenAt and ReplaceAll, and by clicking the buttons of its find and replace dialogs.
 * TSearchEditor holds a control with a text and records the searches reported as failed;
 * TDialogEditor adds the shown window. A dialog has to be opened through DoSearch or ReplaceDialog
 * before Find or Replace can hand it out. Where a click or a bad pattern brings up a modal box, a
 * TBoxAnswers made beforehand answers it from a timer.
 */
#include "editor/control/find_dialogs.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/control/syntax_editor_search.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Show(const QString &text)
{
    return QString(text).replace(u'\r', QStringLiteral("\\r")).toStdString();
}

// A control holding a text, the selection at anchor .. caret.
struct TSearchEditor {
    TSyntaxEditor Editor;
    std::vector<QString> Failed;

    explicit TSearchEditor(const QString &text)
    {
        Editor.resize(600, 400);
        Load(text);
        // With this handler set a miss is noted in Failed; without one a message box opens and
        // waits for an answer. The handler holds this, so the object has to stay where it was
        // made.
        Editor.OnSearchFail = [this](TCustomSyntaxEditor &, const QString &searched) { Failed.push_back(searched); };
    }
    void Load(const QString &text)
    {
        Editor.SetTextMessage(&text);
        Editor.SetSelection(0, 0);
    }
    // Start before end, whichever way round the selection was made: anchor 17 and caret 13 give 13
    // and 17.
    std::pair<qint64, qint64> Selection() const { return Editor.Core().SelRange(); }
};

} // namespace

TEST(SyntaxEditorSearch, SilentSearchByFlagsSelectionAndDirection)
{
    //                          0         1         2
    //                          0123456789012345678901234
    const QString text = QStringLiteral("abc xabc ABC abcd abc");
    struct Case {
        const char *name;
        const char *pattern;
        // The cases tell the bits apart: 0x10 minds case, 0x20 takes the pattern as a regular
        // expression, 0x40 wants whole words and 0x80 searches backward. 0x08 is set in each of
        // them.
        int flags;
        qint64 anchor, caret;
        bool found;
        int at;
        // The selection afterwards: a regular expression selects what it found.
        qint64 selStart, selEnd;
    };
    // In this text of 21 characters abc, in either case, stands at 0, 5, 9, 13 and 18. Whole words
    // from 1 pass over 5, inside xabc, and come to ABC at 9; with case minded as well, 9 and 13
    // drop out and 18 is left. A plain find leaves the selection alone.
    const Case cases[] = {
        // A find at the selection's start is found again: callers move past it.
        {"plain at the caret", "abc", 0x08, 0, 0, true, 0, 0, 0},
        {"plain from a selected find", "abc", 0x08, 0, 3, true, 0, 0, 3},
        {"plain forward", "abc", 0x08, 1, 1, true, 5, 1, 1},
        {"plain case-folded", "ABC", 0x08, 6, 6, true, 9, 6, 6},
        {"plain matching case", "ABC", 0x18, 0, 0, true, 9, 0, 0},
        {"plain matching case misses", "ABC", 0x18, 10, 10, false, 0, 10, 10},
        {"plain whole words", "abc", 0x48, 1, 1, true, 9, 1, 1},
        {"whole words and case", "abc", 0x58, 1, 1, true, 18, 1, 1},
        {"plain backward", "abc", 0x88, 21, 21, true, 18, 21, 21},
        {"plain backward from a selection", "abc", 0x88, 17, 13, true, 9, 13, 17},
        {"backward whole words", "abc", 0xC8, 17, 17, true, 9, 17, 17},
        {"backward at the start", "abc", 0x88, 0, 0, false, 0, 0, 0},
        {"forward at the end", "abc", 0x08, 21, 21, false, 0, 21, 21},
        {"forward with the selection to the end", "abc", 0x08, 3, 21, false, 0, 3, 21},
        {"regex forward selects", "a.c", 0x28, 1, 1, true, 5, 5, 8},
        {"regex ignores match case off", "A.C", 0x28, 0, 0, true, 9, 9, 12},
        {"regex backward selects", "b+c", 0xA8, 21, 21, true, 19, 19, 21},
        {"regex misses", "q+", 0x28, 0, 0, false, 0, 0, 0},
        // An empty match is a find for the silent search.
        {"regex empty match", "z*", 0x28, 2, 2, true, 2, 2, 2},
        {"empty text finds nothing", "", 0x08, 2, 2, false, 0, 2, 2},
        {"empty regex finds nothing", "", 0x28, 2, 2, false, 0, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSearchEditor e(text);
        e.Editor.SetSelection(c.anchor, c.caret);
        // A value no search can give: after a miss it has to be untouched, so it shows whether the
        // call wrote a position.
        int foundPos = -7;
        EXPECT_EQ(e.Editor.SearchText(QString::fromLatin1(c.pattern), foundPos, quint16(c.flags)), c.found);
        if (c.found)
            EXPECT_EQ(foundPos, c.at);
        else
            EXPECT_EQ(foundPos, -7);
        EXPECT_EQ(e.Selection(), std::make_pair(c.selStart, c.selEnd));
        // SearchText tells of a miss by its result only; the handler is called for searches made
        // through a dialog.
        EXPECT_TRUE(e.Failed.empty());
    }
}

TEST(SyntaxEditorSearch, SearchMessageAndAnEmptyControl)
{
    TSearchEditor e(QStringLiteral("one two"));
    const QString two = QStringLiteral("two");
    // The text goes in as a pointer to its UTF-16 characters, so the string has to live until the
    // call returns. The result is the found position itself.
    EXPECT_EQ(e.Editor.PerformMessage(SEM_SEARCH, 0x08, qintptr(two.utf16())), 4);
    e.Load(QString());
    int foundPos = 0;
    EXPECT_FALSE(e.Editor.SearchText(two, foundPos, 0x08));
    EXPECT_EQ(e.Editor.FindDialog(), nullptr);
}

TEST(SyntaxEditorSearch, SubExpressionsOfTheLastMatch)
{
    TSearchEditor e(QStringLiteral("xxabcx"));
    int foundPos = 0;
    ASSERT_TRUE(e.Editor.SearchText(QStringLiteral("abc"), foundPos, 0x28));
    EXPECT_EQ(foundPos, 2);
    // The pattern has no brackets, yet each of its three items is a part of its own. Entry k is
    // where part k + 1 starts, and the last entry is the match's end: part 3 runs from 4 to 5.
    EXPECT_EQ(e.Editor.GetSubExpressionCount(), 3);
    std::vector<int> entries;
    for (int k = 0; k <= 4; ++k)
        entries.push_back(e.Editor.GetSubExpression(quint8(k)));
    // Past the count: the last entry, the match's end.
    EXPECT_EQ(entries, (std::vector<int>{2, 3, 4, 5, 5}));
    EXPECT_EQ(e.Editor.GetSubExpression(255), 5);
}

TEST(SyntaxEditorSearch, TokenAtRunsOfOneStyle)
{
    TSyntaxEditorParser scheme;
    LoadShippedScheme(QStringLiteral("HTMLParser"), scheme.Tables(), scheme.Settings());
    TSearchEditor e{QString()};
    // The parser is set and made active before the text is loaded. It is declared before the
    // control, so it outlives it.
    e.Editor.SetParser(1, &scheme);
    e.Editor.SetActiveParser(1);
    //                                  0         1          2
    //                                  012345678901234 56789012345678
    const QString text = QStringLiteral("<b>hello</b>x <!-- one\rtwo -->z");
    e.Load(text);
    ASSERT_NE(e.Editor.Store().RowStyles(0), nullptr);

    struct Case {
        int offset;
        int start;
        const char *text;
    };
    // Offset 3, the first character of hello, gives the same run as offset 5. Offset 25 lies in
    // the second row, but the run is traced back to 14. The last character stands at 30, so 31 is
    // past the end: the offset comes back as the start, with empty text.
    const Case cases[] = {
        {5, 3, "hello"},
        {3, 3, "hello"},
        // The comment runs on across its line end, whose style is the comment's.
        {16, 14, "<!-- one\\rtwo -->"},
        {25, 14, "<!-- one\\rtwo -->"},
        // Outside the text: no run.
        {31, 31, ""},
        {-1, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        int start = -9;
        QString token = QStringLiteral("old");
        e.Editor.GetTokenAt(c.offset, start, token);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(Show(token), c.text);
    }

    // At most 4096 characters, counted from the run's start.
    e.Load(QStringLiteral("<!--") + QString(5000, u'a') + QStringLiteral("-->"));
    int start = 0;
    QString token;
    // The run has 4 + 5000 + 3 = 5007 characters. Offset 4500 lies beyond the 4096 handed back, so
    // the token need not hold the character asked for.
    e.Editor.GetTokenAt(4500, start, token);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(token.size(), 4096);
    e.Editor.SetParser(1, nullptr);
}

TEST(SyntaxEditorSearch, TokenAtOnAnUnscannedRowIsEmpty)
{
    TSearchEditor e(QStringLiteral("plain words\rmore"));
    ASSERT_EQ(e.Editor.Store().RowStyles(1), nullptr);
    int start = -1;
    QString token = QStringLiteral("old");
    e.Editor.GetTokenAt(13, start, token);
    EXPECT_EQ(start, 13);
    EXPECT_TRUE(token.isEmpty());
}

namespace {

// Answers the message boxes that come up, in order, with the buttons named, and
// keeps what each showed.
struct TBoxAnswers {
    std::vector<QString> Texts;
    std::vector<QPoint> Positions;
    std::vector<bool> FixedPitch;
    std::vector<QString> Answers;
    size_t Next = 0;
    QTimer Timer;

    explicit TBoxAnswers(std::vector<QString> answers) : Answers(std::move(answers))
    {
        // A modal box runs an event loop of its own, in which this timer still fires. The object
        // has to be made before the click that opens the box, since that click returns only once
        // the box is closed.
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts.push_back(box->text());
            Positions.push_back(box->pos());
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            FixedPitch.push_back(label && (label->font().fixedPitch() || QFontInfo(label->font()).fixedPitch()));
            // Once the given answers are used up, further boxes get Cancel, so a run that asks too
            // often can end; Next goes on counting and shows it.
            const QString answer = Next < Answers.size() ? Answers[Next] : QStringLiteral("Cancel");
            ++Next;
            // Compared with the mark of the shortcut key, so an answer is written "&No" and not
            // "No".
            for (QAbstractButton *b : box->buttons())
                if (b->text() == answer) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << answer.toStdString();
            box->reject();
        });
        Timer.start();
    }
};

// A control in a window, as the dialogs need an owner on screen.
struct TDialogEditor : TSearchEditor {
    explicit TDialogEditor(const QString &text) : TSearchEditor(text)
    {
        Editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Editor));
    }
    TFindDialog &Find()
    {
        // DoSearch has to have opened the dialog before this is called; the check reports a null
        // but does not stop the test.
        TFindDialog *dialog = Editor.FindDialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    TReplaceDialog &Replace()
    {
        TReplaceDialog *dialog = Editor.ReplaceDialogWindow();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
};

void SetDirection(TFindDialog &dialog, bool down)
{
    dialog.SetOptions(down ? (dialog.Options() | frDown) : (dialog.Options() & ~quint32(frDown)));
}

} // namespace

TEST(SyntaxEditorSearch, FindDialogSkipsTheCurrentHitBothWays)
{
    //                                           0         1
    //                                           0123456789012
    TDialogEditor e(QStringLiteral("ab ab ab ab"));
    e.Editor.SetSelection(3, 5);
    // With no text given the dialog takes the selected "ab" as its find text. The result is -1, as
    // the call opens the dialog and leaves the search to its button.
    EXPECT_EQ(e.Editor.DoSearch(0, QString()), -1);
    TFindDialog &dialog = e.Find();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.FindText(), QStringLiteral("ab"));
    EXPECT_FALSE(e.Editor.HideSelection);

    std::vector<qint64> starts;
    const auto press = [&] {
        dialog.FindNextButton()->click();
        starts.push_back(e.Selection().first);
    };
    // The first find after opening may be the selected text itself; from then on
    // each find skips the one before.
    press();
    press();
    press();
    SetDirection(dialog, false);
    press();
    press();
    press();
    // The hits stand at 0, 3, 6 and 9. Down gives the selected one at 3, then 6 and 9; up goes on
    // from there to 6, 3 and 0.
    EXPECT_EQ(starts, (std::vector<qint64>{3, 6, 9, 6, 3, 0}));
    EXPECT_TRUE(e.Failed.empty());
    press();
    EXPECT_EQ(e.Failed, std::vector<QString>{QStringLiteral("ab")});
    EXPECT_EQ(e.Selection(), std::make_pair(qint64(0), qint64(2)));

    // A regular expression the same way; an empty match is no find here.
    e.Editor.SetSelection(0, 0);
    EXPECT_EQ(e.Editor.DoSearch(0x20, QStringLiteral("b ?a")), -1);
    starts.clear();
    SetDirection(dialog, true);
    press();
    press();
    SetDirection(dialog, false);
    press();
    press();
    // The pattern matches at 1, 4 and 7. Down gives 1 and 4, up gives 1; the last press finds
    // nothing before it, so the selection stays and 1 is noted again.
    EXPECT_EQ(starts, (std::vector<qint64>{1, 4, 1, 1}));
    e.Failed.clear();
    // No z is in the text, so z* matches only empty, which the dialog counts as a miss where
    // SearchText takes it as a find.
    dialog.SetFindText(QStringLiteral("z*"));
    SetDirection(dialog, true);
    press();
    EXPECT_EQ(e.Failed.size(), 1u);
}

TEST(SyntaxEditorSearch, EmptyFindTextFindsNothingAndDisablesTheButtons)
{
    TDialogEditor e(QStringLiteral("one two"));
    e.Editor.DoSearch(0, QString());
    TFindDialog &find = e.Find();
    EXPECT_FALSE(find.FindNextButton()->isEnabled());
    find.SetFindText(QStringLiteral("o"));
    EXPECT_TRUE(find.FindNextButton()->isEnabled());

    e.Editor.ReplaceDialog(0);
    EXPECT_FALSE(find.isVisible());
    TReplaceDialog &replace = e.Replace();
    EXPECT_TRUE(replace.isVisible());
    for (QPushButton *b : {replace.FindNextButton(), replace.ReplaceButton(), replace.ReplaceAllButton()})
        EXPECT_FALSE(b->isEnabled());
    replace.findChild<QLineEdit *>(QStringLiteral("findText"))->setText(QStringLiteral("o"));
    for (QPushButton *b : {replace.FindNextButton(), replace.ReplaceButton(), replace.ReplaceAllButton()})
        EXPECT_TRUE(b->isEnabled());

    // Replacing everything of an empty text changes nothing and does not loop.
    TEdStream stream(&e.Editor.Core());
    stream.SetLinePos(0, 0, 0);
    // The new text comes before the searched one in the arguments.
    e.Editor.ReplaceAll(0, 6, stream, false, false, QStringLiteral("x"), QString());
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("one two"));
}

TEST(SyntaxEditorSearch, ReplaceAllIsOneUndoStep)
{
    TDialogEditor e(QStringLiteral("aaa"));
    e.Editor.ReplaceDialog(0);
    TReplaceDialog &dialog = e.Replace();
    dialog.SetFindText(QStringLiteral("a"));
    dialog.SetReplaceText(QStringLiteral("aa"));
    e.Editor.SetSelection(0, 0);
    dialog.ReplaceAllButton()->click();
    // Each a gives two, and the new ones are not searched again, or the run would not end. The
    // three pairs start at 0, 2 and 4.
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("aaaaaa"));
    // The caret at the last replaced item's start.
    EXPECT_EQ(e.Selection(), std::make_pair(qint64(4), qint64(4)));
    e.Editor.Core().Undo();
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("aaa"));

    // Regular expressions with sub-expression texts of other lengths.
    e.Load(QStringLiteral("a12 b3 a456 a7x"));
    e.Editor.ReplaceDialog(0x20);
    dialog.SetFindText(QStringLiteral("a[0-9]+"));
    dialog.SetReplaceText(QStringLiteral("%2=%1\\t"));
    e.Editor.SetSelection(0, 0);
    dialog.ReplaceAllButton()->click();
    // In a12 part 1 is the a and part 2 all the digits, which gives "12=a" and a tab; each match
    // is expanded from its own parts.
    EXPECT_EQ(Show(e.Editor.Core().Text()), "12=a\t b3 456=a\t 7=a\tx");
    e.Editor.Core().Undo();
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("a12 b3 a456 a7x"));
    EXPECT_TRUE(e.Failed.empty());
}

// A replacement holding line-end pairs is stored with one CR for each: the items
// after it are still found where they stand.
TEST(SyntaxEditorSearch, ReplaceAllWithLineEndPairsKeepsTheLaterItemsInPlace)
{
    TDialogEditor e(QStringLiteral("aQb QcQ\rQd"));
    TEdStream stream(&e.Editor.Core());
    stream.SetLinePos(0, 0, 0);
    e.Editor.ReplaceAll(0, int(e.Editor.Store().CharCount() - 1), stream, false, true,
                        QStringLiteral("1\r\n2\n\r3"), QStringLiteral("Q"));
    // The replacement has 7 characters but is stored as 5. A run that moved on by 7 would be two
    // characters further off after each item.
    const QString once = QStringLiteral("1\r2\r3");
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("a%1b %1c%1\r%1d").arg(once));
    e.Editor.Core().Undo();
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("aQb QcQ\rQd"));

    // The escapes of a regular expression's replacement: \n is CR, \r is LF.
    e.Editor.ReplaceDialog(0x20);
    TReplaceDialog &dialog = e.Replace();
    dialog.SetFindText(QStringLiteral("Q"));
    // The two escapes expand to CR and LF, a pair, so one CR is stored here as well.
    dialog.SetReplaceText(QStringLiteral("<\\n\\r>"));
    e.Editor.SetSelection(0, 0);
    dialog.ReplaceAllButton()->click();
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("a<\r>b <\r>c<\r>\r<\r>d"));
    e.Editor.Core().Undo();
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("aQb QcQ\rQd"));
    e.Editor.Core().Redo();
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("a<\r>b <\r>c<\r>\r<\r>d"));
}

// Whole words only: an occurrence inside a word is passed over, and the search
// goes on to the whole word after it.
TEST(SyntaxEditorSearch, ReplaceAllOfWholeWordsSkipsThoseInsideWords)
{
    // Whole words stand at 0, 14 and 26; the full stop after the second does not belong to the
    // word. In zatzat each half has a letter on one side.
    TSearchEditor e(QStringLiteral("zat concatzat zat. zatzat zat"));
    TEdStream stream(&e.Editor.Core());
    stream.SetLinePos(0, 0, 0);
    e.Editor.ReplaceAll(0, int(e.Editor.Store().CharCount() - 1), stream, true, true, QStringLiteral("X"),
                        QStringLiteral("zat"));
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("X concatzat X. zatzat X"));
}

TEST(SyntaxEditorSearch, ConfirmedReplaceAnswersNoYesAndAll)
{
    TDialogEditor e(QStringLiteral("x1 x22 x333 x4 x5"));
    e.Editor.ReplaceDialog(0x20);
    TReplaceDialog &dialog = e.Replace();
    dialog.move(300, 200);
    dialog.SetFindText(QStringLiteral("x[0-9]+"));
    dialog.SetReplaceText(QStringLiteral("<%2>"));
    e.Editor.SetSelection(0, 0);
    {
        // No leaves x1, Yes replaces x22, and All replaces x333 and the two after it without
        // asking: three boxes for five items. The block ends this timer before the next run brings
        // its own answers.
        TBoxAnswers boxes({QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("&All")});
        dialog.ReplaceButton()->click();
        EXPECT_EQ(boxes.Next, 3u);
        ASSERT_EQ(boxes.Texts.size(), 3u);
        // The question shows the replacement already expanded for this match: part 2 of x1 is 1.
        EXPECT_EQ(boxes.Texts[0], QStringLiteral("Replace this occurence of 'x[0-9]+' with '<1>' ?"));
        EXPECT_EQ(boxes.Texts[2], QStringLiteral("Replace this occurence of 'x[0-9]+' with '<333>' ?"));
        EXPECT_EQ(boxes.Positions[0], dialog.pos() - QPoint(10, 10));
    }
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("x1 <22> <333> <4> <5>"));

    // A pattern that can match empty: No moves on past the declined match, and the
    // empty match after it ends the run as not found.
    e.Load(QStringLiteral("12 34"));
    // The dialog is still set to regular expressions by ReplaceDialog(0x20); ReplaceDialog(0)
    // further down turns that off.
    dialog.SetFindText(QStringLiteral("[0-9]*"));
    dialog.SetReplaceText(QStringLiteral("(%1)"));
    e.Failed.clear();
    {
        TBoxAnswers boxes({QStringLiteral("&No")});
        dialog.ReplaceButton()->click();
        EXPECT_EQ(boxes.Next, 1u);
    }
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("12 34"));
    EXPECT_EQ(e.Failed.size(), 1u);

    // Plain text: Yes, then Cancel ends the run.
    e.Load(QStringLiteral("cat cat cat"));
    e.Editor.ReplaceDialog(0);
    dialog.SetFindText(QStringLiteral("cat"));
    dialog.SetReplaceText(QStringLiteral("dog"));
    e.Editor.SetSelection(0, 0);
    {
        TBoxAnswers boxes({QStringLiteral("&Yes"), QStringLiteral("Cancel")});
        dialog.ReplaceButton()->click();
        EXPECT_EQ(boxes.Next, 2u);
    }
    EXPECT_EQ(e.Editor.Core().Text(), QStringLiteral("dog cat cat"));
}

TEST(SyntaxEditorSearch, ExpandReplaceTextLeavesTheSelectionAlone)
{
    TSearchEditor e(QStringLiteral("xxabcx"));
    int foundPos = 0;
    ASSERT_TRUE(e.Editor.SearchText(QStringLiteral("abc"), foundPos, 0x28));
    struct Case {
        const char *templ;
        QString expanded;
    };
    const Case cases[] = {
        {"%3", QStringLiteral("c")},
        {"%1%2", QStringLiteral("ab")},
        {"%9", QString()},
        {"%0", QString()},
        {"%256", QString()},
        {"%0003", QStringLiteral("c")},
        {"%%", QStringLiteral("%")},
        {"50%", QStringLiteral("50%")},
        {"%q", QStringLiteral("q")},
        {"\\101", QStringLiteral("A")},
        {"\\12x", QString(QChar(10)) + u'x'},
        {"\\0123", QString(QChar(10)) + u'3'},
        {"a\\400x", QStringLiteral("a")},
        {"a\\xg", QStringLiteral("a")},
        {"\\x41\\x4g", QStringLiteral("A") + QChar(4) + u'g'},
        {"\\n\\N\\r", QString(QChar(13)) + QChar(13) + QChar(10)},
        {"\\s\\t\\b\\f", QStringLiteral(" \t") + QChar(8) + QChar(12)},
        {"\\\\ \\q", QStringLiteral("\\ q")},
        {"end\\", QStringLiteral("end\\")},
    };
    // Away from the match at 2 to 5, so a call that selects a part to read it would show. The
    // parts have to outlast this change of selection.
    e.Editor.SetSelection(1, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(e.Editor.ExpandReplaceText(QString::fromLatin1(c.templ)), c.expanded);
    }
    EXPECT_EQ(e.Selection(), std::make_pair(qint64(1), qint64(1)));
}

TEST(SyntaxEditorSearch, BoxesForNotFoundAndPatternErrors)
{
    TDialogEditor e(QStringLiteral("some text"));
    e.Editor.OnSearchFail = nullptr;
    // Opens the dialog with the text; the search itself runs at the click below and, with no
    // handler set, tells of the miss in a box.
    e.Editor.DoSearch(0, QStringLiteral("zz"));
    {
        TBoxAnswers boxes({QStringLiteral("OK")});
        e.Find().FindNextButton()->click();
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Texts[0], QStringLiteral("Search string \"zz\" not found."));
    }
    {
        TBoxAnswers boxes({QStringLiteral("OK")});
        int foundPos = 0;
        // The bracket is left open. Even SearchText shows a box for a pattern it cannot read, and
        // then gives false.
        EXPECT_FALSE(e.Editor.SearchText(QStringLiteral("ab(cd"), foundPos, 0x28));
        ASSERT_EQ(boxes.Texts.size(), 1u);
        const QStringList lines = boxes.Texts[0].split(u'\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1], QStringLiteral("ab(cd"));
        // The caret under the place the position counts.
        EXPECT_TRUE(lines[2].endsWith(u'^'));
        // Nothing but blanks stands before the caret, so it points at the right character only in
        // a font of fixed pitch, which the next check asks for.
        EXPECT_EQ(lines[2].trimmed(), QStringLiteral("^"));
        EXPECT_TRUE(boxes.FixedPitch[0]);
    }
}
