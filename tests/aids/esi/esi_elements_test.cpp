// The ESI elements at work in the real main window: documents and sources in a
// temporary folder, compiled through the aids the program uses, outputs read from
// the document and messages from the ESI list.
#include "../../platform/workbook_files.h"
#include "../../shell/main_form_fixture.h"
#include "aids/esi/esi_aids.h"
#include "aids/esi/esi_elements.h"
#include "platform/ini_file.h"
#include "shell/common/document_routines.h"
#include "shell/common/message_lists.h"
#include "shell/common/project_tree_view.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItem>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using namespace orv;
using namespace orv::testing;

// Global like QString itself, so that gtest finds it when it prints a failed comparison.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs one document at a time through the real window. compileDocument writes it, opens it and
// compiles it; run picks the content of its last element; messages reads what that compile left in
// the list. Each compile empties the list first, so messages() speaks only of the latest one and
// has to be read before the next.
class EsiElements : public MainWindowFixture {
protected:
    // Borrowed: the form owns the aids once SetUp has passed them on.
    TEsiAids *esi = nullptr;
    // Numbers the documents compiled without a name: page1.htm, page2.htm and so on. Some tests
    // work out a document's name from it before it exists.
    int pages = 0;
    // A default-constructed QLocale is a copy of the default locale, here taken before SetUp
    // changes it.
    QLocale savedLocale;
    // The clock the elements see, fixed so that texts made from the current time can be written
    // out in the tests.
    const QDateTime now{QDate(2024, 3, 5), QTime(14, 7, 9)};

    void SetUp() override
    {
        // Has to come first, because the lines below need the form.
        MainWindowFixture::SetUp();
        // Date order, decimal separator and CSV separator follow the default locale. Tests of the
        // German forms change it again after this.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto aids = std::make_unique<TEsiAids>(*form);
        // Taken before the move below, which empties aids but leaves the object where it is.
        esi = aids.get();
        esi->Elements().Now = [this] { return now; };
        form->SetServices(std::move(aids), nullptr);
        // Outputs in place, without the line breaks around them.
        form->esinl->setChecked(false);
        // At this level programs start and files are written without a question. Tests of the
        // guards lower it themselves.
        form->EsiSecurity = 2;
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The default locale belongs to the whole process and would otherwise reach the tests that
        // run after this one.
        QLocale::setDefault(savedLocale);
    }

    // The document compiled through the command; its text with "\n" line ends.
    TEditorEntry *compileDocument(const QString &text, const QString &name = QString())
    {
        // A new number for each unnamed document gives each compile a file and a tab of its own.
        const QString fileName = name.isEmpty() ? QStringLiteral("page%1.htm").arg(++pages) : name;
        TEditorEntry *entry = open(put(fileName, text.toUtf8()));
        if (!entry)
            return nullptr;
        // Emptied after the opening and right before the command, so that the list holds what this
        // compile says and nothing older.
        ClearMessages(*form, mkEsiMessages);
        form->ExecuteCommand(211);
        // The pointer was taken before the compile. A test that closes the document while it
        // compiles must not use it.
        return entry;
    }
    // The editor's text has "\r" as its line end; only the returned copy is changed.
    static QString textOf(const TEditorEntry &entry) { return entry.Memo->Core().Text().replace(u'\r', u'\n'); }
    // The content of the document's last element after a compile.
    QString run(const QString &elements)
    {
        TEditorEntry *entry = compileDocument(elements);
        // No element gives this text, so a document that does not open shows up as a plain
        // mismatch instead of a crash.
        if (!entry)
            return QStringLiteral("<not opened>");
        const QString text = textOf(*entry);
        // Works backward from the last closing tag. In "<esiset #a#=1></esiset><esiget
        // text=#a#>1</esiget>" it finds "</esiget", takes the name esiget from it, goes back to
        // the last "<esiget" before it, and returns what stands between that tag's ">" and the
        // closing tag: "1". The output must not contain an element of the same name, since the
        // search would stop at that one.
        const qsizetype close = text.lastIndexOf(QLatin1String("</esi"), -1, Qt::CaseInsensitive);
        const QString name = text.mid(close + 2, text.indexOf(u'>', close) - close - 2);
        const qsizetype open = text.lastIndexOf(u'<' + name, close, Qt::CaseInsensitive);
        const qsizetype gt = text.indexOf(u'>', open);
        return text.mid(gt + 1, close - gt - 1);
    }
    // The texts of the ESI messages, without their location.
    QStringList messages() const
    {
        QStringList texts;
        // The location ends at the first "): "; what follows is the message itself, which the
        // tests compare whole.
        for (const QString &line : form->MessageLists().EsiMessages)
            texts << line.mid(line.indexOf(QLatin1String("): ")) + 3);
        return texts;
    }
    // Writes a source file without opening it, where compileDocument does both; returns its path.
    QString src(const QString &name, const QByteArray &bytes) { return put(name, bytes); }
};

// ---------------------------------------------------------------------------
// Variables, texts and titles

TEST_F(EsiElements, VariablesTextsAndTitles)
{
    form->ESIDebugmode->setChecked(true);
    struct Case {
        const char *Elements;
        const char *Output;
        QStringList Messages;
    };
    // In the first case the single quotes of the value come out as double quotes, and #A# finds
    // #a# whatever the case. In the second, #!name# sets the variable whose name is the value of
    // #name#, so #c# becomes x. Braces in a text turn into angle brackets, which an attribute
    // cannot hold.
    const Case cases[] = {
        {"<esiset #a#=1 #b#='#a#'></esiset><esiget text=\"#b#-#A#\"></esiget>", "\"1\"-1", {}},
        {"<esiset #name#=c #!name#=x></esiset><esiget text=#c#></esiget>", "x", {}},
        {"<esiget text=#x# noexptext></esiget>", "#x#", {}},
        {"<esiget></esiget>", "", {"Warning: Needed attribute \"text\" in esiget tag not found"}},
        {"<esiset plain=1></esiset>",
         "",
         {"Warning: No variable to set in esiset tag", "Warning: Attribute \"plain\" not recognized or redundant; ignored"}},
        {"<esititle text={b}x{/b}></esititle>", "<title><b>x</b></title>", {}},
        {"<esititle></esititle>", "<title></title>", {}},
        {"<esiget text=1 bogus></esiget>", "1", {"Warning: Attribute \"bogus\" not recognized or redundant; ignored"}},
        {"<esiwhat></esiwhat>", "", {"Warning: ESI tag \"esiwhat\" not recognized; ignored"}},
        {"<esipriority value=3></esipriority>", "", {}},
    };
    // Each case is a document of its own, and its messages are read before the next compile clears
    // them.
    for (const Case &c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.Elements)), QString::fromUtf8(c.Output)) << c.Elements;
        EXPECT_EQ(messages(), c.Messages) << c.Elements;
    }
    // Set only after the loop, because the title cases in the table expect lower-case tags.
    form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), true);
    EXPECT_EQ(run(QStringLiteral("<esititle text=x></esititle>")), QStringLiteral("<TITLE>x</TITLE>"));
}

