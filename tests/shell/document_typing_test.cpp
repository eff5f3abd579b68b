// Keys typed into a document of the real window: the window's handlers see them
// before the editor does, and the status panels follow the caret.
#include "main_form_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

using namespace orv;
using namespace orv::testing;

namespace {

class DocumentTyping : public MainWindowFixture {
protected:
    TSyntaxEditor *editorOf(const QString &fileName)
    {
        TEditorEntry *entry = open(fileName);
        if (!entry)
            return nullptr;
        entry->Memo->setFocus();
        return entry->Memo.data();
    }
    // A character through a key event, as a layout with a key for it sends it.
    static void type(QWidget *editor, const QString &text)
    {
        for (const QChar c : text) {
            if (c == u'\n') {
                QTest::keyClick(editor, Qt::Key_Return);
                continue;
            }
            const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(key), QString(c), Qt::NoModifier);
        }
    }
    QString panel(int n) const { return form->StatusPanelText(n); }
};

} // namespace

TEST_F(DocumentTyping, APageTypedWithTheKeyboardIsSavedAsTyped)
{
    const QString name = put(QStringLiteral("page.htm"), QByteArray());
    TSyntaxEditor *editor = editorOf(name);
    ASSERT_NE(editor, nullptr);
    form->EditorEvents.EntityEditing = true;
    form->EditorEvents.ShowUnwrappedRowCol = true;

    type(editor, QStringLiteral("<p>caf"));
    EXPECT_EQ(panel(1), QStringLiteral("1 : 7"));
    // é becomes its entity; © always does.
    type(editor, QStringLiteral("\u00E9 \u00A9</p>\n<b>x"));
    EXPECT_EQ(panel(1), QStringLiteral("2 : 5"));
    // A short text stays in view from its first line.
    EXPECT_EQ(editor->TopRow(), 0);
    // Backspace after an entity removes it whole, in one undo step.
    type(editor, QStringLiteral("\u00FC"));
    EXPECT_EQ(editor->Core().Text().right(6), QStringLiteral("&uuml;"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_TRUE(editor->Core().Text().endsWith(QStringLiteral("<b>x")));
    type(editor, QStringLiteral("</b>\n"));
    EXPECT_EQ(panel(1), QStringLiteral("3 : 1"));

    // An empty file has no line end to follow: the typed ones are LF.
    form->ExecuteCommand(6);
    EXPECT_EQ(ReadFile(name), QByteArray("<p>caf&eacute; &copy;</p>\n<b>x</b>\n"));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DocumentTyping, WithoutEntityEditingOnlyCopyrightAndRegisteredBecomeEntities)
{
    const QString name = put(QStringLiteral("plain.htm"), QByteArray("\n"));
    TSyntaxEditor *editor = editorOf(name);
    ASSERT_NE(editor, nullptr);
    form->EditorEvents.EntityEditing = false;
    type(editor, QStringLiteral("\u00E9\u00AE\u00A9"));
    EXPECT_EQ(editor->Lines()[0], QStringLiteral("\u00E9&reg;&copy;"));
}

TEST_F(DocumentTyping, TheColourConversionRunsOnCtrlAltC)
{
    const QString name = put(QStringLiteral("colour.htm"), QByteArray("<font color=\"#00ff00\">"));
    TSyntaxEditor *editor = editorOf(name);
    ASSERT_NE(editor, nullptr);
    editor->SetSelStart(16);
    editor->SetSelLength(0);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<font color=\"0,255,0\">"));
    EXPECT_EQ(panel(2), QStringLiteral("Unix"));
}

// With one template of the test's own in place of the HTML scheme's, a document's
// editor expands it on Ctrl+J, and the pick list opens there when no name matches.
TEST_F(DocumentTyping, CtrlJExpandsATemplateOfTheDocumentsScheme)
{
    form->HTMLParser.Scheme().Settings().CodeTemplates().Clear();
    form->HTMLParser.Scheme().Settings().CodeTemplates().AddTemplate(QStringLiteral("tb"), QStringLiteral("Table"),
                                                                      QStringLiteral("<table>|</table>"));
    const QString name = put(QStringLiteral("templates.htm"), QByteArray());
    TSyntaxEditor *editor = editorOf(name);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
    type(editor, QStringLiteral("<p>tb"));
    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<p><table></table>"));
    EXPECT_EQ(editor->SelStart(), 10);
    type(editor, QStringLiteral("x "));
    QTest::keyClick(editor, Qt::Key_J, Qt::ControlModifier);
    QWidget *list = QApplication::focusWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), editor);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<p><table>x <table></table></table>"));
    EXPECT_TRUE(editor->hasFocus());
}
