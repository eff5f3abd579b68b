// The Frame wizard: its layout model and rules, and the three steps as the
// program calls them.
#include "dialog_fields.h"
#include "wizard_harness.h"

#include "wizards/frame_model.h"
#include "wizards/wizard_widgets.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace orv;
using namespace orv::testing;

namespace {

// The link callback for tests that don't care about addresses: Output passes a frame's URL through
// it, so an unset URL still gives SRC="".
QString asIs(const QString &url)
{
    return url;
}

// A model as steps 1 and 2 leave it, entered into step 3.
TFrameModel model(TFrameLayout layout, int count, const QList<QPair<int, int>> &frames = {})
{
    TFrameModel m;
    m.Layout = layout;
    m.SetCount(count);
    for (const auto &[line, n] : frames)
        m.SetFrameCount(line, n);
    m.Rebuild();
    return m;
}

// The line Output writes for an untouched frame n, so a test's expected text can be put together
// from numbers. The text in extra goes just before the closing bracket.
QString frame(int n, const QString &extra = {})
{
    return QStringLiteral("\t<FRAME NAME=\"FRAME%1\" SRC=\"\" SCROLLING=\"AUTO\"%2>\r\n").arg(n).arg(extra);
}

// Reads frames 1 to n of one line in pixels. At takes the frame within the line first and the line
// second, so in a Rows layout this walks along a row.
QList<int> widths(const TFrameModel &m, int line, int n)
{
    QList<int> w;
    for (int a = 1; a <= n; ++a)
        w << m.At(a, line).width;
    return w;
}

} // namespace

// Ties go to the even neighbour: 37.5 gives 38 and 12.5 gives 12, where rounding half up would
// give 13. Other values go to the nearest, so 300 / 7, about 42.86, gives 43.
TEST(FrameModel, RoundsHalfToEven)
{
    EXPECT_EQ(RoundHalfEven(37.5), 38);
    EXPECT_EQ(RoundHalfEven(12.5), 12);
    EXPECT_EQ(RoundHalfEven(300.0 / 7), 43);
    EXPECT_EQ(RoundHalfEven(200.0 / 3), 67);
}

// A line with one frame is written as a bare FRAME, while a line with more gets an inner FRAMESET
// of the other direction. The last size of a set is written as a star, so rounded percentages need
// not add up to 100.
TEST(FrameModel, OutputsOfTheLayouts)
{
    const TFrameModel twoRows = model(TFrameLayout::Rows, 2);
    EXPECT_EQ(twoRows.Output({}, asIs),
              "<FRAMESET ROWS=\"50%,*\">\r\n" + frame(1) + frame(2) + "</FRAMESET>\r\n");

    // Numbers run on through the lines: row 1 holds frames 1 and 2, so the single frame of row 2
    // is number 3.
    const TFrameModel nested = model(TFrameLayout::Rows, 2, {{1, 2}});
    EXPECT_EQ(nested.Output({}, asIs), "<FRAMESET ROWS=\"50%,*\">\r\n\t<FRAMESET COLS=\"50%,*\">\r\n" + frame(1) +
                                           frame(2) + "     </FRAMESET>\r\n" + frame(3) + "</FRAMESET>\r\n");

    // Three columns of a third each read 33%, 33% and a star. The split second column takes
    // numbers 2 and 3, which leaves 4 for the last.
    const TFrameModel columns = model(TFrameLayout::Columns, 3, {{2, 2}});
    EXPECT_EQ(columns.Output({}, asIs), "<FRAMESET COLS=\"33%,33%,*\">\r\n" + frame(1) +
                                            "\t<FRAMESET ROWS=\"50%,*\">\r\n" + frame(2) + frame(3) +
                                            "     </FRAMESET>\r\n" + frame(4) + "</FRAMESET>\r\n");

    TFrameModel full = model(TFrameLayout::Rows, 9);
    for (int line = 1; line <= 9; ++line)
        full.SetFrameCount(line, 9);
    // The counts changed after model() had built the frames, so they have to be built again before
    // Output. Nine rows of nine make 81 frames, the fullest layout the counts allow.
    full.Rebuild();
    const QString all = full.Output({}, asIs);
    EXPECT_EQ(all.count(QStringLiteral("\t<FRAME NAME")), 81);
    EXPECT_TRUE(all.contains(frame(81)));
    EXPECT_EQ(all.count(QStringLiteral("     </FRAMESET>\r\n")), 9);
}

