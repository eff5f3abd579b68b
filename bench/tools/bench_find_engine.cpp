// Mark all and Replace all of a literal in a 5 MB HTML text, at two hit counts,
// plain and as a regular expression, next to QString's own count and replace.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "tools/find/find_engine.h"

namespace {

const QString Needle = QStringLiteral("zqneedle");

QString bigText(qint64 hits)
{
    const QString filler = QStringLiteral("<p class=\"row\">Some text of a paragraph with <b>markup</b> in it.</p>\n");
    const qint64 size = 5LL * 1024 * 1024;
    const qint64 gap = size / hits;
    QString text;
    text.reserve(size + hits * Needle.size());
    qint64 next = 0;
    for (qint64 i = 0; i < hits; ++i) {
        while (text.size() < next)
            text += filler.left(std::min<qint64>(filler.size(), next - text.size()));
        text += Needle;
        next += gap;
    }
    while (text.size() < size)
        text += filler;
    return text;
}

orv::TFindHost quietHost()
{
    return {[](const QString &) {}, [] {}, [](const QString &) { return 10; }};
}

void BM_MarkAll(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    TSyntaxEditor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetTextMessage(&text);
        state.ResumeTiming();
        orv::TFindEngine engine(editor, quietHost());
        orv::TFindOptions o;
        o.FindText = Needle;
        o.RegExp = state.range(1) != 0;
        const orv::TFindOutcome outcome = engine.MarkAll(o);
        if (outcome.Count != state.range(0))
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_MarkAll)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReplaceAll(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    TSyntaxEditor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetTextMessage(&text);
        state.ResumeTiming();
        orv::TFindEngine engine(editor, quietHost());
        orv::TFindOptions o;
        o.FindText = Needle;
        o.ReplaceText = QStringLiteral("<i>x</i>");
        o.Confirm = false;
        o.Origin = orv::foFromStart;
        o.RegExp = state.range(1) != 0;
        const orv::TFindOutcome outcome = engine.Replace(o, true);
        if (outcome.Count != state.range(0))
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ReplaceAll)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QStringCount(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.count(Needle));
}
BENCHMARK(BM_QStringCount)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_QStringReplace(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    for (auto _ : state) {
        QString copy = text;
        copy.replace(Needle, QStringLiteral("<i>x</i>"));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_QStringReplace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
