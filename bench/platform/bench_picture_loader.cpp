// Thumbnails of ten 12-megapixel photos: through the picture loader (libjpeg
// decoding at an eighth of the size, then the last step scaled) and through
// QImage loading the whole picture and scaling it, in the same run; and the
// refusal of JPEGs whose claimed size would cost too much, with the growth of
// the process's peak memory while they are refused.
#include "platform/picture_decoders.h"
#include "platform/picture_loader.h"

#include "bench/proc_status.h"
#include "tests/picture_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 10;

const QTemporaryDir &photos()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < kPhotos; ++i) {
            // Gradients with fine detail, so the entropy is a photo's, not a flat field's.
            orv::test_pictures::WriteJpeg(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)), 4000, 3000,
                                          orv::test_pictures::TJpegInk::Rgb, [i](int x, int y) {
                                              return qRgb((x / 16 + i * 20) & 255, (y / 12) & 255,
                                                          ((x * 7) ^ (y * 13)) & 255);
                                          });
        }
    }
    return dir;
}

void LoaderThumbnails(benchmark::State &state)
{
    const QTemporaryDir &dir = photos();
    for (auto _ : state) {
        for (int i = 0; i < kPhotos; ++i) {
            const orv::TLoadedPicture loaded =
                orv::LoadPicture(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)), QSize(20, 20));
            QImage thumb = loaded.Picture.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(thumb);
        }
    }
}
BENCHMARK(LoaderThumbnails)->Unit(benchmark::kMillisecond);

void QImageScaledThumbnails(benchmark::State &state)
{
    const QTemporaryDir &dir = photos();
    for (auto _ : state) {
        for (int i = 0; i < kPhotos; ++i) {
            QImage thumb = QImage(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)))
                               .scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(thumb);
        }
    }
}
BENCHMARK(QImageScaledThumbnails)->Unit(benchmark::kMillisecond);

// A tiny JPEG claiming a canvas of 3 gigapixels is refused before decoding.
void HugeClaimedJpegThumbnail(benchmark::State &state)
{
    const QByteArray bytes = orv::test_pictures::HugeClaimedJpeg();
    for (auto _ : state) {
        orv::TLoadedPicture loaded =
            orv::picture_decoders::Decode(orv::picture_decoders::TKind::Jpeg, bytes, QSize(5, 5));
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(HugeClaimedJpegThumbnail)->Unit(benchmark::kMicrosecond);

// Progressive files claiming 30000 x 30000, whose coefficients alone would take
// gigabytes: the 240-byte one in 4:2:0 and a 3 KB one in 4:4:4, each as a
// thumbnail and whole. peak_MB is how far the process's peak memory grew.
void ProgressiveClaimedJpeg(benchmark::State &state)
{
    const bool is444 = state.range(0) != 0;
    const bool thumbnail = state.range(1) != 0;
    const QByteArray bytes = is444 ? orv::test_pictures::ProgressiveJpeg444Claiming(30000, 30000)
                                   : orv::test_pictures::ProgressiveClaimedJpeg();
    const QSize wanted = thumbnail ? QSize(20, 20) : QSize();
    const double peakBefore = ProcStatusBytes("VmHWM");
    bool refused = true;
    for (auto _ : state) {
        orv::TLoadedPicture loaded = orv::picture_decoders::Decode(orv::picture_decoders::TKind::Jpeg, bytes, wanted);
        refused = refused && loaded.Picture.isNull();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peak_MB"] = (ProcStatusBytes("VmHWM") - peakBefore) / 1048576.0;
    state.SetLabel(std::string(is444 ? "4:4:4 " : "4:2:0 ") + (thumbnail ? "thumbnail" : "whole"));
}
BENCHMARK(ProgressiveClaimedJpeg)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