// Each attribute as the frame line and the frameset write it: margins of "0"
// and colours "no" and "default" say nothing, texts go upper-cased where written so.
TEST(FrameModel, FrameAndFramesetAttributes)
{
    // The attributes are set after model() has called Rebuild, and Rebuild must not run again
    // before Output, because it starts the frames afresh and would clear them.
    TFrameModel m = model(TFrameLayout::Rows, 2);
    // A reference into the model, so the assignments below change the frame that Output reads.
    TFrameProperties &first = m.At(1, 1);
    first.marginwidth = QStringLiteral("5");
    first.name = QStringLiteral("menu");
    first.URL = QStringLiteral("nav.htm");
    first.scrolling = QStringLiteral("No");
    first.noresize = true;
    first.frameborder = QStringLiteral("yes");
    first.bordercolor = QStringLiteral("red");
    first.framespacing = QStringLiteral("x2");
    m.At(1, 2).bordercolor = QStringLiteral("default");
    // Prefixes a set URL and leaves an empty one empty. The first frame therefore gets
    // site/nav.htm, while the second still matches frame(2) with its empty SRC.
    auto link = [](const QString &url) { return url.isEmpty() ? QString() : QStringLiteral("site/") + url; };
    // The three texts are the frameset's border, border colour and frame border, in that order.
    // The name and the URL keep their case, while "b1", "blue" and "no" come out in capitals.
    const QString text = m.Output({QStringLiteral("b1"), QStringLiteral("blue"), QStringLiteral("no")}, link);
    EXPECT_EQ(text, QStringLiteral("<FRAMESET ROWS=\"50%,*\" BORDER=\"B1\" BORDERCOLOR=\"BLUE\" FRAMEBORDER=\"NO\">\r\n"
                                   "\t<FRAME NAME=\"menu\" SRC=\"site/nav.htm\" SCROLLING=\"NO\" MARGINWIDTH=\"5\" NORESIZE"
                                   " FRAMEBORDER=\"YES\" BORDERCOLOR=\"RED\" FRAMESPACING=\"X2\">\r\n") +
                        frame(2) + "</FRAMESET>\r\n");
    // With the width margin at "0" its attribute drops out, and the height margin takes the place
    // between SCROLLING and NORESIZE.
    m.At(1, 1).marginheight = QStringLiteral("3");
    m.At(1, 1).marginwidth = QStringLiteral("0");
    EXPECT_TRUE(m.Output({}, asIs).contains("SCROLLING=\"NO\" MARGINHEIGHT=\"3\" NORESIZE"));
    for (const char *none : {"default", "no", ""})
        EXPECT_FALSE(m.Output({{}, QString::fromLatin1(none), {}}, asIs).startsWith("<FRAMESET ROWS=\"50%,*\" BORDERCOLOR"))
            << none;
}

