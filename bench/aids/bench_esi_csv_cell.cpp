// The cell on the last line of a 600 MB CSV file as an "esicsv" element takes it
// from a closed file (cells="0,1": the file's lines read in two passes, the last
// line split into cells), next to `sed -n '$p'` on the same file: the time of each
// and the peak resident size over the size before the element's work.
//
// The same for one cell of a 100 MB CSV file in UTF-16, next to reading the file
// once; and a workbook cell whose shared string is 600 MB long, which the link
// refuses: the time to the refusal and the peak over idle.
#include "aids/esi/esi_cells.h"
#include "aids/esi/esi_file_lines.h"
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "platform/spreadsheet_link.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <zip.h>

namespace {

constexpr qint64 kCsvBytes = qint64(600) << 20;
constexpr qint64 kUtf16Bytes = qint64(100) << 20;

// Rows of about 60 characters up to size bytes, in UTF-8 or in UTF-16
// (little-endian, with its mark); the last one's first cell names itself.
bool writeCsv(const QString &name, qint64 size, bool utf16)
{
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const auto encoded = [utf16](const QString &text) {
        return utf16 ? QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2) : text.toUtf8();
    };
    QString rows;
    for (int i = 0; rows.size() < (2 << 20); ++i)
        rows += QString::number(1000000 + i) + QStringLiteral(",\"Surname, Given\",Some town,12.50,2024-03-05\r\n");
    const QByteArray block = encoded(rows);
    if (utf16 && out.write("\xFF\xFE", 2) != 2)
        return false;
    for (qint64 written = 0; written < size; written += block.size())
        if (out.write(block) != block.size())
            return false;
    return out.write(encoded(QStringLiteral("last-cell,x,y\r\n"))) > 0;
}

// Resets the peak of the resident size to what is resident now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// One run of the element's work on the closed file: its seconds, and the peak
// resident size over the size before it.
struct TCellRun {
    double Seconds = 0, PeakOverIdle = 0;
    QString Cell;
};
TCellRun lastCell(const QString &csv)
{
    TCellRun run;
    const double idle = ProcStatusBytes("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    orv::TEsiFileLines file;
    orv::TEsiLines lines;
    if (file.Open(csv) && file.Read(0, 0, lines) && !lines.Lines.isEmpty())
        run.Cell = orv::SplitCSVLine(lines.Lines.constLast(), u'"', u',').value(0);
    run.Seconds = clock.nsecsElapsed() / 1e9;
    run.PeakOverIdle = ProcStatusBytes("VmHWM") - idle;
    return run;
}

// The seconds of reading the file once, the least any reader of its last line pays.
double readOnce(const QString &csv)
{
    QElapsedTimer clock;
    clock.start();
    QFile whole(csv);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    if (whole.open(QIODevice::ReadOnly))
        while (whole.read(buffer.data(), buffer.size()) > 0) {
        }
    return clock.nsecsElapsed() / 1e9;
}

void BM_LastCsvCell(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("huge.csv"));
    if (!writeCsv(csv, kCsvBytes, false)) {
        state.SkipWithError("the CSV file could not be written");
        return;
    }
    // A first read puts the file in the page cache for both.
    readOnce(csv);
    double peakOverIdle = 0, seconds = 0;
    int runs = 0;
    QString cell;
    for (auto _ : state) {
        const TCellRun run = lastCell(csv);
        seconds += run.Seconds;
        peakOverIdle = std::max(peakOverIdle, run.PeakOverIdle);
        cell = run.Cell;
        ++runs;
    }
    double sedSeconds = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess sed;
        sed.start(QStringLiteral("sed"), {QStringLiteral("-n"), QStringLiteral("$p"), csv});
        sed.waitForFinished(-1);
        sedSeconds += clock.nsecsElapsed() / 1e9;
    }
    const double perRun = runs > 0 ? seconds / runs : 0;
    sedSeconds = runs > 0 ? sedSeconds / runs : 0;
    state.counters["csv_MB"] = double(QFileInfo(csv).size()) / (1 << 20);
    state.counters["peak_over_idle_MB"] = peakOverIdle / (1 << 20);
    state.counters["element_s"] = perRun;
    state.counters["sed_s"] = sedSeconds;
    state.counters["time_vs_sed"] = sedSeconds > 0 ? perRun / sedSeconds : 0;
    state.counters["cell_found"] = cell == u"last-cell" ? 1 : 0;
}
BENCHMARK(BM_LastCsvCell)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Utf16CsvCell(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("wide.csv"));
    if (!writeCsv(csv, kUtf16Bytes, true)) {
        state.SkipWithError("the CSV file could not be written");
        return;
    }
    double readSeconds = 0, seconds = 0, peakOverIdle = 0;
    int runs = 0;
    QString cell;
    for (auto _ : state) {
        readSeconds += readOnce(csv);
        const TCellRun run = lastCell(csv);
        seconds += run.Seconds;
        peakOverIdle = std::max(peakOverIdle, run.PeakOverIdle);
        cell = run.Cell;
        ++runs;
    }
    state.counters["csv_MB"] = double(QFileInfo(csv).size()) / (1 << 20);
    state.counters["peak_over_idle_MB"] = peakOverIdle / (1 << 20);
    state.counters["element_s"] = runs > 0 ? seconds / runs : 0;
    state.counters["read_s"] = runs > 0 ? readSeconds / runs : 0;
    state.counters["time_vs_read"] = readSeconds > 0 ? seconds / readSeconds : 0;
    state.counters["cell_found"] = cell == u"last-cell" ? 1 : 0;
}
BENCHMARK(BM_Utf16CsvCell)->Iterations(3)->Unit(benchmark::kMillisecond);