// The real element's form of setting a variable: doubling it element by element
// ends the compile once it passes a mebibyte.
TEST_F(EsiElements, DoublingAValueEndsTheCompilePastOneMebibyte)
{
    QString text = QStringLiteral("<esiset #a#=xxxxxxxxxxxxxxxx></esiset>");
    // The value starts with 16 characters. Sixteen doublings make 16 * 65536 = 1048576, exactly
    // one mebibyte, which still passes; the seventeenth is the first to go over, so the loop ends
    // on the element that fails.
    for (int i = 0; i < 17; ++i)
        text += QStringLiteral("<esiset #a#=#a##a#></esiset>");
    text += QStringLiteral("<esiget text=after>1</esiget>");
    TEditorEntry *entry = compileDocument(text);
    ASSERT_TRUE(entry);
    // The old content "1" still stands: the compile ended before this element, which would
    // otherwise hold "after".
    EXPECT_TRUE(textOf(*entry).endsWith(QStringLiteral("<esiget text=after>1</esiget>")));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Fatal error: Expanding variable \"#a#\" gives more than 1 MiB of text"),
                                       QStringLiteral("* ESI COMPILATION ABORTED! *")}));
}

TEST_F(EsiElements, ABreakStopsTheDocument)
{
    form->ESIDebugmode->setChecked(true);
    // Uses compileDocument and not run, because the elements on both sides of the break matter and
    // run returns only the last one.
    TEditorEntry *entry =
        compileDocument(QStringLiteral("<esiget text=1></esiget><esibreak></esibreak><esiget text=2>old</esiget>"));
    ASSERT_TRUE(entry);
    // The element before the break has its output; the one after it keeps its old content and is
    // not emptied.
    EXPECT_EQ(textOf(*entry), QStringLiteral("<esiget text=1>1</esiget><esibreak></esibreak><esiget text=2>old</esiget>"));
    EXPECT_EQ(messages(), QStringList{"ESI compilation aborted after ESIBREAK tag"});
}

// ---------------------------------------------------------------------------
// Dates

TEST_F(EsiElements, DatesFromNowOffsetsAndWrittenDates)
{
    struct Case {
        const char *Element;
        const char *Output;
        QStringList Messages;
    };
    // All start from the fixed 5 March 2024, 14:07:09. +1.5 is 36 hours and gives 7 March 02:07;
    // -0,25 is six hours and gives 08:07, the comma being accepted under the US locale too. The
    // two fallbacks are independent: a bad format becomes ddddd, a bad date becomes now, and in
    // the latter case the format asked for is still used.
    const Case cases[] = {
        {"<esidate format=yyyy-mm-dd date=+1></esidate>", "2024-03-06", {}},
        {"<esidate format=\"yyyy-mm-dd hh:nn\" date=+1.5></esidate>", "2024-03-07 02:07", {}},
        {"<esidate format=\"yyyy-mm-dd hh:nn\" date=-0,25></esidate>", "2024-03-05 08:07", {}},
        {"<esidate format=\"hh:mm\"></esidate>", "14:07", {}},
        {"<esidate></esidate>", "3/5/24", {}},
        {"<esidate format=\"\"></esidate>", "3/5/24", {}},
        {"<esidate format=\"yyyy \\'x\"></esidate>",
         "3/5/24",
         {"Warning: Invalid DateTime format \"yyyy 'x\"; using \"ddddd\""}},
        {"<esidate format=yyyy-mm-dd date=\"12/24/23\"></esidate>", "2023-12-24", {}},
        {"<esidate format=yyyy date=soon></esidate>",
         "2024",
         {"Warning: Date or project name not recognized \"soon\"; using \"Now\""}},
        {"<esidate format=yyyy date=\"../x\"></esidate>",
         "2024",
         {"Warning: Date or project name not recognized \"../x\"; using \"Now\""}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.Element)), QString::fromUtf8(c.Output)) << c.Element;
        EXPECT_EQ(messages(), c.Messages) << c.Element;
    }
}

// A project's date is its newest file's; the open project counts as the tree
// holds it, and its stored file (with the working time) is left as it was.
TEST_F(EsiElements, AProjectDateIsItsNewestFilesAndTheProjectFileStaysAsItWas)
{
    const QString older = src(QStringLiteral("older.htm"), "a");
    const QString newer = src(QStringLiteral("newer.htm"), "b");
    const QDateTime olderTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QDateTime newerTime(QDate(2021, 6, 7), QTime(8, 9, 10));
    // Both files were written a moment ago, so their times are set by hand, a year and more apart.
    // Qt sets a file's time only while the file is open, hence the opening without any writing.
    for (const auto &[file, time] : {std::pair{older, olderTime}, std::pair{newer, newerTime}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir().mkpath(configDir() + QStringLiteral("projects")));
    // The first line holds a number and the project's name; a group is indented by one blank and a
    // file by two. One listed file does not exist.
    const QByteArray stored = "4711;Site\r\n Pages\r\n  " + older.toUtf8() + "\r\n  /no/such/file.htm\r\n";
    WriteFile(configDir() + QStringLiteral("projects/Site.dat"), stored);
    // The project is asked for as "site" although its file is Site.dat, so the name is found
    // whatever its case.
    const QString element = QStringLiteral("<esidate format=\"yyyy-mm-dd hh:nn:ss\" date=site></esidate>");

    // With the project not in the tree, the stored list counts. The missing file is passed over
    // and older.htm alone gives the date.
    EXPECT_EQ(run(element), QStringLiteral("2020-01-02 03:04:05"));

    // Open in the tree with a file the stored list lacks.
    form->projecttree->clear();
    // Has the same texts as the stored file, but as tree items. Children belong to their parents,
    // and the root belongs to the tree once it is added.
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("4711;Site")});
    auto *group = new QTreeWidgetItem(root, QStringList{QStringLiteral("Pages")});
    new QTreeWidgetItem(group, QStringList{older});
    new QTreeWidgetItem(group, QStringList{newer});
    form->projecttree->addTopLevelItem(root);
    // newer.htm is listed only in the tree, so its time shows that the tree was used and not the
    // stored file.
    EXPECT_EQ(run(element), QStringLiteral("2021-06-07 08:09:10"));
    // Compared byte for byte, number in the first line included.
    EXPECT_EQ(ReadFile(configDir() + QStringLiteral("projects/Site.dat")), stored);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

// ---------------------------------------------------------------------------
// Lines of files

