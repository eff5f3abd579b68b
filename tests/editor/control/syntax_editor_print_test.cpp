/*
 * Prints text from a shown editor control into a PDF in a temporary folder and checks what arrived
 * on the paper. TPrintedEditor holds the control, the printer and the folder: a test loads text,
 * sets print options, prints, then reads the file back through the outside programs pdftotext,
 * pdfinfo and pdftoppm, which must be installed. NumberedRows works on the extracted text and
 * RuleRows on a rendered page, so text and drawn lines are checked apart. The first test needs no
 * printer: it checks how a row is split into pieces.
 */
#include "editor/control/print_rows.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/system_printer.h"
#include "editor/text/syntax_editor_error.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs an outside program and gives what it printed.
QByteArray Run(const QString &program, const QStringList &arguments)
{
    // A failed start, a timeout or a non-zero exit code marks the test as failed but does not stop
    // it: the output, perhaps empty, still goes back to the caller.
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// A shown control, black on white, and a PDF printer of its own.
class TPrintedEditor {
public:
    TPrintedEditor()
    {
        Editor.resize(520, 260);
        Editor.show();
        QApplication::processEvents();
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Pdf());
        Printer.setPageSize(QPageSize(QPageSize::A5));
        Printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }

    // Each print writes this same file, so Pages, PageCount and PageImage tell of the last print
    // only.
    QString Pdf() const { return Dir.filePath(QStringLiteral("out.pdf")); }

    void SetText(const QString &text)
    {
        // One CR stands for one line feed, so the text keeps its length and offsets into it stay
        // valid.
        const QString stored = QString(text).replace(u'\n', u'\r');
        Editor.SetTextMessage(&stored);
        Editor.SetSelection(0, 0);
    }
    // The text loaded from a file, so that the file name is the document title.
    void LoadText(const QString &name, const QString &text)
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        Editor.SetOptions(Editor.Options() | smoTitleAsFilename);
        Editor.LoadFromFile(path);
    }
    void SetPrintOptions(quint32 options)
    {
        const quint32 print = smoPrintWrap | smoPrintLineNos | smoPrintFilename | smoPrintDate | smoPrintPageNos;
        // Only the five print bits are replaced. Other options stay, among them
        // smoTitleAsFilename, which LoadText sets.
        Editor.SetOptions((Editor.Options() & ~print) | options);
    }

    // The pages of the last print, as pdftotext lays them out.
    QStringList Pages() const
    {
        // The -layout switch keeps the columns of the page as blanks in the text; the check that
        // colons line up depends on it.
        const QString text = QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(),
                                                                                   QStringLiteral("-")}));
        // pdftotext ends each page with a form feed, so three pages split into four parts, the
        // last one empty; that one is dropped.
        QStringList pages = text.split(u'\f');
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    int PageCount() const
    {
        const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {Pdf()}));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Page n (from 1) as a picture.
    QImage PageImage(int n) const
    {
        // At 40 dots per inch an A5 page is about 233 by 331 pixels. With -singlefile no page
        // number is added to the name, so the picture is prefix.png, and the next call overwrites
        // it.
        const QString prefix = Dir.filePath(QStringLiteral("page"));
        Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                         QString::number(n), QStringLiteral("-singlefile"), Pdf(), prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

    // Declared first and so destroyed last: the control and the printer are gone before the folder
    // is removed with its files.
    QTemporaryDir Dir;
    TSyntaxEditor Editor;
    QPrinter Printer{QPrinter::HighResolution};
};

QString Lines(int count, const QString &pattern = QStringLiteral("line %1"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << pattern.arg(i);
    return lines.join(u'\n');
}

// The rows of a page picture that are dark across most of its width: the rules.
QList<int> RuleRows(const QImage &page)
{
    QList<int> rows;
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ++dark;
        // Text leaves gaps between its letters and is expected to stay below six tenths of the
        // width, 139 of 233 pixels. A rule two pixels high counts once: with row 20 noted, row 21
        // fails the test 20 < 20.
        if (dark > page.width() * 6 / 10 && (rows.isEmpty() || rows.back() < y - 1))
            rows << y;
    }
    return rows;
}

