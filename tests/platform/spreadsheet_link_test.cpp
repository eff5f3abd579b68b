/*
 * Checks the reading of cells from .ods and .xlsx workbooks by building small files in a temporary
 * folder, connecting a TSpreadsheetLink to them and comparing the text or the error it gives. The
 * fixture owns the folder and pins the default locale, since number texts follow it; its write
 * helpers return the path that goes on to Connect. Its expectCells runs a table of cells through
 * one connection, so the order of the entries is part of the test. Other tests cover refused
 * files, damaged parts, over-long texts and reconnecting, and the last one calls CellNumberText
 * directly, outside the fixture.
 */
#include "platform/spreadsheet_link.h"
#include "platform/spreadsheet_readers.h"

#include "tests/hostile_files.h"
#include "workbook_files.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace orvtest;

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace
// beside QString. Without it a failed comparison would show the string in the library's generic
// form, which is hard to read.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A cell that must be readable: Text is the expected result in UTF-8, with "" for an empty cell.
// An empty Sheet asks for the active sheet, and Row and Column count from 1.
struct TCellCase {
    const char *Sheet;
    int Row, Column;
    const char *Text;
};

class SpreadsheetLinkTest : public ::testing::Test {
protected:
    // The expected number texts use a decimal point. Under a German default locale 0.1 would come
    // out as "0,1" and the tables would fail on such a machine, so the locale is fixed here and
    // put back in TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Only an EXPECT is possible here, because GoogleTest's ASSERT macros need a function
    // returning void. The path is therefore returned even when writing failed, and the test goes
    // on to fail at Connect as well.
    QString write(const QString &name, const TZipEntries &entries)
    {
        const QString file = path(name);
        EXPECT_TRUE(WriteZip(file, entries)) << name.toStdString();
        return file;
    }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when f goes out of scope at the return, so the bytes are on disk
        // before the caller connects to the path.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Every case's cell through one connection, in the order given.
    void expectCells(TSpreadsheetLink &link, const std::vector<TCellCase> &cases)
    {
        for (const TCellCase &c : cases) {
            // The marker shows whether Request really wrote its result. For a cell expected to be
            // empty, a request that returned true without touching the text would leave "<unset>"
            // and fail the comparison.
            QString text = QStringLiteral("<unset>");
            EXPECT_TRUE(link.Request(QString::fromUtf8(c.Sheet), c.Row, c.Column, text))
                << c.Sheet << " " << c.Row << "," << c.Column << ": " << link.ErrorText().toStdString();
            EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Sheet << " " << c.Row << "," << c.Column;
        }
    }

    QTemporaryDir dir;
    // A default-constructed QLocale is a copy of the current default, and the fixture is
    // constructed before SetUp runs, so this holds the locale from before the test.
    QLocale savedLocale;
};

// The order matters when the table runs through one connection: it changes sheets, moves forward
// through Alpha, jumps far past the data and finally asks for row 2 again. Sheet names are written
// in differing case on purpose, as alpha, ALPHA and Alpha must find the same sheet. Cells outside
// the data are empty texts, not errors.
const std::vector<TCellCase> odsCells = {
    {"", 1, 1, "beta one"}, // the active sheet
    {"", 1, 2, "beta two"},
    {"alpha", 1, 1, "a1"},
    {"ALPHA", 1, 2, "2.50"}, // the shown text, not the value
    {"Alpha", 1, 3, ""},
    {"Alpha", 2, 1, "rep"},
    {"Alpha", 2, 2, "rep"},
    {"Alpha", 2, 3, ""},
    {"Alpha", 2, 4, "x"},
    {"Alpha", 4, 2, "rep"}, // the last of three repeated rows
    {"Alpha", 4, 4, "x"},
    {"Alpha", 5, 1, "merged"},
    {"Alpha", 5, 2, ""}, // covered by the merge
    {"Alpha", 5, 3, "after"},
    {"Alpha", 6, 1, "line one\r\nline two"},
    {"Alpha", 6, 2, "a   b\tc\r\nd"},
    {"Alpha", 6, 3, "span x y"},
    {"Alpha", 6, 4, "end"}, // its trailing line break removed
    {"Alpha", 7, 1, "7"},   // a value written without a paragraph
    {"Alpha", 7, 2, "TRUE"},
    {"Alpha", 8, 1, ""},
    {"Alpha", 1000000, 1000, ""},
    {"Alpha", 2000000, 1, ""}, // past the last row
    {"Beta", 1, 1, "beta one"},
    {"Alpha", 2, 1, "rep"}, // back to a row already passed
};