TEST_F(EsiElements, LinesOfAFile)
{
    // The last line has no line end and must count all the same. In the table 0 means the last
    // line, so 3..0 runs from l3 to the end. reverselines turns round only the lines taken: 2..3
    // gives l3, then l2. A line past the end gives an empty output.
    src(QStringLiteral("five.txt"), "l1\r\nl2\r\nl3\r\nl4\r\nl5");
    struct Case {
        const char *Element;
        const char *Output;
    };
    // Lines after the first are indented, as every output's are.
    const Case cases[] = {
        {"<esifile src=five.txt></esifile>", "l1\n   l2\n   l3\n   l4\n   l5"},
        {"<esifile src=five.txt lines=2..3></esifile>", "l2\n   l3"},
        {"<esifile src=five.txt lines=0></esifile>", "l5"}, // the last line has no line end
        {"<esifile src=five.txt lines=3..0></esifile>", "l3\n   l4\n   l5"},
        {"<esifile src=five.txt lines=2..3 reverselines></esifile>", "l3\n   l2"},
        {"<esiset #n#=4></esiset><esifile src=five.txt lines=#n# preline={li} postline={/li}></esifile>",
         "<li>l4</li>"},
        {"<esifile src=five.txt lines=9></esifile>", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.Element)), QString::fromUtf8(c.Output)) << c.Element;
        // Asking for a line the file does not have is no reason for a warning either.
        EXPECT_TRUE(messages().isEmpty()) << c.Element;
    }
}

TEST_F(EsiElements, AFileThatCannotBeReadOrIsTheDocumentGivesItsWarning)
{
    src(QStringLiteral("five.txt"), "l1\r\n");
    // A folder exists but cannot be read as a file, so it gets the I/O warning where a missing
    // file is reported as not found.
    ASSERT_TRUE(QDir(docs.path()).mkdir(QStringLiteral("folder")));
    const QString self = doc(QStringLiteral("self.htm"));
    struct Case {
        const char *Element;
        QString Message;
    };
    // The messages name the source with its full path, although the elements give only a file
    // name.
    const Case cases[] = {
        {"<esifile></esifile>", "Warning: Needed attribute \"src\" in esifile tag not found"},
        {"<esifile src=gone.txt></esifile>", "Warning: Source file \"" + doc("gone.txt") + "\" not found"},
        {"<esifile src=five.txt lines=x..2></esifile>", "Warning: Format of lines value \"x..2\" not recognized"},
        {"<esifile src=folder></esifile>", "Warning: I/O file error while accessing \"" + doc("folder") + "\""},
        {"<esifile src=self.htm></esifile>",
         "Warning: Denied import of \"" + self + "\" since this is the file currently compiled"},
    };
    for (const Case &c : cases) {
        // All cases use the same document name, because the last one needs to name the file it
        // stands in.
        TEditorEntry *entry = compileDocument(QString::fromUtf8(c.Element), QStringLiteral("self.htm"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(messages(), QStringList{c.Message}) << c.Element;
        // Closed so that the next case can write self.htm again and open it with its own text.
        form->CloseTab(FindOpenDocument(*form, entry->FileName), mrNo, true, false, false);
    }
}

TEST_F(EsiElements, AnIncludedPageIsCompiledAndSavedBeforeItsLinesAreRead)
{
    // The stored content is out of date on purpose: had the lines been read before the page was
    // compiled, "old" would come through.
    src(QStringLiteral("inc.htm"), "<esiget text=new>old</esiget>");
    EXPECT_EQ(run(QStringLiteral("<esifile src=inc.htm></esifile>")), QStringLiteral("<esiget text=new>new</esiget>"));
    EXPECT_EQ(ReadFile(doc(QStringLiteral("inc.htm"))), QByteArray("<esiget text=new>new</esiget>"));
    // The included page was opened for its compile only, and no tab of it remains.
    EXPECT_EQ(tabNames().filter(QStringLiteral("inc.htm")), QStringList());
}

// ---------------------------------------------------------------------------
// CSV cells

TEST_F(EsiElements, CellsOfACSVFile)
{
    // Three rows made for the edge cases: a separator inside quotes and an empty cell in the
    // first, a separator at the end of the second, and a short third row without a line end.
    src(QStringLiteral("data.csv"), "a,\"b,c\",,d\r\n1,2,3,\r\nx,y");
    struct Case {
        const char *Cells;
        const char *Output;
    };
    // A range is row,column..row,column, and 0 stands for the last one. "1,0..3,0" takes the last
    // column of row 1, which is 4, for all rows: d in row 1, the empty cell after the final
    // separator in row 2, nothing in row 3. Several ranges are split by semicolons, and one at the
    // end is allowed. Columns past the end of a row, as in "1,2..1,9", are left out.
    const Case cases[] = {
        {"", "([a][b,c][][d])([1][2][3][])([x][y])"},
        {"1,1..1,0", "([a][b,c][][d])"},
        {"2,1..2,0", "([1][2][3][])"}, // the separator at the end gives an empty cell
        {"2,1..3,0", "([1][2][3][])([x][y])"},
        {"1,0", "([d])"},
        {"1,0..3,0", "([d])([])"}, // row 1's last column for every row; row 3 has none
        {"3,1", "([x])"},          // the last line has no line end
        {"1,1;3,2;", "([a])([y])"},
        {"0,1..0,2", "([x][y])"},
        {"1,2..1,9", "([b,c][][d])"},
    };
    for (const Case &c : cases) {
        // The brackets and parentheses mark where each cell and row begins and ends; without them
        // an empty cell could not be told from none.
        const QString element = QStringLiteral("<esicsv src=data.csv cells=\"%1\" precell=[ postcell=] prerow=( "
                                               "postrow=)></esicsv>")
                                    .arg(QString::fromLatin1(c.Cells));
        EXPECT_EQ(run(element), QString::fromUtf8(c.Output)) << c.Cells;
        EXPECT_TRUE(messages().isEmpty()) << c.Cells << messages().join(u'|').toStdString();
    }
    // reversecols turns each row round but keeps the order of the rows. With quotechar=x the
    // double quotes are ordinary text, so the comma between them splits. With commachar=b the
    // first row splits at its only b, and the quotes, which do not stand at the start of a cell,
    // stay in the text.
    const Case flagged[] = {
        {"cells=\"2,1..3,0\" reversecols", "[][3][2][1][y][x]"},
        {"cells=\"2,1..3,1\" reverserows", "[x][1]"},
        {"cells=1,1..1,0 noemptycells", "[a][b,c][d]"},
        {"cells=1,1..1,3 quotechar=x", "[a][\"b][c\"]"},
        {"cells=1,1..1,2 commachar=b", "[a,\"][,c\",,d]"},
    };
    for (const Case &c : flagged)
        EXPECT_EQ(run(QStringLiteral("<esicsv src=data.csv %1 precell=[ postcell=]></esicsv>")
                          .arg(QString::fromLatin1(c.Cells))),
                  QString::fromUtf8(c.Output))
            << c.Cells;
}

// A row or line with no end for more than a cell's worth of characters is
// refused by its number, in the workbook's words, without being gathered whole.
TEST_F(EsiElements, ARowPastTheCellLimitIsRefusedByItsNumber)
{
    // A short, normal first row, so that the long one is row 2 and the first can still be asked
    // for.
    const QString csv = src(QStringLiteral("long.csv"), "a,b\n");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Sparse: the long row is zeros the file system does not store.
        ASSERT_TRUE(f.resize(f.size() + (qint64(1) << 24) + 1));
    }
    // The output is empty although row 1 was in the range and readable: a refused row takes the
    // whole output with it.
    EXPECT_EQ(run(QStringLiteral("<esicsv src=long.csv cells=\"1,1..2,1\"></esicsv>")), QString());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Warning: The text of row 2 of \"%1\" is longer than 16777216 "
                                                     "characters").arg(csv)});
    // The same limit holds for esifile, which speaks of a line where esicsv speaks of a row.
    EXPECT_EQ(run(QStringLiteral("<esifile src=long.csv lines=2></esifile>")), QString());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Warning: The text of line 2 of \"%1\" is longer than 16777216 "
                                                     "characters").arg(csv)});
    // A range that ends before the long row is read as usual, so the file as a whole is not
    // refused.
    EXPECT_EQ(run(QStringLiteral("<esicsv src=long.csv cells=\"1,2\"></esicsv>")), QStringLiteral("b"));
}

