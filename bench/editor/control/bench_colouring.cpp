// The colouring of a page through the editor control with the shipped HTML scheme:
// loading a 50 MB and a 100 MB page with its full colouring, next to a raw read and
// UTF-8 decode of the same file in the same run; 1,000 characters typed one by one
// in the middle of a 1 MB, a 50 MB and a 100 MB page (insert, scan and the repaint
// of the marked rows into an offscreen image), median and worst per keystroke and
// the rows re-scanned; and "<!--" typed at the top of the 50 MB page, which
// re-colours every row; single keystrokes near the top, in the middle and near
// the end of the 50 MB page without the repaint. Targets: a keystroke's median at
// most 1 ms, the 100 MB median within 1.5 times the 1 MB one, the comment at the
// full-scan rate, a keystroke without the repaint at most 100 us wherever it is.
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "editor/control/line_renderer.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// A page of about mb megabytes in LF lines: paragraphs with links, and a script and
// a style block every few hundred lines. The scripts hide in old-style "<!--"
// "//-->" comments unless bare, where nothing ends a comment opened above them.
const QString &PageFile(int mb, bool bareScripts = false)
{
    static std::map<std::pair<int, bool>, QString> names;
    QString &name = names[{mb, bareScripts}];
    if (name.isEmpty()) {
        name = Dir().filePath(QStringLiteral("page%1%2.html").arg(mb).arg(bareScripts ? "b" : ""));
        std::mt19937 rng(7);
        QByteArray bytes;
        const qsizetype size = qsizetype(mb) * 1024 * 1024;
        bytes.reserve(size + 4096);
        bytes += "<!DOCTYPE html>\n<html>\n<head><title>A page</title></head>\n<body>\n";
        int line = 0;
        while (bytes.size() < size) {
            if (++line % 300 == 0) {
                bytes += "<script type=\"text/javascript\">\n";
                if (!bareScripts)
                    bytes += "<!--\n";
                bytes += "var n = \"a string\"; // count\nfunction f(a) { return a * 2 + 'x'; }\n";
                if (!bareScripts)
                    bytes += "//-->\n";
                bytes += "</script>\n"
                         "<style>\np.item { color: #336; margin: 0 } /* items */\n</style>\n";
                continue;
            }
            bytes += "  <p class=\"item\">";
            AppendRandomWords(bytes, rng);
            bytes += "<a href=\"x.html\">link</a> &amp; caf\xc3\xa9</p>\n";
        }
        bytes += "</body>\n</html>\n";
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
    return name;
}

std::unique_ptr<TSyntaxEditor> NewEditor()
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(1000, 800);
    editor->SetParser(1, &HtmlScheme());
    editor->SetActiveParser(1);
    return editor;
}

void BM_RawReadAndDecode(benchmark::State &state)
{
    const QString &name = PageFile(int(state.range(0)));
    for (auto _ : state) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        QString text = QString::fromUtf8(f.readAll());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * QFile(name).size());
}
BENCHMARK(BM_RawReadAndDecode)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadWithColouring(benchmark::State &state)
{
    const QString &name = PageFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = NewEditor();
        state.ResumeTiming();
        editor->LoadFromFile(name);
        state.PauseTiming();
        const TTextStore &store = editor->Store();
        if (!store.RowStyles(store.RowCount() - 1))
            state.SkipWithError("the last row was not coloured");
        state.counters["rows"] = store.RowCount();
        editor.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(name).size());
}
BENCHMARK(BM_LoadWithColouring)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Paints the rows the scan marked, as the paint event does, into an image.
void PaintMarkedRows(TSyntaxEditor &editor, QImage &image)
{
    QPainter painter(&image);
    TRenderTarget target;
    target.Area = QRect(0, 0, image.width(), image.height());
    target.Canvas = &painter;
    target.DC = &image;
    RenderLines(editor, target);
}

void BM_TypingInTheMiddle(benchmark::State &state)
{
    const QString &name = PageFile(int(state.range(0)));
    auto editor = NewEditor();
    editor->LoadFromFile(name);
    TTextStore &store = editor->Store();
    const int middle = store.RowCount() / 2;
    editor->SetTopRow(middle - 10, true);
    QImage image(editor->viewport()->size(), QImage::Format_RGB32);
    PaintMarkedRows(*editor, image);
    std::vector<double> times;
    std::vector<int> rows;
    for (auto _ : state) {
        // Inside the text of a paragraph, as a user types a word.
        qint64 at = store.RowStartOffset(middle) + 20;
        times.clear();
        rows.clear();
        for (int k = 0; k < 1000; ++k) {
            const auto start = std::chrono::steady_clock::now();
            editor->SetSelection(at, at, true);
            editor->Core().InsertText(k % 7 == 6 ? u" " : u"e");
            PaintMarkedRows(*editor, image);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            rows.push_back(editor->HighlightScan().RowsTokenized());
            ++at;
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = sorted.back();
    state.counters["rows_scanned_max"] = *std::max_element(rows.begin(), rows.end());
    std::sort(rows.begin(), rows.end());
    state.counters["rows_scanned_median"] = rows[rows.size() / 2];
}
BENCHMARK(BM_TypingInTheMiddle)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// 200 single keystrokes with their re-colouring in a paragraph near the top, in
// the middle and near the end of the 50 MB indented page, no painting: the cost
// must not grow with the rows below the keystroke.
void BM_KeystrokeAt(benchmark::State &state)
{
    static std::unique_ptr<TSyntaxEditor> editor;
    if (!editor) {
        editor = NewEditor();
        editor->LoadFromFile(PageFile(50));
    }
    TTextStore &store = editor->Store();
    const int rows = store.RowCount();
    const int place = int(state.range(0));
    // A paragraph row: past its indentation and the tag.
    int row = place == 0 ? 10 : place == 1 ? rows / 2 : rows - 10;
    while (row > 0 && !store.RowText(row).startsWith(u"  <p"))
        --row;
    std::vector<double> times;
    std::vector<int> scanned;
    for (auto _ : state) {
        qint64 at = store.RowStartOffset(row) + 24;
        times.clear();
        scanned.clear();
        for (int k = 0; k < 200; ++k) {
            const auto start = std::chrono::steady_clock::now();
            editor->SetSelection(at, at, true);
            editor->Core().InsertText(k % 7 == 6 ? u" " : u"e");
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            scanned.push_back(editor->HighlightScan().RowsTokenized());
            ++at;
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["row"] = row;
    state.counters["rows_scanned_max"] = *std::max_element(scanned.begin(), scanned.end());
    if (place == 2)
        editor.reset();
}
BENCHMARK(BM_KeystrokeAt)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CommentAtTheTop(benchmark::State &state)
{
    const QString &name = PageFile(int(state.range(0)), true);
    auto editor = NewEditor();
    editor->LoadFromFile(name);
    const qint64 chars = editor->Store().CharCount();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor->SetSelection(0, 0, true);
        editor->Core().InsertText(u"<!--");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["rows_scanned"] = editor->HighlightScan().RowsTokenized();
    state.counters["MB_per_s"] = double(chars) * 1.0 / (1024.0 * 1024.0) / seconds;
    state.counters["rows"] = editor->Store().RowCount();
}
BENCHMARK(BM_CommentAtTheTop)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
