// Find in files over a generated site of 2,000 HTML pages in 40 folders (50 MB),
// and over twice that: a literal found in 5 pages and a pattern matched in 5
// others, next to grep over the same tree in the same run; peak memory too.
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "bench/site_pages.h"
#include "editor/control/syntax_editor.h"
#include "tests/shell/fake_shell_context.h"
#include "tools/find/find_in_files.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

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

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        gSe.reset();
        gContext.reset();
    });
}
