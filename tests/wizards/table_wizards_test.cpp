// The Table editor and the Quick table: their outputs from values, and both
// dialogs as the program calls them.
#include "wizard_harness.h"

#include "platform/ini_file.h"
#include "wizards/table_wizards.h"
#include "wizards/wizard_widgets.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

using namespace orv;
using namespace orv::testing;

namespace {

// Leaves each cell empty, so TableOutput writes a bare <TD></TD> wherever a test is about
// attributes or counts.
QString noText(int, int)
{
    return {};
}

// Hands a file name back unchanged, for tables where the link step of TableOutput is not under
// test.
QString asIs(const QString &file)
{
    return file;
}

// Lets an expected output stand on one line: each | becomes a CR, the line break TableOutput
// writes. An expected text therefore cannot hold a | of its own.
QString cr(QString text)
{
    return text.replace(u'|', QChar(13));
}

// Only queues the answer, so it has to be called before the click that opens the question: that
// click does not return until the box is closed. The button is matched by its untranslated text,
// ampersand included, so this works for calls in English.
void answerYes()
{
    WhenModal(IsMessageBox, [](QWidget &box) {
        for (QAbstractButton *b : static_cast<QMessageBox &>(box).buttons())
            if (b->text() == QLatin1String("&Yes"))
                b->click();
    });
}

} // namespace

TEST(TableOutputs, TableAttributesAndCells)
{
    TCellStore cells;
    TTableFields plain;
    EXPECT_EQ(TableOutput(plain, cells, noText, asIs), cr("<TABLE>|<TR>|\t<TD></TD>|</TR>|</TABLE>"));
    // The sum is 8 for <TABLE> and CR, 5 for <TR> and CR, 11 for tab, cell and CR, 6 for </TR> and
    // CR, and 8 for </TABLE>, which has no CR after it.
    EXPECT_EQ(TableOutput(plain, cells, noText, asIs).size(), 38);

    TTableFields t;
    t.Border = QStringLiteral("1");
    // The lists offer capitalised words, the output has them in lower case: Middle becomes middle
    // here, as All and Baseline do below. The colour #00FF00 keeps its case.
    t.Align = QStringLiteral("Middle");
    t.Caption = QStringLiteral("Prices");
    t.Columns = 2;
    t.BGColor = QStringLiteral("red");
    t.Rules = QStringLiteral("All");
    t.Background = QStringLiteral("back.gif");
    // A width of 0 is a value and is written as WIDTH="0"; only an empty text leaves the attribute
    // out.
    cells.At(0, 0).Width = QStringLiteral("0");
    cells.At(0, 0).VAlign = QStringLiteral("Baseline");
    cells.At(0, 0).Nowrap = true;
    cells.At(0, 0).Bgcolor = QStringLiteral("#00FF00");
    cells.At(1, 0).Bordercolor = QString();
    // The column comes first and both count from 0, so this fills the second cell of the only row.
    auto text = [](int c, int r) { return c == 1 && r == 0 ? QStringLiteral("b") : QString(); };
    // The prefix shows that BACKGROUND passes through the link function and is not copied from the
    // field.
    auto link = [](const QString &file) { return QStringLiteral("img/") + file; };
    // The order of attributes is the output's own, not the order of assignment: VALIGN comes
    // before WIDTH although Width was set first.
    EXPECT_EQ(TableOutput(t, cells, text, link),
              cr("<TABLE BORDER=\"1\" ALIGN=\"middle\" BGCOLOR=\"red\" RULES=\"all\" BACKGROUND=\"img/back.gif\">"
                 "|\t<CAPTION>Prices</CAPTION>|<TR>"
                 "|\t<TD VALIGN=\"baseline\" WIDTH=\"0\" NOWRAP BGCOLOR=\"#00FF00\"></TD>|\t<TD>b</TD>|</TR>|</TABLE>"));

    // Every cell of the largest grid keeps its own record, and "all cells" reaches them all.
    TCellStore big;
    // Set before the table's size is known, and far from the origin: were two cells to share a
    // record, COLSPAN would appear more than once below.
    big.At(79, 59).Colspan = QStringLiteral("2");
    TTableFields large;
    large.Columns = large.Rows = 100;
    const QString out = TableOutput(large, big, noText, asIs);
    EXPECT_EQ(out.count(QStringLiteral("COLSPAN")), 1);
    // A closing </TD does not match this pattern, so the count is that of the cells: 100 * 100.
    EXPECT_EQ(out.count(QStringLiteral("<TD")), 10000);
    TCellProps shared;
    shared.Align = QStringLiteral("Right");
    big.FillAll(shared);
    // The pattern ends with the bracket, so a cell with any further attribute would not count. It
    // thus also shows that FillAll replaced the COLSPAN record set above.
    EXPECT_EQ(TableOutput(large, big, noText, asIs).count(QStringLiteral("<TD ALIGN=\"right\">")), 10000);
    big.Clear();
    EXPECT_EQ(TableOutput(large, big, noText, asIs).count(QStringLiteral("<TD>")), 10000);
}

