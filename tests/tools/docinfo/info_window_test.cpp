/*
 * Drives the docinfo window through TDocInfoTools on a fake shell, with real files on disk and a
 * document opened in a tab. A test calls ShowInfoWindow, then reads rows, labels and totals from
 * the widgets, or acts as the user would by clicking headers, selecting rows, pressing Escape or
 * closing. The window outlives its close box: closing hides it and stores its settings, and the
 * next command shows the same object again, while Button1 really ends it. Several tests therefore
 * check both what is on screen and what the shell and its ini file hold afterwards.
 */
#include "../../shell/fake_shell_context.h"
#include "tools/docinfo/docinfo_rows.h"
#include "tools/docinfo/info_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

// Prepares a page with one link to an existing image, one to a missing image and one to another
// page. With the page itself that makes four rows, the count most tests below build on.
class InfoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = context.Put(QStringLiteral("page.htm"),
                           "<img src=\"a.gif\"><img src=\"gone.gif\"><a href=\"b.htm\">b</a>");
        context.Put(QStringLiteral("a.gif"), QByteArray(3686, 'x'));
        context.Put(QStringLiteral("b.htm"), "<p>b</p>");
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its open document.
        ASSERT_TRUE(context.CreateDocumentTab(page, QString(), 1, false, false));
        options.Images = options.Other = true;
        options.RecLevel = 0;
    }
    // Reads one column from top to bottom as the list shows it, so the same call checks both the
    // texts and the sort order.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < window()->files->topLevelItemCount(); ++i)
            texts << window()->files->topLevelItem(i)->text(c);
        return texts;
    }
    // Asks the tools anew on each call, because the window can be deleted during a test and a kept
    // pointer would then dangle.
    TInfoForm *window() const { return tools.Window(); }

    // Must stay above tools, which is built with a reference to it: members are destroyed in
    // reverse order, so the context outlives the tools.
    TFakeShellContext context;
    TDocInfoTools tools{context};
    TLinkCheckOptions options;
    QString page;
};

TEST_F(InfoWindow, ListsTheDependenciesWithSizesWeightsAndTotals)
{
    tools.ShowInfoWindow(1, options);
    ASSERT_TRUE(window());
    EXPECT_TRUE(context.InfoFormOpen());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->windowFlags() & Qt::WindowStaysOnTopHint);
    // The rows are in name order, not in link order: the page names gone.gif before b.htm. The
    // missing file keeps its row.
    EXPECT_EQ(column(0), (QStringList{"a.gif", "b.htm", "gone.gif", "page.htm"}));
    EXPECT_EQ(column(1), QStringList(4, context.FDir.path() + u'/'));
    // One kilobyte is added to the whole ones: 3686 bytes hold 3, so 4 KB, and the missing file
    // with 0 bytes still shows 1 KB.
    EXPECT_EQ(column(2), (QStringList{"4 KB", "1 KB", "1 KB", "1 KB"}));
    EXPECT_EQ(column(3).first(), QLocale::system().toString(1.0, 'f', 2) + QStringLiteral(" secs"));
    EXPECT_TRUE(column(5)[2].isEmpty());
    EXPECT_FALSE(column(5)[0].isEmpty());
    QTreeWidgetItem *gone = window()->files->topLevelItem(2);
    EXPECT_EQ(gone->data(0, kInfoSizeRole).toLongLong(), 0);
    EXPECT_EQ(gone->data(0, kInfoModifiedRole).toLongLong(), -1);
    EXPECT_EQ(window()->Label1->text(), QStringLiteral("4 files linked from ") + page);
    const qint64 total = 3686 + 8 + QFileInfo(page).size();
    EXPECT_EQ(window()->TotalSize->text(), TotalSizeText(total));
    EXPECT_EQ(window()->TotalWeight->text(), TotalWeightText(total, 1));
    EXPECT_EQ(window()->SelSize->text(), QStringLiteral("0 KB"));
    EXPECT_TRUE(window()->Button1->isEnabled());

    // Another speed changes the weights, not the sizes.
    window()->Weights->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test sends it by hand.
    emit window()->Weights->activated(2);
    EXPECT_EQ(column(3).first(), QLocale::system().toString(0.45, 'f', 2) + QStringLiteral(" secs"));
    EXPECT_EQ(column(2).first(), QStringLiteral("4 KB"));

    window()->files->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(window()->SelSize->text(), QStringLiteral("4 KB"));
}

