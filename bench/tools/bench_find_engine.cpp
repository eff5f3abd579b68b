// Mark all and Replace all of a literal in a 5 MB HTML text, at two hit counts,
// plain and as a regular expression, next to QString's own count and replace;
// and Replace all as the find window runs it on the coloured real page of the
// corpus bench/make_corpus.sh builds (skipped without it), its time (the main
// thread's processor time) over QString::replace of the same text; and Find
// Next through the page, hit after hit, over grep; and Find Next over pages of
// long rows that start with a TAB or a blank.
#include "bench/editor/control/control_bench_support.h"
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "tools/find/find_engine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <sys/resource.h>
#include <time.h>

namespace {

const QString Needle = QStringLiteral("zqneedle");

QString bigText(qint64 hits)
{
    const QString filler = QStringLiteral("<p class=\"row\">Some text of a paragraph with <b>markup</b> in it.</p>\n");
    const qint64 size = 5LL * 1024 * 1024;
    const qint64 gap = size / hits;
    QString text;
    text.reserve(size + hits * Needle.size());
    qint64 next = 0;
    for (qint64 i = 0; i < hits; ++i) {
        while (text.size() < next)
            text += filler.left(std::min<qint64>(filler.size(), next - text.size()));
        text += Needle;
        next += gap;
    }
    while (text.size() < size)
        text += filler;
    return text;
}

orv::TFindHost quietHost()
{
    return {[](const QString &) {}, [] {}, [](const QString &) { return 10; }};
}

void BM_MarkAll(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    TSyntaxEditor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetTextMessage(&text);
        state.ResumeTiming();
        orv::TFindEngine engine(editor, quietHost());
        orv::TFindOptions o;
        o.FindText = Needle;
        o.RegExp = state.range(1) != 0;
        const orv::TFindOutcome outcome = engine.MarkAll(o);
        if (outcome.Count != state.range(0))
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_MarkAll)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReplaceAll(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    TSyntaxEditor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetTextMessage(&text);
        state.ResumeTiming();
        orv::TFindEngine engine(editor, quietHost());
        orv::TFindOptions o;
        o.FindText = Needle;
        o.ReplaceText = QStringLiteral("<i>x</i>");
        o.Confirm = false;
        o.Origin = orv::foFromStart;
        o.RegExp = state.range(1) != 0;
        const orv::TFindOutcome outcome = engine.Replace(o, true);
        if (outcome.Count != state.range(0))
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ReplaceAll)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QStringCount(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.count(Needle));
}
BENCHMARK(BM_QStringCount)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_QStringReplace(benchmark::State &state)
{
    const QString text = bigText(state.range(0));
    for (auto _ : state) {
        QString copy = text;
        copy.replace(Needle, QStringLiteral("<i>x</i>"));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_QStringReplace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString CorpusPage()
{
    const QString folder = qEnvironmentVariableIsEmpty("ORV_CORPUS") ? QStringLiteral(ORV_CORPUS_FOLDER)
                                                                      : qEnvironmentVariable("ORV_CORPUS");
    return folder + QStringLiteral("/page50.html");
}

// The corpus page loaded into the editor, coloured and shown, as in the window:
// its resize and paints mark the rows as the window's do.
void ShowPage(TSyntaxEditor &editor)
{
    editor.resize(1000, 800);
    editor.SetParser(1, &HtmlScheme());
    editor.SetActiveParser(1);
    editor.LoadFromFile(CorpusPage());
    editor.show();
    QApplication::processEvents();
}

// The find window's replace-all of a word on about one row in fifty, with a
// longer word (0) and one of the same length (1), Confirm off, from the start.
void BM_RealPageWindowReplaceAll(benchmark::State &state)
{
    if (!QFile::exists(CorpusPage())) {
        state.SkipWithError("no corpus: run bench/make_corpus.sh");
        return;
    }
    struct TCase {
        QString Find, Replacement;
    };
    const TCase cases[] = {{QStringLiteral("definition"), QStringLiteral("definitions")},
                           {QStringLiteral("sig-name"), QStringLiteral("sig-game")}};
    const TCase &c = cases[state.range(0)];
    TSyntaxEditor editor;
    ShowPage(editor);
    const QString text = editor.Core().Text();
    double replace = 0, plain = 0;
    int count = 0, round = 0;
    for (auto _ : state) {
        editor.SetTextMessage(&text);
        editor.SetSelection(0, 0);
        editor.resize(1000 + ++round % 2, 800);
        QApplication::processEvents();
        orv::TFindEngine engine(editor, quietHost());
        orv::TFindOptions o;
        o.FindText = c.Find;
        o.ReplaceText = c.Replacement;
        o.Confirm = false;
        o.Origin = orv::foFromStart;
        double start = ThreadSeconds();
        count = engine.Replace(o, true).Count;
        const double r = ThreadSeconds() - start;
        state.SetIterationTime(r);
        replace += r;
        QString copy = text;
        copy.detach();
        start = ThreadSeconds();
        copy.replace(c.Find, c.Replacement);
        plain += ThreadSeconds() - start;
        benchmark::DoNotOptimize(copy);
    }
    const double n = double(state.iterations());
    state.counters["hits"] = count;
    state.counters["replace_ms"] = replace / n * 1e3;
    state.counters["qstring_ms"] = plain / n * 1e3;
    state.counters["replace_x"] = replace / plain;
}
BENCHMARK(BM_RealPageWindowReplaceAll)->DenseRange(0, 1)->ArgName("case")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

double ChildSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Find Next through every hit of the shown page, from its start, as the find
// window runs it, beside `grep -o -F` printing every hit of the page's file.
void FindEveryHitBesideGrep(benchmark::State &state, TSyntaxEditor &editor, const QString &word,
                            const QString &fileName)
{
    double find = 0, grep = 0;
    int hits = 0;
    for (auto _ : state) {
        editor.SetSelection(0, 0);
        orv::TFindEngine engine(editor, quietHost());
        orv::TFindOptions o;
        o.FindText = word;
        o.MatchCase = true;
        o.Origin = orv::foFromStart;
        hits = 0;
        const double start = ThreadSeconds();
        while (engine.FindNext(o).Found)
            ++hits;
        const double f = ThreadSeconds() - start;
        state.SetIterationTime(f);
        find += f;
        // Into a file: GNU grep writing to /dev/null stops at the first hit.
        QTemporaryFile out;
        if (!out.open()) {
            state.SkipWithError("cannot make grep's output file");
            return;
        }
        QProcess process;
        process.setStandardOutputFile(out.fileName());
        const double childStart = ChildSeconds();
        process.start(QStringLiteral("grep"), {QStringLiteral("-o"), QStringLiteral("-F"), word, fileName});
        process.waitForFinished(-1);
        grep += ChildSeconds() - childStart;
    }
    const double n = double(state.iterations());
    state.counters["hits"] = hits;
    state.counters["us_per_hit"] = find / n / std::max(1, hits) * 1e6;
    state.counters["find_next_ms"] = find / n * 1e3;
    state.counters["grep_ms"] = grep / n * 1e3;
    state.counters["find_next_x"] = find / grep;
}

// Find Next as the find window runs it, from the start of the shown, coloured
// real page to its last hit, over `grep -o -F` printing every hit of the same
// word in the page (its processor time; find_next_x, target 3). The words: one on
// most rows of both corpora's pages, one rarer.
void BM_RealPageFindNext(benchmark::State &state)
{
    if (!QFile::exists(CorpusPage())) {
        state.SkipWithError("no corpus: run bench/make_corpus.sh");
        return;
    }
    const QString words[] = {QStringLiteral("class"), QStringLiteral("href")};
    const QString &word = words[state.range(0)];
    TSyntaxEditor editor;
    ShowPage(editor);
    FindEveryHitBesideGrep(state, editor, word, CorpusPage());
}
BENCHMARK(BM_RealPageFindNext)->DenseRange(0, 1)->ArgName("word")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A page of rows of about 2,000 characters, each holding "class" about every 40
// characters: rows that start with a TAB (shape 0), with a blank (1), with
// neither (2), and rows with a TAB in their middle (3).
QString RowShapePage(int shape)
{
    const QString piece = QStringLiteral("<span class=\"w\">some words</span> ");
    QString row;
    while (row.size() < 2000) {
        if (shape == 3 && row.size() >= 1000 && !row.contains(u'\t'))
            row += u'\t';
        row += piece;
    }
    const QString prefix = shape == 0 ? QStringLiteral("\t") : shape == 1 ? QStringLiteral(" ") : QString();
    QString page;
    for (int r = 0; r < 1000; ++r)
        page += prefix + row + u'\n';
    return page;
}

// Find Next as the find window runs it through every hit of a shown, coloured
// page of each row shape, over `grep -o -F` printing every hit of the file
// (find_next_x, target 3 on every shape).
void BM_RowShapesFindNext(benchmark::State &state)
{
    const QString page = RowShapePage(int(state.range(0)));
    QTemporaryFile file;
    if (!file.open() || file.write(page.toUtf8()) != page.toUtf8().size() || !file.flush()) {
        state.SkipWithError("cannot write the page");
        return;
    }
    const QString word = QStringLiteral("class");
    TSyntaxEditor editor;
    editor.resize(1000, 800);
    editor.SetParser(1, &HtmlScheme());
    editor.SetActiveParser(1);
    editor.LoadFromFile(file.fileName());
    editor.show();
    QApplication::processEvents();
    FindEveryHitBesideGrep(state, editor, word, file.fileName());
}
BENCHMARK(BM_RowShapesFindNext)->DenseRange(0, 3)->ArgName("shape")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
