#include "../../platform/second_foundry_font.h"
#include "code_quick_window.h"
#include "platform/ini_lists.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>

using namespace orv;
using namespace orv::testing;

namespace {

class CodeQuickAccept : public CodeQuickWindow {
protected:
    // The stored text with "|" at the caret.
    static QString marked(TSyntaxEditor *editor)
    {
        QString text = editor->Core().Text();
        return text.insert(qsizetype(editor->Core().SelCaret()), u'|');
    }
    // The page with the caret at "|", and the list open there by command 208;
    // then typed, as the list follows the keys.
    TSyntaxEditor *listAt(const QString &text, const char *typed = "")
    {
        const qsizetype caret = text.indexOf(u'|');
        QString plain = text;
        plain.remove(caret, 1);
        TSyntaxEditor *editor = document(plain.toUtf8());
        if (!editor)
            return nullptr;
        editor->SetSelection(caret, caret);
        form->ExecuteCommand(208);
        EXPECT_TRUE(shown());
        if (*typed) {
            type(editor, typed);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form->CQTimer->Enabled() && popup->CQ->ItemIndex() >= 0; },
                                        5000));
        }
        return editor;
    }
    void closeAll()
    {
        while (form->TabCount() > 0)
            ASSERT_NE(form->CloseTab(0, mrNo, false, true, false), 2);
    }
    void enter(TSyntaxEditor *editor, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor, Qt::Key_Return, modifiers);
    }
};

// Enter on the selected entry, each with its undo; line ends are stored as CR.
TEST_F(CodeQuickAccept, EnterWritesTheEntryAtTheCaret)
{
    const SecondFoundryFont secondFoundry;
    ASSERT_TRUE(secondFoundry.Named());
    form->PathStyle = 2;
    {
        QStringList links{QStringLiteral("/s/a>b\"c.htm")};
        SaveStringList(links, *form->Ini, QStringLiteral("LastLinks"), QString());
        WriteColorList(*form->Ini, {{QStringLiteral("Light blue"), 0xFFC0C0}});
    }
    const struct Case {
        const char *Name;
        const char *Text, *Typed;
        bool Ctrl, ClosingP;
        const char *Expect;
        bool ValuesOpen;
    } cases[] = {
        {"tag with closing tag", "<ta|\r\n", "", false, false, "<table|></table>\r", false},
        {"Ctrl: no closing tag", "<ta|\r\n", "", true, false, "<table|>\r", false},
        {"p with closingP", "<|\r\n", "p", false, true, "<p|></p>\r", false},
        {"p without closingP", "<|\r\n", "p", false, false, "<p|></p>\r", false},
        {"br without closingBR", "<|\r\n", "br", false, false, "<br|>\r", false},
        {"closing name", "</ta|\r\n", "", false, false, "</table|>\r", false},
        {"name in a closed tag", "<t|d align=left>\r\n", "", false, false, "<table| align=left>\r", false},
        {"comment", "<!|\r\n", "", false, false, "<!--|-->\r", false},
        {"attribute before a line end", "<td al|\r\n", "", false, false, "<td align=\"|\"\r", true},
        {"attribute before >", "<td al|>\r\n", "", false, false, "<td align=\"|\">\r", true},
        {"value with a blank", "<body bgcolor=|\r\n", "Li", false, false, "<body bgcolor=\"Light blue\"|\r", false},
        {"value in an open quote", "<font face=\"DejaVu Sa|\r\n", "", false, false, "<font face=\"DejaVu Sans\"|\r",
         false},
        // A family that two foundries give is offered once, by its name alone.
        {"family of two foundries", "<font face=\"DejaVu Seri|\r\n", "", false, false,
         "<font face=\"DejaVu Serif\"|\r", false},
        {"family of two foundries, for basefont", "<basefont face=\"DejaVu Se|\r\n", "", false, false,
         "<basefont face=\"DejaVu Serif\"|\r", false},
        {"link with > and \"", "<a href=|\r\n", "", false, false, "<a href=\"/s/a>b&quot;c.htm\"|\r", false},
        {"plain value", "<td align=|>\r\n", "le", false, false, "<td align=left|>\r", false},
        {"element of the current standard", "<sec|\r\n", "", false, false, "<section|></section>\r", false},
        {"void element of the current standard", "<wb|\r\n", "", false, false, "<wbr|>\r", false},
        {"input type of the current standard", "<input type=|\r\n", "em", false, false, "<input type=email|\r",
         false},
        {"role, whose values open", "<div ro|>\r\n", "", false, false, "<div role=\"|\">\r", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("closingP"), c.ClosingP);
        TSyntaxEditor *editor = listAt(QString::fromUtf8(c.Text), c.Typed);
        ASSERT_TRUE(editor);
        ASSERT_GE(popup->CQ->ItemIndex(), 0);
        const QString before = editor->Core().Text();
        enter(editor, c.Ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(marked(editor), QString::fromUtf8(c.Expect));
        EXPECT_TRUE(editor->hasFocus());
        if (c.ValuesOpen) {
            EXPECT_TRUE(shown());
            EXPECT_GT(popup->CQ->ItemCount(), 2);
        } else {
            EXPECT_FALSE(shown());
        }
        form->Aids().hidecq();
        editor->Core().Undo();
        EXPECT_EQ(editor->Core().Text(), before);
        closeAll();
    }
}

// Command 208 over a selection: the start tag goes before it, the closing tag
// after it, and Repeat last (35) takes both; without a closing tag it takes none.
TEST_F(CodeQuickAccept, AWrapPutsTheTagAroundTheSelection)
{
    const struct {
        const char *Typed, *Expect, *Before, *After;
    } cases[] = {
        {"b", "a <b|>word</b>\r", "<b>", "</b>"},
        {"br", "a <br|>word\r", "<br>", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        form->LastWrapBefore = QStringLiteral("<i>");
        form->LastWrapAfter = QStringLiteral("</i>");
        TSyntaxEditor *editor = document("a word\r\n");
        ASSERT_TRUE(editor);
        editor->SetSelection(2, 6);
        form->ExecuteCommand(208);
        ASSERT_TRUE(form->CQWrapTrack.IsSet());
        type(editor, c.Typed);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !form->CQTimer->Enabled() && popup->CQ->ItemIndex() >= 0; }, 5000));
        enter(editor);
        EXPECT_EQ(marked(editor), QString::fromUtf8(c.Expect));
        EXPECT_EQ(form->LastWrapBefore, QString::fromUtf8(c.Before));
        EXPECT_EQ(form->LastWrapAfter, QString::fromUtf8(c.After));
        EXPECT_FALSE(form->CQWrapTrack.IsSet());
        EXPECT_FALSE(shown());
        closeAll();
    }
}

