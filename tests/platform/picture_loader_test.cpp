#include "platform/picture_decoders.h"
#include "platform/picture_loader.h"

#include "tests/picture_files.h"
#include "tests/test_files.h"

#include <QTemporaryDir>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test_pictures;

namespace {

QRgb halves(int x, int, int width, QRgb left, QRgb right)
{
    return x < width / 2 ? left : right;
}

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// The scale is the coarsest that still gives at least the size asked for (or the
// whole picture where that is smaller); without a wish the picture is whole.
TEST(PictureLoader, JpegScaleCoversTheWantedSize)
{
    const struct {
        QSize Original, Wanted;
        int Denominator;
    } cases[] = {
        {{4000, 3000}, {20, 20}, 8},   {{4000, 3000}, {200, 200}, 8}, {{4000, 3000}, {600, 400}, 4},
        {{4000, 3000}, {1000, 10}, 4}, {{4000, 3000}, {2001, 1}, 1},  {{4000, 3000}, {}, 1},
        {{30, 30}, {20, 20}, 1},       {{30, 30}, {100, 100}, 1},     {{161, 9}, {20, 20}, 1},
        {{0, 0}, {20, 20}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picture_decoders::JpegScaleDenominator(c.Original, c.Wanted), c.Denominator)
            << c.Original.width() << "x" << c.Original.height() << " for " << c.Wanted.width() << "x"
            << c.Wanted.height();
}

// Every kind comes back with its colours and its header's size; a JPEG asked for
// a thumbnail comes back decoded small, never smaller than asked.
TEST(PictureLoader, ReadsEachKindWithItsColours)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRgb red = qRgb(220, 20, 20), blue = qRgb(20, 20, 220);
    auto twoColours = [&](int x, int y) { return halves(x, y, 64, red, blue); };
    // Adobe's CMYK stores the inks inverted: 255 is no ink, so (255, 0, 0, 255) is red.
    auto inverted = [](int x, int) { return x < 32 ? qRgba(255, 0, 0, 255) : qRgba(255, 255, 255, 255); };
    ASSERT_TRUE(WriteJpeg(dir.filePath("rgb.JPG"), 64, 48, TJpegInk::Rgb, twoColours));
    ASSERT_TRUE(WriteJpeg(dir.filePath("grey.jpeg"), 64, 48, TJpegInk::Grey, twoColours));
    ASSERT_TRUE(WriteJpeg(dir.filePath("cmyk.jpg"), 64, 48, TJpegInk::AdobeCmyk, inverted));
    ASSERT_TRUE(WritePng(dir.filePath("rgba.png"), 64, 48, TPngLayout::Rgba8, twoColours));
    ASSERT_TRUE(WritePng(dir.filePath("deep.PNG"), 64, 48, TPngLayout::Rgb16, twoColours));
    ASSERT_TRUE(WritePng(dir.filePath("palette.png"), 64, 48, TPngLayout::Palette, twoColours));
    ASSERT_TRUE(WritePng(dir.filePath("interlaced.png"), 64, 48, TPngLayout::Interlaced, twoColours));
    WriteFile(dir.filePath("dot.gif"), MinimalGif(1, 1, blue));

    const QRgb greyRed = qRgb(qGray(red), qGray(red), qGray(red));
    const QRgb greyBlue = qRgb(qGray(blue), qGray(blue), qGray(blue));
    const struct {
        const char *Name;
        QSize Wanted, Decoded, Original;
        QRgb Left, Right;
    } cases[] = {
        {"rgb.JPG", {}, {64, 48}, {64, 48}, red, blue},
        {"rgb.JPG", {8, 6}, {8, 6}, {64, 48}, red, blue},
        {"rgb.JPG", {20, 20}, {32, 24}, {64, 48}, red, blue},
        {"grey.jpeg", {}, {64, 48}, {64, 48}, greyRed, greyBlue},
        {"cmyk.jpg", {}, {64, 48}, {64, 48}, qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {"rgba.png", {20, 20}, {64, 48}, {64, 48}, red, blue},
        {"deep.PNG", {}, {64, 48}, {64, 48}, red, blue},
        {"palette.png", {}, {64, 48}, {64, 48}, red, blue},
        {"interlaced.png", {}, {64, 48}, {64, 48}, red, blue},
        {"dot.gif", {}, {1, 1}, {1, 1}, blue, blue},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedPicture loaded = LoadPicture(dir.filePath(c.Name), c.Wanted);
        ASSERT_FALSE(loaded.Picture.isNull());
        EXPECT_EQ(loaded.Picture.size(), c.Decoded);
        EXPECT_EQ(loaded.OriginalSize, c.Original);
        const QImage &p = loaded.Picture;
        EXPECT_TRUE(near(p.pixel(0, p.height() / 2), c.Left)) << std::hex << p.pixel(0, p.height() / 2);
        EXPECT_TRUE(near(p.pixel(p.width() - 1, p.height() / 2), c.Right))
            << std::hex << p.pixel(p.width() - 1, p.height() / 2);
    }
}

// Whatever is wrong with a file, the answer is an empty picture and the program
// goes on (libjpeg's own handler would end it); a header that was read still
// gives its size.
TEST(PictureLoader, DamagedMissingAndForeignFilesGiveNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto grey = [](int x, int y) { return qRgb((x * 7) & 255, (y * 5) & 255, 128); };
    ASSERT_TRUE(WriteJpeg(dir.filePath("whole.jpg"), 200, 150, TJpegInk::Rgb, grey));
    ASSERT_TRUE(WritePng(dir.filePath("whole.png"), 200, 150, TPngLayout::Rgba8, grey));
    const QByteArray jpeg = ReadFile(dir.filePath("whole.jpg"));
    const QByteArray png = ReadFile(dir.filePath("whole.png"));
    WriteFile(dir.filePath("cut.jpg"), jpeg.left(jpeg.size() / 2));
    WriteFile(dir.filePath("cut.png"), png.left(png.size() / 2));
    WriteFile(dir.filePath("header.jpg"), jpeg.left(2));
    WriteFile(dir.filePath("garbage.jpg"), QByteArray(3000, '\x5a'));
    WriteFile(dir.filePath("garbage.png"), QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, '\x01'));
    WriteFile(dir.filePath("garbage.gif"), QByteArray("GIF89a") + QByteArray(40, '\xff'));
    WriteFile(dir.filePath("empty.png"), QByteArray());
    WriteFile(dir.filePath("photo.bmp"), ReadFile(dir.filePath("whole.png")));
    WriteFile(dir.filePath("noextension"), jpeg);

    const struct {
        const char *Name;
        QSize Original;
    } cases[] = {
        {"cut.jpg", {200, 150}}, {"cut.png", {200, 150}}, {"header.jpg", {}},   {"garbage.jpg", {}},
        {"garbage.png", {}},     {"garbage.gif", {}},     {"empty.png", {}},    {"photo.bmp", {}},
        {"noextension", {}},     {"missing.jpg", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedPicture loaded = LoadPicture(dir.filePath(c.Name), QSize(20, 20));
        EXPECT_TRUE(loaded.Picture.isNull());
        if (c.Original.isValid()) {
            EXPECT_EQ(loaded.OriginalSize, c.Original);
        }
    }
    // The loader reads only regular files: a folder named like a picture is none.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    EXPECT_TRUE(LoadPicture(dir.filePath("folder.png")).Picture.isNull());
}

// The pixel cap counts decoded pixels: a 63-megapixel photo still gives its
// thumbnail but no full picture, while a PNG or GIF claiming a huge canvas is
// refused before anything is allocated.
TEST(PictureLoader, TheCapCountsDecodedPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath("big.jpg");
    ASSERT_TRUE(WriteJpeg(big, 9000, 7000, TJpegInk::Grey, [](int x, int) { return x < 4500 ? 0xff000000 : 0xffffffff; }, 30));
    const TLoadedPicture thumb = LoadPicture(big, QSize(200, 200));
    ASSERT_FALSE(thumb.Picture.isNull());
    EXPECT_EQ(thumb.Picture.size(), QSize(1125, 875));
    EXPECT_EQ(thumb.OriginalSize, QSize(9000, 7000));
    const TLoadedPicture whole = LoadPicture(big);
    EXPECT_TRUE(whole.Picture.isNull());
    EXPECT_EQ(whole.OriginalSize, QSize(9000, 7000));

    ASSERT_TRUE(WritePng(dir.filePath("small.png"), 4, 4, TPngLayout::Rgba8, [](int, int) { return 0xff00ff00; }));
    WriteFile(dir.filePath("bomb.png"), WithPngCanvas(ReadFile(dir.filePath("small.png")), 20000, 20000));
    WriteFile(dir.filePath("bomb.gif"), MinimalGif(20000, 20000, 0xff0000ff));
    for (const char *name : {"bomb.png", "bomb.gif"}) {
        SCOPED_TRACE(name);
        const TLoadedPicture loaded = LoadPicture(dir.filePath(name), QSize(20, 20));
        EXPECT_TRUE(loaded.Picture.isNull());
        EXPECT_EQ(loaded.OriginalSize, QSize(20000, 20000));
    }
}

// A thumbnail of a JPEG costs the work of its full size: a tiny file whose
// header claims 65298 x 45513 is refused before any decoding.
TEST(PictureLoader, AThumbnailOfAHugeClaimedJpegIsRefusedUndecoded)
{
    const TLoadedPicture loaded = picture_decoders::Decode(picture_decoders::TKind::Jpeg, HugeClaimedJpeg(), QSize(5, 5));
    EXPECT_TRUE(loaded.Picture.isNull());
    EXPECT_EQ(loaded.OriginalSize, QSize(65298, 45513));
}

// A progressive JPEG keeps every coefficient of its full size whatever the
// output scale: files claiming 30000 x 30000 are refused, as thumbnails and
// whole, before libjpeg takes gigabytes; a small progressive one still loads.
TEST(PictureLoader, AProgressiveJpegClaimingAHugeCanvasCostsLittleMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray small444 = ProgressiveJpeg444Claiming(40, 40);
    ASSERT_FALSE(small444.isEmpty());
    WriteFile(dir.filePath("small.jpg"), small444);
    WriteFile(dir.filePath("claimed420.jpg"), ProgressiveClaimedJpeg());
    WriteFile(dir.filePath("claimed444.jpg"), ProgressiveJpeg444Claiming(30000, 30000));
    WriteFile(dir.filePath("claimed444_7000.jpg"), ProgressiveJpeg444Claiming(7000, 7000));

    const TLoadedPicture small = LoadPicture(dir.filePath("small.jpg"), QSize(20, 20));
    EXPECT_EQ(small.Picture.size(), QSize(20, 20));
    EXPECT_EQ(LoadPicture(dir.filePath("small.jpg")).Picture.size(), QSize(40, 40));

    rusage before {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &before), 0);
    const struct {
        const char *Name;
        QSize Claimed;
    } files[] = {{"claimed420.jpg", {30000, 30000}}, {"claimed444.jpg", {30000, 30000}},
                 {"claimed444_7000.jpg", {7000, 7000}}};
    for (const auto &f : files) {
        for (const QSize wanted : {QSize(20, 20), QSize()}) {
            SCOPED_TRACE(std::string(f.Name) + (wanted.isEmpty() ? " whole" : " thumbnail"));
            const TLoadedPicture loaded = LoadPicture(dir.filePath(QString::fromLatin1(f.Name)), wanted);
            EXPECT_TRUE(loaded.Picture.isNull());
            EXPECT_EQ(loaded.OriginalSize, f.Claimed);
        }
    }
    rusage after {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &after), 0);
    // ru_maxrss counts kilobytes: the peak grew by less than 100 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
}