// The printed numbers of a page: the line number and the column of its colon.
struct TNumberedRow {
    int Number;
    qsizetype Colon;
    QString Text;
};
QList<TNumberedRow> NumberedRows(const QString &page)
{
    QList<TNumberedRow> rows;
    // Only a line that begins with digits and a colon counts, so a footer such as "- 3 -" and the
    // unnumbered further pieces of a wrapped row are passed over. In "  12: abc" the digits end at
    // index 4, where the colon stands.
    static const QRegularExpression numbered(QStringLiteral("^(\\s*)(\\d+):\\s*(.*)$"));
    for (const QString &line : page.split(u'\n')) {
        const QRegularExpressionMatch m = numbered.match(line);
        if (m.hasMatch())
            rows.push_back({m.captured(2).toInt(), m.capturedEnd(2), m.captured(3).trimmed()});
    }
    return rows;
}

} // namespace

TEST(PrintRows, PiecesEndAfterBlanksAndAlwaysHoldACharacter)
{
    TSM_Settings settings;
    settings.TabDefault = 4;
    struct Case {
        const char *name;
        QString text;
        bool hasTab;
        int columns;
        QStringList pieces;
    };
    // The pieces put together give back the whole row. The first nine columns of "aaa bbb  ccc
    // ddd" end just after the two blanks, so no blank opens the next piece. In the tab row of six
    // columns, 6 less 4 leaves pieces of two; with two columns nothing is left, and a piece still
    // takes one character.
    const Case cases[] = {
        {"fits", QStringLiteral("abc def\r"), false, 10, {QStringLiteral("abc def\r")}},
        {"after the last blank, with the blanks after it", QStringLiteral("aaa bbb  ccc ddd"), false, 9,
         {QStringLiteral("aaa bbb  "), QStringLiteral("ccc ddd")}},
        {"no blank: full width", QStringLiteral("abcdefghij\r"), false, 4,
         {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij\r")}},
        {"one column", QStringLiteral("ab c"), false, 1,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" "), QStringLiteral("c")}},
        {"empty row", QStringLiteral("\r"), false, 5, {QStringLiteral("\r")}},
        {"no text at all", QString(), false, 5, {QString()}},
        // Eight columns less a tab of four: the cut comes at four columns.
        {"tab row, blank before the point", QStringLiteral("a\tbcdefg"), true, 8,
         {QStringLiteral("a\t"), QStringLiteral("bcde"), QStringLiteral("fg")}},
        {"tab row without a blank ends where the columns reach the point", QStringLiteral("abcdefghij"), true, 6,
         {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef"), QStringLiteral("gh"),
          QStringLiteral("ij")}},
        {"tab row narrower than a tab", QStringLiteral("\t\tx"), true, 2,
         {QStringLiteral("\t"), QStringLiteral("\t"), QStringLiteral("x")}},
    };
    for (const Case &c : cases) {
        QStringList pieces;
        for (const TPrintPiece &p : SplitPrintRow(c.text, c.hasTab, c.columns, settings)) {
            // A piece of no characters would not bring a caller any nearer to the end of the row,
            // so only empty text may give one.
            EXPECT_TRUE(p.Length > 0 || c.text.isEmpty()) << c.name;
            pieces << c.text.mid(p.Start, p.Length);
        }
        EXPECT_EQ(pieces, c.pieces) << c.name;
    }
    // A large font, line numbers and a narrow page leave no room: still one column.
    EXPECT_EQ(PrintColumns(500, 300, 40), 1);
    // 1000 / 10 is 100, yet 99 columns are expected: the count stays one below the quotient.
    EXPECT_EQ(PrintColumns(0, 1000, 10), 99);
}