// Away from the tag the list was built for, Enter and command 94 do what they
// do without the popup, and the popup goes.
// The attribute list right after "<table " has no row selected: Enter is the
// editor's line break, and the list closes.
TEST_F(CodeQuickAccept, EnterWithNoRowSelectedIsALineBreak)
{
    TSyntaxEditor *editor = document("<p>\r\n\r\n");
    ASSERT_TRUE(editor);
    editor->SetSelection(4, 4);
    type(editor, "<table ");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown() && !form->CQTimer->Enabled() && popup->CQ->ItemCount() > 0 && popup->CQ->ItemIndex() < 0; },
        5000));
    enter(editor);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(form->Aids().CQListVisible());
    EXPECT_EQ(marked(editor), QStringLiteral("<p>\r<table \r|\r"));
    // The delay the line break armed runs out without opening it again.
    EXPECT_TRUE(delayOver());
    EXPECT_FALSE(shown());
    // A key typed in the tag opens it as before.
    type(editor, "b");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() && !form->CQTimer->Enabled(); }, 5000));
}

TEST_F(CodeQuickAccept, OutsideTheTagEnterIsALineBreak)
{
    for (const bool command : {false, true}) {
        SCOPED_TRACE(command ? "command 94" : "Enter");
        TSyntaxEditor *editor = listAt(QStringLiteral("ab <ta|\r\n"));
        ASSERT_TRUE(editor);
        ASSERT_TRUE(form->Aids().CQListVisible());
        editor->SetSelection(1, 1);
        if (command)
            form->ExecuteCommand(94);
        else
            enter(editor);
        EXPECT_FALSE(shown());
        EXPECT_EQ(marked(editor), command ? QStringLiteral("a<br>|b <ta\r") : QStringLiteral("a\r|b <ta\r"));
        closeAll();
    }
}

// Ctrl+J in the window's tabs: each scheme's templates, past Code Quick and the
// menus' keys, with the caret where the template puts it.
TEST_F(CodeQuickAccept, CtrlJExpandsTheTemplatesOfEachTabsScheme)
{
    struct Case {
        const char *File, *Typed;
        QString Before, After; // around the caret
    };
    const Case cases[] = {
        {"page.htm", "html5", "<!DOCTYPE html>\r<html lang=\"en\">\r<head>\r  <meta charset=\"utf-8\">\r"
                              "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r  <title>",
         "</title>\r</head>\r<body>\r\r</body>\r</html>\r"},
        {"code.js", "function", "function ", "() {\r}\r"},
        {"script.pl", "sub", "sub ", " {\r    my @args = @_;\r}\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        TSyntaxEditor *editor = document("\r\n", QString::fromLatin1(c.File));
        ASSERT_TRUE(editor);
        editor->SetSelection(0, 0);
        type(editor, c.Typed);
        QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
        EXPECT_EQ(marked(editor), c.Before + u'|' + c.After);
        EXPECT_TRUE(editor->hasFocus());
        form->Aids().hidecq();
        closeAll();
    }
    // No name before the caret: the pick list of the scheme's templates.
    TSyntaxEditor *editor = document("x \r\n", QStringLiteral("code.js"));
    ASSERT_TRUE(editor);
    editor->SetSelection(2, 2);
    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QListWidget *>(QApplication::focusWidget()) != nullptr; },
                                5000));
    auto *list = qobject_cast<QListWidget *>(QApplication::focusWidget());
    EXPECT_EQ(list->count(), 10);
    QTest::keyClick(list, Qt::Key_Escape);
    closeAll();
}

} // namespace
