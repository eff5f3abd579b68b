// The templates' pick list: where it opens, how it measures and draws its two columns.
#include "editor/control/hot_word_pick_list.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "platform/font_names.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

// Below the caret's line, or above it when the list would reach the bottom; moved
// in from the right edge when it would pass it.
TEST(HotWordPickList, GeometryKeepsTheListInTheEditor)
{
    struct Case {
        const char *Name;
        QPoint Caret;
        QRect Expected;
    };
    // The figures below follow from these sizes. At caret y 202, 202 + 97 = 299 is still under 300
    // and the list opens at 202 + 16 = 218; at 203 the sum reaches 300 and the list goes up to 203
    // - 97 = 106. To the right, 200 + 200 = 400 stays where it is, while 201 gives 401 and moves
    // the list to 400 - 200 - 24 = 176.
    const QSize editor(400, 300);
    const QSize list(200, 97);
    const int line = 16;
    const std::vector<Case> cases = {
        {"below the line", {10, 20}, {10, 36, 200, 97}},
        {"just fits below", {10, 202}, {10, 218, 200, 97}},
        {"above the line at the bottom edge", {10, 203}, {10, 106, 200, 97}},
        {"touching the right edge", {200, 20}, {200, 36, 200, 97}},
        {"past the right edge", {201, 20}, {176, 36, 200, 97}},
        {"the bottom right corner", {390, 280}, {176, 183, 200, 97}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickListGeometry(c.Caret, line, list, editor), c.Expected) << c.Name;
}

namespace {

// Scheme is declared before Window and so destroyed after it: the window deletes its central
// widget, the editor, while the scheme that editor uses still exists.
class PickListWindow {
public:
    // The checks here are EXPECT and not ASSERT, because a fatal assertion returns from its
    // function and cannot stand in a constructor.
    PickListWindow()
    {
        TCodeTemplates &templates = Scheme.Settings().CodeTemplates();
        // "table" is the widest name and its description the widest description, which the
        // measuring test relies on; "hr" has no description, so its row shows a name alone.
        templates.AddTemplate("table", "A table with one row", "<table>\r<tr>|</tr>\r</table>");
        templates.AddTemplate("b", "Bold", "<b>|</b>");
        templates.AddTemplate("hr", "", "<hr>");
        Editor = new TSyntaxEditor(&Window);
        Window.setCentralWidget(Editor);
        Editor->SetParser(1, &Scheme);
        Window.resize(500, 300);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Editor->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        EXPECT_TRUE(QTest::qWaitFor([this] { return Editor->hasFocus(); }, 5000));
    }

    // Puts the caret at the end of the text and presses Ctrl+J. Gives null when no list of this
    // type is up, so callers assert on the result before using it.
    THotWordPickList *Open(const QString &text)
    {
        Editor->SetTextMessage(&text);
        Editor->SetSelection(text.size(), text.size());
        QTest::keyClick(Editor, Qt::Key_J, Qt::ControlModifier);
        return qobject_cast<THotWordPickList *>(Scheme.Settings().CodeTemplates().PopupList.data());
    }
    // OffsetToPoint answers in viewport coordinates; they are mapped to the editor's because the
    // list's position is compared in those.
    QPoint CaretInEditor() const
    {
        const qint64 caret = Editor->Core().SelCaret();
        return Editor->viewport()->mapTo(Editor, Editor->OffsetToPoint(caret));
    }

    TSyntaxEditorParser Scheme;
    QMainWindow Window;
    TSyntaxEditor *Editor = nullptr;
};

} // namespace

// Font "Arial" 8 as installed here, items as high as a bold "Wy" and 2, names in
// bold after the widest description, the list as wide as both columns and 48.
TEST(HotWordPickList, MeasuresAndDrawsTwoColumns)
{
    PickListWindow w;
    THotWordPickList *list = w.Open(QStringLiteral("x "));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->font().family(), ResolveFontFamily(QStringLiteral("Arial")));
    EXPECT_EQ(list->font().pointSize(), 8);
    EXPECT_TRUE(list->NameFont().bold());
    EXPECT_EQ(list->count(), 3);
    // An item's text is description, tab, name, and the rows are in order of name: b, hr, table.
    // The tab stays when the description is empty, as in the next row.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Bold\tb"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("\thr"));
    const QFontMetrics plain(list->font());
    const QFontMetrics bold(list->NameFont());
    EXPECT_EQ(list->ItemHeight(), bold.size(Qt::TextSingleLine, QStringLiteral("Wy")).height() + 2);
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), list->ItemHeight());
    EXPECT_EQ(list->WidestDescription(), plain.horizontalAdvance(QStringLiteral("A table with one row")));
    EXPECT_EQ(list->WidestName(), bold.horizontalAdvance(QStringLiteral("table")));
    EXPECT_EQ(list->width(), list->WidestDescription() + list->WidestName() + 48);
    EXPECT_EQ(list->height(), THotWordPickList::DefaultHeight);

    // The name column holds ink only right of the widest description; the row of
    // "hr", which has no description, holds none left of it.
    const QImage image = list->viewport()->grab().toImage();
    const QRect row = list->visualItemRect(list->item(1));
    // One pixel inside the corner of a row without a description, so this is plain background.
    const QColor background = image.pixelColor(row.left() + 1, row.top() + 1);
    // Starts at the image's width, so a row with no ink at all fails the upper bound below.
    int leftmostInk = image.width();
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                leftmostInk = std::min(leftmostInk, x);
    // Of the 48 added to the list's width, 24 lie before the name column.
    EXPECT_GE(leftmostInk, row.left() + list->WidestDescription() + 24);
    EXPECT_LT(leftmostInk, row.left() + list->WidestDescription() + 24 + list->WidestName());
    QTest::keyClick(list, Qt::Key_Escape);
}

// Below the caret's line; above it near the bottom; moved in from the right.
TEST(HotWordPickList, OpensBelowTheCaretInsideTheEditor)
{
    PickListWindow w;
    struct Case {
        const char *Name;
        QString Text;
        bool Above;
        bool MovedIn;
    };
    const QString manyLines = QString(QStringLiteral("\r")).repeated(
        w.Editor->viewport()->height() / w.Editor->LineHeight() - 2);
    // With 60 columns this is 57 dashes; the space added in the case makes 58 characters, just
    // short of the right edge.
    const QString longLine(w.Editor->viewport()->width() / w.Editor->CharWidth() - 3, u'-');
    const std::vector<Case> cases = {
        {"top left", QStringLiteral("x "), false, false},
        {"bottom edge", manyLines + QStringLiteral("x "), true, false},
        {"right edge", longLine + QStringLiteral(" "), false, true},
    };
    // All the cases share one window, so each closes its list with Escape and checks that the
    // editor has the focus back before the next one opens.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        THotWordPickList *list = w.Open(c.Text);
        ASSERT_NE(list, nullptr);
        const QPoint caret = w.CaretInEditor();
        EXPECT_EQ(list->y(), c.Above ? caret.y() - list->height() : caret.y() + w.Editor->LineHeight());
        EXPECT_EQ(list->x(), c.MovedIn ? w.Editor->width() - list->width() - 24 : caret.x());
        EXPECT_LE(list->geometry().bottom(), w.Editor->height());
        EXPECT_LE(list->geometry().right(), w.Editor->width());
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_TRUE(w.Editor->hasFocus());
    }
}
