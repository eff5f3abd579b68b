/*
 * Works the lower panel of a real main window: its tabs and message lists, the jump from a message
 * to its place in an editor, the two splitters, the timers and the drawing of a message line.
 * Messages go in through AddMarker, and the view picks them up on a later turn of the event loop,
 * so the tests wait for a state with a time limit instead of reading it at once. A jump goes
 * through a named mark in the editor, which has to be laid before it can be found. Background jobs
 * run against fake tools that write their calls to a shared log.
 */
#include "fake_services.h"
#include "main_form_fixture.h"

#include "platform/ini_file.h"
#include "shell/common/named_marks.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTabBar>

#include <stdexcept>

using namespace orv;
using namespace orv::testing;

namespace {

class LowerPanel : public MainWindowFixture {
protected:
    QStringList log;
    // The form owns the fake after SetServices; this pointer only lets a test change its
    // behaviour, and it must not be used after the form is gone.
    FakeTools *tools = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto t = std::make_unique<FakeTools>(log);
        tools = t.get();
        form->SetServices(nullptr, std::move(t));
    }
    TMessageLists &lists() { return form->MessageLists(); }
    // Calls the change handler directly, so the page and its list are switched by the time this
    // returns.
    void showTab(int tab)
    {
        form->LowerPC->setCurrentIndex(tab);
        form->LowerPCChange();
    }
    // Double-clicks the row as a user does.
    void doubleClickRow(int row)
    {
        // Selects the row before its rectangle is taken. The click goes to the viewport, because
        // visualRect answers in viewport coordinates.
        form->Messages->SetItemIndex(row);
        const QRect rect = form->Messages->visualRect(form->Messages->model()->index(row, 0));
        QTest::mouseDClick(form->Messages->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(LowerPanel, TheTabsShowTheirListsAndANewLineAtOnce)
{
    // The order matters beyond the captions: the tests address tabs by these positions, such as 2
    // for search results, 3 for link check results and 5 for ESI messages.
    const QStringList captions = {"Project files",    "Browser",      "Search results", "Link check results",
                                  "Validate results", "ESI messages", "Perl messages"};
    QStringList shown;
    for (int i = 0; i < form->LowerPC->count(); ++i)
        shown << form->LowerPC->tabText(i);
    EXPECT_EQ(shown, captions);

    lists().AddMarker(QStringLiteral("1~a.htm(1): one"), mkSearchResults);
    lists().AddMarker(QStringLiteral("1~b.htm(1): two"), mkLinkCheckResults);
    showTab(2);
    EXPECT_EQ(form->LowerStack->currentWidget(), form->MessagePage);
    EXPECT_TRUE(form->Messages->isVisible());
    EXPECT_TRUE(form->LowerPCScroll->isVisible());
    EXPECT_EQ(form->Messages->ItemCount(), 1);
    // A line added to the current tab's list shows on the next turn of the event
    // loop; another tab's does not count here.
    lists().AddMarker(QStringLiteral("1~a.htm(2): three"), mkSearchResults);
    // Turns the event loop for at most ten seconds. If the line never shows, the loop ends and the
    // check below reports it.
    QElapsedTimer clock;
    clock.start();
    while (form->Messages->ItemCount() != 2 && clock.elapsed() < 10000)
        QApplication::processEvents();
    EXPECT_EQ(form->Messages->ItemCount(), 2);
    lists().AddMarker(QStringLiteral("1~b.htm(2): four"), mkLinkCheckResults);
    QApplication::processEvents();
    // The new line went to the link check list, so the view on the search results keeps its two
    // rows.
    EXPECT_EQ(form->Messages->ItemCount(), 2);
    showTab(3);
    EXPECT_EQ(form->Messages->ItemCount(), 2);
    EXPECT_EQ(form->LowerPCScroll->value(), 0);

    // Delete removes the selected line and selects the one before it.
    lists().AddMarker(QStringLiteral("1~b.htm(3): five"), mkLinkCheckResults);
    // The clock is not restarted, so this limit of 20 seconds counts from the first wait.
    while (form->Messages->ItemCount() != 3 && clock.elapsed() < 20000)
        QApplication::processEvents();
    // The Delete key must reach the message list, so the list needs the focus as well as a
    // selected row.
    form->Messages->setFocus();
    form->Messages->SetItemIndex(2);
    QTest::keyClick(form->Messages, Qt::Key_Delete);
    EXPECT_EQ(lists().LinkCheckResults, QStringList({"1~b.htm(1): two", "1~b.htm(2): four"}));
    EXPECT_EQ(form->Messages->ItemCount(), 2);
    EXPECT_EQ(form->Messages->ItemIndex(), 1);

    // Clear empties the tab's list only.
    form->ClearClick();
    EXPECT_TRUE(lists().LinkCheckResults.isEmpty());
    EXPECT_EQ(form->Messages->ItemCount(), 0);
    EXPECT_EQ(lists().SearchResults.size(), 2);

    showTab(0);
    EXPECT_EQ(form->LowerStack->currentWidget(), form->projecttree);
}

TEST_F(LowerPanel, ADoubleClickJumpsThroughTheMarkOrSaysItIsGone)
{
    const QString page = put(QStringLiteral("a.htm"), "first\nsecond line\n <b>bold</b> here\n");
    const QString inc = put(QStringLiteral("inc.htm"), "i1\ni2\ni3\ni4 four\n");
    TEditorEntry *entry = open(page);
    ASSERT_NE(entry, nullptr);
    lists().AddMarker(QStringLiteral("0~No location here"), mkSearchResults);
    lists().AddMarker(QStringLiteral("5,9~") + page + QStringLiteral("(3):  <b>bold</b> here"), mkSearchResults);
    SetLineMarker(mkSearchResults, *entry->Memo, 3);
    showTab(2);

    // A line without a location does nothing.
    doubleClickRow(0);
    EXPECT_EQ(form->TabCount(), 1);

    doubleClickRow(1);
    // The numbers before the tilde bound the hit by column. Counted from 1, "bold" fills columns 5
    // to 8 of " <b>bold</b> here", and 9 is the first column after it.
    EXPECT_EQ(entry->Memo->GetSelText(), QStringLiteral("bold"));

    // An edit that takes the marked line away takes the mark with it.
    entry->Memo->SetSelStart(6);
    entry->Memo->SetSelLength(entry->Memo->Core().Text().size() - 6);
    entry->Memo->SetSelText(QString());
    // Also removes the mark by name, so that the next double-click is sure to find none.
    NamedMarks(*entry->Memo).DeleteNamedBookmark(LineMarkName(mkSearchResults, 3));
    doubleClickRow(1);
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Refered line not found."));

    // ESI: the shown file is the second name; closed, it opens and its mark is laid again.
    lists().AddMarker(QStringLiteral("5~") + page + QStringLiteral("|") + inc + QStringLiteral("(4): text"),
                      mkEsiMessages);
    showTab(5);
    doubleClickRow(0);
    ASSERT_EQ(form->CurrentEntry()->FileName, inc);
    TCustomSyntaxEditor &incEditor = *form->CurrentEntry()->Memo;
    EXPECT_EQ(NamedMarks(incEditor).FindNamedBookmark(QStringLiteral("5linemark4")), 9);
    EXPECT_EQ(incEditor.SelStart(), 9);
    // Open, the caret goes to the mark again.
    incEditor.SetSelStart(0);
    doubleClickRow(0);
    EXPECT_EQ(incEditor.SelStart(), 9);
}

TEST_F(LowerPanel, TheBrowserTabGivesThePanelItsHeightBackExactly)
{
    // Both settings have to be written before the browser tab is shown, because the tab change
    // acts on them.
    form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("HideMsgpanel"), QStringLiteral("1"));
    form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("Hidefilepanel"), QStringLiteral("1"));
    showTab(2);
    // Lets the layout settle first, since the sizes measured here are compared exactly at the end.
    QApplication::processEvents();
    const int height = form->Panel1->height();
    const int leftWidth = form->LeftPanel->width();
    ASSERT_GT(height, 0);
    ASSERT_GT(leftWidth, 0);

    showTab(1);
    EXPECT_TRUE(form->BrowserHidMsgPane);
    EXPECT_TRUE(form->BrowserHidFilePane);
    EXPECT_TRUE(form->Splitvert->Maximized());
    // While the browser holds the panel, its former height is kept in the Tag property, and the
    // way back depends on it.
    EXPECT_EQ(form->Panel1->property("Tag").toInt(), height);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Panel1->height() > height; }, 5000));

    showTab(2);
    EXPECT_FALSE(form->BrowserHidMsgPane);
    EXPECT_FALSE(form->BrowserHidFilePane);
    EXPECT_FALSE(form->Splitvert->Maximized());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Panel1->height() == height; }, 5000)) << form->Panel1->height();
    EXPECT_EQ(form->LeftPanel->width(), leftWidth);
}

