// Full tokenization of a 10 MB HTML-like text with a small tag-and-comment scheme.
#include "editor/scheme/char_group.h"
#include "editor/text/edit_streams.h"
#include "editor/scheme/token_handlers.h"
#include "editor/scheme/tokenizer.h"

#include "tests/editor/html_like_scheme.h"
#include "tests/editor/string_ed_stream.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Over a stream that lends its characters (the editor's own streams do) and over
// one that does not, which is read through its calls.
template <class Stream>
void tokenizeHtmlLike(benchmark::State &state)
{
    const auto tokenizer = htmllike::Scheme();
    const QString text = htmllike::Text(10 * 1024 * 1024);
    qint64 tokens = 0;
    for (auto _ : state) {
        Stream stream(text);
        TTokenScan scan = tokenizer->StartFromToken(0);
        qint64 length = 0;
        tokens = 0;
        while (!stream.AtEnd()) {
            benchmark::DoNotOptimize(tokenizer->NextToken(scan, nullptr, stream, length));
            ++tokens;
        }
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["tokens"] = double(tokens);
}

void BM_TokenizeHtmlLike(benchmark::State &state) { tokenizeHtmlLike<StringEdStream>(state); }
BENCHMARK(BM_TokenizeHtmlLike)->Unit(benchmark::kMillisecond);

void BM_TokenizeHtmlLikeLentCharacters(benchmark::State &state) { tokenizeHtmlLike<TFastMemoryStream>(state); }
BENCHMARK(BM_TokenizeHtmlLikeLentCharacters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
