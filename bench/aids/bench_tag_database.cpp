// The first lookup over a large tagonly.dat (the index read, decoded and put in
// tag order, then searched), next to its floor in the same run: reading the file
// and splitting it into lines alone. Two files: 60 MB of unique names, and 3 M
// lines of a few short names repeated. Targets: within 3 times the floor, a peak
// within 3 times the file's size over idle, repeated names within 1.5 times the
// unique ones.
// Counters: file_MB, peak_MB (the peak resident size over the size before the
// lookup), peak_per_file (the same against the file's size).
#include "aids/tagdb/tag_database.h"
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "platform/tag_file_codec.h"
#include "platform/text_codec.h"
#include "tests/shell/fake_shell_context.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

using namespace orv;

namespace {

// 0: unique names in a scrambled order, about 60 MB; 1: 3 M lines of 1,000
// three-letter names, each a few thousand times.
QByteArray indexBytes(int kind)
{
    QByteArray bytes;
    if (kind == 0) {
        const qint64 lines = 60'000'000 / 21;
        bytes.reserve(qsizetype(lines * 21));
        for (qint64 i = 0; i < lines; ++i) {
            // A step prime to the count visits every number once.
            const qint64 n = (i * 7919) % lines;
            bytes += "\tt" + QByteArray::number(n).rightJustified(8, '0') + "~15~~~~~1\r\n";
        }
    } else {
        bytes.reserve(3'000'000 * 16);
        for (qint64 i = 0; i < 3'000'000; ++i) {
            const int n = int((i * 7919) % 1000);
            const char name[4] = {char('a' + n % 26), char('a' + n / 26 % 26), char('a' + n / 676), 0};
            bytes += QByteArray("\t") + name + "~15~~~~~1\r\n";
        }
    }
    return bytes;
}

struct Setup {
    testing::TFakeShellContext context;
    TTagDatabase db{context};
    int kind = -1;
    qint64 fileBytes = 0;

    Setup()
    {
        QDir().mkpath(context.ConfigDir() + QStringLiteral("tags"));
        QFile::copy(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tag.dat"), context.ConfigDir() + QStringLiteral("tags/tag.dat"));
    }
    QString index() { return context.ConfigDir() + QStringLiteral("tags/tagonly.dat"); }
    void use(int k)
    {
        if (kind == k)
            return;
        kind = k;
        db.Clear();
        QFile f(index());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray bytes = indexBytes(k);
        f.write(bytes);
        fileBytes = bytes.size();
    }
};

std::unique_ptr<Setup> &TheSetup()
{
    static std::unique_ptr<Setup> setup;
    if (!setup)
        setup = std::make_unique<Setup>();
    return setup;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_FirstLookup(benchmark::State &state)
{
    Setup &s = *TheSetup();
    s.use(int(state.range(0)));
    double peak = 0;
    bool found = false;
    for (auto _ : state) {
        state.PauseTiming();
        s.db.Load();
        const double idle = ProcStatusBytes("VmRSS");
        resetPeak();
        state.ResumeTiming();
        // A name that is no tag of tag.dat: the index is read and searched all the same.
        found = s.db.LoadTagDefinition(QStringLiteral("div"), false);
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        peak = std::max(peak, ProcStatusBytes("VmHWM") - idle);
        s.db.Clear();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(s.fileBytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_per_file"] = peak / double(s.fileBytes);
    state.SetLabel(state.range(0) == 0 ? "unique names" : "repeated names");
}
BENCHMARK(BM_FirstLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the file read and split into lines.
void BM_FloorReadAndSplit(benchmark::State &state)
{
    Setup &s = *TheSetup();
    s.use(int(state.range(0)));
    for (auto _ : state) {
        QFile file(s.index());
        file.open(QIODevice::ReadOnly);
        const QStringList lines = SplitTagLines(DecodeText(file.readAll()).text);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetLabel(state.range(0) == 0 ? "unique names" : "repeated names");
}
BENCHMARK(BM_FloorReadAndSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] { TheSetup().reset(); });
}
