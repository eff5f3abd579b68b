// Searching a 50 MB HTML-like text in the editing core: a literal found near the
// far end, forward and backward, next to QString::indexOf and lastIndexOf; a
// regular expression found near the end next to QRegularExpression (JIT); and
// 1,000 find-next calls of one literal, with the shift tables kept and rebuilt.
#include "editor/search/plain_text_search.h"
#include "editor/search/regexp_engine.h"
#include "editor/text/edit_core.h"
#include "editor/text/edit_core_hooks.h"
#include "editor/text/edit_streams.h"

#include "tests/editor/html_like_scheme.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

namespace {

// The forward literal lies near the end, the backward one near the start, each
// once; the pattern matches only at the forward literal.
const QString ForwardLiteral = QStringLiteral("zqxjkvwy");
const QString BackwardLiteral = QStringLiteral("yqjxzvkw");
// [^>]* cannot cross a '>', so zq has to stand inside the same td tag. The tag near the start
// holds yqjxzvkw, which has no zq in it, so it gives no match.
const QString Pattern = QStringLiteral("<td[^>]*zq");

// The same characters are held twice, in a plain QString and in the core, so an offset found in
// one can be checked against the other. Changing one without the other breaks the "found
// elsewhere" checks.
struct TBigText {
    TBigText()
    {
        const qsizetype size = 50 * 1000 * 1000;
        Text = htmllike::Text(size);
        // The second insert takes the size after the first, so it still lands 1000 characters from
        // the end. Both opening strings are 11 characters long, so the backward literal starts at
        // 1000 + 11 = 1011.
        Text.insert(1000, QStringLiteral("<td title=\"") + BackwardLiteral + QStringLiteral("\">"));
        Text.insert(Text.size() - 1000, QStringLiteral("<td class=\"") + ForwardLiteral + QStringLiteral("\">"));
        Core.UndoBracket(ubRecordingOff);
        TFastMemoryStream stream(Text);
        Core.SetSelection(-1, 0, true);
        Core.InsertStream(stream);
        Core.UndoBracket(ubRecordingOn);
    }
    qint64 LastIndex() const { return Core.Store().CharCount() - 1; }
    QString Text;
    TSyntaxEditorCore Core;
    TEditCoreHooks Hooks;
};

TBigText &Big()
{
    // Built on the first call and shared by all the benchmarks here, which call it before their
    // timed loop so that loading 50 million characters is not measured. The searches must leave
    // the text alone, since a change would carry over to the next benchmark.
    static TBigText big;
    return big;
}

void findForward(benchmark::State &state, bool matchCase)
{
    TBigText &big = Big();
    TEdStream stream(&big.Core);
    stream.SetLinePos(0, 0, 0);
    TSearchCache cache;
    qint64 at = 0;
    for (auto _ : state) {
        at = FindPlainText(big.Hooks, stream, big.LastIndex(), cache, false, matchCase, false, 0, ForwardLiteral);
        benchmark::DoNotOptimize(at);
    }
    // Runs once, on the result of the last iteration. In the folded search it also shows that
    // ignoring case did not stop at an earlier place.
    if (at != big.Text.indexOf(ForwardLiteral))
        state.SkipWithError("found elsewhere");
    state.SetBytesProcessed(state.iterations() * at);
}

void BM_FindPlainTextForward(benchmark::State &state) { findForward(state, true); }
BENCHMARK(BM_FindPlainTextForward)->Unit(benchmark::kMillisecond);

void BM_FindPlainTextForwardFolded(benchmark::State &state) { findForward(state, false); }
BENCHMARK(BM_FindPlainTextForwardFolded)->Unit(benchmark::kMillisecond);

void BM_QStringIndexOf(benchmark::State &state)
{
    TBigText &big = Big();
    qsizetype at = 0;
    for (auto _ : state) {
        at = big.Text.indexOf(ForwardLiteral);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * at);
}
BENCHMARK(BM_QStringIndexOf)->Unit(benchmark::kMillisecond);

void BM_FindPlainTextBackward(benchmark::State &state)
{
    TBigText &big = Big();
    TEdStream stream(&big.Core);
    stream.SetLinePos(0, 0, 0);
    TSearchCache cache;
    qint64 at = 0;
    for (auto _ : state) {
        // The start position is one past the last character, so the whole text lies before it; the
        // third flag, false in the forward searches, turns the direction round.
        at = FindPlainText(big.Hooks, stream, big.LastIndex(), cache, false, true, true, big.LastIndex() + 1,
                           BackwardLiteral);
        benchmark::DoNotOptimize(at);
    }
    if (at != big.Text.lastIndexOf(BackwardLiteral))
        state.SkipWithError("found elsewhere");
    state.SetBytesProcessed(state.iterations() * (big.LastIndex() + 1 - at));
}
BENCHMARK(BM_FindPlainTextBackward)->Unit(benchmark::kMillisecond);

void BM_QStringLastIndexOf(benchmark::State &state)
{
    TBigText &big = Big();
    qsizetype at = 0;
    for (auto _ : state) {
        at = big.Text.lastIndexOf(BackwardLiteral);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * (big.Text.size() - at));
}
BENCHMARK(BM_QStringLastIndexOf)->Unit(benchmark::kMillisecond);

void BM_TREParserForward(benchmark::State &state)
{
    TBigText &big = Big();
    TEdStream stream(&big.Core);
    TREParser parser;
    if (!parser.Compile(Pattern)) {
        state.SkipWithError("no compile");
        return;
    }
    qint64 at = 0;
    for (auto _ : state) {
        // Execute takes no start offset, so the stream is put back to the beginning before each
        // run.
        stream.SetLinePos(0, 0, 0);
        if (!parser.Execute(stream, true))
            state.SkipWithError("not found");
        at = parser.GetPosition(0);
    }
    // The match begins at the tag's opening bracket, so the comparison looks for the tag and not
    // for the literal 11 characters further on.
    if (at != big.Text.indexOf(QStringLiteral("<td class=\"") + ForwardLiteral))
        state.SkipWithError("found elsewhere");
    state.SetBytesProcessed(state.iterations() * at);
}
BENCHMARK(BM_TREParserForward)->Unit(benchmark::kMillisecond);

void BM_QRegularExpressionJit(benchmark::State &state)
{
    TBigText &big = Big();
    QRegularExpression re(Pattern);
    // Compiles the pattern here, ahead of the loop, so that the timing covers matching only.
    re.optimize();
    qsizetype at = 0;
    for (auto _ : state) {
        const QRegularExpressionMatch m = re.match(big.Text);
        at = m.capturedStart();
    }
    state.SetBytesProcessed(state.iterations() * at);
}
BENCHMARK(BM_QRegularExpressionJit)->Unit(benchmark::kMillisecond);

// 1,000 find-next calls of one literal that recurs every few hundred characters,
// so that building the tables on every call would show; the time in microseconds
// is that of one call in nanoseconds.
void findNext(benchmark::State &state, bool rebuild)
{
    TBigText &big = Big();
    TEdStream stream(&big.Core);
    stream.SetLinePos(0, 0, 0);
    TSearchCache cache;
    const QString literal = QStringLiteral("class=\"grid\"");
    for (auto _ : state) {
        qint64 at = -1;
        for (int i = 0; i < 1000; ++i) {
            if (rebuild)
                cache = TSearchCache();
            // Starting at at + 1 steps past the first character of the previous match: -1 gives a
            // first start of 0, and a match at 500 makes the next search start at 501.
            at = FindPlainText(big.Hooks, stream, big.LastIndex(), cache, false, true, false, at + 1, literal);
        }
        benchmark::DoNotOptimize(at);
    }
}

void BM_FindNext1000(benchmark::State &state) { findNext(state, false); }
BENCHMARK(BM_FindNext1000)->Unit(benchmark::kMicrosecond);

void BM_FindNext1000RebuildingTables(benchmark::State &state) { findNext(state, true); }
BENCHMARK(BM_FindNext1000RebuildingTables)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
