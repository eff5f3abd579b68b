/*
 * Checks what a completion row is drawn from without opening a window: the coloured squares of the
 * support glyph, the short label for a name, and the thumbnails of pictures. The glyph checks turn
 * a bit mask into plain position and colour records that can be compared whole. The thumbnail
 * check writes pictures and broken files into a temporary folder and loads them one after another
 * into a single list, so its cases depend on their order.
 */
#include "aids/codequick/cq_rows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

struct Square {
    int X, Y;
    QRgb Colour;
    bool operator==(const Square &) const = default;
};

// Drops the alpha byte so that colours compare with the plain constants below, and checks the 3 by
// 4 size of each square on the way.
std::vector<Square> squaresOf(int support)
{
    std::vector<Square> squares;
    for (const TGlyphSquare &s : SupportGlyphSquares(support)) {
        EXPECT_EQ(s.Rect.size(), QSize(3, 4));
        squares.push_back({s.Rect.x(), s.Rect.y(), s.Color.rgb() & 0xFFFFFF});
    }
    return squares;
}

constexpr QRgb kBlack = 0x000000, kBlue = 0x0000FF, kTeal = 0x008080, kMaroon = 0x800000;

TEST(CodeQuickRows, TheGlyphShowsFourGroupsOfSupportBits)
{
    EXPECT_TRUE(squaresOf(0).empty());
    EXPECT_EQ(squaresOf(1), (std::vector<Square>{{1, 0, kBlack}}));
    // Bits 4, 5, 10, 11, 16 and 17 are not shown.
    std::vector<Square> all;
    // Each row starts six bits after the one before: bits 0 to 3 lie at y 0, 6 to 9 at y 4, 12 to
    // 15 at y 8, and 18 and 19 at y 12.
    for (int x : {1, 5, 9, 13})
        all.push_back({x, 0, kBlack});
    for (int x : {1, 5, 9, 13})
        all.push_back({x, 4, kBlue});
    for (int x : {1, 5, 9, 13})
        all.push_back({x, 8, kTeal});
    for (int x : {1, 5})
        all.push_back({x, 12, kMaroon});
    EXPECT_EQ(squaresOf(0xFFFFF), all);
    EXPECT_EQ(squaresOf(0x3FFFFFFF), all);
    EXPECT_EQ(squaresOf(0x30 | 0xC00 | 0x30000), std::vector<Square>{});
    // Bit 7 is the second of its group, so it lands at x 5, y 4; bit 29 lies past the last group
    // and adds nothing.
    EXPECT_EQ(squaresOf((1 << 29) | (1 << 19) | (1 << 12) | (1 << 7) | (1 << 3)),
              (std::vector<Square>{{13, 0, kBlack}, {5, 4, kBlue}, {1, 8, kTeal}, {5, 12, kMaroon}}));
}

TEST(CodeQuickRows, NamesWithoutSupportGetALabel)
{
    // A bare prefix is not enough: "!--" and "dtml" get no label, while "!--#echo" and "dtml-var"
    // do.
    const struct {
        const char *Name, *Label;
    } cases[] = {
        {"!--#echo", "SSI"}, {"!--", ""}, {"esiget", "ESI"}, {"dtml-var", " Z"},
        {"dtml", ""},        {"webx", "W+"}, {"x", ""},        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SupportLabel(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Label)) << c.Name;
}

// Thumbnails: pictures by their extension, stretched to 20 x 20; anything that
// does not give a picture gets no index and leaves the list as it was.
TEST(CodeQuickRows, ThumbnailsComeFromPicturesAlone)
{
    QTemporaryDir dir;
    const auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char *name : {"a.jpg", "b.PNG", "d.bmp", "e.png"})
        ASSERT_TRUE(picture.save(path(name), name[2] == 'P' ? "PNG" : nullptr)) << name;
    {
        // Qt writes no GIF: one red pixel.
        QFile gif(path("c.gif"));
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(QByteArray::fromHex("474946383961010001008000" "00ff0000000000" "2c00000000010001000002024401003b"));
    }
    ASSERT_TRUE(QFile::copy(path("a.jpg"), path("wide.JPEG")));
    // Cut short, and a text under a picture's name.
    for (const char *name : {"a.jpg", "e.png"}) {
        QFile whole(path(name));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        // The suffix is repeated at the end, giving "a.jpg.cut.jpg", so the file still passes for
        // a picture by its name and has to fail on its contents.
        QFile cut(path(name) + QStringLiteral(".cut.") + QFileInfo(path(name)).suffix());
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(whole.size() / 2));
    }
    {
        QFile text(path("f.png"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
    }

    // Shared by all cases: an index is the number of pictures loaded before it, so "wide.JPEG"
    // gets 3 only after the three above it.
    QList<QImage> images;
    const struct {
        QString Path;
        bool DrawImages;
        int Index;
    } cases[] = {
        {path("a.jpg"), true, 0},
        {path("b.PNG"), true, 1},
        {path("c.gif"), true, 2},
        {path("wide.JPEG"), true, 3},
        {path("e.png"), false, kNoThumbnail},
        {path("d.bmp"), true, kNoThumbnail},
        {path("missing.png"), true, kNoThumbnail},
        {QString(), true, kNoThumbnail},
        {dir.path(), true, kNoThumbnail},
        {path("a.jpg.cut.jpg"), true, kNoThumbnail},
        {path("e.png.cut.png"), true, kNoThumbnail},
        {path("f.png"), true, kNoThumbnail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const qsizetype before = images.size();
        EXPECT_EQ(LoadThumbnail(c.Path, c.DrawImages, images), c.Index);
        EXPECT_EQ(images.size(), before + (c.Index >= 0 ? 1 : 0));
    }
    for (const QImage &image : images) {
        EXPECT_EQ(image.size(), QSize(kThumbnailSize, kThumbnailSize));
        // Limits instead of exact red, because JPEG does not keep colours exactly.
        EXPECT_GT(qRed(image.pixel(10, 10)), 200);
        EXPECT_LT(qGreen(image.pixel(10, 10)), 60);
    }
}

} // namespace