// Like the table above, it ends by going back to earlier rows after a visit to another sheet. Row
// 1048576 and column 16384 are the last ones an .xlsx sheet can have, and still give an empty
// text. The shared texts, inline texts, booleans, errors and formula results take different ways
// through the file but must all arrive as plain text.
const std::vector<TCellCase> xlsxCells = {
    {"", 1, 1, "second sheet"}, // the active sheet
    {"", 1, 2, "shared zero"},
    {"first", 1, 1, "shared zero"},
    {"FIRST", 1, 2, ""},
    {"First", 1, 3, "inline"},
    {"First", 1, 4, "0.1"},
    {"First", 2, 1, ""}, // a row the file leaves out
    {"First", 3, 1, "TRUE"}, // cells out of order in their row
    {"First", 3, 2, "Rich text"}, // runs joined, the phonetic guide left out
    {"First", 3, 3, "FALSE"},
    {"First", 4, 1, "formula text"},
    {"First", 4, 2, "#DIV/0!"},
    {"First", 4, 3, "45292"}, // a date gives its serial number
    {"First", 4, 4, "1234567.89123457"},
    {"First", 5, 1, "two\r\nlines"},
    {"First", 5, 2, "under_x0041_score and\r\nbreak"},
    {"First", 5, 3, "inline\r\nrich"},
    {"First", 5, 4, "end"},
    {"First", 6, 1, ""},
    {"First", 1048576, 16384, ""},
    {"Second", 1, 1, "second sheet"},
    {"First", 1, 3, "inline"}, // back to a row already passed
    {"First", 4, 1, "formula text"},
};

TEST_F(SpreadsheetLinkTest, OdsCells)
{
    TSpreadsheetLink link;
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.ods"), OdsSample()))) << link.ErrorText().toStdString();
    expectCells(link, odsCells);
}

TEST_F(SpreadsheetLinkTest, XlsxCells)
{
    TSpreadsheetLink link;
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.xlsx"), XlsxSample()))) << link.ErrorText().toStdString();
    expectCells(link, xlsxCells);
}

// Each cell in a connection of its own, as an element's ranges ask for them:
// no request leans on what an earlier one read.
TEST_F(SpreadsheetLinkTest, EachCellFreshlyConnected)
{
    const QString ods = write(QStringLiteral("book.ods"), OdsSample());
    const QString xlsx = write(QStringLiteral("book.xlsx"), XlsxSample());
    // Both pairs must have the same type for the braced list to deduce, and the list holds copies
    // of the two tables.
    for (const auto &[file, cases] : {std::pair{ods, odsCells}, std::pair{xlsx, xlsxCells}})
        for (const TCellCase &c : cases) {
            TSpreadsheetLink link;
            ASSERT_TRUE(link.Connect(file));
            expectCells(link, {c});
            link.Disconnect();
        }
}

// Rows passed over on the way to a later one are read again when asked for.
TEST_F(SpreadsheetLinkTest, PassedRowsReadAgain)
{
    // The requests jump back and forth, rows 6, 3, 1, 7 and 5 for the .ods, so both directions are
    // tried on one connection. Row 3 is the middle one of the repeated rows 2 to 4, which must be
    // found from behind as well. The second Connect replaces the first workbook without a
    // Disconnect between them.
    TSpreadsheetLink link;
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.ods"), OdsSample())));
    expectCells(link, {{"Alpha", 6, 1, "line one\r\nline two"}, {"Alpha", 3, 4, "x"}, {"Alpha", 1, 1, "a1"},
                       {"Alpha", 7, 2, "TRUE"}, {"Alpha", 5, 3, "after"}});
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.xlsx"), XlsxSample())));
    expectCells(link, {{"First", 5, 1, "two\r\nlines"}, {"First", 3, 2, "Rich text"}, {"First", 2, 1, ""},
                       {"First", 4, 4, "1234567.89123457"}, {"First", 1, 3, "inline"}});
}

