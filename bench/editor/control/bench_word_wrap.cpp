// Word wrap on a 50 MB text of long lines (about 6000 characters each, so even
// unwrapped they are cut at the row cap): turning wrap on for the whole text, and
// one keystroke in the middle of a wrapped line in the middle of the text, which
// must re-wrap that line alone.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>

#include <memory>

namespace {

// Proportional fonts are measured by the font engine, five characters at a time:
// their text is a tenth as long.
constexpr qsizetype FixedTextChars = 50 * 1000 * 1000;
constexpr qsizetype ProportionalTextChars = 5 * 1000 * 1000;

QString LongLines(qsizetype chars)
{
    const QString words = QStringLiteral("lorem ipsum dolor sit amet, consectetur adipiscing elit\tsed do ");
    QString line;
    while (line.size() < 6000)
        line += words;
    line += QChar(u'\r');
    QString text;
    text.reserve(chars + line.size());
    while (text.size() < chars)
        text += line;
    return text;
}

// One control holding the text, made once: loading it takes longer than the
// measurements.
std::unique_ptr<TSyntaxEditor> Editors[2];

TSyntaxEditor &Editor(bool fixedPitch)
{
    std::unique_ptr<TSyntaxEditor> &editor = Editors[fixedPitch ? 1 : 0];
    if (!editor) {
        editor = std::make_unique<TSyntaxEditor>();
        editor->resize(1000, 700);
        editor->SetEditorFont(QFont(fixedPitch ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"), 10));
        editor->SetSelText(LongLines(fixedPitch ? FixedTextChars : ProportionalTextChars));
        editor->Core().SetSelection(0, 0, true);
    }
    return *editor;
}

void WrapWholeText(benchmark::State &state)
{
    TSyntaxEditor &editor = Editor(true);
    editor.SetWordWrap(false);
    for (auto _ : state) {
        editor.SetWordWrap(true);
        state.PauseTiming();
        editor.SetWordWrap(false);
        state.ResumeTiming();
    }
    editor.SetWordWrap(true);
    state.counters["rows"] = editor.Store().RowCount();
    state.counters["MB"] = double(editor.Store().CharCount()) / 1e6;
}

void KeystrokeInWrappedLine(benchmark::State &state)
{
    TSyntaxEditor &editor = Editor(state.range(0) != 0);
    editor.SetWordWrap(true);
    TTextStore &store = editor.Store();
    const int row = store.RowCount() / 2;
    const qint64 at = store.RowStartOffset(row) + 3;
    editor.SetSelection(at, at);
    editor.ResetWrapStats();
    for (auto _ : state)
        editor.SetSelText(u"x");
    state.counters["lines_rewrapped_per_key"] =
        benchmark::Counter(editor.WrapStats().Lines, benchmark::Counter::kAvgIterations);
    state.counters["rows_rebuilt_per_key"] =
        benchmark::Counter(editor.WrapStats().RowsAfter, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(WrapWholeText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(KeystrokeInWrappedLine)->Arg(1)->ArgName("fixed")->Unit(benchmark::kMicrosecond);
BENCHMARK(KeystrokeInWrappedLine)->Arg(0)->ArgName("fixed")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The controls go before the application object does.
    qAddPostRoutine([] {
        for (auto &editor : Editors)
            editor.reset();
    });
    return RunGuiBenchmarks(argc, argv);
}