TEST_F(EsiElements, CSVAttributesOutOfFormGiveTheirWarnings)
{
    src(QStringLiteral("data.csv"), "a,b\r\n");
    struct Case {
        const char *Attributes;
        const char *Output;
        QStringList Messages;
    };
    // A bad range stops the element even when another range in the list is good, and the message
    // names only the bad part, "x". A bad quote or separator character does not stop it: the
    // default is used and the cell is still written.
    const Case cases[] = {
        {"cells=\"1,-1\"", "", {"Warning: Format of cells value \"1,-1\" not recognized"}},
        {"cells=\"1,1;x\"", "", {"Warning: Format of cells value \"x\" not recognized"}},
        {"cells=1,1 quotechar=ab", "a", {"Warning: Quote character \"ab\" not valid; using default"}},
        {"cells=1,1 commachar=ab", "a", {"Warning: Commma character \"ab\" not valid; using default"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QStringLiteral("<esicsv src=data.csv %1></esicsv>").arg(QString::fromLatin1(c.Attributes))),
                  QString::fromUtf8(c.Output))
            << c.Attributes;
        EXPECT_EQ(messages(), c.Messages) << c.Attributes;
    }
    // Needs a known name, as the element has to name its own document.
    TEditorEntry *self = compileDocument(QStringLiteral("<esicsv src=self.htm></esicsv>"), QStringLiteral("self.htm"));
    ASSERT_TRUE(self);
    EXPECT_EQ(messages(), QStringList{"Warning: Denied import of \"" + self->FileName +
                                      "\" since this is the file currently compiled"});
}

TEST_F(EsiElements, UnderACommaDecimalSeparatorCSVCellsAreSeparatedBySemicolons)
{
    // Here the comma belongs to numbers, so "b,c" stays one cell.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    src(QStringLiteral("data.csv"), "a;b,c\r\n");
    EXPECT_EQ(run(QStringLiteral("<esicsv src=data.csv precell=[ postcell=]></esicsv>")), QStringLiteral("[a][b,c]"));
}

// ---------------------------------------------------------------------------
// Workbook cells

TEST_F(EsiElements, CellsOfWorkbookSheets)
{
    ASSERT_TRUE(orvtest::WriteZip(doc(QStringLiteral("book.ods")), orvtest::OdsSample()));
    ASSERT_TRUE(orvtest::WriteZip(doc(QStringLiteral("book.xlsx")), orvtest::XlsxSample()));
    struct Case {
        const char *Attributes;
        const char *Output;
    };
    // Sheet names match whatever their case, and without a name the active sheet is read. Cells
    // come as their text, so 2.50 keeps its zero. The third cell of row 1 in Alpha is empty and
    // drops out under noemptycells. With reverserows the empty second row comes first. Without
    // cells nothing is read, while esicsv then takes the whole file.
    const Case cases[] = {
        {"src=book.ods sheet=alpha cells=\"1,1..1,2\"", "([a1][2.50])"},
        {"src=book.ods cells=\"1,1..1,2\"", "([beta one][beta two])"}, // the active sheet
        {"src=book.ods sheet=Alpha cells=\"1,1..2,2;7,1\"", "([a1][2.50])([rep][rep])([7])"},
        {"src=book.ods sheet=Alpha cells=\"1,1..1,3\" noemptycells reversecols", "([2.50][a1])"},
        {"src=book.xlsx sheet=first cells=\"1,3..1,4\"", "([inline][0.1])"},
        {"src=book.xlsx cells=\"1,1..1,2\"", "([second sheet][shared zero])"},
        {"src=book.xlsx sheet=First cells=\"1,1..2,2\" reverserows", "([][])([shared zero][])"},
        {"src=book.xlsx", ""}, // the default range reads nothing
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QStringLiteral("<esixls %1 precell=[ postcell=] prerow=( postrow=)></esixls>")
                          .arg(QString::fromLatin1(c.Attributes))),
                  QString::fromUtf8(c.Output))
            << c.Attributes;
        EXPECT_TRUE(messages().isEmpty()) << c.Attributes << messages().join(u'|').toStdString();
    }
}

// A cell after one too long: each element connects a link of its own, and the
// first request on it reaches the cell asked; only the cut cell is refused.
TEST_F(EsiElements, ACellAfterATooLongTextIsRead)
{
    // 17000000 characters are more than the 16777216 a cell may hold, so A1 goes over the limit.
    // B1 follows it in the same row and can be reached only by passing A1.
    const QByteArray huge(17000000, 'x');
    ASSERT_TRUE(orvtest::WriteZip(
        doc(QStringLiteral("in17m.xlsx")),
        orvtest::XlsxEntries({{"S1", orvtest::XlsxSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + huge +
                                                        "</t></is></c><c r=\"B1\"><v>42</v></c></row>")}},
                             "", 0)));
    ASSERT_TRUE(orvtest::WriteZip(
        doc(QStringLiteral("in17m.ods")),
        orvtest::OdsEntries("<table:table table:name=\"S1\"><table:table-row><table:table-cell><text:p>" + huge +
                            "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" "
                            "office:value=\"42\"><text:p>42</text:p></table:table-cell></table:table-row>"
                            "</table:table>")));
    const QString refused = QStringLiteral("The text of cell A1 of sheet \"S1\" is longer than 16777216 characters");
    for (const char *book : {"in17m.xlsx", "in17m.ods"}) {
        SCOPED_TRACE(book);
        // b1 asks for the cell behind the long one, a1 for the long one itself.
        const QString b1 = QStringLiteral("<esixls src=%1 cells=\"1,2\" precell=[ postcell=]></esixls>").arg(book);
        const QString a1 = QStringLiteral("<esixls src=%1 cells=\"1,1\" precell=[ postcell=]></esixls>").arg(book);
        // Passing over the long cell is not an error: only asking for it is.
        EXPECT_EQ(run(b1), QStringLiteral("[42]"));
        EXPECT_EQ(messages(), QStringList{});
        // Now both in one document, the refused one first, to show that its failure does not carry
        // over to the next element.
        TEditorEntry *entry = compileDocument(a1 + b1);
        ASSERT_TRUE(entry);
        // The first element stays as written, with nothing in it. The second is put together from
        // its opening tag, the output and the closing tag.
        EXPECT_EQ(textOf(*entry), a1 + QStringLiteral("[42]").prepend(b1.left(b1.indexOf(u'>') + 1)) +
                                      QStringLiteral("</esixls>"));
        // Two messages in all, both from the first element: the general warning and then the
        // reason.
        EXPECT_EQ(messages(), (QStringList{QStringLiteral("Warning: Error while fetching data from Excel"), refused}));
    }
}

