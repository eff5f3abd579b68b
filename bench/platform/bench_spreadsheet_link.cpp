// Cells 1,1..10,10 of a large .xlsx and .ods through the spreadsheet link,
// next to decompressing the sheet's entry alone (the least any reader of the
// whole entry pays), in one run; and the last ten rows' cells, which the link
// reaches only by reading the whole sheet.
//
// Argument: the number of rows (ten cells each). Counters: peak_MB is how far
// the process's peak rose above its resident size at the start of the
// benchmark, so a figure that stays put from 50,000 to 500,000 rows is flat.
#include "bench/proc_status.h"
#include "platform/memory_info.h"
#include "platform/spreadsheet_link.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>

namespace {

// Times 100 cell reads through TSpreadsheetLink against plain zip_fread of the same sheet entry,
// on workbooks generated here. The BM_ functions at the end pick a format and a first row and pass
// to readCells or inflateSheet, which get their file from workbook. That writes it on the first
// request through part files and libzip and keeps its path for later runs. The file must exist
// before a TPeak is made, so that building it counts neither as time nor as memory. The folder,
// the list of part files and the workbook paths are static and shared by all benchmarks of the
// run.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes an entry's text a block at a time to a file, so that building a
// large workbook holds no entry whole.
class TPartFile {
public:
    explicit TPartFile(const QString &name) : FFile(folder().filePath(name))
    {
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(FFile.fileName()));
    }
    void Add(const QByteArray &text)
    {
        FBuffer += text;
        // Writes out only past 1 MiB, so the buffer never holds more than that plus one added
        // piece, whatever the number of rows.
        if (FBuffer.size() > (1 << 20))
            flush();
    }
    QString Close()
    {
        // The tail below the threshold is still in the buffer here. The destructor does not write
        // it, so a part must be closed before its name goes to addFile.
        flush();
        FFile.close();
        return FFile.fileName();
    }

private:
    void flush()
    {
        FFile.write(FBuffer);
        FBuffer.clear();
    }
    QFile FFile;
    QByteArray FBuffer;
};

// The part files, deleted once the archive holding them is written.
QStringList &partFiles()
{
    static QStringList files;
    return files;
}

void addFile(zip_t *z, const char *name, const QString &file)
{
    // Listed for deletion in closeZip and not removed here, because libzip reads a file source
    // only when the archive is closed.
    partFiles() << file;
    // Start 0 and length -1 take the file from its first byte to its end.
    zip_source_t *source = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
    if (!source || zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8) < 0)
        qFatal("cannot add %s", name);
}

void addText(zip_t *z, const char *name, const QByteArray &text)
{
    // Slashes become underscores because the part lies directly in the temporary folder:
    // xl/workbook.xml is written as xl_workbook.xml.part.
    TPartFile part(QString::fromLatin1(name).replace(u'/', u'_') + QStringLiteral(".part"));
    part.Add(text);
    addFile(z, name, part.Close());
}

void closeZip(zip_t *z, const QString &path)
{
    // This call does the real work: it reads the part files, compresses them and writes the
    // archive. Only afterwards may the parts be removed. Clearing the list lets the next workbook
    // start with its own parts, some of which reuse the same names.
    if (zip_close(z) != 0)
        qFatal("cannot write %s", qPrintable(path));
    for (const QString &file : std::as_const(partFiles()))
        QFile::remove(file);
    partFiles().clear();
}

zip_t *createZip(const QString &path)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        qFatal("cannot create %s", qPrintable(path));
    return z;
}

