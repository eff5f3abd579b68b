#include "code_quick_window.h"
#include "aids/codequick/code_quick_aids.h"
#include "aids/codequick/cq_form.h"
#include "aids/writing_aids.h"
#include "platform/ini_lists.h"
#include "platform/virtual_list_box.h"
#include "shell/common/timer_list.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>

using namespace orv;
using namespace orv::testing;

namespace {

TEST_F(CodeQuickWindow, TypingATagNameOpensTheListAndABlankItsAttributes)
{
    // Typed on an empty line: a line end follows the caret and ends the word.
    TSyntaxEditor *editor = document("<p>\r\n\r\n");
    ASSERT_TRUE(editor);
    editor->SetSelection(4, 4);
    type(editor, "<ta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 5000));
    EXPECT_FALSE(popup->isActiveWindow());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_GT(popup->CQ->ItemCount(), 50);
    ASSERT_GE(popup->CQ->ItemIndex(), 0);
    // Below the caret's row.
    const QPoint caret = editor->viewport()->mapToGlobal(editor->OffsetToPoint(editor->Core().SelCaret()));
    EXPECT_GT(popup->y(), caret.y());

    // Typing on while it shows: the analysis follows after 50 ms, then the attributes.
    type(editor, "ble ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->CQ->ItemIndex() < 0 && !popup->CQHint->isHidden(); }, 5000));
    EXPECT_TRUE(shown());
    EXPECT_FALSE(popup->CQHint->text().isEmpty());
    EXPECT_GT(popup->CQ->ItemCount(), 5);
    EXPECT_EQ(popup->size(), QSize(250, 100));

    // Escape hides it, and its own key arms nothing; typing on arms the delay again.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(form->CQTimer->Enabled());
    type(editor, "b");
    EXPECT_TRUE(form->CQTimer->Enabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 5000));
    EXPECT_GE(popup->CQ->ItemIndex(), 0); // the first attribute beginning with "b"
}

TEST_F(CodeQuickWindow, BackspaceMakesTheListFollowTheShorterName)
{
    TSyntaxEditor *editor = document("<p>\r\n");
    ASSERT_TRUE(editor);
    auto row = [&] { return popup->CQ->ItemIndex(); };
    type(editor, "<thea");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 5000));
    const int thead = row();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    // "<th" is a tag of its own, before "thead".
    ASSERT_TRUE(QTest::qWaitFor([&] { return row() >= 0 && row() < thead; }, 5000));
    EXPECT_TRUE(shown());
    // The list's keys reach it from the editor, the caret stays.
    const qint64 caret = editor->Core().SelCaret();
    const int before = row();
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(row(), before + 1);
    EXPECT_EQ(editor->Core().SelCaret(), caret);
}

// What keeps the popup away, or takes it away.
TEST_F(CodeQuickWindow, ThePopupStaysAwayWhereNothingIsToBeCompleted)
{
    TSyntaxEditor *editor = document("<p>\r\n");
    ASSERT_TRUE(editor);
    // A whole tag name typed while hidden.
    type(editor, "<b");
    ASSERT_TRUE(delayOver());
    EXPECT_FALSE(shown());

    // Right after a value's closing quote.
    type(editor, " class=\"x\"");
    ASSERT_TRUE(delayOver());
    EXPECT_FALSE(shown());

    // Switched off: typing shows nothing, command 208 still does.
    form->CodeQuickenabled1->setChecked(false);
    type(editor, "><ta");
    ASSERT_TRUE(delayOver());
    EXPECT_FALSE(shown());
    form->ExecuteCommand(208);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(form->StatusPanelText(5).contains(QStringLiteral("Not available yet")));
    form->CodeQuickenabled1->setChecked(true);

    // A playing macro: nothing happens.
    form->Aids().hidecq();
    form->MacroState = 1;
    type(editor, "b");
    ASSERT_TRUE(delayOver());
    EXPECT_FALSE(shown());
    form->MacroState = 0;

    // Not the HTML scheme.
    TSyntaxEditor *script = document("var a;\n", QStringLiteral("code.js"));
    ASSERT_TRUE(script);
    type(script, "<ta");
    ASSERT_TRUE(delayOver());
    EXPECT_FALSE(shown());
}

