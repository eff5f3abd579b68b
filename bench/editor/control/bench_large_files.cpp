// Opening large HTML files in the editor control: 10, 50 and 100 MB pages, each in
// two shapes (long lines as minified pages have them, and the same markup in
// short lines), measured in one run next to a raw QFile::readAll plus
// QString::fromUtf8 of the same file.
//   load:        LoadFromFile with the HTML scheme in a slot but not active
//   colour:      LoadFromFile with the scheme active, so the full colouring runs
// Counters: x_read_decode (time over the raw read and decode of the same file),
// colour_only_ms and _cpu_ms (the full colouring of the loaded text again, alone,
// into the style arrays its rows have by then), colour_fresh_ms and _cpu_ms (the
// same text coloured alone after a load without colouring, so that its rows get
// their style arrays as a first colouring gives them),
// growth_per_byte (resident growth after load and colouring, per file byte) and
// peak_per_byte (resident peak during the step above its start, per file byte).
// Targets: load at most 2 x the read and decode; growth at most 3.2, peak at
// most 3.5 bytes per file byte; the cost linear in the size.
//
// With ORV_BENCH_HUGE=1 it also opens a 2 GB page and a page that is one 500 MB
// line: each loads, or is refused with a message when the memory it needs is not
// available. Every file is written under the temporary folder and removed at exit.
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "platform/memory_info.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <ctime>
#include <unistd.h>

namespace {

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

enum TShape : int { shShortLines = 0, shLongLines = 1, shOneLine = 2 };

const char *ShapeName(int shape)
{
    return shape == shShortLines ? "short lines" : shape == shLongLines ? "long lines" : "one line";
}

// One paragraph of markup with a link, an entity and a non-ASCII letter; now and
// then a script or a style block.
void AppendMarkup(QByteArray &bytes, std::mt19937 &rng, int paragraph, const char *lineEnd)
{
    if (paragraph % 300 == 0) {
        bytes += "<script type=\"text/javascript\">";
        bytes += lineEnd;
        bytes += "var n = \"a string\"; // count";
        bytes += lineEnd;
        bytes += "function f(a) { return a * 2 + 'x'; }";
        bytes += lineEnd;
        bytes += "</script><style>p.item { color: #336; margin: 0 } /* items */</style>";
        bytes += lineEnd;
        return;
    }
    bytes += "<p class=\"item\">";
    AppendRandomWords(bytes, rng);
    bytes += "<a href=\"x.html\">link</a> &amp; caf\xc3\xa9</p>";
    bytes += lineEnd;
}

// A page of about mb megabytes. Short lines: a line end after each paragraph
// (about 70 bytes a line). Long lines: a line end after about 64 KB. One line: no
// line end at all. Written in pieces, so that a large page needs little memory.
const QString &PageFile(int mb, int shape)
{
    static std::map<std::pair<int, int>, QString> names;
    QString &name = names[{mb, shape}];
    if (!name.isEmpty())
        return name;
    name = Dir().filePath(QStringLiteral("page-%1-%2.html").arg(mb).arg(shape));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    std::mt19937 rng(7);
    const qint64 size = qint64(mb) * 1024 * 1024;
    QByteArray bytes = "<!DOCTYPE html><html><head><title>A page</title></head><body>\n";
    qint64 written = 0;
    qsizetype lineLength = 0;
    for (int paragraph = 1; written + bytes.size() < size; ++paragraph) {
        const qsizetype before = bytes.size();
        AppendMarkup(bytes, rng, paragraph, shape == shShortLines ? "\n" : "");
        lineLength += bytes.size() - before;
        if (shape == shLongLines && lineLength > 64 * 1024) {
            bytes += '\n';
            lineLength = 0;
        }
        if (bytes.size() > (1 << 20)) {
            if (f.write(bytes) != bytes.size())
                std::abort();
            written += bytes.size();
            bytes.clear();
        }
    }
    bytes += "</body></html>\n";
    if (f.write(bytes) != bytes.size() || !f.flush() || fsync(f.handle()) != 0)
        std::abort();
    // On disk and in the page cache before anything is measured.
    f.close();
    QFile warm(name);
    if (!warm.open(QIODevice::ReadOnly))
        std::abort();
    while (!warm.read(1 << 20).isEmpty()) {
    }
    return name;
}

std::unique_ptr<TSyntaxEditor> NewEditor(bool colour)
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(1000, 800);
    editor->SetParser(1, &HtmlScheme());
    editor->SetActiveParser(colour ? 1 : 6); // slot 6 holds no scheme
    return editor;
}


// The resident size at the start of a step, with memory freed before it given back
// and the kernel's peak brought down to it.
struct TStepMemory {
    TStepMemory()
    {
        orv::ReleaseFreeMemory();
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        PeakReset = f.open(QIODevice::WriteOnly) && f.write("5") == 1;
        Start = ProcStatusBytes("VmRSS");
    }
    double Start = 0;
    bool PeakReset = false;
};

// Wall and processor time of a step; on a busy machine the processor time is
// the steadier figure.
struct TStepTime {
    std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
    double Cpu = ThreadSeconds();
    static double ThreadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double WallSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall).count();
    }
    double CpuSeconds() const { return ThreadSeconds() - Cpu; }
};

// The raw read and decode times (wall, processor) of each file, for the ratios.
std::map<QString, std::pair<double, double>> &BaselineSeconds()
{
    static std::map<QString, std::pair<double, double>> seconds;
    return seconds;
}