// The width rule: a later frame of the row that keeps 2 pixels takes the
// difference; a refusal shows the frame's size again, which runs the rule
// again, as loading a frame does.
TEST(FrameModel, WidthAndHeightRulesInRows)
{
    TFrameModel m = model(TFrameLayout::Rows, 2, {{1, 3}});
    // Percentages are of an area 300 pixels wide and 200 high, so 100 pixels read as 33 although
    // 33 percent is 99 pixels. That lost pixel explains the 99 and 101 further down.
    QString field = m.WidthText(); // the first frame shown: 100 reads 33, nothing moves
    EXPECT_EQ(widths(m, 1, 3), QList<int>({100, 100, 100}));
    // 50 percent of 300 is 150 pixels. The 50 extra come from the second frame, which drops from
    // 100 to 50, and the third is untouched, so it starts at 150 + 50 = 200.
    m.TypeWidth(field, QStringLiteral("50"));
    EXPECT_EQ(widths(m, 1, 3), QList<int>({150, 50, 100}));
    EXPECT_EQ(field, "50");
    EXPECT_EQ(m.CellPosition(3, 1), QPoint(200, 0));

    m = model(TFrameLayout::Rows, 2, {{1, 3}});
    field = m.WidthText();
    // 99 percent is 297 pixels, 197 more than the frame has, and neither later frame of 100 can
    // give that. The refusal puts 33 back in the field, and running the rule on 33 sets 99 pixels
    // and passes the odd one to the second frame.
    m.TypeWidth(field, QStringLiteral("99"));
    EXPECT_EQ(field, "33");
    EXPECT_EQ(widths(m, 1, 3), QList<int>({99, 101, 100}));
    // Text that isn't a number is refused in the same way. The frame already stands at 99 pixels,
    // exactly 33 percent, so showing 33 again moves nothing more.
    m.TypeWidth(field, QStringLiteral("4x"));
    EXPECT_EQ(field, "33");
    EXPECT_EQ(widths(m, 1, 3), QList<int>({99, 101, 100}));
    m.TypeWidth(field, QString());
    EXPECT_EQ(widths(m, 1, 3), QList<int>({99, 101, 100}));

    // The last frame of a row and a frame of the last row refuse.
    m.CurrentA = 3;
    // The third frame has no later frame in its row to take the difference, so 20 is refused and
    // the field goes back to the frame's own size.
    field = QStringLiteral("33");
    m.TypeWidth(field, QStringLiteral("20"));
    EXPECT_EQ(field, m.WidthText());
    EXPECT_EQ(widths(m, 1, 3), QList<int>({99, 101, 100}));
    // Now the first frame of the second row. With no row below it to trade height with, 30 is
    // refused and 50 comes back, 100 of 200 pixels.
    m.CurrentA = 1;
    m.CurrentB = 2;
    field = QStringLiteral("50");
    m.TypeHeight(field, QStringLiteral("30"));
    EXPECT_EQ(field, "50");

    // A row's height moves to the next row, for every frame of both.
    m.CurrentB = 1;
    field = QStringLiteral("50");
    // 30 percent of 200 is 60 pixels, and the 40 given up take the second row from 100 to 140. The
    // third frame of row 1 is checked as well, since a row's frames share one height.
    m.TypeHeight(field, QStringLiteral("30"));
    EXPECT_EQ(m.At(3, 1).height, 60);
    EXPECT_EQ(m.At(1, 2).height, 140);
    EXPECT_EQ(m.CellPosition(1, 2), QPoint(0, 60));
    EXPECT_TRUE(m.Output({}, asIs).startsWith("<FRAMESET ROWS=\"30%,*\">"));
    // 100 percent is the full 200 pixels, which would leave the second row with 0. The field
    // returns to 30, the height set just before.
    m.TypeHeight(field, QStringLiteral("100")); // the next row would keep nothing
    EXPECT_EQ(field, "30");
}

// In a Columns layout the second index is the frame within the column, so At(1, 2) lies under
// At(1, 1). Height now trades between the frames of one column, and width between whole columns.
TEST(FrameModel, ColumnsActAsRowsTurned)
{
    TFrameModel m = model(TFrameLayout::Columns, 2, {{1, 2}});
    QString height = m.HeightText(), width = m.WidthText();
    // 30 percent of 200 gives 60, and the frame below takes the rest, 140. The second column holds
    // a single frame and plays no part.
    m.TypeHeight(height, QStringLiteral("30"));
    EXPECT_EQ(m.At(1, 1).height, 60);
    EXPECT_EQ(m.At(1, 2).height, 140);
    EXPECT_EQ(m.CellPosition(1, 2), QPoint(0, 60));
    // 40 percent of 300 is 120 for both frames of the first column, and the second column grows
    // from 150 to 180.
    m.TypeWidth(width, QStringLiteral("40"));
    EXPECT_EQ(m.At(1, 1).width, 120);
    EXPECT_EQ(m.At(1, 2).width, 120);
    EXPECT_EQ(m.At(2, 1).width, 180);
    EXPECT_EQ(m.CellPosition(2, 1), QPoint(120, 0));
    EXPECT_EQ(m.Output({}, asIs), "<FRAMESET COLS=\"40%,*\">\r\n\t<FRAMESET ROWS=\"30%,*\">\r\n" + frame(1) +
                                      frame(2) + "     </FRAMESET>\r\n" + frame(3) + "</FRAMESET>\r\n");
    // The last column and the last frame of a column refuse.
    m.CurrentA = 2;
    width = m.WidthText();
    m.TypeWidth(width, QStringLiteral("10"));
    EXPECT_EQ(m.At(2, 1).width, 180);
    // The lower frame of the first column has no frame beneath it, so its 140 pixels stay.
    m.CurrentA = 1;
    m.CurrentB = 2;
    height = m.HeightText();
    m.TypeHeight(height, QStringLiteral("10"));
    EXPECT_EQ(m.At(1, 2).height, 140);
}

