// The editor control on minified pages (the corpus bench/make_minified_corpus.sh
// builds, read from ORV_MINIFIED_CORPUS; the benchmarks skip without it), each
// step beside its floor or its target in the same run:
//   keys typed one by one through key events in the middle of a line of 1, 10
//   and 50 MB and of the third line of the page of 50 MB in 5 lines, where
//   inline script, style sheets and text lie side by side (key_us, worst_us,
//   which key of the fifty was the worst, the worst of those after the first,
//   the worst of each key's least time over the rounds; x_target over 100 us;
//   the process's first key, typed into an editor of its own before them);
//   replace-all of "function" with "FUNCTION" on the page in 5 lines, the HTML
//   scheme active, its undo and its redo, each over QString::replace of the same
//   text (replace_x, undo_x, redo_x; targets 3, 2, 2);
//   the same replace-all on that page after a <script> left open, over the same
//   page with that <script> closed (x_closed; target 3).
// Times are the main thread's processor time, which the other programs of a
// shared machine do not inflate.
#include "bench/editor/control/control_bench_support.h"
#include "bench/editor/control/key_warmup.h"
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/highlight_scan.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

namespace {

double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString CorpusFile(const char *name)
{
    return qEnvironmentVariable("ORV_MINIFIED_CORPUS", QStringLiteral("build/release/corpus-minified"))
           + u'/' + QString::fromLatin1(name);
}

bool HaveFile(benchmark::State &state, const QString &name)
{
    if (QFile::exists(name))
        return true;
    state.SkipWithError("no corpus: run bench/make_minified_corpus.sh and set ORV_MINIFIED_CORPUS");
    return false;
}

std::unique_ptr<TSyntaxEditor> LoadedEditor(const QString &name)
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(1000, 800);
    editor->SetParser(1, &HtmlScheme());
    editor->SetActiveParser(1);
    editor->LoadFromFile(name);
    return editor;
}

// The lines keys are typed into: a file, and the line (from 0) of it.
struct TKeyCase {
    const char *File;
    int Line;
};
const TKeyCase kKeyCases[] = {{"line1.html", 0}, {"line10.html", 0}, {"line50.html", 0}, {"page50x5.html", 2}};

void BM_MinifiedKeystroke(benchmark::State &state)
{
    const TKeyCase &c = kKeyCases[state.range(0)];
    const QString name = CorpusFile(c.File);
    if (!HaveFile(state, name))
        return;
    auto editor = LoadedEditor(name);
    TTextStore &store = editor->Store();
    // The middle of the line.
    qint64 start = 0, length = 0;
    int row = 0;
    for (int line = 0; row < store.RowCount(); ++row) {
        if (line == c.Line)
            length += store.RowLength(row);
        else if (line < c.Line)
            start += store.RowLength(row);
        if (store.RowEndsInCR(row) && ++line > c.Line)
            break;
    }
    const qint64 at = start + length / 2;
    int rows = 0;
    const double firstKey = FirstKeyOfProcess();
    TKeyTimes keys(50);
    for (auto _ : state) {
        editor->SetSelection(at, at);
        for (int k = 0; k < 50; ++k) {
            const double from = CpuNow();
            QTest::keyClick(editor.get(), k % 7 == 6 ? Qt::Key_Space : Qt::Key_E);
            keys.Add(k, (CpuNow() - from) * 1e6);
            rows = std::max(rows, editor->HighlightScan().RowsTokenized());
        }
        for (int k = 0; k < 50; ++k)
            editor->Core().Undo();
    }
    state.counters["line_MB"] = double(length) / (1024.0 * 1024.0);
    keys.Report(state);
    state.counters["process_first_key_us"] = firstKey;
    state.counters["rows_tokenized_max"] = rows;
    state.counters["x_target"] = keys.Median() / 100.0;
}

// Replace-all of find by replacement over the whole text, as the find window
// makes it; its time, and those of its undo and its redo.
struct TReplaceTimes {
    double Replace = 0, Undo = 0, Redo = 0;
    // The rows the pass after the replace-all tokenized, and those the passes
    // after the undo and the redo tokenized and put back.
    int PassRows = 0;
    int UndoRows = 0, UndoRestored = 0, RedoRows = 0, RedoRestored = 0;
};