TEST_F(SpreadsheetLinkTest, ActiveSheetFallsBackToTheFirst)
{
    struct Case {
        const char *Name;
        TZipEntries Entries;
        const char *Text;
    };
    // An active sheet that is not given, is unknown or lies out of range means the first sheet in
    // file order. The first entry puts Beta before Alpha, so its answer is "beta one" and shows
    // that order counts, not the name. Index 7 with only two sheets falls back the same way, while
    // index 0 is the plain case to compare with.
    const Case cases[] = {
        {"no_settings.ods", OdsEntries(OdsSampleBeta() + OdsSampleAlpha()), "beta one"},
        {"unknown_active.ods", OdsEntries(OdsSampleAlpha() + OdsSampleBeta(), "Gamma"), "a1"},
        {"active_first.xlsx",
         XlsxEntries({{"First", XlsxSampleFirst()}, {"Second", XlsxSampleSecond()}}, XlsxSampleShared(), 0),
         "shared zero"},
        {"active_out_of_range.xlsx",
         XlsxEntries({{"First", XlsxSampleFirst()}, {"Second", XlsxSampleSecond()}}, XlsxSampleShared(), 7),
         "shared zero"},
    };
    for (const Case &c : cases) {
        TSpreadsheetLink link;
        ASSERT_TRUE(link.Connect(write(QString::fromUtf8(c.Name), c.Entries))) << c.Name;
        expectCells(link, {{"", 1, 1, c.Text}});
    }
}

TEST_F(SpreadsheetLinkTest, TrailingLineBreakKeptWhenAsked)
{
    // The constructor argument turns off the removal of the last line break: cell 6,4 gives
    // "end\r\n" here but "end" in the table for a default link. Breaks inside a text are the same
    // in both modes, as cell 6,1 shows. The setting belongs to the link and holds across the
    // second Connect.
    TSpreadsheetLink link(false);
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.ods"), OdsSample())));
    expectCells(link, {{"Alpha", 6, 4, "end\r\n"}, {"Alpha", 6, 1, "line one\r\nline two"}});
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.xlsx"), XlsxSample())));
    expectCells(link, {{"First", 5, 4, "end\r\n"}});
}

// The file name reaches nothing but the file system: quotes, brackets and a
// spreadsheet command in it are only characters of the name.
TEST_F(SpreadsheetLinkTest, FileNameIsOnlyAPath)
{
    // The sheet is asked for by name afterwards, so the test shows that the right file was opened
    // and read, not merely that Connect returned true.
    const QString name = QStringLiteral("x\"]; [RUN(\"macro\")] [OPEN(\"other.xlsx\")] ü.xlsx");
    TSpreadsheetLink link;
    ASSERT_TRUE(link.Connect(write(name, XlsxSample()))) << link.ErrorText().toStdString();
    expectCells(link, {{"Second", 1, 1, "second sheet"}});
}

