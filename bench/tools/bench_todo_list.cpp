// "Update list" of the to-do window over a folder of 2,000 pages of 50 KB in 40
// subfolders, five of them with to-do comments and every one with an ordinary
// comment, next to reading and decoding the same files in the same run. Then
// over the corpus sites of real pages (bench/make_corpus.sh), next to
// rg -c -F TODO over the same pages in the same run.
#include "bench/gui_bench_main.h"
#include "bench/site_pages.h"
#include "platform/folder_lister.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "tests/shell/fake_shell_context.h"
#include "tools/todo/todo_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <memory>

namespace {

constexpr int Pages = 2000;
constexpr int Folders = 40;
constexpr qint64 PageBytes = 50 * 1024;

struct TSite {
    std::unique_ptr<QTemporaryDir> Dir;
    qint64 Bytes = 0;
};

const TSite &site()
{
    static TSite s;
    if (s.Dir)
        return s;
    s.Dir = std::make_unique<QTemporaryDir>();
    TSitePages pages;
    pages.Pages = Pages;
    pages.Folders = Folders;
    pages.PageBytes = PageBytes;
    pages.LineEnd = "\r\n";
    pages.Head = {"<html><body>", "<!-- navigation -->", "<table>"};
    pages.Mark = [](int i, QByteArray &page) {
        if (i % (Pages / 5) == 1)
            page.insert(page.size() / 2, "\r\n<!-- TODO 2 -oann : check this table -->\r\n");
    };
    s.Bytes = WriteSitePages(s.Dir->path(), pages);
    return s;
}

std::unique_ptr<orv::testing::TFakeShellContext> gContext;
std::unique_ptr<orv::TTodoTools> gTools;

orv::Ttodoform &window()
{
    if (!gContext) {
        gContext = std::make_unique<orv::testing::TFakeShellContext>();
        gContext->Ini().WriteValues(QStringLiteral("todoform"),
                                    {{QStringLiteral("RadioGroup1.ItemIndex"), QStringLiteral("3")},
                                     {QStringLiteral("DirectoryEdit1.Text"), site().Dir->path()},
                                     {QStringLiteral("CheckBox1.Checked"), QStringLiteral("1")}});
        gTools = std::make_unique<orv::TTodoTools>(*gContext);
        gTools->CreateTodoList();
    }
    return *gTools->Window();
}

void BM_UpdateList(benchmark::State &state)
{
    const TSite &s = site();
    orv::Ttodoform &form = window();
    for (auto _ : state)
        form.Button1Click();
    if (form.TodoItems.size() != 5)
        state.SkipWithError("wrong item count");
    state.SetBytesProcessed(state.iterations() * s.Bytes);
}
BENCHMARK(BM_UpdateList)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReadAndDecode(benchmark::State &state)
{
    const TSite &s = site();
    qint64 characters = 0;
    for (auto _ : state) {
        orv::TFolderLister lister;
        lister.ExtensionLists = {QStringLiteral("*.htm;*.html;")};
        for (const QString &file : lister.List(s.Dir->path()).Files)
            characters += orv::DecodeText(orv::ReadWholeFile(file, orv::kDocumentReadLimit).Bytes).text.size();
    }
    benchmark::DoNotOptimize(characters);
    state.SetBytesProcessed(state.iterations() * s.Bytes);
}
BENCHMARK(BM_ReadAndDecode)->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- the corpus sites -------------------------------------------------------------

// ORV_CORPUS names the corpus, else the release build's corpus beside the benchmarks.
QString corpusSite(int pages)
{
    const QString folder = qEnvironmentVariableIsEmpty("ORV_CORPUS")
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/../corpus")
                               : qEnvironmentVariable("ORV_CORPUS");
    return folder + QStringLiteral("/site%1").arg(pages);
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// rg's best time of three over the site's pages.
double rgSeconds(const QString &site)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess rg;
        rg.start(QStringLiteral("rg"), {QStringLiteral("-c"), QStringLiteral("-F"), QStringLiteral("-g"),
                                        QStringLiteral("*.html"), QStringLiteral("TODO"), site});
        rg.waitForFinished(-1);
        rg.readAllStandardOutput();
        best = std::min(best, seconds(timer));
    }
    return best;
}

// Arguments: pages. Ours is timed (its best run); the counters give rg's time and the ratio.
void BM_CorpusUpdateList(benchmark::State &state)
{
    const QString site = corpusSite(int(state.range(0)));
    if (!QFile::exists(site + QStringLiteral("/.complete"))) {
        state.SkipWithError("no corpus: run bench/make_corpus.sh");
        return;
    }
    orv::Ttodoform &form = window();
    form.RadioGroup1Items->button(3)->setChecked(true);
    form.CheckBox1->setChecked(true);
    form.DirectoryEdit1->setText(site);
    // rg's runs bring the pages into the page cache first.
    const double rg = rgSeconds(site);
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        form.Button1Click();
        const double t = seconds(timer);
        best = std::min(best, t);
        state.SetIterationTime(t);
    }
    state.counters["items"] = double(form.TodoItems.size());
    state.counters["rg_s"] = rg;
    // Target: 2 times rg.
    state.counters["ratio_to_rg"] = best / rg;
}
BENCHMARK(BM_CorpusUpdateList)->Arg(2000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        gTools.reset();
        gContext.reset();
    });
}