// Counts are held within the store before they are kept, and step 3 starts
// every frame afresh while the counts last.
TEST(FrameModel, CountsStayInsideTheStore)
{
    // The number of lines is held between 2 and 9, and the frames of a line between 1 and 9.
    TFrameModel m;
    m.SetCount(15);
    EXPECT_EQ(m.Count(), 9);
    m.SetCount(0);
    EXPECT_EQ(m.Count(), 2);
    m.SetFrameCount(12, 5);
    EXPECT_EQ(m.FrameCount(2), 5);
    m.SetFrameCount(1, 0);
    EXPECT_EQ(m.FrameCount(1), 1);
    m.SetFrameCount(1, 15);
    EXPECT_EQ(m.FrameCount(1), 9);
    EXPECT_EQ(m.FrameCount(12), 1);
    m.Rebuild();
    m.At(1, 1).name = QStringLiteral("kept?");
    m.At(1, 1).width = 7;
    // The second Rebuild drops the name and the width of 7 and shares the row out again: 300 over
    // nine frames is 33 pixels each.
    m.Rebuild();
    EXPECT_EQ(m.At(1, 1).name, "");
    EXPECT_EQ(m.At(1, 1).width, 33);
    EXPECT_EQ(m.FrameCount(2), 5);
    // Numbers are counted through the lines. Row 1 has nine frames, so 12 is the third frame of
    // row 2, which makes CurrentA 3 and CurrentB 2.
    EXPECT_TRUE(m.SelectNumber("12"));
    EXPECT_EQ(QPoint(m.CurrentA, m.CurrentB), QPoint(3, 2));
    EXPECT_FALSE(m.SelectNumber("0x"));
}

class FrameWizard : public WizardHarness {
protected:
    static void next(QWidget &dialog, const char *button) { Click(dialog, button); }
};

// Rows, two rows, the first with three frames: the second frame picked in the
// preview, its width set, and the frameset written.
TEST_F(FrameWizard, ThreeStepsToAFrameset)
{
    // The lambda drives the dialog while it is open. What the wizard hands back can be checked
    // once runExpert has returned.
    const TWizardOutcome outcome = runExpert(pelkor("FRAME"), Named("TForm4"), [](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Frame wizard");
        auto *pages = dialog.findChild<QStackedWidget *>("PageControl1");
        EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheet30");
        EXPECT_GE(dialog.width(), 316);
        EXPECT_EQ(dialog.findChild<TSpinField *>("Edit1a")->Text(), "2");
        Click(dialog, "Button1");
        EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheet31");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label2")->text(), "row");
        EXPECT_EQ(dialog.findChild<TSpinField *>("Edit1B")->Text(), "1");
        // Edit1B picks the line and Edit2B holds that line's frame count. The 3 belongs to row 1,
        // so moving to row 2 shows its own count of 1, and the 3 comes back as three frames in
        // step 3.
        dialog.findChild<TSpinField *>("Edit2B")->SetText("3");
        dialog.findChild<TSpinField *>("Edit1B")->SetText("2");
        EXPECT_EQ(dialog.findChild<TSpinField *>("Edit2B")->Text(), "1");
        dialog.findChild<TSpinField *>("Edit1B")->SetText("7"); // beyond the count: held at 2
        EXPECT_EQ(dialog.findChild<TSpinField *>("Edit1B")->Text(), "2");
        Click(dialog, "Button4");
        EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheet3");
        EXPECT_GE(dialog.width(), 612);
        auto *current = dialog.findChild<QLineEdit *>("Edit1");
        auto *width = dialog.findChild<TSpinField *>("Edit2");
        EXPECT_EQ(current->text(), "1");
        EXPECT_EQ(width->Text(), "33");
        // The frame's own colour list starts with nothing chosen, while the frameset's starts at
        // "default". Neither writes a BORDERCOLOR.
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor1")->currentIndex(), -1);
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor2")->currentText(), "default");
        EXPECT_EQ(dialog.findChild<QComboBox *>("ComboBox3")->currentText(), "");

        auto *preview = dialog.findChild<QWidget *>("FramePreview");
        // The preview maps one pixel to one model pixel, so x = 150 falls in the second frame,
        // from 100 to 200, and y = 50 in the first row. The chosen frame is painted dark blue and
        // the others white.
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(150, 50)); // the second frame of the first row
        EXPECT_EQ(current->text(), "2");
        EXPECT_EQ(width->Text(), "33");
        EXPECT_EQ(preview->grab().toImage().pixelColor(150, 50), QColor(0, 0, 128));
        EXPECT_EQ(preview->grab().toImage().pixelColor(50, 50), QColor(Qt::white));
        // The second frame grows to 150 pixels at the cost of the third, the next one in its row;
        // the first keeps its 33 percent. The samples at 240 and 260 lie on either side of the new
        // border.
        width->SetText("50");
        // The third frame now starts at 99 + 150.
        EXPECT_EQ(preview->grab().toImage().pixelColor(240, 50), QColor(0, 0, 128));
        EXPECT_EQ(preview->grab().toImage().pixelColor(260, 50), QColor(Qt::white));
        // The name goes to the frame picked in the preview, so "main" replaces FRAME2 while its
        // neighbours keep the numbers 1, 3 and 4.
        dialog.findChild<QComboBox *>("ComboBox4")->setEditText("main");
        Click(dialog, "Button7");
    });
    // Line ends in the outcome are a lone carriage return, unlike the pair that Output writes. The
    // whole frameset arrives as the opening text, which leaves the closing text empty.
    const QString expected = QStringLiteral("<FRAMESET ROWS=\"50%,*\">\r\t<FRAMESET COLS=\"33%,50%,*\">\r") +
                             "\t<FRAME NAME=\"FRAME1\" SRC=\"\" SCROLLING=\"AUTO\">\r" +
                             "\t<FRAME NAME=\"main\" SRC=\"\" SCROLLING=\"AUTO\">\r" +
                             "\t<FRAME NAME=\"FRAME3\" SRC=\"\" SCROLLING=\"AUTO\">\r     </FRAMESET>\r" +
                             "\t<FRAME NAME=\"FRAME4\" SRC=\"\" SCROLLING=\"AUTO\">\r</FRAMESET>\r";
    EXPECT_EQ(outcome.Opening, expected);
    EXPECT_EQ(outcome.Closing, "");
}