TEST_F(EsiElements, AWorkbookTheLinkCannotReadGivesItsWarningAndTheReason)
{
    // The length counts eight bytes and the ten characters of text after them.
    src(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not a zip", 18));
    ASSERT_TRUE(orvtest::WriteZip(doc(QStringLiteral("book.ods")), orvtest::OdsSample()));
    EXPECT_EQ(run(QStringLiteral("<esixls src=old.xls cells=1,1></esixls>")), QString());
    QStringList said = messages();
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said[0], QStringLiteral("Warning: Could not connect to Excel"));
    // The reason comes from the code that reads the workbook. Only its presence is required here,
    // not its wording.
    EXPECT_FALSE(said[1].isEmpty());

    // A pipe is refused before any connection is tried: the refusal alone.
    const QString fifo = doc(QStringLiteral("pipe.xlsx"));
    // Opening a pipe to read waits until something opens it to write, so an attempt to read this
    // one would hang the compile.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(run(QStringLiteral("<esixls src=pipe.xlsx cells=1,1></esixls>")), QString());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("\"%1\" is not a file").arg(fifo)});

    // Two cells are asked for, but the missing sheet is reported once and not for each cell.
    EXPECT_EQ(run(QStringLiteral("<esixls src=book.ods sheet=nosuch cells=\"1,1..2,1\"></esixls>")), QString());
    said = messages();
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said[0], QStringLiteral("Warning: Error while fetching data from Excel"));
    EXPECT_FALSE(said[1].isEmpty());
}

// ---------------------------------------------------------------------------
// Arithmetic

TEST_F(EsiElements, Arithmetic)
{
    struct Case {
        const char *Elements;
        const char *Output;
        QStringList Messages;
    };
    // With expop the references reach the arithmetic as variables and must hold numbers, which is
    // why "x" gets a message of its own. A single # cannot enclose a name, so "1#2" is refused as
    // it stands. An empty op is an operation that cannot be solved; a missing op is a missing
    // attribute. In each failing case the output is empty.
    const Case cases[] = {
        {"<esiset #a#=2 #b#=3></esiset><esimath op=#a#+#b#></esimath>", "5", {}},
        // Kept references name their variables too.
        {"<esiset #a#=2 #b#=3></esiset><esimath op=#a#+#b# expop></esimath>", "5", {}},
        {"<esimath op=\"7 MOD 3\"></esimath>", "1", {}},
        {"<esimath op=\"7 DIV 2\"></esimath>", "3", {}},
        {"<esimath op=\"A MOD 3\"></esimath>", "0", {}},
        {"<esimath op=0.1+0.2></esimath>", "0.3", {}},
        {"<esimath op=1/0></esimath>", "", {"Warning: Undefined result for \"1/0\"; most likely Division by zero"}},
        {"<esimath op=\"7 MOD 0\"></esimath>",
         "",
         {"Warning: Undefined result for \"7 MOD 0\"; most likely Division by zero"}},
        {"<esimath op=1#2></esimath>",
         "",
         {"Warning: Invalid operation format (odd number of #'s) in \"1#2\"; result undefined (empty)"}},
        {"<esiset #a#=x></esiset><esimath op=#a#*2 expop></esimath>",
         "",
         {"Warning: Numerical value expected in variable \"#a#\", but \"x\" found; result undefined (empty)"}},
        {"<esimath op=2+></esimath>", "", {"Warning: Error while solving operation \"2+\"; result undefined (empty)"}},
        {"<esimath op=\"\"></esimath>", "", {"Warning: Error while solving operation \"\"; result undefined (empty)"}},
        {"<esimath></esimath>", "", {"Warning: Needed attribute \"op\" in esimath tag not found"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.Elements)), QString::fromUtf8(c.Output)) << c.Elements;
        EXPECT_EQ(messages(), c.Messages) << c.Elements;
    }
}

TEST_F(EsiElements, ArithmeticUnderACommaDecimalSeparator)
{
    // The comma now counts in three places: in the operation, in the value of a variable and in
    // the result. 1,5 times 3 gives 4,5, and the arguments of MAX are split by the semicolon.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(run(QStringLiteral("<esimath op=\"2,5\"></esimath>")), QStringLiteral("2,5"));
    EXPECT_EQ(run(QStringLiteral("<esimath op=\"MAX(2,5;3)\"></esimath>")), QStringLiteral("3"));
    EXPECT_EQ(run(QStringLiteral("<esiset #v#=1,5></esiset><esimath op=#v#*3 expop></esimath>")),
              QStringLiteral("4,5"));
}

// ---------------------------------------------------------------------------
// Programs

// The processes of a group that have not ended.
int livingInGroup(pid_t group)
{
    // Counts by reading the stat file of each process under /proc, so it works only on Linux.
    int living = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile stat(it.next() + QStringLiteral("/stat"));
        // Not every folder there is a process, and a process can end between the listing and this
        // call. Both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid pgrp ...
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The name in parentheses may itself contain blanks or a parenthesis, so the line is split
        // only after the last one. That leaves the state in field 0, the parent in 1 and the group
        // in 2. State Z is a process that has ended but has not been collected by its parent; it
        // does not count as living.
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            ++living;
    }
    return living;
}

