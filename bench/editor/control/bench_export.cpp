// Copying all of a 20 MB highlighted page to the clipboard (text and RTF) and
// exporting it as HTML, next to QString::toUtf8 of the same text in the same run.
// Each step reports its time and the peak resident size, with the step's own
// peak and its rise above the resident size at its start. Target: within ten
// times toUtf8.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <memory>
#include <random>
#include <sys/resource.h>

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
                text += QChar(u'a' + rng() % 26);
            text += u' ';
        }
        text += QStringLiteral("<a href=\"x.html\">link</a> caf\u00e9 &amp; <!-- note --></p>\n");
    }
    text += QStringLiteral("</body>\n</html>\n");
    return text;
}

TSyntaxEditorParser &HtmlScheme()
{
    static TSyntaxEditorParser *scheme = [] {
        auto *s = new TSyntaxEditorParser();
        LoadShippedScheme(QStringLiteral("HTMLParser"), s->Tables(), s->Settings());
        return s;
    }();
    return *scheme;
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

double StatusMB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

struct TStepPeak {
    double StartMB = StatusMB("VmRSS");
    bool Reset = []() {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
    }();
};

void ReportPeak(benchmark::State &state, const TStepPeak &step)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    if (step.Reset) {
        const double peak = StatusMB("VmHWM");
        state.counters["step_peak_MB"] = peak;
        state.counters["step_added_MB"] = peak - step.StartMB;
    }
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
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        editor.ExportHTML(buffer);
        benchmark::DoNotOptimize(buffer.data().data());
    }
    ReportPeak(state, step);
}

} // namespace

BENCHMARK(BM_PlainToUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyTextAndRtf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