// Showing a frame stores nothing: only the user's own edits move size
// between neighbours.
TEST_F(FrameWizard, ShowingAFrameMovesNoWidth)
{
    // If showing a column stored the 33 it displays, the first would shrink to 99 pixels and the
    // second grow to 101, which reads as 34. Visiting all three and returning to the first would
    // bring that out.
    const TWizardOutcome outcome = runExpert(pelkor("FRAME"), Named("TForm4"), [](QWidget &dialog) {
        QTest::mouseClick(child<QRadioButton>(dialog, "Columns"), Qt::LeftButton);
        typeThenTab(dialog, "Edit1a", "3");
        Click(dialog, "Button1");
        Click(dialog, "Button4");
        EXPECT_EQ(textOf(dialog, "Edit1"), "1");
        EXPECT_EQ(textOf(dialog, "Edit2"), "33");
        QWidget *preview = child(dialog, "FramePreview");
        for (const int x : {150, 250, 50}) { // the second column, the third, the first again
            QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(x, 100));
            // Each column is 100 pixels wide, so x / 100 + 1 is its number: 150 gives 2, 250 gives
            // 3 and 50 gives 1.
            EXPECT_EQ(textOf(dialog, "Edit1"), QString::number(x / 100 + 1));
            EXPECT_EQ(textOf(dialog, "Edit2"), "33") << x;
        }
        Click(dialog, "Button7");
    });
    EXPECT_TRUE(outcome.Opening.startsWith("<FRAMESET COLS=\"33%,33%,*\">\r")) << outcome.Opening.toStdString();
}

// Step 3 at the size it opens with shows both tab captions whole, with no
// scroll arrows beside them.
TEST_F(FrameWizard, BothTabsOfStepThreeShowInFull)
{
    runExpert(pelkor("FRAME"), Named("TForm4"), [](QWidget &dialog) {
        Click(dialog, "Button1");
        Click(dialog, "Button4");
        QTabBar *bar = child<QTabWidget>(dialog, "PageControl2")->tabBar();
        ASSERT_EQ(bar->count(), 2);
        for (int i = 0; i < bar->count(); ++i) {
            // The tab's rectangle must lie inside the bar, so it isn't cut off, and the check
            // below asks that it be at least as wide as its caption.
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)))
                << bar->tabText(i).toStdString() << " at " << bar->tabRect(i).right() << " in " << bar->width();
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        }
        // A QTabBar keeps its scroll arrows as child buttons even when they aren't needed, so the
        // test asks whether they are visible and not whether they exist.
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            EXPECT_FALSE(arrow->isVisible());
        ClickCancel(dialog);
    });
}