// Output and error output are both captured: "there" goes to the second and still arrives.
TEST_F(EsiElements, AProgramsOutputIsCaptured)
{
    // "}" stands for ">", which the tag cannot hold.
    EXPECT_EQ(run(QStringLiteral("<esiexe command=\"echo hello; echo there 1}&2\" expcommand></esiexe>")),
              QStringLiteral("hello\nthere\n"));
    EXPECT_EQ(run(QStringLiteral("<esiset #w#=world></esiset><esiexe command=\"echo #w#\" expcommand></esiexe>")),
              QStringLiteral("world\n"));
    // With show=1 the program's output does not go into the page.
    EXPECT_EQ(run(QStringLiteral("<esiexe command=\"echo x\" show=1></esiexe>")), QString());
    // A show value that is no number is replaced by -2, which captures the output as without the
    // attribute.
    EXPECT_EQ(run(QStringLiteral("<esiexe command=\"echo x\" show=big></esiexe>")), QStringLiteral("x\n"));
    EXPECT_EQ(messages(), QStringList{"Warning: Invalid show value \"big\" ignored; using -2"});
    // An empty command is treated as a missing one.
    EXPECT_EQ(run(QStringLiteral("<esiexe command=\"\"></esiexe>")), QString());
    EXPECT_EQ(messages(), QStringList{"Warning: Needed attribute \"command\" in esiexe tag not found"});
}

TEST_F(EsiElements, ABlockedProgramDoesNotStart)
{
    // The command creates this file, so its existence tells whether the program ran, whatever the
    // messages say.
    const QString marker = doc(QStringLiteral("ran"));
    const QString element = QStringLiteral("<esiexe command=\"touch '%1'\"></esiexe>").arg(marker);
    // Level 0 refuses without a question, so no answer is prepared.
    form->EsiSecurity = 0;
    EXPECT_EQ(run(element), QString());
    EXPECT_EQ(messages(), QStringList{"BLOCKED execution of \"touch '" + marker + "'\""});
    // Confirming, No blocks as well.
    form->EsiSecurity = 1;
    // The reply the fixture gives to the question at level 1.
    answers = {mrNo};
    EXPECT_EQ(run(element), QString());
    EXPECT_EQ(messages(), QStringList{"BLOCKED execution of \"touch '" + marker + "'\""});
    // Checked after both refusals and before the Yes below, which creates the file.
    EXPECT_FALSE(QFileInfo::exists(marker));
    answers = {mrYes};
    run(element);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(EsiElements, WithoutWaitingTheCompileGoesOnWhileTheProgramRuns)
{
    const QString pidFile = doc(QStringLiteral("pid"));
    // $$ is the process id of the shell, and exec puts sleep in the shell's place under the same
    // id. The id in the file is therefore that of the sleeping program.
    EXPECT_EQ(run(QStringLiteral("<esiexe nowait command=\"echo $$ 1} '%1'; exec sleep 30\" expcommand></esiexe>")
                      .arg(pidFile)),
              QString());
    // The file exists before its content does. Waiting for the line end makes sure the whole
    // number is there.
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(pidFile).endsWith('\n'), 10000);
    const pid_t pid = pid_t(ReadFile(pidFile).trimmed().toInt());
    // Must hold before any kill: an id of 0 would send the signal to the test's own process group.
    ASSERT_GT(pid, 0);
    // Still sleeping: the compile did not wait for it.
    EXPECT_EQ(::kill(pid, 0), 0);
    ::kill(pid, SIGKILL);
}

// A program that prints more than the cap: the first 16 MiB go into the page, the
// rest is read and dropped, and the list says so.
TEST_F(EsiElements, AProgramsOutputPastTheCapIsCut)
{
    // yes repeats "y" and a line end. 60000000 bytes are well over the cap of 16777216, so the
    // program is still printing when the cap is reached.
    const QString output = run(QStringLiteral("<esiexe command=\"yes | head -c 60000000\"></esiexe>"));
    EXPECT_EQ(output.size(), 16 * 1024 * 1024);
    EXPECT_TRUE(output.startsWith(QStringLiteral("y\ny\n")));
    EXPECT_TRUE(output.endsWith(QStringLiteral("y\ny\n")));
    // Each line is two characters and the cap is even, so exactly half must be y. Bytes lost or
    // doubled between two reads would upset the count.
    EXPECT_EQ(output.count(u'y'), output.size() / 2);
    EXPECT_EQ(messages(), QStringList{"The rest of the output was cut: it passed 16 MB."});
    // The next run starts uncut.
    EXPECT_EQ(run(QStringLiteral("<esiexe command=\"echo x\"></esiexe>")), QStringLiteral("x\n"));
    // The notice about the cut belongs to one run and does not come back with the next.
    EXPECT_EQ(messages(), QStringList{});
}

// A waited program shows a box over the window; its Cancel ends the program's
// whole group and puts nothing of what came into the page.
TEST_F(EsiElements, CancellingAWaitedProgramEndsItAndInsertsNothing)
{
    // Shortened so that the box appears quickly.
    esi->Elements().RunningBoxDelayMs = 50;
    const QString pidFile = doc(QStringLiteral("pid"));
    bool boxWasModal = false;
    // run() returns only when the program has ended, so the click has to come from an event that
    // is handled during the wait.
    QTimer canceller;
    canceller.setInterval(20);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        QMessageBox *box = esi->Elements().RunningBox;
        // Waits for the box and also for "started", which the program prints after two million
        // bytes. By then there is output that the cancelling has to throw away.
        if (!box || !box->isVisible() || !form->EsiOutput.contains(QLatin1String("started")))
            return;
        // Looked at before the click, which closes the box. The result is checked after the run.
        boxWasModal = box->windowModality() == Qt::ApplicationModal &&
                      box->text().startsWith(QStringLiteral("Running \"echo"));
        box->button(QMessageBox::Cancel)->click();
    });
    canceller.start();
    // The command as the tag holds it, with "}" for ">" and single quotes.
    const QString written =
        QStringLiteral("echo $$ 1} '%1'; yes | head -c 2000000; echo started; sleep 30").arg(pidFile);
    // The same command after expansion, with ">" and double quotes. This is the form the message
    // quotes.
    const QString command =
        QStringLiteral("echo $$ 1> \"%1\"; yes | head -c 2000000; echo started; sleep 30").arg(pidFile);
    // The old content goes as well, so the element ends up empty and not as it was.
    EXPECT_EQ(run(QStringLiteral("<esiexe command=\"%1\" expcommand>old</esiexe>").arg(written)), QString());
    canceller.stop();
    EXPECT_TRUE(boxWasModal);
    EXPECT_FALSE(esi->Elements().RunningBox);
    EXPECT_EQ(messages(), QStringList{"Warning: Execution of \"" + command + "\" cancelled"});
    // The shell wrote its own id, and the check works because the shell leads its group: the id is
    // the group's number too.
    const pid_t group = pid_t(ReadFile(pidFile).trimmed().toInt());
    ASSERT_GT(group, 0);
    // Ending takes a moment, so the count is repeated for up to ten seconds. It covers the
    // commands the shell started, such as the sleep, and not just the shell.
    QTRY_COMPARE_WITH_TIMEOUT(livingInGroup(group), 0, 10000);
}