TEST(SyntaxEditorPrint, NumbersTitleDateAndPageNumbersOnEveryPageWithTheirRules)
{
    TPrintedEditor p;
    p.LoadText(QStringLiteral("page.htm"), Lines(150));
    p.SetPrintOptions(smoPrintLineNos | smoPrintFilename | smoPrintDate | smoPrintPageNos);
    p.Editor.Print(p.Printer);

    const QStringList pages = p.Pages();
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(p.PageCount(), pages.size());
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Both run on over the page breaks: a row lost or printed twice there puts the count out, and
    // the colon column of the first page binds the later ones.
    int expected = 1;
    qsizetype colon = -1;
    for (int n = 0; n < pages.size(); ++n) {
        const QString &page = pages[n];
        EXPECT_TRUE(page.contains(p.Dir.filePath(QStringLiteral("page.htm")))) << n;
        EXPECT_TRUE(page.contains(today)) << n;
        EXPECT_TRUE(page.contains(QStringLiteral("- %1 -").arg(n + 1))) << n;
        for (const TNumberedRow &row : NumberedRows(page)) {
            EXPECT_EQ(row.Number, expected);
            EXPECT_EQ(row.Text, QStringLiteral("line %1").arg(expected));
            // Right-aligned: every colon stands in the same column.
            if (colon < 0)
                colon = row.Colon;
            EXPECT_EQ(row.Colon, colon) << row.Number;
            ++expected;
        }
        // One rule at the top of the page and one at the bottom, each in the outer quarter: at 331
        // pixels, above 82 and below 248.
        const QList<int> rules = RuleRows(p.PageImage(n + 1));
        ASSERT_EQ(rules.size(), 2) << n;
        const int height = p.PageImage(n + 1).height();
        EXPECT_LT(rules[0], height / 4) << n;
        EXPECT_GT(rules[1], height * 3 / 4) << n;
    }
    EXPECT_EQ(expected, 151);
}

TEST(SyntaxEditorPrint, PrintWrapCutsOrContinuesALongRow)
{
    QStringList words;
    // word0 to word59 with their blanks and " END" come to 413 characters, far more than a line of
    // the page holds. END stands last, so it is printed only if the row goes on.
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QString longLine = words.join(u' ') + QStringLiteral(" END");
    for (const bool wrap : {false, true}) {
        TPrintedEditor p;
        p.SetText(QStringLiteral("first\n") + longLine + QStringLiteral("\nlast"));
        p.SetPrintOptions(smoPrintLineNos | (wrap ? quint32(smoPrintWrap) : 0u));
        p.Editor.Print(p.Printer);
        const QStringList pages = p.Pages();
        ASSERT_EQ(pages.size(), 1) << wrap;
        const QList<TNumberedRow> rows = NumberedRows(pages[0]);
        // Three in both passes: the further pieces of a wrapped row carry no number.
        ASSERT_EQ(rows.size(), 3) << wrap;
        EXPECT_EQ(rows[1].Number, 2);
        EXPECT_EQ(rows[2].Number, 3);
        EXPECT_EQ(rows[2].Text, QStringLiteral("last"));
        EXPECT_EQ(pages[0].contains(QStringLiteral("END")), wrap);
        // The \b on both sides keeps word1 from being found inside word10, and a word split
        // between two pieces would not match.
        if (wrap) {
            // Pieces break after a blank: every word of the row is printed whole.
            for (const QString &word : words)
                EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)))) << word.toStdString();
            const QStringList printed = pages[0].trimmed().split(u'\n');
            EXPECT_GT(printed.size(), 4);
        }
    }
}