// The caret moved by the mouse, or another document: an open list goes, and
// during the delay nothing opens.
TEST_F(CodeQuickWindow, AMouseMoveOrATabSwitchHidesIt)
{
    TSyntaxEditor *first = document("<p>\r\n", QStringLiteral("one.htm"));
    ASSERT_TRUE(first);
    const int firstTab = form->TabIndex();
    const auto click = [&](TSyntaxEditor *editor) {
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->OffsetToPoint(1) + QPoint(1, 3));
    };
    // A delay long enough for the click to come inside it.
    form->Ini->WriteInteger(QStringLiteral("General"), QStringLiteral("cqdelay"), 600000);
    type(first, "<ta");
    ASSERT_TRUE(form->CQTimer->Enabled());
    click(first);
    EXPECT_FALSE(form->CQTimer->Enabled());
    EXPECT_FALSE(shown());
    form->Ini->WriteInteger(QStringLiteral("General"), QStringLiteral("cqdelay"), 100);

    first->SetSelection(first->GetTextLength(), first->GetTextLength());
    type(first, "b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(); }, 5000));
    click(first);
    EXPECT_FALSE(shown());

    first->SetSelection(first->GetTextLength(), first->GetTextLength());
    form->ExecuteCommand(208);
    ASSERT_TRUE(shown());
    TSyntaxEditor *second = document("<p>x</p>\r\n", QStringLiteral("two.htm"));
    ASSERT_TRUE(second);
    EXPECT_FALSE(shown());

    // A wrap track laid by 208 goes with hidecq, from the editor that holds it.
    form->UpperPC->setCurrentIndex(firstTab);
    first->SetSelection(0, 3);
    form->ExecuteCommand(208);
    ASSERT_TRUE(form->CQWrapTrack.IsSet());
    const int track = form->CQWrapTrack.Track;
    EXPECT_TRUE(first->IsTrack(track));
    form->Aids().hidecq();
    EXPECT_FALSE(first->IsTrack(track));
    EXPECT_FALSE(form->CQWrapTrack.IsSet());
}