// Escape closes the window as its close box does, wherever the focus is.
TEST_F(InfoWindow, EscapeClosesTheWindowAsTheCloseBoxDoes)
{
    tools.ShowInfoWindow(1, options);
    ASSERT_TRUE(window());
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    window()->files->setFocus();
    // Set directly, without sorting, just to have a value to look for: finding 2 in the ini file
    // shows that Escape saves the settings as closing does.
    window()->SortColumn = 2;
    QTest::keyClick(window()->files, Qt::Key_Escape);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(context.Ini().ReadInteger(QStringLiteral("docinfo"), QStringLiteral("sortby"), -1), 2);
}

// The window takes the keyboard each time it is opened, so the keys the user
// types next (Escape) reach it rather than the window behind it.
TEST_F(InfoWindow, OpeningTakesTheKeyboardSoEscapeClosesIt)
{
    QWidget &behind = context.MainWindow();
    // Round 1 opens the window and leaves it open. Round 2 puts the main window in front again and
    // repeats the command, so the already visible window has to take the keyboard back before
    // Escape is tried.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        behind.show();
        behind.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&behind));
        tools.ShowInfoWindow(1, options); // the second time over the open window
        ASSERT_TRUE(window());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window(); }, 10000));
        if (round == 1)
            continue;
        // The key goes to whichever widget holds the focus, as a real key press would, and not
        // straight to the window, which would hide a wrong focus.
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(keys, Qt::Key_Escape);
        EXPECT_FALSE(window()->isVisible());
    }
}

TEST_F(InfoWindow, SortsByAColumnAndAgainReversedAndKeepsTheChoice)
{
    tools.ShowInfoWindow(1, options);
    QHeaderView *header = window()->files->header();
    emit header->sectionClicked(2);
    const QStringList bySize = column(0);
    EXPECT_EQ(bySize.last(), QStringLiteral("a.gif"));
    // A second click on the same column turns the order round.
    emit header->sectionClicked(2);
    QStringList reversed = bySize;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(column(0), reversed);
    // Changing the column starts in the first direction again, although the last click had
    // reversed it: gone.gif, with no date, is last and ascend is stored as 1.
    emit header->sectionClicked(5);
    EXPECT_EQ(column(0).last(), QStringLiteral("gone.gif"));
    window()->close();
    EXPECT_EQ(context.Ini().ReadInteger(QStringLiteral("docinfo"), QStringLiteral("sortby"), -1), 5);
    EXPECT_EQ(context.Ini().ReadInteger(QStringLiteral("docinfo"), QStringLiteral("ascend"), -1), 1);
    EXPECT_TRUE(context.Ini().SectionExists(QStringLiteral("InfoPlace")));
    EXPECT_TRUE(context.InfoFormOpen()) << "the close box only hides";

    // A bad stored speed reads as the default.
    context.Ini().WriteInteger(QStringLiteral("docinfo"), QStringLiteral("modemspeed"), 7);
    tools.ShowInfoWindow(1, options);
    EXPECT_EQ(window()->Weights->currentIndex(), 1);
    EXPECT_EQ(column(0).last(), QStringLiteral("gone.gif"));
}

TEST_F(InfoWindow, ASecondCommandAddsRowsAHiddenWindowStartsEmpty)
{
    tools.ShowInfoWindow(1, options);
    TInfoForm *first = window();
    // The window is still visible, so its four rows stay and four more are added, even for files
    // already listed. After close() the next command starts from an empty list.
    tools.ShowInfoWindow(2, options);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(window()->files->topLevelItemCount(), 8);
    EXPECT_EQ(window()->Label1->text(), QStringLiteral("8 files linked from all open files"));
    window()->close();
    tools.ShowInfoWindow(1, options);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(window()->files->topLevelItemCount(), 4);

    // Unlike the close box, the button ends the window. The shell is told at once, but the object
    // may go later from the event loop, hence the wait.
    window()->Button1->click();
    EXPECT_FALSE(context.InfoFormOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window(); }, 5000));
}

