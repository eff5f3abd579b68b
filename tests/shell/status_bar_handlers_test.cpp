/*
 * Drives the main window's status bar with double clicks, key presses and direct calls of its
 * timer handlers. Results are read from the form's fields, from panel texts and from pixels of the
 * painted bar. The project timer's state, 0 stopped, 1 running and 2 paused, is what double
 * clicks, the idle wait and keys all act on.
 */
#include "main_form_fixture.h"

#include "platform/ini_file.h"
#include "platform/status_bar.h"

#include <QAction>
#include <QFontMetrics>

using namespace orv;
using namespace orv::testing;

namespace {

class StatusBarHandlers : public MainWindowFixture {
protected:
    // Looked up at each call, because restartWith tears the window down and sets it up again.
    TStatusBar &bar() { return *form->StatusBar1; }
    // The height is always the middle of the bar, so x alone decides which zone is hit.
    void doubleClick(int x) { QTest::mouseDClick(&bar(), Qt::LeftButton, {}, QPoint(x, bar().height() / 2)); }
    // The colour at the middle of the timer's dot.
    QColor dot()
    {
        const QRect inner = bar().PanelInnerRect(3);
        return QColor(bar().grab().toImage().pixel(inner.left() + 7, inner.top() + 8));
    }
    void restartWith(const QString &key, const QString &value)
    {
        // The order matters: the old window goes first, the key is written while no window is up,
        // and the new one then starts with it. The inner block ends the TIniFile before SetUp
        // runs.
        TearDown();
        {
            TIniFile ini(configDir() + QStringLiteral("settings/ORVHTML.ini"));
            ini.WriteString(QStringLiteral("General"), key, value);
        }
        SetUp();
    }
};

const QColor kRed(255, 0, 0), kGreen(0, 128, 0), kYellow(255, 255, 0);

TEST_F(StatusBarHandlers, PanelsLieAtTheirPlacesFromTheLeftEdge)
{
    ASSERT_EQ(bar().PanelCount(), 6);
    // The differences give the widths: 100, 80, 50, 110 and 1 for the first five panels, while the
    // last takes the rest of the bar.
    const int lefts[] = {0, 100, 180, 230, 340, 341};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar().PanelRect(i).left(), lefts[i]) << i;
    // QRect::right() is left + width - 1, so a panel reaching the bar's edge ends at width() - 1.
    EXPECT_EQ(bar().PanelRect(5).right(), bar().width() - 1);
}

TEST_F(StatusBarHandlers, DoubleClicksActOnTheZoneOfThePress)
{
    form->ShowTimer1->setChecked(false);
    form->WorkTimerTimer(nullptr);
    const quint8 state = form->ProjectTimerState;
    const bool unwrapped = form->EditorEvents.ShowUnwrappedRowCol;
    // None of these places may act. 175 is just past 174, which does act below, and 250 lies in
    // the timer panel, dead here because the timer is hidden.
    for (int x : {176, 102, 175, 222, 230, 250, 340, 500}) {
        doubleClick(x);
        EXPECT_EQ(form->ProjectTimerState, state) << x;
        EXPECT_EQ(form->EditorEvents.ShowUnwrappedRowCol, unwrapped) << x;
        EXPECT_FALSE(form->StatusMessageShown) << x;
    }
    doubleClick(120);
    EXPECT_NE(form->EditorEvents.ShowUnwrappedRowCol, unwrapped);
    // The message names the mode after the switch: if unwrapped numbers were on before, wrapped
    // ones are showing now.
    EXPECT_EQ(form->StatusPanelText(5).trimmed(),
              unwrapped ? QStringLiteral("Showing wrapped row/column numbers")
                        : QStringLiteral("Showing unwrapped row/column numbers"));
    doubleClick(174);
    EXPECT_EQ(form->EditorEvents.ShowUnwrappedRowCol, unwrapped);

    // The line-end zone runs command 34, which reports or switches the mode.
    TEditorEntry *entry = form->CurrentEntry();
    ASSERT_NE(entry, nullptr);
    const bool unix = entry->UnixMode;
    // Without this, the message left by the double clicks above could satisfy the check below.
    form->ResetStatusFlag();
    doubleClick(200);
    EXPECT_TRUE(entry->UnixMode != unix || form->StatusMessageShown);
}

TEST_F(StatusBarHandlers, TheTimerZoneCyclesTheStateAndRunningCounts)
{
    form->ShowTimer1->setChecked(true);
    // The state is set by hand, so the timer is switched off by hand as well to agree with it.
    form->ProjectTimerState = 0;
    form->WorkTimer->SetEnabled(false);
    form->WorkTimerTimer(nullptr);
    EXPECT_EQ(dot(), kRed);

    form->ProjectTimerTicks = 5;
    doubleClick(231);
    EXPECT_EQ(form->ProjectTimerState, 1);
    EXPECT_TRUE(form->WorkTimer->Enabled());
    EXPECT_EQ(dot(), kGreen);
    // A tick made by hand, so the test need not wait: running takes the count from 5 to 6.
    form->WorkTimerTimer(form->WorkTimer);
    EXPECT_EQ(form->ProjectTimerTicks, 6u);

    // The panel spans 230 to 339, so this is its last pixel.
    doubleClick(339);
    EXPECT_EQ(form->ProjectTimerState, 2);
    EXPECT_EQ(dot(), kYellow);
    // Paused, the same call leaves the count at 6.
    form->WorkTimerTimer(form->WorkTimer);
    EXPECT_EQ(form->ProjectTimerTicks, 6u);
    doubleClick(300);
    EXPECT_EQ(form->ProjectTimerState, 0);
    EXPECT_FALSE(form->WorkTimer->Enabled());

    // Without "Show timer" the panel stays empty and the zone does nothing.
    form->ExecuteCommand(205);
    ASSERT_FALSE(form->ShowTimer1->isChecked());
    doubleClick(250);
    EXPECT_EQ(form->ProjectTimerState, 0);
    // With no dot drawn, the pixel at the dot's place has the same colour as one near the panel's
    // right end.
    EXPECT_EQ(dot(), QColor(bar().grab().toImage().pixel(bar().PanelInnerRect(3).right() - 2, 8)));
}