// What the rows show: colour swatches, thumbnails in rows 20 pixels high, and
// the support glyph of tags.
TEST_F(CodeQuickWindow, RowsAreDrawnByTheirKind)
{
    const auto rowRect = [&](int row) { return popup->CQ->visualRect(popup->CQ->model()->index(row, 0)); };
    const auto pixelAt = [&](const QImage &shot, QPoint p) {
        const qreal ratio = shot.devicePixelRatio();
        return QColor(shot.pixel(int(p.x() * ratio), int(p.y() * ratio))).rgb() & 0xFFFFFF;
    };
    const auto listShot = [&] { return popup->CQ->viewport()->grab().toImage(); };

    WriteColorList(*form->Ini, {{QStringLiteral("Red"), 0x0000FF}, {QStringLiteral("Lime"), 0x00FF00}});
    TSyntaxEditor *editor = document("<body bgcolor=>\r\n");
    ASSERT_TRUE(editor);
    editor->SetSelection(14, 14);
    form->ExecuteCommand(208);
    ASSERT_TRUE(shown());
    ASSERT_EQ(popup->CQ->ItemCount(), 2);
    QImage shot = listShot();
    for (const auto &[row, colour] : {std::pair{0, 0x00FF00u}, std::pair{1, 0xFF0000u}}) {
        const QRect r = rowRect(row);
        EXPECT_EQ(pixelAt(shot, r.topLeft() + QPoint(12, r.height() / 2)), colour) << row;
        // The outline, in the window's text colour.
        EXPECT_EQ(pixelAt(shot, r.topLeft() + QPoint(2, r.height() / 2)),
                  popup->CQ->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF)
            << row;
    }

    // Pictures: a thumbnail where the file is one, the path alone where it is missing.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(doc(QStringLiteral("red.png"))));
    QStringList images{doc(QStringLiteral("red.png")), doc(QStringLiteral("gone.png"))};
    SaveStringList(images, *form->Ini, QStringLiteral("LastImages"), QString());
    TSyntaxEditor *img = document("<img src=>\r\n", QStringLiteral("img.htm"));
    ASSERT_TRUE(img);
    img->SetSelection(9, 9);
    form->ExecuteCommand(208);
    ASSERT_TRUE(shown());
    ASSERT_EQ(popup->CQ->ItemCount(), 2);
    EXPECT_EQ(popup->CQ->ItemHeight(), 20);
    shot = listShot();
    const QRect gone = rowRect(0), found = rowRect(1);
    EXPECT_EQ(gone.height(), 20);
    EXPECT_EQ(found.top(), 20);
    EXPECT_EQ(found.height(), 20);
    EXPECT_EQ(pixelAt(shot, found.topLeft() + QPoint(10, 10)), 0xFF0000u);
    EXPECT_NE(pixelAt(shot, gone.topLeft() + QPoint(10, 10)), 0xFF0000u);

    // Tags: "table" is in HTML 4.01's three document types and the current
    // standard, so four black squares; "center" in Transitional and Frameset only.
    form->Aids().hidecq();
    TSyntaxEditor *tags = document("<ta\r\n", QStringLiteral("tags.htm"));
    ASSERT_TRUE(tags);
    tags->SetSelection(3, 3);
    form->ExecuteCommand(208);
    ASSERT_TRUE(shown());
    const int table = popup->CQ->ItemIndex();
    ASSERT_GE(table, 0);
    popup->CQ->SetItemIndex(-1); // the plain row's colours
    shot = listShot();
    const QRect r = rowRect(table);
    const int glyphTop = r.top() - 1 + (r.height() - 14) / 2;
    for (int x : {1, 5, 9, 13})
        EXPECT_EQ(pixelAt(shot, QPoint(r.left() + x + 1, glyphTop + 2)), 0u) << x;
    EXPECT_EQ(pixelAt(shot, QPoint(r.left() + 17 + 1, glyphTop + 2)), 0xFFFFFFu);

    form->Aids().hidecq();
    TSyntaxEditor *old = document("<cen\r\n", QStringLiteral("old.htm"));
    ASSERT_TRUE(old);
    old->SetSelection(4, 4);
    form->ExecuteCommand(208);
    ASSERT_TRUE(shown());
    const int center = popup->CQ->ItemIndex();
    ASSERT_GE(center, 0);
    popup->CQ->SetItemIndex(-1);
    shot = listShot();
    const QRect c = rowRect(center);
    for (const auto &[x, colour] : {std::pair{1, 0xFFFFFFu}, std::pair{5, 0u}, std::pair{9, 0u}, std::pair{13, 0xFFFFFFu}})
        EXPECT_EQ(pixelAt(shot, QPoint(c.left() + x + 1, glyphTop + 2 + (c.top() - r.top()))), colour) << x;
}

// The editor pop-up's "Edit tag" asks the database about the tag at the caret.
TEST_F(CodeQuickWindow, EditTagFollowsTheDatabase)
{
    TSyntaxEditor *editor = document("<table border=1><nosuch></table>\r\n");
    ASSERT_TRUE(editor);
    QAction *editTag = nullptr;
    for (QAction *a : form->EPopup->actions())
        if (TMainForm::MenuItemTag(a) == 200)
            editTag = a;
    ASSERT_TRUE(editTag);
    editor->SetSelection(3, 3);
    emit form->EPopup->aboutToShow();
    EXPECT_TRUE(editTag->isEnabled());
    editor->SetSelection(19, 19);
    emit form->EPopup->aboutToShow();
    EXPECT_FALSE(editTag->isEnabled());
}

} // namespace