// Column A a text of its own for every row (a shared string), B to J numbers.
QString writeXlsx(int rows)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Both parts stay open together, since each row adds a cell line to one and a string to the
    // other. The row count in the names keeps workbooks of different sizes apart.
    TPartFile sheet(QStringLiteral("sheet%1.part").arg(rows)), shared(QStringLiteral("shared%1.part").arg(rows));
    sheet.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet " + ns
              + "><dimension ref=\"A1:J" + QByteArray::number(rows) + "\"/><sheetData>");
    shared.Add("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst " + ns + " count=\""
               + QByteArray::number(rows) + "\">");
    const char letters[] = "ABCDEFGHIJ";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray rn = QByteArray::number(r);
        // The cell holds an index into the shared strings, which counts from 0 while rows count
        // from 1: A1 holds 0 and shows "Item number 1".
        QByteArray row = "<row r=\"" + rn + "\" spans=\"1:10\"><c r=\"A" + rn + "\" t=\"s\"><v>"
                         + QByteArray::number(r - 1) + "</v></c>";
        // Starts at 1 because column A is already written. The values differ from cell to cell but
        // are the same in every run: B1 is (31 + 7) % 100000 with .1 added, so 38.1, and J1 is
        // 94.9.
        for (int c = 1; c < 10; ++c)
            row += QByteArray("<c r=\"") + letters[c] + rn + "\"><v>" + QByteArray::number((r * 31 + c * 7) % 100000)
                   + "." + QByteArray::number(c) + "</v></c>";
        sheet.Add(row + "</row>");
        shared.Add("<si><t>Item number " + rn + "</t></si>");
    }
    sheet.Add("</sheetData></worksheet>");
    shared.Add("</sst>");
    const QString path = folder().filePath(QStringLiteral("rows%1.xlsx").arg(rows));
    zip_t *z = createZip(path);
    addText(z, "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    addText(z, "_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
                + relNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet's rId1 is looked up in xl/_rels/workbook.xml.rels, not in _rels/.rels, which has
    // an rId1 of its own. The ids here and in the next entry must agree, or the sheet cannot be
    // found.
    addText(z, "xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook " + ns
                + "><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"Data\" sheetId=\"1\" "
                  "r:id=\"rId1\"/></sheets></workbook>");
    addText(z, "xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\""
                + relNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + relNs
                + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    addFile(z, "xl/sharedStrings.xml", shared.Close());
    addFile(z, "xl/worksheets/sheet1.xml", sheet.Close());
    closeZip(z, path);
    return path;
}

// The same grid as LibreOffice writes it: a text and nine numbers a row, each
// with its shown text.
QString writeOds(int rows)
{
    const QByteArray ns = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
    TPartFile content(QStringLiteral("content%1.part").arg(rows));
    content.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + ns
                + " office:version=\"1.2\"><office:body><office:spreadsheet><table:table table:name=\"Data\">"
                  "<table:table-column table:number-columns-repeated=\"10\"/>");
    for (int r = 1; r <= rows; ++r) {
        QByteArray row = "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Item number "
                         + QByteArray::number(r) + "</text:p></table:table-cell>";
        for (int c = 1; c < 10; ++c) {
            // The same formula as in writeXlsx, so both formats hold equal numbers and their
            // timings can be compared.
            const QByteArray v = QByteArray::number((r * 31 + c * 7) % 100000) + "." + QByteArray::number(c);
            row += "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v
                   + "</text:p></table:table-cell>";
        }
        content.Add(row + "</table:table-row>");
    }
    // One repeated empty row fills the sheet up to 1,048,576 rows: with 50,000 rows of data it
    // stands for 998,576 more. A reader that expanded it would pay for rows that hold nothing.
    content.Add("<table:table-row table:number-rows-repeated=\"" + QByteArray::number(1048576 - rows)
                + "\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
                  "</table:table></office:spreadsheet></office:body></office:document-content>");
    const QString path = folder().filePath(QStringLiteral("rows%1.ods").arg(rows));
    zip_t *z = createZip(path);
    // Must be the first entry added: OpenDocument wants the mimetype first and uncompressed, and
    // the next call names it by index 0.
    addText(z, "mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    zip_set_file_compression(z, 0, ZIP_CM_STORE, 0);
    addFile(z, "content.xml", content.Close());
    closeZip(z, path);
    return path;
}

const QString &workbook(bool ods, int rows)
{
    static QHash<QPair<bool, int>, QString> files;
    // Creates an empty path for a new pair, which marks the workbook as not yet written. The
    // library may call a benchmark function several times to settle its iteration count, and only
    // the first call pays for the writing. The returned reference points into the hash, so it
    // should not be kept across a call that adds another workbook.
    QString &file = files[{ods, rows}];
    if (file.isEmpty())
        file = ods ? writeOds(rows) : writeXlsx(rows);
    return file;
}

// The process's peak from here on, above its resident size now.
struct TPeak {
    TPeak()
    {
        orv::ReleaseFreeMemory();
        // Writing 5 to clear_refs makes the kernel lower VmHWM to the current resident size.
        // Without that, the mark left by building a workbook or by an earlier benchmark would hide
        // this one's peak.
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        Reset = f.open(QIODevice::WriteOnly) && f.write("5") == 1;
        Start = ProcStatusBytes("VmRSS");
    }
    void Report(benchmark::State &state) const
    {
        // With 60 MiB at the start and a peak of 75 MiB this gives 15. A value of -1 says that the
        // peak could not be reset, so there is no figure to report.
        state.counters["peak_MB"] = Reset ? (ProcStatusBytes("VmHWM") - Start) / (1024.0 * 1024.0) : -1;
    }
    double Start = 0;
    bool Reset = false;
};

void readCells(benchmark::State &state, bool ods, int firstRow)
{
    const QString &file = workbook(ods, int(state.range(0)));
    const TPeak peak;
    qsizetype characters = 0;
    for (auto _ : state) {
        // A new link for each pass, so every iteration pays for connecting and nothing read by the
        // one before is reused.
        orv::TSpreadsheetLink link;
        if (!link.Connect(file)) {
            state.SkipWithError(qPrintable(link.ErrorText()));
            return;
        }
        // Reset in each pass, so the counter shows the text of one pass of 100 cells, not a sum
        // over the iterations.
        characters = 0;
        for (int r = firstRow; r < firstRow + 10; ++r)
            for (int c = 1; c <= 10; ++c) {
                QString text;
                if (!link.Request(QString(), r, c, text)) {
                    state.SkipWithError(qPrintable(link.ErrorText()));
                    return;
                }
                characters += text.size();
            }
        link.Disconnect();
        benchmark::DoNotOptimize(characters);
    }
    // Requests that succeed but give no text would look like a very fast reader, so they count as
    // an error.
    if (characters == 0)
        state.SkipWithError("the cells came back empty");
    state.counters["characters"] = double(characters);
    peak.Report(state);
}

void inflateSheet(benchmark::State &state, bool ods)
{
    const QString &file = workbook(ods, int(state.range(0)));
    const char *entry = ods ? "content.xml" : "xl/worksheets/sheet1.xml";
    const TPeak peak;
    // A fixed 64 KiB buffer, overwritten by each read, keeps the baseline's memory independent of
    // the entry's size.
    std::vector<char> buffer(1 << 16);
    zip_uint64_t total = 0;
    for (auto _ : state) {
        int code = 0;
        zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
        // Null both when the archive did not open and when the entry is not in it, so one test
        // covers the two cases.
        zip_file_t *f = z ? zip_fopen(z, entry, 0) : nullptr;
        if (!f) {
            state.SkipWithError("cannot open the entry");
            if (z)
                zip_discard(z);
            return;
        }
        total = 0;
        // The count is signed because zip_fread returns 0 at the end and a negative number on an
        // error, and either ends the loop.
        for (zip_int64_t n; (n = zip_fread(f, buffer.data(), buffer.size())) > 0;)
            total += zip_uint64_t(n);
        zip_fclose(f);
        // Closes the archive without writing anything, as it was only read.
        zip_discard(z);
        benchmark::DoNotOptimize(total);
    }
    state.counters["entry_MB"] = double(total) / (1024.0 * 1024.0);
    peak.Report(state);
}

void BM_XlsxFirstCells(benchmark::State &state) { readCells(state, false, 1); }
void BM_XlsxInflateSheet(benchmark::State &state) { inflateSheet(state, false); }
// The first of the last ten rows: 50,000 - 9 = 49,991, so rows 49,991 to 50,000 are read.
void BM_XlsxLastCells(benchmark::State &state) { readCells(state, false, int(state.range(0)) - 9); }
void BM_OdsFirstCells(benchmark::State &state) { readCells(state, true, 1); }
void BM_OdsInflateSheet(benchmark::State &state) { inflateSheet(state, true); }
void BM_OdsLastCells(benchmark::State &state) { readCells(state, true, int(state.range(0)) - 9); }

} // namespace

BENCHMARK(BM_XlsxFirstCells)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxInflateSheet)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxLastCells)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsFirstCells)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsInflateSheet)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsLastCells)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
