// The file list with a large folder, and the message view with many lines, in the
// main window: selecting the folder, sorting it by size, and painting one view.
#include "bench/gui_bench_main.h"
#include "shell/window/file_list_pane.h"
#include "shell/window/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures the main form on a folder of 20,000 files and on long message lists. One fixture, made
// on first use, serves all the benchmarks, so each sets the folder, page or list it depends on
// before its loop. BM_EntryInfoList lists the same folder with QDir alone, as a baseline for
// BM_SelectFolder.
struct Fixture {
    QTemporaryDir program;
    QTemporaryDir folder;
    std::unique_ptr<orv::TMainForm> form;

    Fixture()
    {
        for (int i = 0; i < 20000; ++i) {
            // Padded to five digits, so that order by name is also order by number: 7 gives
            // file00007.htm.
            QFile file(folder.filePath(QStringLiteral("file%1.htm").arg(i, 5, 10, QLatin1Char('0'))));
            // Sizes run from 0 to 996 and start again, so file00997.htm is empty like
            // file00000.htm. Each size occurs 20 or 21 times, which gives the sort many ties.
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(i % 997, 'x'));
        }
        orv::TMainFormSetup setup;
        setup.ProgramDir = program.path();
        setup.ReportError = [](const QString &) {};
        form = std::make_unique<orv::TMainForm>(setup);
        form->OnMessageDlg = [](const QString &, int, int) { return 7; };
        form->resize(1200, 800);
        form->show();
        form->FileFilter = QStringLiteral("*.*");
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_EntryInfoList(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QFileInfoList list = QDir(f.folder.path()).entryInfoList(QDir::Files);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_EntryInfoList)->Unit(benchmark::kMillisecond);

void BM_SelectFolder(benchmark::State &state)
{
    Fixture &f = fixture();
    const QModelIndex other = f.form->DirModel->index(f.program.path());
    const QModelIndex big = f.form->DirModel->index(f.folder.path());
    for (auto _ : state) {
        state.PauseTiming();
        // Selecting the row that is already current changes nothing, so each pass first moves
        // away, outside the timing.
        f.form->DirTree->setCurrentIndex(other);
        state.ResumeTiming();
        f.form->DirTree->setCurrentIndex(big);
        benchmark::DoNotOptimize(f.form->ListingCount);
    }
}
BENCHMARK(BM_SelectFolder)->Unit(benchmark::kMillisecond);

void BM_ClickSize(benchmark::State &state)
{
    Fixture &f = fixture();
    // An earlier benchmark may not have run, or may have left another folder selected.
    f.form->DirTree->setCurrentIndex(f.form->DirModel->index(f.folder.path()));
    for (auto _ : state) {
        f.form->FileListColumnClick(1);
        // Paints at once, where update() would only queue the painting and leave it out of the
        // measured time.
        f.form->FileList->viewport()->repaint();
    }
}
BENCHMARK(BM_ClickSize)->Unit(benchmark::kMillisecond);

void BM_PaintMessages(benchmark::State &state)
{
    Fixture &f = fixture();
    orv::TMessageLists &lists = f.form->MessageLists();
    // The list outlives each call, so without this the lines of earlier runs would add to the
    // count.
    lists.SearchResults.clear();
    // Both places marked %1 take the same number: 3 gives page3.htm(3).
    for (int i = 0; i < state.range(0); ++i)
        lists.SearchResults << QStringLiteral("5,9~/site/page%1.htm(%1):  <b>bold</b> and the rest of the line").arg(i);
    f.form->LowerPC->setCurrentIndex(2);
    f.form->LowerPCChange();
    f.form->Messages->SetTopIndex(int(state.range(0)) / 2);
    QPixmap target(f.form->Messages->viewport()->size());
    for (auto _ : state)
        f.form->Messages->viewport()->render(&target);
    state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(BM_PaintMessages)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] { theFixture.reset(); });
}