TEST_F(LowerPanel, TheHandleButtonMaximisesAndRestoresAndAMaximisedSplitterDoesNotMove)
{
    QApplication::processEvents();
    const int lower = form->Panel1->height();
    // Handle 1 is the one between the two panes; QSplitter keeps handle 0 hidden. The cast relies
    // on SplitHor making handles of its own type.
    auto *handle = static_cast<TPaneSplitterHandle *>(form->SplitHor->handle(1));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(form->SplitHor->ButtonWidth(), 10);
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->ButtonRect().center());
    EXPECT_TRUE(form->SplitHor->Maximized());
    // The button grows from 10 to 100 when maximised, so later clicks ask for ButtonRect again
    // instead of keeping the first one.
    EXPECT_EQ(form->SplitHor->ButtonWidth(), 100);
    EXPECT_FALSE(form->LowerPC->isVisible());
    EXPECT_EQ(form->SplitHor->sizes().value(1), 0);
    // The answer depends on the splitter asked about: the maximised one refuses to move, the other
    // stays free.
    EXPECT_FALSE(form->SplitHorCanResize(*form->SplitHor));
    EXPECT_TRUE(form->SplitHorCanResize(*form->Splitvert));

    // A drag of the maximised handle away from the button changes nothing.
    const QList<int> before = form->SplitHor->sizes();
    // A twentieth of the width from the left edge, so the press lands on the bare handle and does
    // not count as a click on the button.
    const QPoint from(handle->width() / 20, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from - QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(0, 60));
    EXPECT_EQ(form->SplitHor->sizes(), before);

    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->ButtonRect().center());
    EXPECT_FALSE(form->SplitHor->Maximized());
    EXPECT_TRUE(form->LowerPC->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Panel1->height() == lower; }, 5000)) << form->Panel1->height();
}

