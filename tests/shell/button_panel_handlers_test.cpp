#include "main_form_fixture.h"

#include "platform/status_bar.h"
#include "shell/window/button_glyphs.h"
#include "shell/window/file_list_pane.h"
#include "shell/window/wheel_mouse.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace orv;
using namespace orv::testing;

namespace {

class TagBarHandlers : public MainWindowFixture {
protected:
    QString functionDat() const { return configDir() + QStringLiteral("settings/function.dat"); }

    // Small bars of our own: gaps, a number, ids past the count, a picture past the list.
    void writeFixture()
    {
        WriteFile(functionDat(), "[1]\ncaption=New\nhint=New document\nglyphid=0\n"
                                 "[602]\ncaption=Rec\nhint=Record a macro\nglyphid=45\n"
                                 "[90]\ncaption=B\nhint=Bold\nglyphid=999\n"
                                 "[5]\ncaption=ClAll\nhint=Close all\n");
        for (const char *section : {"panel0", "panel1", "panel3"})
            form->Ini->EraseSection(QLatin1String(section));
        form->Ini->WriteValues(QStringLiteral("panel0"), {{"num", "4"}, {"id0", "1"}, {"id2", "602"},
                                                          {"id3", "90"}, {"id4", "5"}});
        form->Ini->WriteValues(QStringLiteral("panel1"), {{"num", "2"}, {"id0", "abc"}, {"id1", "-1"}});
        form->Ini->WriteValues(QStringLiteral("panel3"), {{"num", "-3"}, {"id0", "1"}});
        form->LoadSettings();
    }
    TBtnInfo info(TBtnPanel *panel, int index)
    {
        TBtnInfo result;
        form->BtnPanel1GetButtonInfo(panel, index, result);
        return result;
    }
    static void clickAt(TBtnPanel *panel, int x)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(x, 12), panel->mapToGlobal(QPointF(x, 12)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &event);
        }
    }
    static int centre(TBtnPanel *panel, int button)
    {
        return (button - panel->FirstButton()) * panel->height() + 10 + panel->height() / 2;
    }
    // Pixels of the button's square that are not the bar's face.
    static int ink(TBtnPanel *panel, int button)
    {
        const QImage image = panel->grab().toImage();
        const QColor face = panel->palette().color(QPalette::Button);
        const int left = (button - panel->FirstButton()) * panel->height() + 10;
        int count = 0;
        for (int y = 2; y < panel->height() - 2; ++y)
            for (int x = left + 2; x < left + panel->height() - 2; ++x)
                count += image.pixelColor(x, y) != face;
        return count;
    }
};

TEST_F(TagBarHandlers, ButtonsShowTheirCommandsLookAndRunThem)
{
    writeFixture();
    TBtnPanel *bar = form->BtnPanel1;
    EXPECT_EQ(bar->NumButs(), 4);

    TBtnInfo first = info(bar, 0);
    EXPECT_EQ(first.ImageIndex, 0);
    EXPECT_EQ(first.Caption, QStringLiteral("New"));
    EXPECT_EQ(form->BtnPanelGetButtonHint(bar, 0), QStringLiteral("New document"));

    // No id: nothing shown, nothing hinted, a click does nothing.
    const TBtnInfo gap = info(bar, 1);
    EXPECT_EQ(gap.ImageIndex, -1);
    EXPECT_TRUE(gap.Caption.isEmpty());
    EXPECT_TRUE(form->BtnPanelGetButtonHint(bar, 1).isEmpty());
    const int tabs = form->TabCount();
    clickAt(bar, centre(bar, 1));
    EXPECT_EQ(form->TabCount(), tabs);
    for (int index : {0, 1}) {
        const TBtnInfo broken = info(form->BtnPanel2, index);
        EXPECT_EQ(broken.ImageIndex, -1);
        EXPECT_TRUE(broken.Caption.isEmpty());
        clickAt(form->BtnPanel2, centre(form->BtnPanel2, index));
    }
    EXPECT_EQ(form->TabCount(), tabs);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(prompts.isEmpty());

    // The id past the count is no button of the bar.
    EXPECT_EQ(bar->ButtonAt(centre(bar, 4), 12), TBtnPanel::NoButton);

    clickAt(bar, centre(bar, 0));
    EXPECT_EQ(form->TabCount(), tabs + 1);

    // The record button while a macro records: its own picture, drawn.
    EXPECT_EQ(info(bar, 2).ImageIndex, 45);
    form->MacroState = 2;
    const TBtnInfo recording = info(bar, 2);
    EXPECT_EQ(recording.ImageIndex, kRecordingImage);
    EXPECT_TRUE(recording.Caption.isEmpty());
    ASSERT_GT(form->ImageList2.size(), kRecordingImage);
    EXPECT_FALSE(form->ImageList2[kRecordingImage].isNull());
    EXPECT_GT(ink(bar, 2), 40);
    form->MacroState = 0;

    // A picture past the list: the caption stands.
    EXPECT_EQ(info(bar, 3).ImageIndex, 999);
    EXPECT_GT(ink(bar, 3), 5);

    // The definitions are read for each request.
    ASSERT_TRUE(QFile::remove(functionDat()));
    first = info(bar, 0);
    EXPECT_EQ(first.ImageIndex, -1);
    EXPECT_TRUE(first.Caption.isEmpty());
    EXPECT_TRUE(form->BtnPanelGetButtonHint(bar, 0).isEmpty());
    EXPECT_EQ(ink(bar, 0), 0);
}