TEST_F(SpreadsheetLinkTest, ConnectRefusesWhatIsNoWorkbook)
{
    // The bytes of a good workbook, for cutting in half below. A zip keeps its directory at the
    // end, so the first half still begins like a zip but has lost the list of its entries.
    const QByteArray xlsx = [&] {
        QFile f(write(QStringLiteral("whole.xlsx"), XlsxSample()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx"));
    struct Case {
        const char *Name;
        QString File;
        const char *Reason; // a part of the reason given
    };
    // The entries fail at different depths: at the name itself, at the kind of file, at the first
    // bytes, at the zip structure, and last at parts inside a sound zip that are missing,
    // malformed or without any sheet. Those that alter a sample replace one part and keep the
    // rest, so the reason must come from that part.
    const Case cases[] = {
        {"empty name", QString(), "No workbook file"},
        {"missing", path(QStringLiteral("missing.xlsx")), "does not exist"},
        {"folder", path(QStringLiteral("folder.xlsx")), "is not a file"},
        {"xls", writeBytes(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')),
         ".xls"},
        {"text", writeBytes(QStringLiteral("notes.xlsx"), "name,value\r\nA,1\r\n"), "not a workbook"},
        {"empty file", writeBytes(QStringLiteral("empty.ods"), QByteArray()), "not a workbook"},
        {"truncated zip", writeBytes(QStringLiteral("cut.xlsx"), xlsx.left(xlsx.size() / 2)), "cut short"},
        {"other zip",
         write(QStringLiteral("other.zip"), {{QStringLiteral("readme.txt"), "hello"}}),
         "holds no .ods or .xlsx"},
        {"text document",
         write(QStringLiteral("letter.ods"),
               {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                {QStringLiteral("content.xml"), "<x/>"}}),
         "not a spreadsheet"},
        {"bad workbook xml",
         write(QStringLiteral("badxml.xlsx"),
               [] {
                   TZipEntries e = XlsxSample();
                   for (auto &[name, bytes] : e)
                       if (name == QLatin1String("xl/workbook.xml"))
                           bytes = "<workbook><sheets><sheet name=\"a\"</sheets>";
                   return e;
               }()),
         "not well-formed"},
        {"bad relationships xml",
         write(QStringLiteral("badrels.xlsx"),
               [] {
                   TZipEntries e = XlsxSample();
                   for (auto &[name, bytes] : e)
                       if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
                           bytes = "<Relationships><Relationship Id=\"rId1\" & </Relationships>";
                   return e;
               }()),
         "not well-formed"},
        {"no workbook part", write(QStringLiteral("nobook.xlsx"), {{QStringLiteral("[Content_Types].xml"), "<Types/>"}}),
         "no part \"xl/workbook.xml\""},
        {"no sheets", write(QStringLiteral("nosheets.xlsx"), XlsxEntries({}, "", 0)), "no sheets"},
        {"bad content xml",
         write(QStringLiteral("badxml.ods"),
               {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                {QStringLiteral("content.xml"), "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:"
                                                "xmlns:office:1.0\"><office:body><office:spreadsheet><table:table"}}),
         "not well-formed"},
        {"bad settings xml",
         write(QStringLiteral("badsettings.ods"),
               [] {
                   TZipEntries e = OdsSample();
                   for (auto &[name, bytes] : e)
                       if (name == QLatin1String("settings.xml"))
                           bytes = "<office:document-settings><<";
                   return e;
               }()),
         "not well-formed"},
        {"no content", write(QStringLiteral("nocontent.ods"),
                             {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"}}),
         "\"content.xml\" is missing"},
        {"no tables", write(QStringLiteral("notables.ods"), OdsEntries("")), "no sheets"},
    };
    // After a refusal the link must be as good as new: not connected, a reason in ErrorText,
    // Request failing too, and Disconnect harmless.
    for (const Case &c : cases) {
        TSpreadsheetLink link;
        EXPECT_FALSE(link.Connect(c.File)) << c.Name;
        EXPECT_FALSE(link.Connected()) << c.Name;
        // Checked before the Request below, which fails as well and could set a reason of its own.
        EXPECT_TRUE(link.ErrorText().contains(QString::fromUtf8(c.Reason))) << c.Name << ": " << link.ErrorText().toStdString();
        QString text;
        EXPECT_FALSE(link.Request(QString(), 1, 1, text)) << c.Name;
        link.Disconnect();
    }
}

// A pipe, a link to a device and a folder are refused unopened; a 3 GB file is
// judged by its first bytes, at once.
TEST_F(SpreadsheetLinkTest, ConnectAnswersHostileFilesAtOnce)
{
    for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("book"), QStringLiteral(".xlsx"))) {
        SCOPED_TRACE(hostile.Kind);
        TSpreadsheetLink link;
        EXPECT_FALSE(link.Connect(hostile.Name));
        // The large file is an ordinary one and is refused for its content; the others are refused
        // for what they are, so their reason is the one a folder gets.
        EXPECT_TRUE(link.ErrorText().contains(hostile.Large ? QLatin1String("not a workbook") : QLatin1String("is not a file")))
            << link.ErrorText().toStdString();
    }
}

TEST_F(SpreadsheetLinkTest, RequestFailsWithAReason)
{
    // Row 1 is sound. In row 2, A2 asks for shared string 9 although the list holds just one, and
    // B2 gives a letter where the index belongs. Row 3 breaks off inside a closing tag, so only a
    // request that reads that far meets it.
    const QByteArray brokenRows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>fine</t></is></c></row>"
                                  "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>9</v></c><c r=\"B2\" t=\"s\"><v>x</v></c></row>"
                                  "<row r=\"3\"><c r=\"A3\"><v>1</v></c";
    // The sheet is cut where its rows end, which leaves the broken tag as the last bytes of the
    // part.
    const QString xlsx = write(QStringLiteral("damaged.xlsx"),
                               XlsxEntries({{"Sheet1", XlsxSheet(brokenRows).left(XlsxSheet(brokenRows).indexOf("</sheetData>"))}},
                                           "<si><t>only</t></si>", 0));
    // The first row can be read; the second closes a paragraph with the wrong tag, which makes the
    // XML malformed from there on.
    const QString ods = write(QStringLiteral("damaged.ods"),
                              OdsEntries("<table:table table:name=\"S\"><table:table-row><table:table-cell><text:p>fine"
                                         "</text:p></table:table-cell></table:table-row><table:table-row><table:table-cell>"
                                         "<text:p>bro</text:x></table:table-cell></table:table-row></table:table>"));
    // Three runs of 2000000000 spaces ask for 6000000000 characters from a few bytes of XML. The
    // sum does not fit 32 bits, so a length counted in an int would overflow before it was
    // compared with the limit.
    const QString spaces = write(QStringLiteral("spaces.ods"),
                                 OdsEntries("<table:table table:name=\"S\"><table:table-row><table:table-cell><text:p>"
                                            + QByteArray("<text:s text:c=\"2000000000\"/>").repeated(3)
                                            + "</text:p></table:table-cell></table:table-row></table:table>"));
    struct Case {
        QString File;
        const char *Sheet;
        int Row, Column;
        const char *Reason;
    };
    // A Reason of nullptr means that the request succeeds. For sheet T the damaged file reports
    // the damage, as the search cannot get past it, while the file of long spaces reports a
    // missing sheet: the over-long text matters only to a request for its own cell.
    const Case cases[] = {
        {xlsx, "", 1, 1, nullptr},
        {xlsx, "", 2, 1, "shared string 9"},
        {xlsx, "", 2, 2, "by no number"},
        {xlsx, "", 3, 1, "not well-formed"},
        {xlsx, "", 1, 1, nullptr}, // the stream is read anew
        {xlsx, "Sheet2", 1, 1, "no sheet \"Sheet2\""},
        {xlsx, "", 0, 1, "count from 1"},
        {xlsx, "", 1, -3, "count from 1"},
        {ods, "", 1, 1, nullptr},
        {ods, "s", 2, 1, "not well-formed"},
        {ods, "T", 1, 1, "not well-formed"}, // the search for it reads through the damage
        {spaces, "T", 1, 1, "no sheet \"T\""},
        {spaces, "", 1, 1, "is longer than 16777216 characters"},
    };
    for (const Case &c : cases) {
        // Each case gets its own link, so none depends on how far an earlier one had read.
        TSpreadsheetLink link;
        ASSERT_TRUE(link.Connect(c.File)) << link.ErrorText().toStdString();
        QString text = QStringLiteral("<unset>");
        const bool ok = link.Request(QString::fromUtf8(c.Sheet), c.Row, c.Column, text);
        if (!c.Reason) {
            EXPECT_TRUE(ok) << link.ErrorText().toStdString();
            EXPECT_EQ(text, QStringLiteral("fine"));
            continue;
        }
        EXPECT_FALSE(ok) << c.Row << "," << c.Column;
        // Starting from "<unset>", an empty text proves that a failed request clears the result
        // and does not leave the caller's old one standing.
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(link.ErrorText().contains(QString::fromUtf8(c.Reason)))
            << c.Row << "," << c.Column << ": " << link.ErrorText().toStdString();
        EXPECT_TRUE(link.Connected()); // a failed request leaves the link connected
    }
}

// A text past the cell limit, whichever way the file holds it, is refused by
// the cell's name without being gathered whole; the cells after it still read.
TEST_F(SpreadsheetLinkTest, ATextPastTheLimitRefusesOnlyItsCell)
{
    // One character past the limit is the shortest text that must be refused.
    const QByteArray huge(MaxCellText + 1, 'x');
    // A1 holds the long text in the cell itself, and C1 holds it through shared string 0. B1 and
    // D1 stand right behind them, to show that reading finds its place again after a text was
    // dropped. D1 also needs string 1, which follows the long one in the shared list.
    const QByteArray row = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + huge +
                           "</t></is></c><c r=\"B1\"><v>42</v></c><c r=\"C1\" t=\"s\"><v>0</v></c>"
                           "<c r=\"D1\" t=\"s\"><v>1</v></c></row>";
    const QString xlsx = write(QStringLiteral("long.xlsx"),
                               XlsxEntries({{"Sheet1", XlsxSheet(row)}}, "<si><t>" + huge + "</t></si><si><t>after</t></si>", 0));
    const QString ods = write(QStringLiteral("long.ods"),
                              OdsEntries("<table:table table:name=\"S\"><table:table-row><table:table-cell><text:p>" +
                                         huge + "</text:p></table:table-cell><table:table-cell><text:p>42</text:p>"
                                         "</table:table-cell></table:table-row></table:table>"));
    struct Case {
        QString File;
        int Row, Column;
        const char *Text;   // nullptr: refused
        const char *Reason;
    };
    // C1 is asked for twice, with D1 read in between: the refusal must repeat with the same
    // message and not turn into an empty or shortened text.
    const Case cases[] = {
        {xlsx, 1, 1, nullptr, "The text of cell A1 of sheet \"Sheet1\" is longer than 16777216 characters"},
        {xlsx, 1, 2, "42", ""},
        {xlsx, 1, 3, nullptr, "The text of cell C1 of sheet \"Sheet1\" is longer than 16777216 characters"},
        {xlsx, 1, 4, "after", ""},
        {xlsx, 1, 3, nullptr, "The text of cell C1 of sheet \"Sheet1\" is longer than 16777216 characters"},
        {ods, 1, 1, nullptr, "The text of cell A1 of sheet \"S\" is longer than 16777216 characters"},
        {ods, 1, 2, "42", ""},
    };
    // On one link, then each request on a link of its own: the first request on
    // a link reaches its cell past the cut ones.
    for (const bool fresh : {false, true}) {
        TSpreadsheetLink link;
        QString connected;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Column) + (fresh ? " on a fresh link" : ""));
            // In the first round the link reconnects only when the file changes, so the cells of
            // one file share a connection. In the second it reconnects for each case, which drops
            // whatever was read before.
            if (fresh || connected != c.File) {
                ASSERT_TRUE(link.Connect(c.File)) << link.ErrorText().toStdString();
                connected = c.File;
            }
            QString text = QStringLiteral("<unset>");
            const bool ok = link.Request(QString(), c.Row, c.Column, text);
            if (c.Text) {
                EXPECT_TRUE(ok) << link.ErrorText().toStdString();
                EXPECT_EQ(text, QString::fromUtf8(c.Text));
            } else {
                EXPECT_FALSE(ok);
                EXPECT_TRUE(text.isEmpty());
                // The whole message is compared, so the cell's name has to be right too: row 1,
                // column 3 must be reported as C1.
                EXPECT_EQ(link.ErrorText(), QString::fromUtf8(c.Reason));
            }
        }
    }
}

// Damaged compressed data in the sheet's entry: the request reports it and
// reading on gives the same answer, never a crash.
TEST_F(SpreadsheetLinkTest, DamagedEntryData)
{
    // The rows are many, so that row 1 and row 20000 lie far apart, and their values vary: row 1
    // holds 7919, row 13 holds 102947 % 100003 = 2944. The largest product, 20000 * 7919 =
    // 158380000, fits an int.
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>"
                + QByteArray::number(r * 7919 % 100003) + "</v></c></row>";
    const QString file = write(QStringLiteral("big.xlsx"), XlsxEntries({{"S", XlsxSheet(rows)}}, "", 0));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The 64 bytes in the middle of the file are changed, each one for certain, since XOR with a
    // mask other than zero never gives the same byte back. The start of the sheet and the zip's
    // directory at the end stay whole, so Connect and row 1 still work.
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    // The bytes are written over the old ones at the same length, which keeps the offsets in the
    // zip's directory right.
    f.seek(0);
    f.write(bytes);
    f.close();

    TSpreadsheetLink link;
    ASSERT_TRUE(link.Connect(file)) << link.ErrorText().toStdString();
    QString text;
    EXPECT_TRUE(link.Request(QString(), 1, 1, text));
    EXPECT_EQ(text, QStringLiteral("7919"));
    EXPECT_FALSE(link.Request(QString(), 20000, 1, text));
    EXPECT_FALSE(link.ErrorText().isEmpty());
    // Kept to compare with the second attempt: asking again after a failure must give the same
    // reason, whatever state the first attempt left the stream in.
    const QString reason = link.ErrorText();
    EXPECT_FALSE(link.Request(QString(), 20000, 1, text));
    EXPECT_EQ(link.ErrorText(), reason);
}

TEST_F(SpreadsheetLinkTest, DisconnectAndReconnect)
{
    TSpreadsheetLink link;
    link.Disconnect(); // not connected: nothing to do
    QString text;
    EXPECT_FALSE(link.Request(QString(), 1, 1, text));
    EXPECT_TRUE(link.ErrorText().contains(QLatin1String("No workbook")));
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.ods"), OdsSample())));
    // Connecting while connected replaces the workbook; the check below would find "beta one" if
    // the .ods were still the one being read.
    ASSERT_TRUE(link.Connect(write(QStringLiteral("book.xlsx"), XlsxSample())));
    expectCells(link, {{"", 1, 1, "second sheet"}});
    EXPECT_FALSE(link.Connect(path(QStringLiteral("missing.ods"))));
    EXPECT_FALSE(link.Connected()); // the old workbook is not kept on a failed connect
    link.Disconnect();
    link.Disconnect();
}

// Numbers are rounded to fifteen significant digits and then written as short as possible: 0.1 +
// 0.2 is stored as slightly more than 0.3 and gives "0.3". Negative zero loses its sign, there are
// no group separators, and exponents carry no leading zeros, as in 1.5E-7. The locale changes only
// the decimal sign.
TEST(SpreadsheetNumbers, ShortestFormOfFifteenDigits)
{
    // This test has no fixture to restore the locale, so it does so itself. The checks in the loop
    // are EXPECTs for that reason too: an ASSERT would return early and leave a changed locale to
    // later tests.
    const QLocale saved;
    struct Case {
        double Value;
        const char *English, *German;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3", "0,3"},
        {100, "100", "100"},
        {-2.5, "-2.5", "-2,5"},
        {-0.0, "0", "0"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345678.0, "1.23456789012346E+17", "1,23456789012346E+17"},
        {1e20, "1E+20", "1E+20"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {45292, "45292", "45292"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(CellNumberText(c.Value), QString::fromUtf8(c.English)) << c.English;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(CellNumberText(c.Value), QString::fromUtf8(c.German)) << c.German;
    }
    QLocale::setDefault(saved);
}

} // namespace