TReplaceTimes ReplaceAll(TSyntaxEditor &editor, const QString &find, const QString &replacement)
{
    TReplaceTimes t;
    // The replace-all meets text no batch found before; its undo and its redo
    // bring back what the batches before them found.
    editor.Core().DropStyleCaptures();
    editor.SetSelection(0, 0);
    TEdStream stream(&editor.Core());
    stream.SetLinePos(0, 0, 0);
    double from = CpuNow();
    editor.ReplaceAll(0, int(editor.Store().CharCount() - 1), stream, false, true, replacement, find);
    t.Replace = CpuNow() - from;
    t.PassRows = editor.HighlightScan().PassRowsTokenized();
    from = CpuNow();
    editor.Core().Undo();
    t.Undo = CpuNow() - from;
    t.UndoRows = editor.HighlightScan().PassRowsTokenized();
    t.UndoRestored = editor.HighlightScan().PassRowsRestored();
    from = CpuNow();
    editor.Core().Redo();
    t.Redo = CpuNow() - from;
    t.RedoRows = editor.HighlightScan().PassRowsTokenized();
    t.RedoRestored = editor.HighlightScan().PassRowsRestored();
    editor.Core().Undo();
    return t;
}

const QString kFind = QStringLiteral("function");
const QString kReplacement = QStringLiteral("FUNCTION");

void BM_MinifiedReplaceAll(benchmark::State &state)
{
    const QString name = CorpusFile("page50x5.html");
    if (!HaveFile(state, name))
        return;
    auto editor = LoadedEditor(name);
    const QString text = editor->Core().Text();
    TReplaceTimes sum;
    double plain = 0;
    for (auto _ : state) {
        const TReplaceTimes t = ReplaceAll(*editor, kFind, kReplacement);
        sum.Replace += t.Replace;
        sum.Undo += t.Undo;
        sum.Redo += t.Redo;
        sum.PassRows = t.PassRows;
        sum.UndoRows = t.UndoRows;
        sum.UndoRestored = t.UndoRestored;
        sum.RedoRows = t.RedoRows;
        sum.RedoRestored = t.RedoRestored;
        QString copy = text;
        copy.detach();
        const double from = CpuNow();
        copy.replace(kFind, kReplacement);
        plain += CpuNow() - from;
        benchmark::DoNotOptimize(copy);
    }
    const double n = double(state.iterations());
    state.counters["hits"] = double(text.count(kFind));
    state.counters["rows"] = editor->Store().RowCount();
    state.counters["pass_rows"] = sum.PassRows;
    state.counters["undo_rows"] = sum.UndoRows;
    state.counters["undo_restored"] = sum.UndoRestored;
    state.counters["redo_rows"] = sum.RedoRows;
    state.counters["redo_restored"] = sum.RedoRestored;
    state.counters["replace_ms"] = sum.Replace / n * 1e3;
    state.counters["qstring_ms"] = plain / n * 1e3;
    state.counters["undo_ms"] = sum.Undo / n * 1e3;
    state.counters["redo_ms"] = sum.Redo / n * 1e3;
    state.counters["replace_x"] = sum.Replace / plain;
    state.counters["undo_x"] = sum.Undo / plain;
    state.counters["redo_x"] = sum.Redo / plain;
}

void BM_MinifiedReplaceAllOpenScript(benchmark::State &state)
{
    const QString open = CorpusFile("page50x5-open.html");
    const QString closed = CorpusFile("page50x5-closed.html");
    if (!HaveFile(state, open) || !HaveFile(state, closed))
        return;
    auto openEditor = LoadedEditor(open);
    auto closedEditor = LoadedEditor(closed);
    double openTime = 0, closedTime = 0;
    for (auto _ : state) {
        openTime += ReplaceAll(*openEditor, kFind, kReplacement).Replace;
        closedTime += ReplaceAll(*closedEditor, kFind, kReplacement).Replace;
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = openTime / n * 1e3;
    state.counters["closed_ms"] = closedTime / n * 1e3;
    state.counters["x_closed"] = openTime / closedTime;
}

} // namespace

BENCHMARK(BM_MinifiedKeystroke)->DenseRange(0, 3)->ArgName("line")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinifiedReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MinifiedReplaceAllOpenScript)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