TEST_F(TagBarHandlers, AnotherTabChangesOnlyTheLargeBarAndStartsAtItsFirstButton)
{
    writeFixture();
    ASSERT_GT(form->Buttontab->count(), 10);
    form->Buttontab->setCurrentIndex(1);
    EXPECT_EQ(form->BtnPanel->Panel(), 3);
    EXPECT_EQ(form->BtnPanel->NumButs(), 0);
    EXPECT_EQ(form->BtnPanel1->Panel(), 0);
    EXPECT_EQ(form->BtnPanel1->NumButs(), 4);
    EXPECT_EQ(form->BtnPanel2->Panel(), 1);
    EXPECT_EQ(form->BtnPanel2->NumButs(), 2);

    // A long tab scrolled to its end, then a shorter one.
    TBtnPanel *bar = form->BtnPanel;
    form->Buttontab->setCurrentIndex(9);
    ASSERT_EQ(bar->Panel(), 11);
    ASSERT_GT(bar->NumButs(), bar->VisibleButtons());
    for (int i = 0; i < 20; ++i)
        clickAt(bar, bar->width() - 4);
    ASSERT_GT(bar->FirstButton(), 0);
    form->Buttontab->setCurrentIndex(0);
    EXPECT_EQ(bar->Panel(), 2);
    EXPECT_EQ(bar->FirstButton(), 0);
    EXPECT_EQ(bar->ButtonAt(12, 12), 0);
}

TEST_F(TagBarHandlers, StatesComeFromTheCommandsOnlyWhileADocumentIsOpen)
{
    writeFixture();
    // Save on the gap: off for the unmodified document, as drawn without one.
    form->Ini->WriteString(QStringLiteral("panel0"), QStringLiteral("id1"), QStringLiteral("6"));
    ASSERT_GT(form->TabCount(), 0);
    ASSERT_FALSE(form->CurrentEntry()->Modified);
    EXPECT_TRUE(info(form->BtnPanel1, 1).Disabled);
    while (form->TabCount() > 0)
        ASSERT_NE(form->CloseTab(0, mrNo, false, true, false), 2);
    EXPECT_FALSE(info(form->BtnPanel1, 1).Disabled);
}

TEST_F(TagBarHandlers, CommonCommandsShowTheIconThemesPictures)
{
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-new")));
    const QImage strip(QStringLiteral(":/orv/icons.png"));
    ASSERT_GE(form->ImageList2.size(), kRecordingImage + 1);
    const QImage themed = form->ImageList2[0].pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(themed.size(), QSize(20, 20));
    QImage drawn = strip.copy(0, 0, 20, 20).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((drawn.pixel(x, y) & 0xFFFFFFu) == 0x808000u)
                drawn.setPixel(x, y, 0);
    EXPECT_NE(themed, drawn);
    // Without a picture of the theme's, the drawn one stands; an empty cell is no picture.
    EXPECT_FALSE(form->ImageList2[8].isNull());
    EXPECT_TRUE(form->ImageList2[100].isNull());
    for (const TThemeGlyph &glyph : ThemeGlyphs())
        EXPECT_LT(glyph.Index, kRecordingImage) << glyph.Name;

    // The shipped definitions give every glyph a picture.
    const TIniFile shipped(QStringLiteral(ORV_DATA_DIR "/function.dat"));
    for (const QString &section : shipped.ReadSections()) {
        const int glyph = GetButtonGlyph(section.toInt(), shipped);
        if (glyph >= 0) {
            EXPECT_FALSE(form->ImageList2.value(glyph).isNull()) << section.toStdString();
        }
    }
}

// Qt hands the wheel to the widget under the pointer, whatever has the focus;
// the window's handler sees each turn once.
TEST_F(TagBarHandlers, TheWheelScrollsTheEditorUnderThePointer)
{
    TEditorEntry *entry = form->CurrentEntry();
    ASSERT_NE(entry, nullptr);
    edit(*entry, QString(500, QChar(u'\r')));
    entry->Memo->SetTopRow(100);
    form->FileList->setFocus();
    int turns = 0;
    form->WheelMouse1->OnScroll = [&](QWidget *, Qt::KeyboardModifiers, int, int, int, int) { ++turns; };
    const auto wheel = [](QWidget *over, int delta) {
        const QPointF at(5, 5);
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    };
    const int lines = QApplication::wheelScrollLines();
    wheel(entry->Memo->viewport(), -120);
    EXPECT_EQ(entry->Memo->TopRow(), 100 + lines);
    EXPECT_EQ(turns, 1);
    // A widget that leaves the wheel to its parents: still one turn.
    wheel(form->StatusBar1, -120);
    EXPECT_EQ(turns, 2);

    // A control given key presses takes the turn; the editor under it gets nothing.
    form->WheelMouse1->SpecialCtrls().Add(entry->Memo, wtEmulate, wdUpDown);
    entry->Memo->SetSelStart(105); // row 105, in view
    entry->Memo->SetSelLength(0);
    const int top = entry->Memo->TopRow();
    wheel(entry->Memo->viewport(), -120);
    EXPECT_EQ(entry->Memo->TopRow(), top);
    EXPECT_EQ(entry->Memo->SelStart(), 106);
    EXPECT_EQ(turns, 3);
    form->WheelMouse1->SpecialCtrls().Clear();
}

} // namespace
