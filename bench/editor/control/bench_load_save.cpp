// Loading a 50 MB HTML file into an editor control and saving it back, each next
// to, in the same run, QFile::readAll plus QString::fromUtf8 (load) and
// QString::toUtf8 plus a QFile write (save). After each step the peak resident
// size is reported, with the step's own peak and its rise above the resident
// size at its start; bringing the kernel's peak down for a step lowers the
// first figure as well. The plain steps run first.
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "editor/control/syntax_editor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// About 50 MB of HTML in lines ending in LF, written once.
const QString &SourceFile()
{
    static QString name;
    if (name.isEmpty()) {
        name = Dir().filePath("page.html");
        std::mt19937 rng(7);
        QByteArray bytes;
        bytes.reserve(51 * 1024 * 1024);
        bytes += "<!DOCTYPE html>\n<html>\n<body>\n";
        while (bytes.size() < 50 * 1024 * 1024) {
            bytes += "  <p class=\"item\">";
            AppendRandomWords(bytes, rng);
            bytes += "<a href=\"x.html\">link</a> caf\xc3\xa9</p>\n";
        }
        bytes += "</body>\n</html>\n";
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
    return name;
}

void ReportPeak(benchmark::State &state, const TStepPeak &step)
{
    ReportStepPeak(state, step);
    state.counters["file_MB"] = double(QFile(SourceFile()).size()) / (1024.0 * 1024.0);
}

void BM_PlainLoad_ReadAllFromUtf8(benchmark::State &state)
{
    const QString name = SourceFile();
    const TStepPeak step;
    for (auto _ : state) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        QString text = QString::fromUtf8(f.readAll());
        benchmark::DoNotOptimize(text.data());
    }
    ReportPeak(state, step);
}

void BM_PlainSave_ToUtf8Write(benchmark::State &state)
{
    QFile in(SourceFile());
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    const QString text = QString::fromUtf8(in.readAll());
    const QString out = Dir().filePath("plain.html");
    const TStepPeak step;
    for (auto _ : state) {
        const QByteArray bytes = text.toUtf8();
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
    ReportPeak(state, step);
}

void BM_ControlLoad(benchmark::State &state)
{
    const QString name = SourceFile();
    const TStepPeak step;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<TSyntaxEditor>();
        state.ResumeTiming();
        editor->LoadFromFile(name);
        benchmark::DoNotOptimize(editor->GetTextLength());
        state.PauseTiming();
        editor.reset(); // freeing the text is not part of the load
        state.ResumeTiming();
    }
    ReportPeak(state, step);
}

void BM_ControlSave(benchmark::State &state)
{
    TSyntaxEditor editor;
    editor.LoadFromFile(SourceFile());
    const QString out = Dir().filePath("control.html");
    const TStepPeak step;
    for (auto _ : state)
        editor.SaveToFile(out);
    ReportPeak(state, step);
    QFile a(SourceFile()), b(out);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
        state.SkipWithError("the saved file differs from the loaded one");
}

} // namespace

BENCHMARK(BM_PlainLoad_ReadAllFromUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainSave_ToUtf8Write)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ControlLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ControlSave)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