// While a program is waited for, events get through: a second compile started
// from them does nothing, and a document closed meanwhile ends its compile.
TEST_F(EsiElements, EventsDuringTheWaitStartNoCompileAndAClosedDocumentEndsIts)
{
    TEditorEntry *other = open(put(QStringLiteral("other.htm"), "<esiget text=x>old</esiget>"));
    ASSERT_TRUE(other);
    // Copied because the document is looked up again by name after the compile.
    const QString otherName = other->FileName;
    // Lets the timer act once only, however often it fires during the wait.
    bool tried = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (tried || !esi->Elements().ProgramWaiting())
            return;
        tried = true;
        // Called while the other compile waits, this must change nothing; the text of other.htm is
        // checked below.
        esi->CompileESIFile(otherName, false);
        // page1.htm is the name compileDocument gives to the first unnamed document, which is the
        // one compiling now.
        const int index = FindOpenDocument(*form, doc(QStringLiteral("page1.htm")));
        if (index >= 0)
            form->CloseTab(index, mrNo, true, false, false);
    });
    poll.start();
    // The second element would get its output if the compile went on after the wait.
    TEditorEntry *entry = compileDocument(QStringLiteral("<esiexe command=\"sleep 1\"></esiexe><esiget text=y>old</esiget>"));
    // The document was closed during the compile, so this pointer must not be followed.
    Q_UNUSED(entry);
    EXPECT_TRUE(tried);
    // Still the old content: the second compile did not run, and it was not put off until later
    // either.
    EXPECT_EQ(form->TabEntry(FindOpenDocument(*form, otherName))->Memo->Core().Text(),
              QStringLiteral("<esiget text=x>old</esiget>"));
    EXPECT_LT(FindOpenDocument(*form, doc(QStringLiteral("page1.htm"))), 0);
    // The session has to end even though its document is gone.
    EXPECT_FALSE(form->Aids().ESISessionRunning());
}

// ---------------------------------------------------------------------------
// Writing to files and the clipboard

struct TWriteCase {
    // 2 writes at once, 1 asks first, 0 writes to a redirect file instead.
    int Level;
    int Answer; // at level 1
    bool Open, Append;
    const char *Target;   // the target afterwards: the file, or the open document's text
    const char *Redirect; // the redirect file, or null when none is written
};

TEST_F(EsiElements, WritesGoWhereTheSecurityLevelLetsThem)
{
    // A closed file is compared as bytes, with "\r\n"; an open document as text, with "\n".
    // Overwriting a closed file ends the text with a line end, overwriting an open document does
    // not. A redirected append begins with the target's old text, so the redirect file holds the
    // whole result while the target stays as it was.
    const TWriteCase cases[] = {
        {2, 0, false, true, "old\r\nnew\r\n", nullptr},
        {2, 0, false, false, "new\r\n", nullptr},
        {2, 0, true, true, "old\nnew\n", nullptr}, // a line of its own
        {2, 0, true, false, "new", nullptr},
        {1, mrYes, false, true, "old\r\nnew\r\n", nullptr},
        {1, mrYes, true, false, "new", nullptr},
        {1, mrNo, false, true, "old\r\n", "old\r\nnew\r\n"},
        {1, mrNo, true, false, "old", "new\r\n"},
        {0, 0, false, true, "old\r\n", "old\r\nnew\r\n"},
        {0, 0, false, false, "old\r\n", "new\r\n"},
        {0, 0, true, true, "old", "oldnew\r\n"},
        {0, 0, true, false, "old", "new\r\n"},
    };
    // The redirect files are numbered through the whole test: the first blocked write makes
    // ESIr1.htm, the next ESIr2.htm. Only blocked cases may raise the count.
    int redirects = 0;
    for (const TWriteCase &c : cases) {
        const QString label = QStringLiteral("level %1 answer %2 %3 %4")
                                  .arg(c.Level)
                                  .arg(c.Answer)
                                  .arg(c.Open ? "open" : "closed", c.Append ? "append" : "overwrite");
        // pages grows with each run, so each case has a target of its own. The open document
        // starts without a line end, to show the break that an append puts before its text.
        const QString target = put(QStringLiteral("target%1.htm").arg(pages), c.Open ? "old" : "old\r\n");
        // The local variable hides the method of the same name, hence this->.
        TEditorEntry *open = c.Open ? this->open(target) : nullptr;
        form->EsiSecurity = quint16(c.Level);
        // Both are emptied so that a reply or a question from the case before cannot count for
        // this one.
        answers.clear();
        prompts.clear();
        if (c.Answer)
            answers = {c.Answer};
        const QString mode = c.Append ? QString() : QStringLiteral(" mode=OverWrite");
        run(QStringLiteral("<esiout text=new destkind=File filename=%1%2></esiout>")
                .arg(QFileInfo(target).fileName(), mode));
        if (c.Open)
            EXPECT_EQ(textOf(*open), QString::fromLatin1(c.Target)) << label.toStdString();
        else
            EXPECT_EQ(ReadFile(target), QByteArray(c.Target)) << label.toStdString();
        // Exactly one question at level 1, and none at the other levels, where the outcome is
        // already settled.
        EXPECT_EQ(prompts.size(), c.Level == 1 ? 1 : 0) << label.toStdString();
        if (c.Level == 1 && !prompts.isEmpty()) {
            // The question names the kind of operation and the full path, and it continues after
            // this part.
            EXPECT_TRUE(prompts[0].Text.startsWith(
                QStringLiteral("Allowing writing (%1 operation) to \"%2\"?")
                    .arg(c.Append ? "append" : "overwrite", target)))
                << prompts[0].Text.toStdString();
        }
        if (c.Redirect) {
            ++redirects;
            const QString redirect = configDir() + QStringLiteral("temp/ESIr%1.htm").arg(redirects);
            EXPECT_EQ(ReadFile(redirect), QByteArray(c.Redirect)) << label.toStdString();
            // value(0) gives an empty text when there is no message, so a missing one fails the
            // comparison without a crash.
            EXPECT_EQ(messages().value(0), "BLOCKED writing to \"" + target + "\"; result redirected")
                << label.toStdString();
        } else {
            EXPECT_TRUE(messages().isEmpty()) << label.toStdString() << messages().join(u'|').toStdString();
        }
    }
}

