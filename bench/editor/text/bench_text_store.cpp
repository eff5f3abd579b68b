// The text store on a 100 MB text of 2 million lines: building it, random
// one-character edits and lookups, next to a plain QString doing the same in the
// same run, and the memory the store takes per character and per row.
#include "editor/text/text_routines.h"
#include "editor/text/text_store.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kLines = 2'000'000;
constexpr qsizetype kChars = 100'000'000;

const char16_t *Chars(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// kLines lines of varying length ending in LF, kChars characters in all.
const QString &SourceText(int lines, qsizetype chars)
{
    // The key is the character count alone, so a given count must go with one line count, as in
    // the pairs registered below. Store follows the same rule.
    static std::map<qsizetype, QString> texts;
    QString &text = texts[chars];
    if (text.isEmpty()) {
        text.reserve(chars);
        std::mt19937 rng(1);
        const qsizetype average = chars / lines;
        for (int i = 0; i < lines; ++i) {
            // left is what this line may take while the average stays set aside for each line
            // after it. With 100 characters in 2 lines, the first is drawn from 1 to 99 and cut to
            // at most 50; if it gets 20, the last takes 100 - 20 = 80. The cut keeps left at the
            // average or more, so the total comes out exact as long as chars is not below lines.
            const qsizetype left = chars - text.size() - (lines - i - 1) * average;
            qsizetype len = i + 1 == lines ? left : 1 + qsizetype(rng() % (2 * average - 1));
            len = std::max<qsizetype>(1, std::min(len, left));
            for (qsizetype k = 0; k + 1 < len; ++k)
                text.append(QChar(u'a' + char16_t(rng() % 26)));
            text.append(QChar(LF));
        }
    }
    return text;
}

// Loads raw text into a store the way a load does: normalised pieces at the end.
void Load(TTextStore &store, const QString &raw)
{
    std::vector<char16_t> piece(8193);
    for (qsizetype pos = 0; pos < raw.size();) {
        // Two lengths are in play: len counts raw characters and moves pos, n counts the
        // normalised ones and goes into the store. Mixing them up could skip or repeat text, and a
        // len of 0 would never end the loop.
        const qsizetype len = NormalizedChunkLength(Chars(raw) + pos, raw.size() - pos, 8192);
        const qsizetype n = NormalizeText(piece.data(), Chars(raw) + pos, len);
        store.PlacePiece(store.CharCount(), piece.data(), n);
        pos += len;
    }
}

TTextStore &Store(int lines, qsizetype chars)
{
    // One store for each size, loaded on first use and then shared by the edit and lookup
    // benchmarks. Edits stay in it, so a later benchmark runs on the text as the earlier ones left
    // it.
    static std::map<qsizetype, std::unique_ptr<TTextStore>> stores;
    std::unique_ptr<TTextStore> &store = stores[chars];
    if (!store) {
        store = std::make_unique<TTextStore>();
        Load(*store, SourceText(lines, chars));
    }
    return *store;
}

double NsPer(std::chrono::steady_clock::time_point since, double count)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - since).count())
           / count;
}

void ReportMemory(benchmark::State &state, const TTextStore &store)
{
    const TStoreMemory m = store.Memory();
    const double chars = double(store.CharCount());
    const double rows = double(store.RowCount());
    state.counters["chars"] = chars;
    state.counters["rows"] = rows;
    state.counters["text_B_per_char"] = double(m.Rows.TextBytes) / chars;
    state.counters["style_B_per_char"] = double(m.Rows.StyleBytes) / chars;
    state.counters["row_B_per_row"] = double(m.Rows.RowBytes + m.Rows.IndexBytes + m.Rows.MarkBytes) / rows;
    state.counters["MB_total"] = double(m.Total()) / 1e6;
}