TEST(SyntaxEditorPrint, SelectionFromMidLineThreeToTheStartOfLineSixPrintsRowsThreeToFive)
{
    struct Case {
        const char *name;
        quint32 options;
        bool screenWrap;
    };
    const Case cases[] = {
        {"plain", smoPrintLineNos, false},
        {"print wrap", smoPrintLineNos | smoPrintWrap, false},
        {"print wrap and wrapped lines", smoPrintLineNos | smoPrintWrap, true},
    };
    QStringList lines;
    for (int i = 1; i <= 8; ++i) {
        QString line = QStringLiteral("line%1").arg(i);
        // Lines 4 and 5 are long: wrapped on the screen and on the paper.
        if (i == 4 || i == 5)
            for (int w = 0; w < 40; ++w)
                line += QStringLiteral(" long%1x%2").arg(i).arg(w);
        lines << line;
    }
    for (const Case &c : cases) {
        TPrintedEditor p;
        p.SetText(lines.join(u'\n'));
        p.SetPrintOptions(c.options);
        if (c.screenWrap)
            p.Editor.SetWordWrap(true);
        // Makes sure the case tests what it says: only with screen wrap does the store hold more
        // rows than the eight lines.
        ASSERT_EQ(p.Editor.Core().Store().RowCount() > 8, c.screenWrap) << c.name;
        const QString text = p.Editor.Core().Text();
        const qint64 start = text.indexOf(QStringLiteral("line3")) + 2;
        const qint64 end = text.indexOf(QStringLiteral("line6"));
        p.Editor.SetSelection(start, end);
        p.Editor.PrintSelection(p.Printer);

        const QString all = p.Pages().join(QString());
        EXPECT_TRUE(all.contains(QStringLiteral("line3"))) << c.name;
        // Without print wrap the long lines are cut at the paper's edge.
        const bool wrap = c.options & smoPrintWrap;
        EXPECT_TRUE(all.contains(QStringLiteral("long4x0"))) << c.name;
        EXPECT_TRUE(all.contains(QStringLiteral("long5x0"))) << c.name;
        EXPECT_EQ(all.contains(QStringLiteral("long4x39")), wrap) << c.name;
        EXPECT_EQ(all.contains(QStringLiteral("long5x39")), wrap) << c.name;
        EXPECT_FALSE(all.contains(QStringLiteral("line2"))) << c.name;
        EXPECT_FALSE(all.contains(QStringLiteral("line6"))) << c.name;
        QList<int> numbers;
        for (const TNumberedRow &row : NumberedRows(all))
            numbers << row.Number;
        EXPECT_EQ(numbers, (QList<int>{3, 4, 5})) << c.name;
    }
}

TEST(SyntaxEditorPrint, AHugeFontOnASmallPageEnds)
{
    TPrintedEditor p;
    // 30 mm less two margins of 1 mm leaves 28 mm, while 200 points are about 70 mm: not even one
    // line fits. A print that waited for room would not end.
    p.Printer.setPageSize(QPageSize(QSizeF(30, 30), QPageSize::Millimeter));
    p.Printer.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
    QFont font = p.Editor.EditorFont();
    font.setPointSize(200);
    p.Editor.SetEditorFont(font);
    p.SetText(QStringLiteral("ab cd\n\tx"));
    p.SetPrintOptions(smoPrintLineNos | smoPrintWrap | smoPrintFilename | smoPrintPageNos);
    p.Editor.Print(p.Printer);
    // One character a page at most, whatever fits.
    const int pages = p.PageCount();
    // The text has eight characters, counting the line end and the tab, which gives the upper
    // limit of eight pages.
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 8);
}

TEST(SyntaxEditorPrint, AHeaderHandlerReplacesHeaderAndFooter)
{
    TPrintedEditor p;
    p.LoadText(QStringLiteral("titled.htm"), Lines(120));
    p.SetPrintOptions(smoPrintLineNos | smoPrintFilename | smoPrintDate | smoPrintPageNos);
    int calls = 0;
    QRect seen;
    // The handler gets the page rectangle by reference and gives back what is left for the text.
    // The heading is drawn while the height is still the full one. The bottom is cut after the
    // top: of a page 1000 high, 100 go at the top, then a fifth of the remaining 900, 180, at the
    // bottom.
    p.Editor.OnPrintHeaderFooter = [&](TCustomSyntaxEditor &, QPainter *canvas, QRect &rect, bool &transparent) {
        ++calls;
        seen = rect;
        canvas->setPen(Qt::black);
        canvas->drawText(QRect(rect.left(), rect.top(), rect.width(), rect.height() / 10), Qt::AlignCenter,
                         QStringLiteral("CUSTOM HEADER %1").arg(calls));
        rect.setTop(rect.top() + rect.height() / 10);
        rect.setBottom(rect.bottom() - rect.height() / 5);
        transparent = true;
    };
    p.Editor.Print(p.Printer);
    const QStringList pages = p.Pages();
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(calls, pages.size());
    // From the last call: it got the whole page again, so the cuts made in an earlier call do not
    // carry over.
    EXPECT_EQ(seen, QRect(0, 0, p.Printer.width(), p.Printer.height()));
    int expected = 1;
    for (int n = 0; n < pages.size(); ++n) {
        EXPECT_TRUE(pages[n].contains(QStringLiteral("CUSTOM HEADER %1").arg(n + 1))) << n;
        EXPECT_FALSE(pages[n].contains(QStringLiteral("titled.htm"))) << n;
        EXPECT_FALSE(pages[n].contains(QStringLiteral("- %1 -").arg(n + 1))) << n;
        // The options ask for title and page numbers, but with a handler set neither they nor
        // their rules are drawn.
        EXPECT_TRUE(RuleRows(p.PageImage(n + 1)).isEmpty()) << n;
        for (const TNumberedRow &row : NumberedRows(pages[n]))
            EXPECT_EQ(row.Number, expected++);
    }
    EXPECT_EQ(expected, 121);
}

