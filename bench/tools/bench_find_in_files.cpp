// Find in files over a generated site of 2,000 HTML pages in 40 folders (50 MB),
// and over twice that: a literal found in 5 pages and a pattern matched in 5
// others, next to grep over the same tree in the same run; peak memory too.
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "editor/control/syntax_editor.h"
#include "tests/shell/fake_shell_context.h"
#include "tools/find/find_in_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

const QString Literal = QStringLiteral("qzliter8");
const QString Pattern = QStringLiteral("<td[^>]*zq");
constexpr int Folders = 40;
constexpr qint64 PageBytes = 25 * 1024;

struct TSite {
    std::unique_ptr<QTemporaryDir> Dir;
    qint64 Bytes = 0;
};

// Pages of table rows; 5 hold the literal, 5 others a cell the pattern matches.
const TSite &site(int pages)
{
    static std::map<int, TSite> sites;
    TSite &s = sites[pages];
    if (s.Dir)
        return s;
    s.Dir = std::make_unique<QTemporaryDir>();
    const QByteArray row = "<tr><td class=\"c\">Cell text</td><td align=\"left\">more text here</td></tr>\n";
    for (int i = 0; i < pages; ++i) {
        const QString folder = s.Dir->filePath(QStringLiteral("f%1").arg(i % Folders));
        QDir().mkpath(folder);
        QByteArray page = "<html><body><table>\n";
        while (page.size() < PageBytes)
            page += row;
        if (i % (pages / 5) == 1)
            page.insert(page.size() / 2, Literal.toLatin1());
        if (i % (pages / 5) == 3)
            page.insert(page.size() / 2, "<td class=\"zq\">hit</td>");
        page += "</table></body></html>\n";
        QFile f(folder + QStringLiteral("/page%1.htm").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(page);
        s.Bytes += page.size();
    }
    return s;
}

void BM_FindInFiles(benchmark::State &state)
{
    const TSite &s = site(int(state.range(0)));
    const bool regExp = state.range(1) != 0;
    orv::testing::TFakeShellContext context;
    TSyntaxEditor se;
    orv::TFindInFilesOptions o;
    o.FindWhat = regExp ? Pattern : Literal;
    o.RegExp = regExp;
    o.InFolder = true;
    o.Recurse = true;
    o.SearchFolder = s.Dir->path();
    const QString types = orv::BuildSearchTypes(context.Ini());
    int hits = 0;
    for (auto _ : state) {
        orv::TFindInFilesRun run(context, se, o, types, {});
        run.RunSearch();
        hits = run.Total;
    }
    if (hits != 5)
        state.SkipWithError("wrong hit count");
    state.SetBytesProcessed(state.iterations() * s.Bytes);
    state.counters["peak_rss_MB"] = ProcStatusBytes("VmHWM") / (1024.0 * 1024.0);
    state.counters["page_KB"] = double(PageBytes) / 1024.0;
}
BENCHMARK(BM_FindInFiles)->ArgsProduct({{2000, 4000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Grep(benchmark::State &state)
{
    const TSite &s = site(int(state.range(0)));
    const bool regExp = state.range(1) != 0;
    const QStringList args{regExp ? QStringLiteral("-rE") : QStringLiteral("-rF"), regExp ? Pattern : Literal,
                           s.Dir->path()};
    int hits = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), args);
        grep.waitForFinished(-1);
        hits = int(grep.readAllStandardOutput().count('\n'));
    }
    if (hits != 5)
        state.SkipWithError("wrong hit count");
    state.SetBytesProcessed(state.iterations() * s.Bytes);
}
BENCHMARK(BM_Grep)->ArgsProduct({{2000, 4000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
