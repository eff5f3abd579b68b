// Replace-all of a literal in a 5 MB HTML text through the editor control, at
// 10,000 and at 100,000 hits, as a plain text and as a regular expression, next
// to QString::replace of the same text in the same run. Target: ten times the
// hits costs at most 12 times the time.
#include "bench/gui_bench_main.h"
#include "editor/control/find_dialogs.h"
#include "editor/control/syntax_editor.h"

#include <benchmark/benchmark.h>

#include <QPushButton>

#include <map>
#include <random>

namespace {

constexpr qsizetype kTextSize = 5 * 1024 * 1024;

// About 5 MB of HTML lines with the literal "QXZW" spread evenly, hits times.
const QString &Text(int hits)
{
    static std::map<int, QString> texts;
    QString &text = texts[hits];
    if (!text.isEmpty())
        return text;
    std::mt19937 rng(11);
    const QString lines[] = {
        QStringLiteral("<p class=\"body\">Some words of text and <a href=\"page.html\">a link</a></p>\n"),
        QStringLiteral("<td align=\"left\">cell</td><td>another cell of the table</td>\n"),
        QStringLiteral("  <li>an item of a list with <b>bold</b> words</li>\n"),
    };
    text.reserve(kTextSize + 1024);
    while (text.size() < kTextSize)
        text += lines[rng() % 3];
    const qsizetype step = kTextSize / hits;
    // Each hit replaces four characters, so the size stays.
    for (qsizetype k = 0; k < hits; ++k) {
        qsizetype at = k * step + step / 2;
        while (text.mid(at, 4).contains(u'\n'))
            ++at;
        text.replace(at, 4, QStringLiteral("QXZW"));
    }
    return text;
}

void LoadText(TSyntaxEditor &editor, int hits)
{
    editor.SetTextMessage(&Text(hits));
    editor.SetSelection(0, 0);
}

void BM_ReplaceAllPlain(benchmark::State &state)
{
    const int hits = int(state.range(0));
    TSyntaxEditor editor;
    editor.resize(800, 600);
    for (auto _ : state) {
        state.PauseTiming();
        LoadText(editor, hits);
        TEdStream stream(&editor.Core());
        stream.SetLinePos(0, 0, 0);
        state.ResumeTiming();
        editor.ReplaceAll(0, int(editor.Store().CharCount() - 1), stream, false, true, QStringLiteral("<found/>"),
                          QStringLiteral("QXZW"));
    }
    state.counters["hits"] = hits;
}

void BM_ReplaceAllRegex(benchmark::State &state)
{
    const int hits = int(state.range(0));
    TSyntaxEditor editor;
    editor.resize(800, 600);
    for (auto _ : state) {
        state.PauseTiming();
        LoadText(editor, hits);
        editor.ReplaceDialog(0x20);
        TReplaceDialog &dialog = *editor.ReplaceDialogWindow();
        dialog.SetFindText(QStringLiteral("QX(Z)W"));
        dialog.SetReplaceText(QStringLiteral("<found %2/>"));
        state.ResumeTiming();
        dialog.ReplaceAllButton()->click();
    }
    state.counters["hits"] = hits;
}

void BM_QStringReplace(benchmark::State &state)
{
    const int hits = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QString text = Text(hits);
        text.detach();
        state.ResumeTiming();
        text.replace(QStringLiteral("QXZW"), QStringLiteral("<found/>"));
        benchmark::DoNotOptimize(text);
    }
    state.counters["hits"] = hits;
}

} // namespace

BENCHMARK(BM_ReplaceAllPlain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceAllRegex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QStringReplace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
