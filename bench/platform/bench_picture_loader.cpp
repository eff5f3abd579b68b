// Thumbnails of ten 12-megapixel photos: through the picture loader (libjpeg
// decoding at an eighth of the size, then the last step scaled) and through
// QImage loading the whole picture and scaling it, in the same run; and the
// refusal of a JPEG whose claimed size would cost too much.
#include "platform/picture_decoders.h"
#include "platform/picture_loader.h"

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

} // namespace

BENCHMARK_MAIN();
