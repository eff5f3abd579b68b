// Highlighting a 10 MB HTML-like text from nothing, and the re-scan after typing
// one character in its middle.
#include "editor/text/edit_core.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/text/text_store.h"

#include "tests/editor/html_like_scheme.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qsizetype kSize = 10 * 1024 * 1024;

// Members are destroyed in reverse order: Hooks and Scan go before the Core they were built on,
// and Scheme, which Scan holds by raw pointer, goes last.
struct TLoaded {
    std::unique_ptr<TSchemeTokenizer> Scheme = htmllike::Scheme();
    TSyntaxEditorCore Core;
    THighlightScan Scan{Core};
    THighlightHooks Hooks{Scan};

    TLoaded()
    {
        Core.SetSelection(-1, 0, true);
        Core.InsertText(htmllike::Text(kSize));
        Core.SetSelection(0, 0, true);
        Scan.Parsers[0] = Scheme.get();
        // The hooks go in only after the text is loaded, so the 10 MB insert does not pass through
        // them and the first scan is left to the benchmark.
        Core.SetHooks(&Hooks);
    }
    // This body runs before the members are destroyed, so Core lets go of Hooks while Hooks still
    // exists.
    ~TLoaded() { Core.SetHooks(nullptr); }

    void Forget()
    {
        TTextStore &store = Core.Store();
        for (int r = 0; r < store.RowCount(); ++r)
            store.DropRowStyles(r);
    }
};

void BM_HighlightFullScan(benchmark::State &state)
{
    TLoaded loaded;
    for (auto _ : state) {
        // Dropping the row styles is kept out of the measured time.
        state.PauseTiming();
        loaded.Forget();
        state.ResumeTiming();
        loaded.Scan.RescanAll();
    }
    state.counters["rows_rescanned"] = loaded.Scan.RowsTokenized();
    state.counters["MB/s"] = benchmark::Counter(double(kSize) / (1024 * 1024) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HighlightFullScan)->Unit(benchmark::kMillisecond);

void BM_HighlightRescanAfterTyping(benchmark::State &state)
{
    TLoaded loaded;
    // Colours the whole text first, so that the loop measures a re-scan and not the first scan.
    loaded.Scan.RescanAll();
    TTextStore &store = loaded.Core.Store();
    const int middle = store.RowCount() / 2;
    // Inside "paragraph" or "several" or a word of the comment: two characters in from a letter.
    const QStringView row = store.RowText(middle);
    int column = 0;
    while (column < row.size() && !row[column].isLetter())
        ++column;
    // For a row starting "<p>", column stops at 1 and the caret goes to offset 2 of the row, just
    // after the "p".
    const qint64 at = store.RowStartOffset(middle) + column + 1;
    int rows = 0;
    for (auto _ : state) {
        loaded.Core.SetSelection(at, at, true);
        loaded.Core.InsertText(u"x");
        // Read before the second edit, so the count does not include that edit's re-scan; the last
        // iteration's value is reported.
        rows = loaded.Scan.RowsTokenized();
        // Selects the typed character, at to at + 1, for the next insert to replace; both edits
        // are inside the measured time.
        loaded.Core.SetSelection(at, at + 1, true);
        loaded.Core.InsertText(u"");
    }
    state.counters["rows_rescanned"] = rows;
}
BENCHMARK(BM_HighlightRescanAfterTyping);

} // namespace
BENCHMARK_MAIN();