void SetLabel(benchmark::State &state, const QString &name)
{
    state.SetLabel(QStringLiteral("%1 MB, %2")
                       .arg(double(QFile(name).size()) / (1024.0 * 1024.0), 0, 'f', 1)
                       .arg(QLatin1String(ShapeName(int(state.range(1)))))
                       .toStdString());
}

void BM_ReadAndDecode(benchmark::State &state)
{
    const QString &name = PageFile(int(state.range(0)), int(state.range(1)));
    double wall = 1e9, cpu = 1e9;
    for (auto _ : state) {
        const TStepTime time;
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        QString text = QString::fromUtf8(f.readAll());
        benchmark::DoNotOptimize(text.data());
        wall = std::min(wall, time.WallSeconds());
        cpu = std::min(cpu, time.CpuSeconds());
    }
    BaselineSeconds()[name] = {wall, cpu};
    state.counters["wall_ms"] = wall * 1e3;
    state.counters["cpu_ms"] = cpu * 1e3;
    SetLabel(state, name);
}

void LoadStep(benchmark::State &state, bool colour)
{
    const QString &name = PageFile(int(state.range(0)), int(state.range(1)));
    const double bytes = double(QFile(name).size());
    double wall = 0, cpu = 0, growth = 0, peak = 0, recolour = 0, recolourCpu = 0, fresh = 0, freshCpu = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = NewEditor(colour);
        const TStepMemory memory;
        state.ResumeTiming();
        const TStepTime time;
        editor->LoadFromFile(name);
        wall = time.WallSeconds();
        cpu = time.CpuSeconds();
        state.PauseTiming();
        growth = ProcStatusBytes("VmRSS") - memory.Start;
        peak = memory.PeakReset ? ProcStatusBytes("VmHWM") - memory.Start : -1;
        const TTextStore &store = editor->Store();
        rows = store.RowCount();
        if (colour && !store.RowStyles(store.RowCount() - 1))
            state.SkipWithError("the last row was not coloured");
        if (colour) {
            // The full colouring of the loaded text alone, to set the load beside.
            for (int r = 0; r < store.RowCount(); ++r)
                editor->Store().DropRowStyles(r);
            const TStepTime scan;
            editor->HighlightScan().RescanAll();
            recolour = scan.WallSeconds();
            recolourCpu = scan.CpuSeconds();
        }
        editor.reset();
        if (colour) {
            auto plain = NewEditor(false);
            plain->LoadFromFile(name);
            const TStepTime scan;
            plain->SetActiveParser(1);
            plain->HighlightScan().RescanAll();
            fresh = scan.WallSeconds();
            freshCpu = scan.CpuSeconds();
            const TTextStore &coloured = plain->Store();
            if (!coloured.RowStyles(coloured.RowCount() - 1))
                state.SkipWithError("the last row was not coloured after the load without colouring");
        }
        state.ResumeTiming();
    }
    const auto base = BaselineSeconds().find(name);
    if (base != BaselineSeconds().end()) {
        state.counters["x_read_decode"] = wall / base->second.first;
        state.counters["x_read_decode_cpu"] = cpu / base->second.second;
    }
    state.counters["wall_ms"] = wall * 1e3;
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["growth_per_byte"] = growth / bytes;
    state.counters["peak_per_byte"] = peak / bytes;
    state.counters["rows"] = rows;
    if (colour) {
        state.counters["colour_only_ms"] = recolour * 1e3;
        state.counters["colour_only_cpu_ms"] = recolourCpu * 1e3;
        state.counters["colour_fresh_ms"] = fresh * 1e3;
        state.counters["colour_fresh_cpu_ms"] = freshCpu * 1e3;
    }
    SetLabel(state, name);
}

void BM_Load(benchmark::State &state)
{
    LoadStep(state, false);
}

void BM_LoadAndColour(benchmark::State &state)
{
    LoadStep(state, true);
}

// Files too large for the usual runs: they load, or are refused with a message.
void BM_HugeFile(benchmark::State &state)
{
    if (qEnvironmentVariableIntValue("ORV_BENCH_HUGE") != 1) {
        state.SkipWithError("set ORV_BENCH_HUGE=1 to run");
        return;
    }
    const QString &name = PageFile(int(state.range(0)), int(state.range(1)));
    QString outcome;
    double seconds = 0, growth = 0, peak = 0;
    for (auto _ : state) {
        auto editor = NewEditor(true);
        const TStepMemory memory;
        const TStepTime time;
        try {
            editor->LoadFromFile(name);
            outcome = QStringLiteral("loaded, %1 rows").arg(editor->Store().RowCount());
        } catch (const ESyntaxEditor &e) {
            outcome = QStringLiteral("refused: ") + e.Message();
        }
        seconds = time.WallSeconds();
        growth = ProcStatusBytes("VmRSS") - memory.Start;
        peak = memory.PeakReset ? ProcStatusBytes("VmHWM") - memory.Start : -1;
    }
    const double bytes = double(QFile(name).size());
    state.counters["seconds"] = seconds;
    state.counters["growth_per_byte"] = growth / bytes;
    state.counters["peak_per_byte"] = peak / bytes;
    state.SetLabel(outcome.toStdString());
    QFile::remove(name);
}

void Sizes(benchmark::internal::Benchmark *b)
{
    for (int mb : {10, 50, 100})
        for (int shape : {shLongLines, shShortLines})
            b->Args({mb, shape});
}

} // namespace

BENCHMARK(BM_ReadAndDecode)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Load)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAndColour)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeFile)->Args({2048, shShortLines})->Args({500, shOneLine})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