TEST(SyntaxEditorPrint, TheScreenStateComesBackAfterARunAndAfterAFailedStart)
{
    TPrintedEditor p;
    // No focus: no blinking caret in the pictures.
    p.Editor.setFocusPolicy(Qt::NoFocus);
    p.Editor.clearFocus();
    p.SetText(Lines(200, QStringLiteral("row %1 with some text that is long enough to scroll sideways")));
    p.SetPrintOptions(smoPrintLineNos | smoPrintFilename | smoPrintPageNos);
    p.Editor.SetTopRow(40);
    p.Editor.SetLeftColumn(3);
    QApplication::processEvents();
    // Sizes, scroll position and base style as text, so that one comparison covers them all and a
    // failure shows which value differs.
    const auto state = [&] {
        const TDisplayMetrics &m = p.Editor.Metrics();
        const TStyleRecord s0 = p.Editor.Settings().GetStyle(0);
        const QFont *font = p.Editor.Settings().StyleFont(0);
        return QStringList{QString::number(m.CharWidth), QString::number(m.LineHeight),
                           QString::number(m.VisibleColumns), QString::number(m.VisibleRows),
                           QString::number(p.Editor.TopRow()), QString::number(p.Editor.LeftColumn()),
                           QString::number(s0.Foreground), QString::number(s0.Background),
                           font ? QString::number(font->pixelSize()) : QString(),
                           QString::number(p.Editor.verticalScrollBar()->value())};
    };
    const auto picture = [&] {
        QImage image(p.Editor.viewport()->size(), QImage::Format_RGB32);
        p.Editor.viewport()->render(&image);
        return image;
    };
    const QStringList before = state();
    const QImage shown = picture();

    p.Editor.Print(p.Printer);
    EXPECT_FALSE(p.Editor.IsPrinting());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(picture(), shown);

    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the file cannot be created and the print fails at its start.
    // The state has to come back on this path too.
    broken.setOutputFileName(p.Dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    EXPECT_THROW(p.Editor.PrintSelection(broken), ESyntaxEditor);
    EXPECT_FALSE(p.Editor.IsPrinting());
    EXPECT_EQ(p.Editor.Settings().Printing, 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(picture(), shown);
}

TEST(SyntaxEditorPrint, WithoutAPrinterPrintSaysSo)
{
    TPrintedEditor p;
    p.SetText(QStringLiteral("text"));
    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    // Without a file name printing to a file is off, whatever format was set before, so the print
    // has nowhere to go.
    nowhere.setOutputFileName(QString());
    try {
        p.Editor.Print(nowhere);
        FAIL() << "no error";
    } catch (const ESyntaxEditor &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("No printer is installed"))) << error.what();
    }
    EXPECT_FALSE(PrinterAvailable(nowhere));
    EXPECT_FALSE(p.Editor.IsPrinting());
    EXPECT_TRUE(PrinterAvailable(p.Printer));
}