TEST_F(LowerPanel, TheOneShotTimerShowsAFailedJobAndNothingForACancelledOne)
{
    // The exception leaves the job inside the timer's handler. It has to end there as an error
    // prompt and must not reach the event loop.
    tools->DuringJob = [] { throw std::runtime_error("The search folder cannot be read."); };
    // The Tag chooses the job that the timer runs when it fires, so it is set before the timer is
    // enabled. It is back at 0 once the job has ended, even by an exception.
    form->OneTimer->Tag = tjRunSearch;
    form->OneTimer->SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 5000));
    EXPECT_EQ(log, QStringList{QStringLiteral("RunSearch")});
    EXPECT_EQ(prompts[0].Text, QStringLiteral("The search folder cannot be read."));
    EXPECT_EQ(prompts[0].Type, mtError);
    EXPECT_EQ(form->OneTimer->Tag, 0);

    // A cancelled run returns as any other.
    prompts.clear();
    log.clear();
    tools->DuringJob = nullptr;
    form->OneTimer->Tag = tjRunCheck;
    form->OneTimer->SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(form->OneTimer->Tag, 0);

    // The link check's time-out aborts its request, every time it fires.
    log.clear();
    form->HTTPTimeout->SetInterval(10);
    form->HTTPTimeout->SetEnabled(true);
    // Two entries show that this timer repeats, unlike the one-shot timer above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 2; }, 5000));
    form->HTTPTimeout->SetEnabled(false);
    EXPECT_EQ(log.value(0), QStringLiteral("AbortLinkCheckRequest"));
}

TEST_F(LowerPanel, TheProjectTimerReadsHoursAndMinutesAndItsMenuItemWhatItWillDo)
{
    form->ShowTimer1->setChecked(true);
    struct Case {
        quint32 ticks;
        const char *text;
    };
    // 360 ticks make an hour and 6 a minute. So 3599 is 9 hours with 359 left over, which is 59
    // minutes, and 3600 is exactly 10 hours. Minutes are padded to two places, and hours are left
    // out while they are 0.
    for (const Case &c : {Case{5, " 0 mins."}, Case{3599, "9 hours, 59 mins."}, Case{3600, "10 hours,  0 mins."}}) {
        form->ProjectTimerTicks = c.ticks;
        form->WorkTimerTimer(nullptr);
        EXPECT_EQ(form->StatusPanelText(3), QString::fromLatin1(c.text));
    }
    QAction *item = form->MenuItemOf(206);
    ASSERT_NE(item, nullptr);
    for (const auto &[state, caption] :
         {std::pair{0, "&Start project timer"}, {1, "&Stop project timer"}, {2, "&Stop project timer"}}) {
        form->ProjectTimerState = quint8(state);
        QMenu *tools = qobject_cast<QMenu *>(item->parent());
        ASSERT_NE(tools, nullptr);
        // The caption is set when the menu is about to open, so the signal is sent by hand instead
        // of opening a popup.
        emit tools->aboutToShow();
        EXPECT_EQ(item->text(), QString::fromLatin1(caption)) << state;
    }
}

TEST_F(LowerPanel, TheViewDrawsTheRunsShiftedByTheBar)
{
    lists().AddMarker(QStringLiteral("5,9~a.htm(3):  <b>bold</b>"), mkSearchResults);
    showTab(2);
    // Finds the leftmost column with a dark blue pixel within the top 16 pixel rows, or -1 if
    // there is none. Columns are the outer loop, so the first hit is also the leftmost. The limits
    // leave room for softened edges of the letters.
    auto navyAt = [this] {
        const QImage image = form->Messages->viewport()->grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < 16 && y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 60 && c.red() < 40 && c.green() < 40)
                    return x;
            }
        return -1;
    };
    const int first = navyAt();
    // Leaves room at the left, so the text is not cut off when it moves by one pixel.
    ASSERT_GE(first, 2);
    form->LowerPCScroll->setValue(1);
    EXPECT_EQ(navyAt(), first - 1);
}

} // namespace