TEST_F(EsiElements, AWriteThatCannotGoWhereItShouldLeavesTheTargetWhole)
{
    ASSERT_TRUE(QDir(docs.path()).mkdir(QStringLiteral("folder")));
    const QString folder = doc(QStringLiteral("folder"));
    // Appending has to load the target first and fails there. Overwriting loads nothing and fails
    // only when it writes, hence the two different messages.
    EXPECT_EQ(run(QStringLiteral("<esiout text=x destkind=file filename=folder></esiout>")), QString());
    EXPECT_EQ(messages(), QStringList{"Warning: I/O file error while loading \"" + folder + "\""});
    run(QStringLiteral("<esiout text=x destkind=file filename=folder mode=overwrite></esiout>"));
    EXPECT_EQ(messages(), QStringList{"Warning: I/O file error while writing results to \"" + folder + "\""});
    // The failed overwrite must not have put a file in the folder's place.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A read-only file, closed and open.
    const QString locked = put(QStringLiteral("locked.txt"), "keep\r\n");
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    run(QStringLiteral("<esiout text=x destkind=file filename=locked.txt></esiout>"));
    EXPECT_EQ(messages(), QStringList{"Warning: I/O file error while writing results to \"" + locked + "\""});
    EXPECT_EQ(ReadFile(locked), QByteArray("keep\r\n"));
    const QString shown = put(QStringLiteral("shown.htm"), "keep");
    TEditorEntry *entry = open(shown);
    ASSERT_TRUE(entry);
    // Here the document in the editor is locked, not the file on disk. The write goes to the open
    // document and must stop there.
    entry->Memo->ReadOnly = true;
    run(QStringLiteral("<esiout text=x destkind=file filename=shown.htm></esiout>"));
    EXPECT_EQ(messages(), QStringList{"Warning: I/O file error while writing results to \"" + shown + "\""});
    EXPECT_EQ(textOf(*entry), QStringLiteral("keep"));

    struct Case {
        const char *Attributes;
        QString Message;
    };
    // The attributes are checked in the order text, destkind, filename, and only the first one
    // missing is reported: "destkind=file" lacks both a text and a filename but gets one message.
    // An empty filename has a message of its own.
    const Case cases[] = {
        {"destkind=file", "Warning: Needed attribute \"text\" in esiout tag not found"},
        {"text=x", "Warning: Needed attribute \"destkind\" in esiout tag not found"},
        {"text=x destkind=file", "Warning: Needed attribute \"filename\" in esiout tag not found"},
        {"text=x destkind=file filename=\"\"", "Warning: No filename given"},
        {"text=x destkind=printer", "Warning: Destkind value \"printer\" not recognized"},
    };
    for (const Case &c : cases) {
        run(QStringLiteral("<esiout %1></esiout>").arg(QString::fromLatin1(c.Attributes)));
        EXPECT_EQ(messages(), QStringList{c.Message}) << c.Attributes;
    }
}

TEST_F(EsiElements, AppendedTextKeepsTheFilesEncodingOrAsksOnceToSwitchToUtf8)
{
    // The bytes E9 here and EF below are not valid UTF-8 where they stand, so both files are in an
    // encoding with one byte per letter.
    const QString latin = put(QStringLiteral("latin.txt"), "caf\xE9\r\n");
    const QString other = put(QStringLiteral("other.txt"), "na\xEFve\r\n");
    run(QStringLiteral("<esiout text=\"\u00e0 la carte\" destkind=file filename=latin.txt></esiout>"));
    // The added letter fits this encoding and is written as the single byte E0, so nothing has to
    // be asked.
    EXPECT_EQ(ReadFile(latin), QByteArray("caf\xE9\r\n\xE0 la carte\r\n"));
    EXPECT_TRUE(prompts.isEmpty());

    // Text the old encoding cannot hold: one question for the run.
    answers = {mrYes};
    // Both writes stand in one document because the question is asked once for each run, not for
    // each file.
    TEditorEntry *entry = compileDocument(
        QStringLiteral("<esiout text=\"\u03a9\" destkind=file filename=latin.txt></esiout>"
                       "<esiout text=\"\u03a9\" destkind=file filename=other.txt></esiout>"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(prompts.size(), 1);
    // Switching rewrites the whole file: the old letters become two bytes each, C3 A9 and C3 A0,
    // and the new one is CE A9. Adding UTF-8 after the old bytes would leave a file of mixed
    // encodings.
    EXPECT_EQ(ReadFile(latin), QByteArray("caf\xC3\xA9\r\n\xC3\xA0 la carte\r\n\xCE\xA9\r\n"));
    EXPECT_EQ(ReadFile(other), QByteArray("na\xC3\xAFve\r\n\xCE\xA9\r\n"));

    // No leaves the file whole.
    const QString third = put(QStringLiteral("third.txt"), "\xFF\r\n");
    answers = {mrNo};
    // This is a new run, so the Yes given before no longer counts.
    run(QStringLiteral("<esiout text=\"\u03a9\" destkind=file filename=third.txt></esiout>"));
    EXPECT_EQ(ReadFile(third), QByteArray("\xFF\r\n"));
    EXPECT_EQ(messages(), QStringList{"Warning: I/O file error while writing results to \"" + third + "\""});
}

TEST_F(EsiElements, TheClipboardGetsTheTextAfterALineBreakOrInstead)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Gives the append a known text to follow.
    clipboard->setText(QStringLiteral("before"));
    form->EsiSecurity = 0; // the clipboard has no guard
    EXPECT_EQ(run(QStringLiteral("<esiout text=x destkind=clipboard></esiout>")), QString());
    // The break goes between the old text and the new, and none follows the new text, unlike an
    // append to a file.
    EXPECT_EQ(clipboard->text(), QStringLiteral("before\r\nx"));
    // The destination is recognized in upper case too.
    run(QStringLiteral("<esiout text=y destkind=CLIPBOARD mode=overwrite></esiout>"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("y"));
    EXPECT_TRUE(messages().isEmpty());
}

// An include may not write into a document that is compiling it.
TEST_F(EsiElements, NoWriteGoesToADocumentBeingCompiled)
{
    const QByteArray outer = "<esifile src=inner.htm></esifile>";
    // Names the document that includes it and overwrites, so a write let through would replace the
    // text that is being compiled.
    src(QStringLiteral("inner.htm"), "<esiout text=x destkind=file filename=outer.htm mode=overwrite></esiout>");
    TEditorEntry *entry = compileDocument(QString::fromLatin1(outer), QStringLiteral("outer.htm"));
    ASSERT_TRUE(entry);
    // The file on disk is as it was; only the document in the editor has changed.
    EXPECT_EQ(ReadFile(doc(QStringLiteral("outer.htm"))), outer);
    // The include itself still works: the line of inner.htm stands in the outer element, with its
    // own element empty.
    EXPECT_EQ(textOf(*entry), QStringLiteral("<esifile src=inner.htm><esiout text=x destkind=file filename=outer.htm "
                                             "mode=overwrite></esiout></esifile>"));
    const QString denied = "Warning: Denied writing to \"" + entry->FileName +
                           "\" since this is the file currently compiled";
    // Looks for the message anywhere in the list, so others beside it do not matter.
    EXPECT_TRUE(messages().contains(denied)) << messages().join(u'|').toStdString();

    // run() raises pages before it names its document, so pages + 1 is the name of the very
    // document holding this element. A document may not write into itself either.
    run(QStringLiteral("<esiout text=x destkind=file filename=page%1.htm></esiout>").arg(pages + 1));
    // 26 is the length of the text compared; the path after it is left out.
    EXPECT_EQ(messages().value(0).left(26), QStringLiteral("Warning: Denied writing to"));
}

} // namespace
