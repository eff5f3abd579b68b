// The folder walk every tool uses, on a site of 100,000 files in 5,000 folders,
// next to a plain QDirIterator walk over the same tree (which neither sorts nor
// knows folders it has entered). The tree lives in a temporary folder under /tmp
// and is removed when the program ends.
#include "platform/folder_lister.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTopFolders = 100;
constexpr int kSubFolders = 49; // 100 + 100 * 49 = 5,000 folders
constexpr int kFilesPerFolder = 20;

struct Tree {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/orv-lister-bench-XXXXXX")};
    int files = 0;

    Tree()
    {
        auto fill = [this](const QString &folder) {
            QDir().mkpath(folder);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                QFile file(folder + QStringLiteral("/page%1.htm").arg(f));
                if (file.open(QIODevice::WriteOnly))
                    ++files;
            }
        };
        for (int t = 0; t < kTopFolders; ++t) {
            const QString top = dir.path() + QStringLiteral("/site%1").arg(t);
            fill(top);
            for (int s = 0; s < kSubFolders; ++s)
                fill(top + QStringLiteral("/part%1").arg(s));
        }
    }
};

Tree &tree()
{
    static Tree t;
    return t;
}

void BM_FolderLister(benchmark::State &state)
{
    const QString root = tree().dir.path();
    qsizetype found = 0;
    for (auto _ : state) {
        found = orv::TFolderLister().List(root).Files.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = double(found);
}
BENCHMARK(BM_FolderLister)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QDirIterator(benchmark::State &state)
{
    const QString root = tree().dir.path();
    qsizetype found = 0;
    for (auto _ : state) {
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files << it.next();
        found = files.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = double(found);
}
BENCHMARK(BM_QDirIterator)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (tree().files != kTopFolders * (kSubFolders + 1) * kFilesPerFolder)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
