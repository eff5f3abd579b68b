// The edit core on large texts: a 100 MB text inserted by stream; typing in the
// middle of a 1-million-line text and of a 1 KB text; a 10 MB selection deleted,
// undone and redone; 10,000 undo steps. Each next to a plain QString doing the
// same edits in the same run.
#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <map>
#include <random>

namespace {

// lines lines of 1 to 99 characters ending in LF.
const QString &SourceText(int lines)
{
    // Kept for the life of the program, one text for each line count. References into a std::map
    // stay valid when further entries are added, so callers can hold on to the result.
    static std::map<int, QString> texts;
    QString &text = texts[lines];
    if (text.isEmpty()) {
        std::mt19937 rng(1);
        // Lengths run from 1 to 99, 50 on average, so 2,000,000 lines come to about 100 million
        // characters.
        text.reserve(qsizetype(lines) * 50);
        for (int i = 0; i < lines; ++i) {
            // len includes the LF: 5 gives four letters and the LF, 1 gives an empty line.
            const int len = 1 + int(rng() % 99);
            for (int k = 0; k + 1 < len; ++k)
                text.append(QChar(char16_t(u'a' + rng() % 26)));
            text.append(QChar(u'\n'));
        }
    }
    return text;
}

// Loads text as a load does: no history afterwards.
void Load(TSyntaxEditorCore &core, const QString &text)
{
    // Recording is off for the insertion only. It has to be on again before the timed edits, which
    // the benchmarks then undo.
    core.UndoBracket(ubRecordingOff);
    TFastMemoryStream stream(text);
    core.SetSelection(-1, 0, true);
    core.InsertStream(stream);
    core.UndoBracket(ubRecordingOn);
    core.SetModified(false);
}

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double NsPer(std::chrono::steady_clock::time_point since, double count)
{
    // Milliseconds to nanoseconds, shared out: 20 ms over 10,000 edits is 20 * 1e6 / 10,000 =
    // 2,000 ns each.
    return Ms(since) * 1e6 / count;
}

// ---- a 100 MB text by stream ---------------------------------------------------

void BM_InsertStream100MB(benchmark::State &state)
{
    const QString &text = SourceText(2'000'000);
    for (auto _ : state) {
        TSyntaxEditorCore core;
        TFastMemoryStream stream(text);
        const auto start = std::chrono::steady_clock::now();
        // Unlike Load, this leaves undo recording as a new core has it; undo_entries below reports
        // what is on the stack after the insertion.
        core.InsertStream(stream);
        state.counters["ms_core"] = Ms(start);
        state.counters["chars"] = double(core.Store().CharCount());
        state.counters["undo_entries"] = double(core.GetUndoStack()->Size());
        // Keeps the QString comparison out of the benchmark's own time; it has its own clock.
        state.PauseTiming();
        // The same characters into a plain QString in pieces of the same size.
        const auto qstart = std::chrono::steady_clock::now();
        QString plain;
        for (qsizetype pos = 0; pos < text.size(); pos += 8192)
            plain.append(QStringView(text).mid(pos, 8192));
        state.counters["ms_qstring"] = Ms(qstart);
        benchmark::DoNotOptimize(plain.data());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertStream100MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- typing in the middle ------------------------------------------------------

constexpr int kTyped = 10'000;

void BM_TypeInTheMiddle(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString &text = SourceText(lines);
    TSyntaxEditorCore core;
    Load(core, text);
    const qint64 middle = core.Store().CharCount() / 2;
    for (auto _ : state) {
        core.SetSelection(middle, middle);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i) {
            // Letters run a to z over and over, with a CR at i = 59, 119 and so on, so 166 of the
            // 10,000 characters are line breaks.
            const char16_t c = i % 60 == 59 ? u'\r' : char16_t(u'a' + i % 26);
            core.UndoGroupBegin(ugTyping);
            core.InsertText(QStringView(&c, 1));
            core.UndoGroupEnd(ugTyping);
        }
        state.counters["ns_per_char_core"] = NsPer(start, kTyped);

        // 10,000 undo steps take it back.
        const auto ustart = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i)
            core.Undo();
        state.counters["ns_per_undo_core"] = NsPer(ustart, kTyped);

        QString plain = text;
        // The copy above still shares its characters with text. Detaching here makes the real copy
        // before the clock starts, so the first insert does not pay for it.
        plain.detach();
        const qsizetype qmiddle = plain.size() / 2;
        const auto qstart = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i)
            plain.insert(qmiddle + i, QChar(char16_t(u'a' + i % 26)));
        state.counters["ns_per_char_qstring"] = NsPer(qstart, kTyped);
        const auto qustart = std::chrono::steady_clock::now();
        // Last typed goes first, as in an undo: index qmiddle + 9,999 down to qmiddle. Removing in
        // that order leaves the remaining positions valid.
        for (int i = kTyped - 1; i >= 0; --i)
            plain.remove(qmiddle + i, 1);
        state.counters["ns_per_undo_qstring"] = NsPer(qustart, kTyped);
    }
    state.counters["chars"] = double(core.Store().CharCount());
}
// 1,000,000 lines (about 50 MB) and 20 lines (about 1 KB).
BENCHMARK(BM_TypeInTheMiddle)->Arg(1'000'000)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a 10 MB selection ---------------------------------------------------------

void BM_DeleteUndoRedo10MB(benchmark::State &state)
{
    const QString &text = SourceText(2'000'000);
    TSyntaxEditorCore core;
    Load(core, text);
    // With about 100 million characters the deleted range starts near 33 million and ends near 43
    // million, well inside the text.
    const qint64 from = core.Store().CharCount() / 3;
    const qint64 length = 10'000'000;
    for (auto _ : state) {
        core.SetSelection(from, from + length);
        auto start = std::chrono::steady_clock::now();
        // Inserting nothing over a selection deletes it.
        core.InsertText({});
        state.counters["ms_delete_core"] = Ms(start);
        start = std::chrono::steady_clock::now();
        core.Undo();
        state.counters["ms_undo_core"] = Ms(start);
        start = std::chrono::steady_clock::now();
        // The redo leaves the deletion in place, so a second iteration would start from a text 10
        // million characters shorter; the benchmark is registered for one.
        core.Redo();
        state.counters["ms_redo_core"] = Ms(start);

        QString plain = text;
        plain.detach();
        start = std::chrono::steady_clock::now();
        // Keeping the removed text is part of the deletion's time, since the undo below needs it
        // back.
        const QString removed = plain.mid(from, length);
        plain.remove(from, length);
        state.counters["ms_delete_qstring"] = Ms(start);
        start = std::chrono::steady_clock::now();
        plain.insert(from, removed);
        state.counters["ms_undo_qstring"] = Ms(start);
        start = std::chrono::steady_clock::now();
        plain.remove(from, length);
        state.counters["ms_redo_qstring"] = Ms(start);
    }
}
BENCHMARK(BM_DeleteUndoRedo10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