TEST_F(StatusBarHandlers, NoKeyForTheIdleWaitPausesAndTheNextKeyResumes)
{
    restartWith(QStringLiteral("WorkTimerState"), QStringLiteral("1"));
    form->ShowTimer1->setChecked(true);
    ASSERT_EQ(form->ProjectTimerState, 1);
    EXPECT_FALSE(form->SnoozeTimer->Cycled());
    EXPECT_EQ(form->SnoozeTimer->Interval(), 60000);
    form->ProjectTimerTicks = 10;

    // Calls the handler directly instead of waiting out the interval.
    form->SnoozeTimer->OnTimer(form->SnoozeTimer);
    EXPECT_EQ(form->ProjectTimerState, 2);
    EXPECT_EQ(dot(), kYellow);
    form->WorkTimerTimer(form->WorkTimer);
    EXPECT_EQ(form->ProjectTimerTicks, 10u);
    // The mouse is no work.
    QTest::mouseClick(form->projecttree->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(form->ProjectTimerState, 2);

    // The key goes to the project tree, not to an editor: work in other parts of the window counts
    // too. It also sets the idle wait going again.
    QTest::keyClick(form->projecttree, Qt::Key_Down);
    EXPECT_EQ(form->ProjectTimerState, 1);
    EXPECT_TRUE(form->SnoozeTimer->IsRunning());
    EXPECT_EQ(dot(), kGreen);
    form->WorkTimerTimer(form->WorkTimer);
    EXPECT_EQ(form->ProjectTimerTicks, 11u);
}

TEST_F(StatusBarHandlers, TheCaretPanelIsBoldWhileWrappedNumbersShow)
{
    // Gives an x position in the picture, not a width. Both measurements start from the same panel
    // edge, so they can be compared.
    const auto textWidth = [&] {
        // The rightmost dark pixel of panel 1's text.
        const QImage image = bar().grab().toImage();
        const QRect inner = bar().PanelInnerRect(1);
        // Stays -1 if no dark pixel is found; the last check of the test then fails, so an empty
        // panel does not pass.
        int right = -1;
        for (int x = inner.left(); x <= inner.right(); ++x)
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 100)
                    right = qMax(right, x);
        return right;
    };
    // The same text is measured both times, so only the weight of the font can move its right end.
    form->SetStatusPanelText(1, QStringLiteral("888 : 888"));
    form->EditorEvents.ShowUnwrappedRowCol = true;
    bar().update();
    const int normal = textWidth();
    form->EditorEvents.ShowUnwrappedRowCol = false;
    bar().update();
    EXPECT_GT(textWidth(), normal);
    EXPECT_GE(normal, bar().PanelInnerRect(1).left() + 2);
}

} // namespace

namespace {

// The caret panel grows with the document's largest line number, so a large
// position shows whole, and the panels after it move along.
TEST_F(StatusBarHandlers, TheCaretPanelFitsLargeLineNumbers)
{
    const int small = bar().Panel(1).Width;
    QByteArray text;
    // Gives line numbers of six digits, more than a short document needs.
    for (int i = 0; i < 300000; ++i)
        text += "line " + QByteArray::number(i + 1) + "\n";
    TSyntaxEditor *editor = page(text);
    ASSERT_NE(editor, nullptr);
    // The point holds the column in x and the line in y, while the panel shows the line first.
    editor->SetCaretPos(QPoint(5, 264721));
    form->UpdateStatusPosition();
    const QString shown = form->StatusPanelText(1);
    ASSERT_EQ(shown, QStringLiteral("264721 : 5"));
    QFont font = bar().font();
    // Measured in bold, the wider of the two ways this panel is drawn.
    font.setBold(true);
    EXPECT_GE(bar().PanelInnerRect(1).width(), QFontMetrics(font).horizontalAdvance(shown) + 2);
    EXPECT_GE(bar().Panel(1).Width, small);
    EXPECT_EQ(bar().PanelRect(2).left(), bar().PanelRect(1).right() + 1);
}

} // namespace

namespace {

// The position panel follows the caret moved by keys in display columns: the
// TAB at a line's start fills four of them.
TEST_F(StatusBarHandlers, TheCaretPanelCountsDisplayColumns)
{
    TSyntaxEditor *editor = page("first\n\ttabbed\n", 8, 8);
    ASSERT_NE(editor, nullptr);
    // Each step starts where the one before left the caret. Right passes the TAB from column 1 to
    // 5, then the "t" to 6. End stands after four columns of TAB and six letters, at 11.
    const struct {
        Qt::Key Key;
        const char *Shown;
    } steps[] = {
        {Qt::Key_Home, "2 : 1"},
        {Qt::Key_Right, "2 : 5"},
        {Qt::Key_Right, "2 : 6"},
        {Qt::Key_End, "2 : 11"},
        {Qt::Key_Left, "2 : 10"},
    };
    for (const auto &s : steps) {
        QTest::keyClick(editor, s.Key);
        const QString shown = QString::fromLatin1(s.Shown);
        // Lets events run until the text matches, for at most five seconds, so the panel need not
        // change within the key press itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->StatusPanelText(1) == shown; }, 5000))
            << s.Shown << " shown as " << form->StatusPanelText(1).toStdString();
    }
}

} // namespace
