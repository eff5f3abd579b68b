// The cell on the last line of a 600 MB CSV file as an "esicsv" element takes it
// from a closed file (cells="0,1": the file's lines read in two passes, the last
// line split into cells), next to `sed -n '$p'` on the same file: the time of each
// and the peak resident size over the size before the element's work.
#include "aids/esi/esi_cells.h"
#include "aids/esi/esi_file_lines.h"
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kCsvBytes = qint64(600) << 20;

// Rows of about 60 bytes; the last one's first cell names itself.
bool writeCsv(const QString &name)
{
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (int i = 0; block.size() < (4 << 20); ++i)
        block += QByteArray::number(1000000 + i) + ",\"Surname, Given\",Some town,12.50,2024-03-05\r\n";
    for (qint64 written = 0; written < kCsvBytes; written += block.size())
        if (out.write(block) != block.size())
            return false;
    return out.write("last-cell,x,y\r\n") > 0;
}

// Resets the peak of the resident size to what is resident now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_LastCsvCell(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("huge.csv"));
    if (!writeCsv(csv)) {
        state.SkipWithError("the CSV file could not be written");
        return;
    }
    // A first read puts the file in the page cache for both.
    {
        QFile warm(csv);
        if (warm.open(QIODevice::ReadOnly))
            while (!warm.read(1 << 20).isEmpty()) {
            }
    }
    double peakOverIdle = 0, seconds = 0;
    int runs = 0;
    QString cell;
    for (auto _ : state) {
        const double idle = ProcStatusBytes("VmRSS");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        orv::TEsiFileLines file;
        orv::TEsiLines lines;
        if (file.Open(csv) && file.Read(0, 0, lines) && !lines.Lines.isEmpty())
            cell = orv::SplitCSVLine(lines.Lines.constLast(), u'"', u',').value(0);
        seconds += clock.nsecsElapsed() / 1e9;
        peakOverIdle = std::max(peakOverIdle, ProcStatusBytes("VmHWM") - idle);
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

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