TEST(TableOutputs, QuickTable)
{
    EXPECT_EQ(QuickTableOutput(1, 1), cr("<TABLE>|<TR>|\t<TD></TD>|</TR>|</TABLE>|"));
    // One more than the Table editor's 38, for the CR after </TABLE>.
    EXPECT_EQ(QuickTableOutput(1, 1).size(), 39);
    // Traced: 8 for the opening line, 2 rows of 5 + 2 * 11 + 6 = 33 each, and 9 for the closing
    // line give 83.
    EXPECT_EQ(QuickTableOutput(2, 2).size(), 83);
    EXPECT_EQ(QuickTableOutput(6, 10).count(QStringLiteral("<TD>")), 60);
}

class TableWizards : public WizardHarness {};

TEST_F(TableWizards, UntouchedAndExistingExchangeFile)
{
    TWizardCallSpec spec = pelkor("TABLE");
    // This tag is in the exchange file during the call, but the Table editor starts from its
    // defaults: no BORDER of 5 reaches the output.
    spec.Tag = QStringLiteral("<table border=5>");
    const TWizardOutcome outcome = runExpert(spec, Named("TForm13"), [](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Table Editor");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label8")->text(), "Current Column: 1");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label9")->text(), "Current Row: 1");
        // The field shows 0 at the start, yet an untouched dialog writes no attribute for it.
        EXPECT_EQ(dialog.findChild<TSpinField *>("Edit6")->Text(), "0");
        EXPECT_EQ(dialog.findChild<QComboBox *>("ComboBox3")->currentIndex(), -1);
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("FnpComboColor%1").arg(i))->currentText(), "no");
        Click(dialog, "Button1");
    });
    // The result is the place to split the text. At 38 it lies behind the last character, so the
    // whole table is in Opening.
    EXPECT_EQ(outcome.Result, 38);
    EXPECT_EQ(outcome.Opening, cr("<TABLE>|<TR>|\t<TD></TD>|</TR>|</TABLE>"));
}