TEST_F(InfoWindow, SelectedRowsDragAsTheirFilesInRowOrder)
{
    tools.ShowInfoWindow(1, options);
    TInfoFileList *files = window()->files;
    EXPECT_TRUE(tools.IsInfoFileList(files));
    EXPECT_FALSE(tools.IsInfoFileList(&context.projecttree()));
    // Selected from the bottom up on purpose: the result must follow the rows, a.gif before
    // page.htm, and not the order of selecting.
    files->topLevelItem(3)->setSelected(true);
    files->topLevelItem(0)->setSelected(true);
    const QStringList expected{context.File(QStringLiteral("a.gif")), page};
    EXPECT_EQ(tools.InfoFileListSelection(), expected);
    // The model hands the new mime data to its caller, who must delete it.
    std::unique_ptr<QMimeData> data(files->model()->mimeData(files->selectionModel()->selectedRows()));
    ASSERT_TRUE(data && data->hasUrls());
    QStringList dragged;
    for (const QUrl &url : data->urls())
        dragged << url.toLocalFile();
    // Both lists are sorted because selectedRows promises no order; this part checks which files
    // are dragged, not their sequence.
    dragged.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(dragged, sorted);
}

TEST_F(InfoWindow, BigFilesKeepTheirExactSizeEmptyOnesCountNothing)
{
    const qint64 threeGB = qint64(3) << 30;
    QFile big(context.File(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(threeGB)); // sparse
    big.close();
    context.Put(QStringLiteral("empty.gif"), QByteArray());
    const QString links = QStringLiteral("<a href=\"%1\"></a><img src=\"%2\"><img src=\"%3\">")
                              .arg(context.File(QStringLiteral("big.bin")), context.File(QStringLiteral("empty.gif")),
                                   context.File(QStringLiteral("none.gif")));
    TEditorEntry &untitled = context.AddUntitled(context.FDir.path());
    untitled.Memo->SetTextMessage(&links);
    options.Images = true;
    tools.ShowInfoWindow(1, options);
    emit window()->files->header()->sectionClicked(2);
    EXPECT_EQ(column(0).last(), QStringLiteral("big.bin"));
    QTreeWidgetItem *last = window()->files->topLevelItem(window()->files->topLevelItemCount() - 1);
    // The role holds the exact byte count, 3221225472, beyond the range of a 32-bit int. The text
    // is rounded to kilobytes and could not show a lost byte.
    EXPECT_EQ(last->data(0, kInfoSizeRole).toLongLong(), threeGB);
    EXPECT_EQ(last->text(2), SizeText(threeGB));
    EXPECT_EQ(window()->TotalSize->text(), SizeText(threeGB));

    // Without the big file only a 0-byte file and missing ones are left.
    window()->close();
    const QString small = QStringLiteral("<img src=\"%1\"><img src=\"%2\">")
                              .arg(context.File(QStringLiteral("empty.gif")), context.File(QStringLiteral("none.gif")));
    untitled.Memo->SetTextMessage(&small);
    tools.ShowInfoWindow(1, options);
    // Two links give three rows because the document itself is listed too. Each row shows 1 KB,
    // yet the total adds up bytes, not the shown texts, and so stays at 0 KB.
    EXPECT_EQ(window()->files->topLevelItemCount(), 3);
    EXPECT_EQ(column(2), QStringList(3, QStringLiteral("1 KB")));
    EXPECT_EQ(window()->TotalSize->text(), QStringLiteral("0 KB"));
    EXPECT_EQ(window()->TotalWeight->text(), QStringLiteral("0 secs"));
}

TEST_F(InfoWindow, TouchedFoldersAddTheirOtherFiles)
{
    context.Put(QStringLiteral(".hidden"), "x");
    context.Put(QStringLiteral("A.GIF"), "x");
    options.Unused = true;
    tools.ShowInfoWindow(1, options);
    const QStringList names = column(0);
    // Both spellings must appear, so this too needs a file system that tells case apart.
    EXPECT_TRUE(names.contains(QStringLiteral("A.GIF")));
    EXPECT_TRUE(names.contains(QStringLiteral("a.gif")));
    EXPECT_FALSE(names.contains(QStringLiteral(".hidden")));
    EXPECT_EQ(names.count(QStringLiteral("page.htm")), 1);
}

} // namespace
