// Listing a folder of 20,000 files with their sizes, dates, attributes and type
// names, next to what Qt's own listing of the same folder costs.
#include "platform/file_listing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 20000;
const char *const kExtensions[] = {"htm", "html", "css", "js", "gif", "jpg", "png", "txt", "pl", "dat"};

struct Fixture {
    Fixture()
    {
        for (int i = 0; i < kFiles; ++i) {
            // i % 10 has to match the ten entries of kExtensions; it gives 2,000 files of each
            // type, so the four masks used below match 8,000 of the 20,000.
            QFile f(dir.filePath(QStringLiteral("file%1.%2").arg(i).arg(QLatin1String(kExtensions[i % 10]))));
            f.open(QIODevice::WriteOnly);
            // Sizes go from 0 to 511 bytes and start over, so file0 and file512 are both empty.
            f.write(QByteArray(i % 512, 'x'));
        }
    }
    // QTemporaryDir deletes the folder when destroyed, here when the static fixture goes at
    // program exit.
    QTemporaryDir dir;
};

Fixture &fixture()
{
    // The first caller creates the files, outside its timed loop.
    static Fixture f;
    return f;
}

void BM_FileListingFill(benchmark::State &state)
{
    Fixture &f = fixture();
    orv::TFileListing listing;
    const QString masks = state.range(0) ? QStringLiteral("*.htm;*.html;*.css;*.js") : QString();
    for (auto _ : state)
        benchmark::DoNotOptimize(listing.Fill(f.dir.path(), masks));
    state.counters["files"] = double(listing.Count());
}
BENCHMARK(BM_FileListingFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QDirEntryInfoList(benchmark::State &state)
{
    Fixture &f = fixture();
    // The same four patterns as in the mask string above, so the two files counters can be
    // compared.
    const QStringList masks = state.range(0) ? QStringList{"*.htm", "*.html", "*.css", "*.js"} : QStringList();
    qsizetype count = 0;
    for (auto _ : state) {
        const QFileInfoList list = QDir(f.dir.path()).entryInfoList(masks, QDir::Files);
        count = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["files"] = double(count);
}
BENCHMARK(BM_QDirEntryInfoList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Qt's listing once it also knows what the file list shows of each file.
void BM_QDirEntryInfoListWithSizesAndDates(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        qint64 total = 0;
        for (const QFileInfo &info : QDir(f.dir.path()).entryInfoList(QDir::Files)) {
            // Reading the three values makes QFileInfo supply them, which the bare listing need
            // not do.
            total += info.size() + info.lastModified().toMSecsSinceEpoch() + info.isWritable();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_QDirEntryInfoListWithSizesAndDates)->Unit(benchmark::kMillisecond);

void BM_FileListingSortByName(benchmark::State &state)
{
    Fixture &f = fixture();
    orv::TFileListing listing;
    listing.Fill(f.dir.path(), QString());
    bool ascending = false;
    for (auto _ : state) {
        // The direction flips before each sort, starting with ascending, so from the second sort
        // on the list stands in the opposite order to the one asked for.
        listing.SortBy(1, ascending = !ascending);
        benchmark::DoNotOptimize(listing.Item(0).Name.constData());
    }
}
BENCHMARK(BM_FileListingSortByName)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
