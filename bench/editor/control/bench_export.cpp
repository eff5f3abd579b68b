// Copying all of a 20 MB highlighted page to the clipboard (text and RTF) and
// exporting it as HTML, next to QString::toUtf8 of the same text in the same run.
// Each step reports its time and the peak resident size, with the step's own
// peak and its rise above the resident size at its start. Target: within ten
// times toUtf8.
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <random>

namespace {

// About 20 MB of HTML in LF lines.
QString PageText()
{
    std::mt19937 rng(7);
    QString text;
    text.reserve(21 * 1024 * 1024);
    text += QStringLiteral("<!DOCTYPE html>\n<html>\n<body>\n");
    while (text.size() < 20 * 1024 * 1024) {
        text += QStringLiteral("  <p class=\"item\">");
        const int words = 3 + int(rng() % 12);
        for (int w = 0; w < words; ++w) {
            const int len = 2 + int(rng() % 9);
            for (int k = 0; k < len; ++k)
                text += QChar(char16_t(u'a' + rng() % 26));
            text += u' ';
        }
        text += QStringLiteral("<a href=\"x.html\">link</a> caf\u00e9 &amp; <!-- note --></p>\n");
    }
    text += QStringLiteral("</body>\n</html>\n");
    return text;
}

// One highlighted control holding the page, all of it selected.
TSyntaxEditor &Editor()
{
    static TSyntaxEditor *editor = [] {
        auto *e = new TSyntaxEditor();
        e->resize(1000, 800);
        e->SetWordWrap(false);
        e->SetParser(1, &HtmlScheme());
        e->SetActiveParser(1);
        const QString text = PageText();
        e->SetTextMessage(&text);
        e->SelectAll();
        return e;
    }();
    return *editor;
}

void ReportPeak(benchmark::State &state, const TStepPeak &step)
{
    ReportStepPeak(state, step);
    state.counters["text_MB"] = double(Editor().Store().CharCount()) / (1024.0 * 1024.0);
}

void BM_PlainToUtf8(benchmark::State &state)
{
    const QString text = Editor().Text();
    const TStepPeak step;
    for (auto _ : state) {
        const QByteArray bytes = text.toUtf8();
        benchmark::DoNotOptimize(bytes.data());
    }
    ReportPeak(state, step);
}

void BM_CopyTextAndRtf(benchmark::State &state)
{
    TSyntaxEditor &editor = Editor();
    const TStepPeak step;
    for (auto _ : state) {
        editor.CopyToClipboard();
        QGuiApplication::clipboard()->clear();
    }
    ReportPeak(state, step);
}

void BM_ExportHtml(benchmark::State &state)
{
    TSyntaxEditor &editor = Editor();
    const TStepPeak step;
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        editor.ExportHTML(buffer);
        size = buffer.size();
    }
    ReportPeak(state, step);
    // The page is several times the text: every colour change is a tag.
    state.counters["html_MB"] = double(size) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_PlainToUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyTextAndRtf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