// The grid's size follows Columns and Rows, held within 1 to 100; a text that is
// no number is said and the grid keeps its size. Arrow keys show each cell's own
// record and change none; a text still being typed counts at OK.
TEST_F(TableWizards, GridCellsAndTheirRecords)
{
    QStringList messages;
    const TWizardOutcome outcome = runExpert(pelkor("TABLE"), Named("TForm13"), [&](QWidget &dialog) {
        auto *grid = dialog.findChild<QTableWidget *>("StringGrid1");
        auto *columns = dialog.findChild<TSpinField *>("Edit1");
        auto *rows = dialog.findChild<TSpinField *>("Edit2");
        columns->SetText("250");
        // Clamped to the upper bound, and the field's own text is corrected with it, so field and
        // grid agree.
        EXPECT_EQ(grid->columnCount(), 100);
        EXPECT_EQ(columns->Text(), "100");
        columns->SetText("0");
        EXPECT_EQ(grid->columnCount(), 1);
        // Set up before the bad text goes in, because SetText shows the message at once and waits
        // there for an answer.
        WhenModal(IsMessageBox, [&](QWidget &box) {
            messages << static_cast<QMessageBox &>(box).text();
            static_cast<QMessageBox &>(box).accept();
        });
        columns->SetText("x");
        // Still the one column left by the 0 before, not a default.
        EXPECT_EQ(grid->columnCount(), 1);
        columns->SetText("3");
        rows->SetText("3");
        EXPECT_EQ(grid->rowCount(), 3);

        auto *width = dialog.findChild<TSpinField *>("Edit8");
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        width->SetText("10");
        // The walk goes from column 1, row 1 with width 10, right to a cell that gets 20, down,
        // left to an untouched cell, and up to the start again. Each stop must show its own width,
        // so a record written to the wrong cell would be seen here or in the output.
        QTest::keyClick(grid, Qt::Key_Right);
        EXPECT_EQ(dialog.findChild<QLabel *>("Label8")->text(), "Current Column: 2");
        EXPECT_EQ(width->Text(), "");
        width->SetText("20");
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Left);
        EXPECT_EQ(dialog.findChild<QLabel *>("Label9")->text(), "Current Row: 2");
        EXPECT_EQ(width->Text(), "");
        QTest::keyClick(grid, Qt::Key_Up);
        EXPECT_EQ(width->Text(), "10");
        // Typing into the last cell, OK before the editor closes.
        grid->setCurrentCell(2, 2);
        QTest::keyClick(grid, Qt::Key_L);
        QLineEdit *editor = nullptr;
        // The grid may hold line edits that are not in use; the visible one is the open editor.
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        // A failed assertion leaves only this function; WhenModal then closes the dialog, so the
        // call still returns.
        ASSERT_NE(editor, nullptr) << "the cell editor is open";
        editor->setText("last");
        Click(dialog, "Button1");
    });
    // Only the x was reported: 250 and 0 were put right without a message.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(!messages.isEmpty() && messages[0].contains("'x'"));
    EXPECT_TRUE(outcome.Opening.contains(cr("<TR>|\t<TD WIDTH=\"10\"></TD>|\t<TD WIDTH=\"20\"></TD>|\t<TD></TD>|</TR>")))
        << outcome.Opening.toStdString();
    EXPECT_TRUE(outcome.Opening.contains(cr("\t<TD>last</TD>|</TR>|</TABLE>"))) << outcome.Opening.toStdString();
}

TEST_F(TableWizards, AllCellsResetAndColours)
{
    const TWizardOutcome outcome = runExpert(pelkor("TABLE"), Named("TForm13"), [&](QWidget &dialog) {
        dialog.findChild<TSpinField *>("Edit1")->SetText("3");
        dialog.findChild<TSpinField *>("Edit2")->SetText("3");
        dialog.findChild<QComboBox *>("ComboBox1")->setEditText("Center");
        // Queued first, since Button4 asks before it copies the current cell's properties to all
        // the others.
        answerYes();
        Click(dialog, "Button4");
        // A table colour by its "...": on the TABLE only, offered to every list.
        WhenModal([](QWidget &w) { return qobject_cast<QColorDialog *>(&w) != nullptr; }, [](QWidget &w) {
            // The parts 0x12, 0x34 and 0x56 must come back as the text #123456 in the list.
            static_cast<QColorDialog &>(w).setCurrentColor(QColor(0x12, 0x34, 0x56));
            static_cast<QColorDialog &>(w).accept();
        });
        Click(dialog, "Button15");
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor5")->currentText(), "#123456");
        EXPECT_EQ(dialog.findChild<QComboBox *>("FnpComboColor1")->currentText(), "no");
        // findText gives -1 for a missing entry, so this says the cell's list now offers the
        // colour, though its choice is still "no".
        EXPECT_GE(dialog.findChild<QComboBox *>("FnpComboColor1")->findText("#123456"), 0);
        Click(dialog, "Button1");
    });
    // All cells of the 3 by 3 grid, none of them with a second attribute.
    EXPECT_EQ(outcome.Opening.count("<TD ALIGN=\"center\">"), 9);
    EXPECT_TRUE(outcome.Opening.startsWith("<TABLE BGCOLOR=\"#123456\">"));
    EXPECT_EQ(outcome.Opening.count("BGCOLOR"), 1);
    // The new colour went into the history.
    EXPECT_GE(ReadFile(ini).indexOf("#123456"), 0);

    // The second call changes the size, a field and two colours, then resets them; the output must
    // be that of an untouched dialog.
    const TWizardOutcome reset = runExpert(pelkor("TABLE"), Named("TForm13"), [&](QWidget &dialog) {
        dialog.findChild<TSpinField *>("Edit1")->SetText("2");
        dialog.findChild<TSpinField *>("Edit6")->SetText("4");
        auto *bg = dialog.findChild<QComboBox *>("FnpComboColor1");
        bg->setCurrentIndex(2);
        dialog.findChild<QComboBox *>("FnpComboColor5")->setCurrentIndex(3);
        answerYes();
        Click(dialog, "Button3");
        EXPECT_EQ(dialog.findChild<QTableWidget *>("StringGrid1")->columnCount(), 1);
        Click(dialog, "Button1");
    });
    EXPECT_EQ(reset.Opening, cr("<TABLE>|<TR>|\t<TD></TD>|</TR>|</TABLE>"));
}