// Step 2's number fields show their digits beside the arrows; step 3 opens
// with the focus in a field that takes typing, the frame's width.
TEST_F(FrameWizard, TheStepsFieldsShowTheirNumbersAndTakeTyping)
{
    const TWizardOutcome outcome = runExpert(pelkor("FRAME"), Named("TForm4"), [](QWidget &dialog) {
        // QApplication::focusWidget() gives null while no window of the program is active, so the
        // focus check in step 3 depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Click(dialog, "Button1");
        for (const char *name : {"Edit1B", "Edit2B"}) {
            QLineEdit *edit = editOf(dialog, name);
            // The inner line edit has to hold its digits with four pixels to spare. Measuring the
            // whole spin field would count the arrows too.
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 4)
                << name << " is " << edit->width() << " wide";
        }
        Click(dialog, "Button4");
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), "Edit2") << focused->objectName().toStdString();
        ClickCancel(dialog);
    });
    EXPECT_EQ(outcome.Result, -1);
}

TEST_F(FrameWizard, CancelOnEachStepAndABadCount)
{
    // Each character is one step forward: none cancels on step 1, "1" on step 2 and "14" on step
    // 3.
    for (const char *steps : {"", "1", "14"}) {
        TWizardCallSpec spec = pelkor("FRAME");
        spec.Tag = QStringLiteral("<frameset>");
        const TWizardOutcome outcome = runExpert(spec, Named("TForm4"), [steps](QWidget &dialog) {
            for (const char *s = steps; *s; ++s)
                Click(dialog, *s == '1' ? "Button1" : "Button4");
            ClickCancel(dialog);
        });
        EXPECT_EQ(outcome.Result, -1) << steps;
        // After a cancel the exchange file still holds the tag it was given, with a line end, and
        // nothing of the frameset.
        EXPECT_EQ(ReadFile(exchange), "<frameset>\r\n") << steps;
    }
    QString message, page;
    runExpert(pelkor("FRAME"), Named("TForm4"), [&](QWidget &dialog) {
        dialog.findChild<TSpinField *>("Edit1a")->SetText("x");
        // The handler is set up before the click because the message box is modal: Click doesn't
        // return until the box has been closed.
        WhenModal(IsMessageBox, [&](QWidget &box) {
            message = static_cast<QMessageBox &>(box).text();
            static_cast<QMessageBox &>(box).accept();
        });
        Click(dialog, "Button1");
        // Read before the cancel, while the dialog is still there. A count that isn't a number
        // keeps the wizard on step 1.
        page = dialog.findChild<QStackedWidget *>("PageControl1")->currentWidget()->objectName();
        ClickCancel(dialog);
    });
    EXPECT_TRUE(message.contains("'x'")) << message.toStdString();
    EXPECT_EQ(page, "TabSheet30");
}

// The frameset's colour button adds to its own list only.
TEST_F(FrameWizard, TheFramesetColourLeavesTheFrameAlone)
{
    const TWizardOutcome outcome = runExpert(pelkor("FRAME"), Named("TForm4"), [](QWidget &dialog) {
        Click(dialog, "Button1");
        Click(dialog, "Button4");
        // Set up ahead of the click on Button12, which opens the colour dialog and waits for it to
        // close.
        WhenModal([](QWidget &w) { return qobject_cast<QColorDialog *>(&w) != nullptr; },
                  [](QWidget &w) {
                      auto &colors = static_cast<QColorDialog &>(w);
                      colors.setCurrentColor(QColor(0x12, 0x34, 0x56));
                      colors.accept();
                  });
        Click(dialog, "Button12");
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor2")->currentText(), "#123456");
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor1")->currentIndex(), -1);
        // Looks for the entry as well as the selection, since a colour could be added to the
        // frame's list without being chosen.
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor1")->findText("#123456"), -1);
        Click(dialog, "Button7");
    });
    EXPECT_TRUE(outcome.Opening.startsWith("<FRAMESET ROWS=\"50%,*\" BORDERCOLOR=\"#123456\">\r"))
        << outcome.Opening.toStdString();
    // A single BORDERCOLOR in the whole text shows that neither frame line picked up the
    // frameset's colour.
    EXPECT_EQ(outcome.Opening.count("BORDERCOLOR"), 1);
}
