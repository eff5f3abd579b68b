// The tag text routines on a 5 MB page whose letters are 1 % Latin-1 (2 % for
// the doubled run), each next to its baseline in the same run: the tag case
// against QString::toLower (target: within 3 times), the special-character
// conversion both ways in the control against 95 QString::replace passes
// (within 5 times; twice the characters, twice the time), and GetTagAt in the
// last tag of a 5 MB one-line page against the same call on a 5 KB one
// (within 2 times); Convert characters and "\ to /" on one line against the
// same units one a line (within 2 times, and linear in their number), and
// Convert characters on one line with word wrap on (linear in the units).
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "platform/entity_names.h"
#include "shell/common/tag_text.h"
#include "tests/shell/fake_document_host.h"
#include "tools/textconv/text_conversion.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <map>
#include <memory>
#include <random>

using namespace orv;

namespace {

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

// About bytes characters of paragraphs, links and tables; every letter is a
// Latin-1 one with the chance latin1Percent / 100. oneLine: no line ends.
QString Page(qsizetype size, int latin1Percent, bool oneLine)
{
    std::mt19937 rng(11);
    QString text;
    text.reserve(size + 256);
    const QString eol = oneLine ? QStringLiteral(" ") : QStringLiteral("\r\n");
    text += "<html><head><title>A page</title></head><body>" + eol;
    while (text.size() < size) {
        text += QStringLiteral("<p class=\"item\">");
        const int words = 3 + int(rng() % 12);
        for (int w = 0; w < words; ++w) {
            const int len = 2 + int(rng() % 9);
            for (int k = 0; k < len; ++k) {
                if (int(rng() % 100) < latin1Percent)
                    text += QChar(char16_t(161 + rng() % 95));
                else
                    text += QChar(char16_t('a' + rng() % 26));
            }
            text += QLatin1Char(' ');
        }
        text += QStringLiteral("<a href=\"x.html\">link</a></p>") + eol;
    }
    text += QStringLiteral("<table width=\"100%\"><tr><td align=\"left\">last</td></tr></table>");
    return text;
}

const QString &PageText(int latin1Percent)
{
    static std::map<int, QString> pages;
    QString &page = pages[latin1Percent];
    if (page.isEmpty())
        page = Page(5 * 1024 * 1024, latin1Percent, false);
    return page;
}

QString EntityText(const QString &text)
{
    QString result = text;
    for (int c = FirstEntityChar; c <= LastEntityChar; ++c)
        result.replace(QChar(char16_t(c)), EntityOfChar(char16_t(c)) + QLatin1Char(';'));
    return result;
}

const QString &PageFile(const QString &key, const QString &text)
{
    static std::map<QString, QString> names;
    QString &name = names[key];
    if (name.isEmpty()) {
        name = Dir().filePath(key + QStringLiteral(".html"));
        QFile f(name);
        const QByteArray bytes = text.toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
    return name;
}

std::unique_ptr<TSyntaxEditor> LoadedEditor(const QString &fileName)
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(1000, 800);
    editor->SetParser(1, &HtmlScheme());
    editor->SetActiveParser(1);
    editor->LoadFromFile(fileName);
    return editor;
}

void BM_ToLowerBaseline(benchmark::State &state)
{
    const QString &text = PageText(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toLower());
}
BENCHMARK(BM_ToLowerBaseline)->Unit(benchmark::kMillisecond);

void BM_ApplyTagCaseEx(benchmark::State &state)
{
    const QString &text = PageText(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyTagCaseEx(text, true));
}
BENCHMARK(BM_ApplyTagCaseEx)->Unit(benchmark::kMillisecond);

// 95 replace passes, characters to entities (0) or back (1).
void BM_ReplaceBaseline(benchmark::State &state)
{
    const bool back = state.range(0) == 1;
    const QString source = back ? EntityText(PageText(int(state.range(1)))) : PageText(int(state.range(1)));
    for (auto _ : state) {
        QString text = source;
        for (int c = FirstEntityChar; c <= LastEntityChar; ++c) {
            const QString entity = EntityOfChar(char16_t(c)) + QLatin1Char(';');
            if (back)
                text.replace(entity, QString(QChar(char16_t(c))));
            else
                text.replace(QChar(char16_t(c)), entity);
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ReplaceBaseline)->Args({0, 1})->Args({1, 1})->Args({0, 2})->Unit(benchmark::kMillisecond);

void BM_ConvertSpecialChars(benchmark::State &state)
{
    const bool back = state.range(0) == 1;
    const int percent = int(state.range(1));
    const QString key = QStringLiteral("page%1_%2").arg(back).arg(percent);
    const QString &name = PageFile(key, back ? EntityText(PageText(percent)) : PageText(percent));
    int conversions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = LoadedEditor(name);
        state.ResumeTiming();
        conversions = 0;
        ConvertSpecialChars(*editor, !back, 0, conversions, editor->Store().CharCount());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["conversions"] = conversions;
}
BENCHMARK(BM_ConvertSpecialChars)->Args({0, 1})->Args({1, 1})->Args({0, 2})->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_GetTagAtLastTag(benchmark::State &state)
{
    const qsizetype size = state.range(0) * 1024;
    const QString &name = PageFile(QStringLiteral("line%1").arg(size), Page(size, 1, true));
    auto editor = LoadedEditor(name);
    const qint64 position = editor->Store().CharCount() - 4; // in "</table>"
    qint64 start = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTagAt(*editor, position, start));
    if (GetTagAt(*editor, position, start) != QStringLiteral("</table>"))
        state.SkipWithError("the last tag was not found");
}
BENCHMARK(BM_GetTagAtLastTag)->Arg(5)->Arg(5 * 1024)->Unit(benchmark::kMicrosecond);

// Convert characters (0) and "\ to /" (1) on count units in one line and the
// same units one a line, each made in a control loaded with the page: the
// times, their ratio (x_per_line; target 2) and the time a unit (us_per_unit,
// which stays flat as the count grows when the passes are linear).
void BM_ConversionOnOneLine(benchmark::State &state)
{
    const bool slashes = state.range(0) == 1;
    const int count = int(state.range(1));
    const QString unit = slashes ? QStringLiteral("<a href=\"a\\b.htm\">x</a> ") : QStringLiteral("\u00e9 ");
    double times[2] = {0, 0};
    int conversions[2] = {0, 0};
    orv::testing::TFakeDocumentHost host;
    for (auto _ : state) {
        for (int oneLine = 0; oneLine < 2; ++oneLine) {
            const QString key = QStringLiteral("conv%1_%2_%3").arg(slashes).arg(count).arg(oneLine);
            QString text;
            for (int k = 0; k < count; ++k)
                text += unit + (oneLine ? QString() : QStringLiteral("\n"));
            const QString &name = PageFile(key, text);
            state.PauseTiming();
            auto editor = LoadedEditor(name);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            if (slashes) {
                TConversionOptions options;
                options.Slashes = 0;
                TConversionRun run;
                ConvertDocument(*editor, host, options, run);
                conversions[oneLine] = run.Counter;
            } else {
                conversions[oneLine] = 0;
                ConvertSpecialChars(*editor, true, 0, conversions[oneLine], editor->Store().CharCount());
            }
            times[oneLine] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }
    const double n = double(state.iterations());
    if (conversions[0] != count || conversions[1] != count)
        state.SkipWithError("not every unit was converted");
    state.counters["one_line_ms"] = times[1] / n * 1e3;
    state.counters["per_line_ms"] = times[0] / n * 1e3;
    state.counters["x_per_line"] = times[1] / times[0];
    state.counters["us_per_unit"] = times[1] / n / count * 1e6;
}
BENCHMARK(BM_ConversionOnOneLine)
    ->ArgsProduct({{0, 1}, {10000, 20000, 40000}})
    ->ArgNames({"slashes", "count"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Convert characters on count units in one line with word wrap on at 80
// columns: the time and the time a unit (us_per_unit, flat as the count grows
// when the line is wrapped once for the whole pass).
void BM_ConversionOnOneWrappedLine(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString &name = PageFile(QStringLiteral("wrapped%1").arg(count), QStringLiteral("\u00e9 ").repeated(count));
    double time = 0;
    int conversions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = LoadedEditor(name);
        editor->SetWrapAtColumn(80);
        editor->SetWordWrap(true);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        conversions = 0;
        ConvertSpecialChars(*editor, true, 0, conversions, editor->Store().CharCount());
        time += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    if (conversions != count)
        state.SkipWithError("not every unit was converted");
    state.counters["us_per_unit"] = time / double(state.iterations()) / count * 1e6;
}
BENCHMARK(BM_ConversionOnOneWrappedLine)->Arg(2000)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
