// The thumbnail grid scanning a folder of 500 photos of 3000 x 2000, from setting
// its folder to the end of the scan, next to QImageReader reading the same files
// scaled to the same fit; the peak memory after the scan; and a folder of 5,000
// small PNGs, where the last 500 files must cost about what the first 500 did.
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "tests/picture_files.h"
#include "tools/imageview/thumb_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kPhotos = 500;
constexpr int kSmall = 5000;

const QTemporaryDir &photos()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < kPhotos; ++i)
            // Fine detail, so the entropy is a photo's rather than a flat field's.
            orv::test_pictures::WriteJpeg(dir->filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QChar(u'0'))),
                                          3000, 2000, orv::test_pictures::TJpegInk::Rgb, [i](int x, int y) {
                                              return qRgb((x / 16 + i * 20) & 255, (y / 12) & 255,
                                                          ((x * 7) ^ (y * 13)) & 255);
                                          });
    }
    return *dir;
}

const QTemporaryDir &smallPictures()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < kSmall; ++i)
            orv::test_pictures::WritePng(dir->filePath(QStringLiteral("p%1.png").arg(i, 4, 10, QChar(u'0'))), 48, 32,
                                         orv::test_pictures::TPngLayout::Rgba8,
                                         [i](int x, int y) { return qRgb((x * 5 + i) & 255, (y * 7) & 255, 90); });
    }
    return *dir;
}

// A shown, painted view as the window sets it up, pumping events before each file.
std::unique_ptr<orv::TThumbview> windowView()
{
    auto view = std::make_unique<orv::TThumbview>();
    view->SetScrollMode(orv::Tscrollmode::SMVertical);
    view->SetThumbGap(1);
    view->SetSize(55);
    view->AutoScrolling = false;
    view->resize(700, 500);
    view->show();
    view->OnScanProgress = [](int, bool &) { QCoreApplication::processEvents(); };
    QCoreApplication::processEvents();
    view->viewport()->grab();
    return view;
}

void ThumbviewScan(benchmark::State &state)
{
    const QString folder = photos().path();
    double peak = 0;
    for (auto _ : state) {
        auto view = windowView();
        bool stopped = false;
        view->OnStopScanning = [&] { stopped = true; };
        view->SetDirectory(folder);
        benchmark::DoNotOptimize(stopped);
        state.PauseTiming();
        peak = std::max(peak, ProcStatusBytes("VmHWM"));
        if (!stopped || view->Count() != kPhotos)
            state.SkipWithError("the scan did not end with every photo");
        view.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["budget_MB"] = (double(kPhotos) * 200 * 200 * 3 + 40e6) / 1e6;
}
BENCHMARK(ThumbviewScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void QImageReaderScaled(benchmark::State &state)
{
    const QString folder = photos().path();
    for (auto _ : state) {
        std::vector<QImage> thumbs;
        thumbs.reserve(kPhotos);
        for (int i = 0; i < kPhotos; ++i) {
            QImageReader reader(folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QChar(u'0')));
            reader.setScaledSize(QSize(200, 133));
            thumbs.push_back(reader.read());
        }
        benchmark::DoNotOptimize(thumbs);
    }
}
BENCHMARK(QImageReaderScaled)->Unit(benchmark::kMillisecond)->Iterations(3);

// The cost of the first and the last 500 files of one scan.
void ThumbviewManySmall(benchmark::State &state)
{
    const QString folder = smallPictures().path();
    double ratio = 0;
    for (auto _ : state) {
        auto view = windowView();
        QElapsedTimer clock;
        qint64 firstEnd = 0, lastStart = 0, lastEnd = 0;
        view->OnScanProgress = [&](int position, bool &) {
            QCoreApplication::processEvents();
            if (position == 1)
                clock.start();
            else if (position == 501)
                firstEnd = clock.nsecsElapsed();
            else if (position == kSmall - 500 + 1)
                lastStart = clock.nsecsElapsed();
        };
        view->OnStopScanning = [&] { lastEnd = clock.nsecsElapsed(); };
        view->SetDirectory(folder);
        ratio = double(lastEnd - lastStart) / double(std::max<qint64>(1, firstEnd));
        state.counters["first500_ms"] = double(firstEnd) / 1e6;
        state.counters["last500_ms"] = double(lastEnd - lastStart) / 1e6;
    }
    state.counters["last_over_first"] = ratio;
}
BENCHMARK(ThumbviewManySmall)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