// An .xlsx whose shared string 0 is 600 MB of one letter (a few hundred KB
// compressed) and whose A1 refers to it; B1 holds 42.
bool writeHugeStringWorkbook(const QString &folder, const QString &name)
{
    const QString shared = folder + QStringLiteral("/sharedStrings.xml");
    {
        QFile out(shared);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/"
                  "spreadsheetml/2006/main\"><si><t>");
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 600; ++i)
            if (out.write(block) != block.size())
                return false;
        out.write("</t></si></sst>");
    }
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(name).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    const auto text = [z](const char *entry, const QByteArray &bytes) {
        char *copy = static_cast<char *>(malloc(size_t(bytes.size())));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *source = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
        zip_file_add(z, entry, source, ZIP_FL_ENC_UTF_8);
    };
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel + "\"";
    text("[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                "content-types\"/>");
    text("_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    text("xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + main +
                                "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    text("xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    text("xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + main +
                                         "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\">"
                                         "<v>42</v></c></row></sheetData></worksheet>");
    zip_source_t *source = zip_source_file(z, QFile::encodeName(shared).constData(), 0, -1);
    zip_file_add(z, "xl/sharedStrings.xml", source, ZIP_FL_ENC_UTF_8);
    const bool ok = zip_close(z) == 0;
    QFile::remove(shared);
    return ok;
}

void BM_HugeWorkbookStringRefused(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("huge.xlsx"));
    if (!writeHugeStringWorkbook(folder.path(), book)) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    double seconds = 0, peakOverIdle = 0;
    int runs = 0;
    bool refused = false, next = false;
    for (auto _ : state) {
        const double idle = ProcStatusBytes("VmRSS");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        orv::TSpreadsheetLink link;
        QString text;
        refused = link.Connect(book) && !link.Request(QString(), 1, 1, text) &&
                  link.ErrorText().contains(QStringLiteral("longer than"));
        seconds += clock.nsecsElapsed() / 1e9;
        peakOverIdle = std::max(peakOverIdle, ProcStatusBytes("VmHWM") - idle);
        next = link.Request(QString(), 1, 2, text) && text == u"42";
        ++runs;
    }
    state.counters["workbook_KB"] = double(QFileInfo(book).size()) / 1024;
    state.counters["refusal_s"] = runs > 0 ? seconds / runs : 0;
    state.counters["peak_over_idle_MB"] = peakOverIdle / (1 << 20);
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["next_cell_read"] = next ? 1 : 0;
}
BENCHMARK(BM_HugeWorkbookStringRefused)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