void Args(benchmark::internal::Benchmark *b)
{
    b->Args({kLines, kChars})->Args({20'000, 1'000'000})->Unit(benchmark::kMillisecond);
}

// ---- building --------------------------------------------------------------

void BM_StoreLoad(benchmark::State &state)
{
    const QString &raw = SourceText(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        // A fresh store each time, destroyed at the end of the body after timing has resumed, so
        // freeing it counts in the result while the memory report does not.
        TTextStore store;
        Load(store, raw);
        benchmark::DoNotOptimize(store.RowCount());
        state.PauseTiming();
        ReportMemory(state, store);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreLoad)->Args({kLines, kChars})->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QStringCopy(benchmark::State &state)
{
    const QString &raw = SourceText(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        // Built from pointer and length to force a real copy; copying raw itself would only share
        // its data.
        QString copy(raw.constData(), raw.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_QStringCopy)->Args({kLines, kChars})->Unit(benchmark::kMillisecond)->Iterations(3);

// With style bytes on every row, as after a full highlighting scan.
void BM_StoreMemoryWithStyles(benchmark::State &state)
{
    TTextStore store;
    Load(store, SourceText(kLines, kChars));
    // SetRowStyles gets a pointer and no length, so one buffer of MaxRowLength bytes has to serve
    // the longest row.
    std::vector<quint8> styles(MaxRowLength, 7);
    for (auto _ : state) {
        for (int r = 0; r < store.RowCount(); ++r)
            store.SetRowStyles(r, styles.data());
    }
    ReportMemory(state, store);
}
BENCHMARK(BM_StoreMemoryWithStyles)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- one-character edits ----------------------------------------------------

constexpr int kEdits = 100'000;

void BM_StoreRandomEdits(benchmark::State &state)
{
    TTextStore &store = Store(int(state.range(0)), state.range(1));
    std::mt19937 rng(3);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEdits; ++i) {
            // Drawn against the current count, which the edits change, so at is a valid index and
            // at + 1 does not pass the end.
            const qint64 at = qint64(rng() % quint64(store.CharCount()));
            if (i % 2 == 0) {
                // Only even i get here, so one insertion in ten is a CR: 5,000 of 50,000, against
                // 50,000 deletions.
                const char16_t c = i % 20 == 0 ? CR : u'e';
                store.PlacePiece(at, &c, 1);
            } else {
                store.DeleteRange(at, at + 1);
            }
        }
        state.counters["ns_per_edit"] = NsPer(start, kEdits);
    }
    state.counters["edits"] = kEdits;
}
BENCHMARK(BM_StoreRandomEdits)->Apply(Args)->Iterations(1);

// Edits near one place (typing, deleting around the caret): the cost an editor
// sees, the same on a small and a large text.
void BM_StoreLocalEdits(benchmark::State &state)
{
    TTextStore &store = Store(int(state.range(0)), state.range(1));
    std::mt19937 rng(5);
    // Fixed before the loop, so the edits stay within 4,096 characters from there, whatever they
    // add or remove.
    const qint64 middle = store.CharCount() / 2;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEdits; ++i) {
            const qint64 at = middle + qint64(rng() % 4096);
            if (i % 2 == 0) {
                const char16_t c = i % 20 == 0 ? CR : u'e';
                store.PlacePiece(at, &c, 1);
            } else {
                store.DeleteRange(at, at + 1);
            }
        }
        state.counters["ns_per_edit"] = NsPer(start, kEdits);
    }
    state.counters["edits"] = kEdits;
}
BENCHMARK(BM_StoreLocalEdits)->Apply(Args)->Iterations(1);

// A plain QString moves everything after the edit: far fewer edits, same kind.
void BM_QStringRandomEdits(benchmark::State &state)
{
    QString text = SourceText(int(state.range(0)), state.range(1));
    // Takes the private copy now, not inside the first timed edit.
    text.detach();
    std::mt19937 rng(3);
    // NsPer divides by the same number, so the cost per edit stays comparable: 200 edits on 100
    // million characters, 2,000 on 1 million.
    const int edits = state.range(1) > 10'000'000 ? 200 : 2000;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < edits; ++i) {
            const qsizetype at = qsizetype(rng() % quint64(text.size()));
            if (i % 2 == 0)
                text.insert(at, QChar(u'e'));
            else
                text.remove(at, 1);
        }
        state.counters["ns_per_edit"] = NsPer(start, edits);
    }
    state.counters["edits"] = edits;
}
BENCHMARK(BM_QStringRandomEdits)->Apply(Args)->Iterations(1);

// ---- lookups ----------------------------------------------------------------

constexpr int kLookups = 1'000'000;

void BM_StoreRandomLookups(benchmark::State &state)
{
    TTextStore &store = Store(int(state.range(0)), state.range(1));
    std::mt19937 rng(4);
    qint64 sum = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLookups; ++i) {
            const TRowPos p = store.LocateOffset(qint64(rng() % quint64(store.CharCount())));
            // One lookup each way, offset to row and row to offset, on unrelated random places.
            // Adding both to sum keeps the results in use, so the calls cannot be dropped.
            sum += p.Start + store.RowStartOffset(int(rng() % quint32(store.RowCount())));
        }
        state.counters["ns_per_lookup_pair"] = NsPer(start, kLookups);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StoreRandomLookups)->Apply(Args)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