TEST_F(TableWizards, CancelWritesNothing)
{
    TWizardCallSpec spec = pelkor("TABLE");
    spec.Tag = QStringLiteral("<table>");
    WriteFile(ini, "[Options]\r\nLanguage=1\r\n");
    const QByteArray before = ReadFile(ini);
    for (const char *entry : {"TABLE", "QTABLE"}) {
        spec.Entry = QString::fromLatin1(entry);
        // The prefix fits both TForm13 and TForm7, the dialogs of the two entries.
        const TWizardOutcome outcome = runExpert(spec, [](QWidget &w) { return w.objectName().startsWith("TForm"); },
                                                 [](QWidget &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(outcome.Result, -1);
        // Exactly what runExpert put there before the call: the tag and the line end that
        // WriteExchangeFile adds.
        EXPECT_EQ(ReadFile(exchange), "<table>\r\n");
        EXPECT_EQ(ReadFile(ini), before);
    }
}

TEST_F(TableWizards, QuickTableBlockFollowsClicksAndArrows)
{
    TWizardOutcome outcome = runExpert(pelkor("QTABLE"), Named("TForm7"), [](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Quick Table");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog.size(), QSize(104, 192));
        EXPECT_EQ(dialog.findChild<QPushButton *>("BitBtn1")->text(), "1x1");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    // Return accepts the 1x1 block: 38 characters and the final CR.
    EXPECT_EQ(outcome.Result, 39);

    outcome = runExpert(pelkor("QTABLE"), Named("TForm7"), [](QWidget &dialog) {
        auto *grid = dialog.findChild<QTableWidget *>("StringGrid1");
        // The index is row 3, column 2, counted from 0, hence the caption 3x4 with columns first.
        // The click goes to the viewport because visualRect is in its coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 2)).center());
        EXPECT_EQ(dialog.findChild<QPushButton *>("BitBtn1")->text(), "3x4");
        EXPECT_EQ(grid->selectedItems().size() + grid->selectionModel()->selectedIndexes().size() - grid->selectedItems().size(), 12);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, Qt::Key_Up);
        // Left takes one column off the block and Up one row: 3x4 becomes 2x3, with 6 cells
        // selected.
        EXPECT_EQ(dialog.findChild<QPushButton *>("BitBtn1")->text(), "2x3");
        EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 6);
        Click(dialog, "BitBtn1");
    });
    EXPECT_EQ(outcome.Opening.count("<TR>"), 3);
    EXPECT_EQ(outcome.Opening.count("<TD></TD>"), 6);
}
