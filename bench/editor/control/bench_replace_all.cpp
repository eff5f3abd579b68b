// Replace-all of a literal in a 5 MB HTML text through the editor control, at
// 10,000 and at 100,000 hits, as a plain text and as a regular expression, and
// its undo, each timed beside a QString::replace of the same text in the same
// iteration (replace_x, undo_x: the ratios). Target: each at most five times
// that. And a 50 MB page coloured by the shipped HTML scheme, 13,435 hits
// replaced and the replace undone, each timed the same way, with the same
// target. And 2,000 find hits on that page selected one after another, per hit.
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "editor/control/find_dialogs.h"
#include "editor/control/syntax_editor.h"

#include <benchmark/benchmark.h>

#include <QPushButton>

#include <chrono>
#include <map>
#include <random>
#include <vector>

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

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point from)
{
    return std::chrono::duration<double>(TClock::now() - from).count();
}

// QString::replace of the same text as the replace-all, in seconds.
double TimeQStringReplace(const QString &source)
{
    QString copy = source;
    copy.detach();
    const auto start = TClock::now();
    copy.replace(QStringLiteral("QXZW"), QStringLiteral("<found/>"));
    const double seconds = SecondsSince(start);
    benchmark::DoNotOptimize(copy);
    return seconds;
}

// The iteration time is the replace-all's; its undo's and QString::replace's
// stand beside it, with their ratios.
struct TReplaceTimes {
    double Undo = 0;
    double Plain = 0;
    double Replace = 0;
    void Report(benchmark::State &state, int hits) const
    {
        const double n = double(state.iterations());
        state.counters["hits"] = hits;
        state.counters["undo_ms"] = Undo / n * 1000;
        state.counters["qstring_ms"] = Plain / n * 1000;
        state.counters["replace_x"] = Plain > 0 ? Replace / Plain : 0;
        state.counters["undo_x"] = Plain > 0 ? Undo / Plain : 0;
    }
    // One iteration: replaceAll as the iteration's time, then the editor's undo,
    // then QString::replace of source.
    template <class F>
    void Time(benchmark::State &state, TSyntaxEditor &editor, const QString &source, F replaceAll)
    {
        auto start = TClock::now();
        replaceAll();
        const double replace = SecondsSince(start);
        state.SetIterationTime(replace);
        Replace += replace;
        start = TClock::now();
        editor.Core().Undo();
        Undo += SecondsSince(start);
        Plain += TimeQStringReplace(source);
    }
};

// Replace-all of the literal, from the top.
void ReplaceLiteral(TSyntaxEditor &editor)
{
    TEdStream stream(&editor.Core());
    stream.SetLinePos(0, 0, 0);
    editor.ReplaceAll(0, int(editor.Store().CharCount() - 1), stream, false, true, QStringLiteral("<found/>"),
                      QStringLiteral("QXZW"));
}

void BM_ReplaceAllPlain(benchmark::State &state)
{
    const int hits = int(state.range(0));
    TSyntaxEditor editor;
    editor.resize(800, 600);
    TReplaceTimes times;
    for (auto _ : state) {
        LoadText(editor, hits);
        times.Time(state, editor, Text(hits), [&] { ReplaceLiteral(editor); });
    }
    times.Report(state, hits);
}

void BM_ReplaceAllRegex(benchmark::State &state)
{
    const int hits = int(state.range(0));
    TSyntaxEditor editor;
    editor.resize(800, 600);
    TReplaceTimes times;
    for (auto _ : state) {
        LoadText(editor, hits);
        editor.ReplaceDialog(0x20);
        TReplaceDialog &dialog = *editor.ReplaceDialogWindow();
        dialog.SetFindText(QStringLiteral("QX(Z)W"));
        dialog.SetReplaceText(QStringLiteral("<found %2/>"));
        times.Time(state, editor, Text(hits), [&] { dialog.ReplaceAllButton()->click(); });
    }
    times.Report(state, hits);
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

constexpr qsizetype kPageSize = 50 * 1024 * 1024;
constexpr int kPageHits = 13435;

// About 50 MB of CR lines: indented markup, comments, scripts and style blocks,
// with "QXZW" spread evenly kPageHits times, some of them inside the scripts
// and comments.
const QString &Page()
{
    static QString text;
    if (!text.isEmpty())
        return text;
    std::mt19937 rng(5);
    QByteArray bytes;
    bytes.reserve(kPageSize + 4096);
    bytes += "<!DOCTYPE html>\r<html>\r<head><title>A page</title></head>\r<body>\r";
    int line = 0;
    while (bytes.size() < kPageSize) {
        if (++line % 200 == 0) {
            bytes += "<!-- a comment\r  over two rows -->\r<script type=\"text/javascript\">\r"
                     "var n = \"a string\"; // count\rfunction f(a) { /* twice */ return a * 2 + 'x'; }\r"
                     "</script>\r<style>\rp.item { color: #336; margin: 0 } /* items */\r</style>\r";
            continue;
        }
        bytes += "  <p class=\"item\">";
        AppendRandomWords(bytes, rng);
        bytes += "<a href=\"x.html\">link</a> &amp; more</p>\r";
    }
    bytes += "</body>\r</html>\r";
    text = QString::fromLatin1(bytes);
    const qsizetype step = text.size() / kPageHits;
    for (qsizetype k = 0; k < kPageHits; ++k) {
        qsizetype at = k * step + step / 2;
        while (text.mid(at, 4).contains(u'\r'))
            ++at;
        text.replace(at, 4, QStringLiteral("QXZW"));
    }
    return text;
}

// The replace-all, then its undo, on the coloured page; the iteration time is the
// replace's, the undo's and QString::replace's stand beside it.
void BM_ReplaceAllColouredPage(benchmark::State &state)
{
    TSyntaxEditor editor;
    editor.resize(800, 600);
    editor.SetParser(1, &HtmlScheme());
    editor.SetActiveParser(1);
    TReplaceTimes times;
    for (auto _ : state) {
        editor.SetTextMessage(&Page());
        editor.SetSelection(0, 0);
        times.Time(state, editor, Page(), [&] { ReplaceLiteral(editor); });
    }
    times.Report(state, kPageHits);
}

// Selecting find hits one after another on the coloured page, as Find Next does
// once it has found one: the caret moves there and the view follows it. Per hit.
void BM_SelectFindHits(benchmark::State &state)
{
    TSyntaxEditor editor;
    editor.resize(800, 600);
    editor.SetParser(1, &HtmlScheme());
    editor.SetActiveParser(1);
    editor.SetTextMessage(&Page());
    std::vector<qint64> hits;
    for (qsizetype at = Page().indexOf(u"QXZW"); at >= 0 && hits.size() < 2000; at = Page().indexOf(u"QXZW", at + 1))
        hits.push_back(at);
    for (auto _ : state) {
        for (const qint64 at : hits)
            editor.SetSelection(at, at + 4);
    }
    state.counters["hits"] = double(hits.size());
    state.counters["s_per_hit"] =
        benchmark::Counter(double(hits.size()) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SelectFindHits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceAllColouredPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReplaceAllPlain)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceAllRegex)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QStringReplace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
