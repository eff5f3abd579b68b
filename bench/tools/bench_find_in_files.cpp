// Find in files over a generated site of 2,000 HTML pages in 40 folders (50 MB),
// and over twice that: a literal found in 5 pages and a pattern matched in 5
// others, next to grep over the same tree in the same run; peak memory too.
// Then over the corpus sites of real pages (bench/make_corpus.sh) with a word
// found everywhere: find next to rg --count-matches, replace next to sed -i on
// a copy of the site, each ratio taken in the same run; and the hits of every
// page read as a closed file next to those of its decoded text.
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "bench/site_pages.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/text_loader.h"
#include "tests/shell/fake_shell_context.h"
#include "tools/find/find_in_files.h"
#include "tools/find/stored_text_search.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>

#include <malloc.h>

namespace {

const QString Literal = QStringLiteral("qzliter8");
const QString Pattern = QStringLiteral("<td[^>]*zq");
constexpr int Folders = 40;
constexpr qint64 PageBytes = 25 * 1024;

struct TSite {
    int Pages = 0;
    std::unique_ptr<QTemporaryDir> Dir;
    qint64 Bytes = 0;
};

// Pages of table rows; 5 hold the literal, 5 others a cell the pattern matches.
// One tree at a time, so the disk holds no more than the larger one.
const TSite &site(int pages)
{
    static TSite s;
    if (s.Dir && s.Pages == pages)
        return s;
    s = TSite();
    s.Pages = pages;
    s.Dir = std::make_unique<QTemporaryDir>();
    TSitePages site;
    site.Pages = pages;
    site.Folders = Folders;
    site.PageBytes = PageBytes;
    site.Head = {"<html><body><table>"};
    site.Mark = [pages](int i, QByteArray &page) {
        if (i % (pages / 5) == 1)
            page.insert(page.size() / 2, Literal.toLatin1());
        if (i % (pages / 5) == 3)
            page.insert(page.size() / 2, "<td class=\"zq\">hit</td>");
    };
    s.Bytes = WriteSitePages(s.Dir->path(), site);
    return s;
}

// Made on first use, freed while the application still exists.
std::unique_ptr<orv::testing::TFakeShellContext> gContext;
std::unique_ptr<TSyntaxEditor> gSe;

int findInFiles(const TSite &s, bool regExp)
{
    if (!gContext) {
        gContext = std::make_unique<orv::testing::TFakeShellContext>();
        gSe = std::make_unique<TSyntaxEditor>();
    }
    orv::testing::TFakeShellContext &context = *gContext;
    TSyntaxEditor &se = *gSe;
    orv::TFindInFilesOptions o;
    o.FindWhat = regExp ? Pattern : Literal;
    o.RegExp = regExp;
    o.InFolder = true;
    o.Recurse = true;
    o.SearchFolder = s.Dir->path();
    orv::TFindInFilesRun run(context, se, o, orv::BuildSearchTypes(context.Ini()), {});
    run.RunSearch();
    return run.Total;
}

int grep(const TSite &s, bool regExp)
{
    QProcess grep;
    grep.start(QStringLiteral("grep"), {regExp ? QStringLiteral("-rE") : QStringLiteral("-rF"),
                                        regExp ? Pattern : Literal, s.Dir->path()});
    grep.waitForFinished(-1);
    return int(grep.readAllStandardOutput().count('\n'));
}

// Arguments: pages, pattern (0 the literal), tool (0 ours, 1 grep).
void BM_Search(benchmark::State &state)
{
    const TSite &s = site(int(state.range(0)));
    const bool regExp = state.range(1) != 0;
    const bool ours = state.range(2) == 0;
    int hits = 0;
    for (auto _ : state)
        hits = ours ? findInFiles(s, regExp) : grep(s, regExp);
    if (hits != 5)
        state.SkipWithError("wrong hit count");
    state.SetBytesProcessed(state.iterations() * s.Bytes);
    if (ours)
        state.counters["peak_rss_MB"] = ProcStatusBytes("VmHWM") / (1024.0 * 1024.0);
}
BENCHMARK(BM_Search)->ArgsProduct({{2000, 4000}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- the corpus sites -------------------------------------------------------------

// Found about 14 times a page of the real sites, no overlap with itself.
// The word, found on most pages of both corpora; ORV_CORPUS_WORD names another.
const QString CorpusWord = qEnvironmentVariableIsEmpty("ORV_CORPUS_WORD") ? QStringLiteral("return")
                                                                          : qEnvironmentVariable("ORV_CORPUS_WORD");
// The same length, so a replacement there and back leaves the pages' sizes.
const QString CorpusSwap = QStringLiteral("retvrn");

QString corpusSite(int pages)
{
    const QString folder = qEnvironmentVariableIsEmpty("ORV_CORPUS") ? QStringLiteral(ORV_CORPUS_FOLDER)
                                                                      : qEnvironmentVariable("ORV_CORPUS");
    return folder + QStringLiteral("/site%1").arg(pages);
}

bool haveSite(benchmark::State &state, const QString &site)
{
    if (QFile::exists(site + QStringLiteral("/.complete")))
        return true;
    state.SkipWithError("no corpus: run bench/make_corpus.sh");
    return false;
}

// The peak figure starts again from what the process holds now, once the
// memory earlier runs freed has gone back to the system.
bool resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The run over a folder; the hit or replacement count.
int runInFolder(const QString &folder, const QString &find, const QString &replace)
{
    if (!gContext) {
        gContext = std::make_unique<orv::testing::TFakeShellContext>();
        gSe = std::make_unique<TSyntaxEditor>();
    }
    orv::TFindInFilesOptions o;
    o.FindWhat = find;
    o.ReplaceWith = replace;
    o.MatchCase = true; // as rg and sed compare
    o.InFolder = true;
    o.Recurse = true;
    o.SearchFolder = folder;
    orv::TFindInFilesRun run(*gContext, *gSe, o, orv::BuildSearchTypes(gContext->Ini()), {});
    run.RunSearch();
    return run.Total;
}

// rg's count of the word over the site's pages, and its best time of three.
int rgCount(const QString &site, double &best)
{
    int count = 0;
    best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess rg;
        rg.start(QStringLiteral("rg"), {QStringLiteral("--count-matches"), QStringLiteral("-F"),
                                        QStringLiteral("-g"), QStringLiteral("*.html"), CorpusWord, site});
        rg.waitForFinished(-1);
        const QByteArray out = rg.readAllStandardOutput();
        best = std::min(best, seconds(timer));
        count = 0;
        for (const QByteArray &line : out.split('\n'))
            if (const qsizetype colon = line.lastIndexOf(':'); colon >= 0)
                count += line.mid(colon + 1).toInt();
    }
    return count;
}

// Arguments: pages. Ours is timed; the counters give rg's time, the ratio, the
// hits and the peak resident memory of our run.
void BM_CorpusFind(benchmark::State &state)
{
    const QString site = corpusSite(int(state.range(0)));
    if (!haveSite(state, site))
        return;
    // rg's runs bring the pages into the page cache first.
    double rgSeconds = 0;
    const int expected = rgCount(site, rgSeconds);
    const bool peakReset = resetPeak();
    const double before = ProcStatusBytes("VmRSS");
    double best = 1e9;
    int hits = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hits = runInFolder(site, CorpusWord, orv::NoReplacement);
        const double t = seconds(timer);
        best = std::min(best, t);
        state.SetIterationTime(t);
    }
    const double peak = ProcStatusBytes("VmHWM");
    gContext->MessageLists().SearchResults.clear();
    if (hits != expected)
        state.SkipWithError(QStringLiteral("%1 hits, rg counts %2").arg(hits).arg(expected).toUtf8().constData());
    state.counters["hits"] = hits;
    state.counters["rg_s"] = rgSeconds;
    state.counters["ratio_to_rg"] = best / rgSeconds;
    state.counters["peak_rss_MB"] = peakReset ? peak / (1024.0 * 1024.0) : -1;
    state.counters["rss_before_MB"] = before / (1024.0 * 1024.0);
    // Targets: 3 times rg, a peak of 200 MB, 300 bytes a hit above the start.
    state.counters["x_peak_target"] = peakReset ? peak / (200.0 * 1024 * 1024) : -1;
    state.counters["peak_B_per_hit"] = peakReset && hits > 0 ? (peak - before) / hits : -1;
    // What a hit costs, free of what any run holds: the growth of the peak above
    // the start from the smaller site's run to this one's, over the hits it adds.
    static double lastAbove = -1, lastHits = 0;
    const double above = peakReset ? peak - before : -1;
    if (above >= 0 && lastAbove >= 0 && hits > lastHits)
        state.counters["growth_B_per_hit"] = (above - lastAbove) / (hits - lastHits);
    lastAbove = above;
    lastHits = hits;
}
BENCHMARK(BM_CorpusFind)->Arg(2000)->Arg(20000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// sed -i over every page of the folder, the word for another; its time.
double sedInPlace(const QString &folder, const QString &from, const QString &to)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    QElapsedTimer timer;
    timer.start();
    // A few thousand names a call, inside the system's limit on arguments.
    for (qsizetype i = 0; i < files.size(); i += 2000) {
        QProcess sed;
        sed.start(QStringLiteral("sed"), QStringList{QStringLiteral("-i"), QStringLiteral("s/%1/%2/g").arg(from, to)}
                                             + files.mid(i, 2000));
        sed.waitForFinished(-1);
    }
    return seconds(timer);
}

// Arguments: pages. On a copy of the site, sed -i puts the other word in and
// ours puts the word back, so both change the same pages the same number of times.
void BM_CorpusReplace(benchmark::State &state)
{
    const QString site = corpusSite(int(state.range(0)));
    if (!haveSite(state, site))
        return;
    QTemporaryDir copy;
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), site, copy.filePath(QStringLiteral("site"))});
    cp.waitForFinished(-1);
    const QString folder = copy.filePath(QStringLiteral("site"));
    double sedBest = 1e9, oursBest = 1e9;
    int made = 0;
    for (auto _ : state) {
        sedBest = std::min(sedBest, sedInPlace(folder, CorpusWord, CorpusSwap));
        QElapsedTimer timer;
        timer.start();
        made = runInFolder(folder, CorpusSwap, CorpusWord);
        const double t = seconds(timer);
        oursBest = std::min(oursBest, t);
        state.SetIterationTime(t);
        gContext->MessageLists().SearchResults.clear();
    }
    double rgSeconds = 0;
    const int expected = rgCount(site, rgSeconds);
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-rq"), site, folder});
    diff.waitForFinished(-1);
    if (made != expected)
        state.SkipWithError(QStringLiteral("%1 replacements, rg counts %2").arg(made).arg(expected).toUtf8().constData());
    else if (diff.exitCode() != 0)
        state.SkipWithError("the pages differ from the site after the replacements there and back");
    state.counters["replacements"] = made;
    state.counters["sed_s"] = sedBest;
    state.counters["ratio_to_sed"] = oursBest / sedBest;
}
BENCHMARK(BM_CorpusReplace)->Arg(2000)->Arg(20000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arguments: pages. Every page searched as a closed file is searched, with the
// hits, lines and hit texts of its decoded text searched as an open tab's: for
// a few words, with and without case and whole words, one of them not ASCII.
// The counters give the hits and the pages where the two differ.
void BM_CorpusHitsAsDecoded(benchmark::State &state)
{
    const QString site = corpusSite(int(state.range(0)));
    if (!haveSite(state, site))
        return;
    struct TWord {
        QString Find;
        bool MatchCase, WholeWords;
    };
    const TWord words[] = {{CorpusWord, true, false},
                           {QStringLiteral("Return"), false, false},
                           {QStringLiteral("self"), false, true},
                           {QStringLiteral("\u00b6"), true, false},
                           {QStringLiteral("the"), false, true}};
    const std::atomic<bool> never = false;
    qint64 hits = 0, differ = 0;
    for (auto _ : state) {
        hits = differ = 0;
        QDirIterator it(site, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        TStoredText text;
        while (it.hasNext()) {
            const QString page = it.next();
            QFile file(page);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                continue;
            ReadStoredText(file, text);
            for (const TWord &w : words) {
                orv::TStoredTextSearch search(w.Find, false, w.MatchCase, w.WholeWords);
                const orv::TFileHits decoded = orv::FindHits(search, text.View(), page, false, never);
                const orv::TFileHits closed =
                    orv::FindHitsInFile(page, w.Find, false, w.MatchCase, w.WholeWords, false, never);
                hits += decoded.Lines.size();
                differ += closed.Lines != decoded.Lines || closed.LineNumbers != decoded.LineNumbers;
            }
        }
    }
    if (differ != 0)
        state.SkipWithError("a closed page's hits differ from its decoded text's");
    state.counters["hits"] = double(hits);
    state.counters["differ"] = double(differ);
}
BENCHMARK(BM_CorpusHitsAsDecoded)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        gSe.reset();
        gContext.reset();
    });
}
