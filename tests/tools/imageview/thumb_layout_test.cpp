/*
 * Checks the arithmetic that lays pictures out as a grid of thumbnails, and the folder scan that
 * finds them. The grid tests build a TThumbGeometry from scroll mode, view type, sizes, slider
 * percentage and gap, then pass it to the functions that place cells, measure the content and turn
 * a press back into an index. No window is needed, so the expected pixels are worked out by hand.
 * The scan test works on real files in a temporary folder.
 */
#include "tools/imageview/thumb_layout.h"

#include "tests/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(ThumbLayout, RoundAwayAndFitPercent)
{
    const std::pair<double, int> rounding[] = {{2.0, 2}, {2.1, 3}, {-2.1, -3}, {0.0, 0}, {0.001, 1}, {-3.0, -3}};
    for (const auto &[x, expected] : rounding)
        EXPECT_EQ(RoundAway(x), expected) << x;

    // Both sides are scaled by one whole percentage: 200 / 9000 is 2.22 %, taken as 2 %, so 9000 x
    // 7000 becomes 180 x 140 and does not fill the box. An empty picture or box gives an empty
    // size.
    const struct {
        QSize Picture, Box, Fit;
    } fits[] = {
        {{50, 50}, {200, 200}, {200, 200}},   // 400 %: ShrinkToFit leaves such a picture alone
        {{400, 100}, {200, 200}, {200, 50}},  {{4000, 3000}, {200, 200}, {200, 150}},
        {{9000, 7000}, {200, 200}, {180, 140}}, {{0, 100}, {200, 200}, {0, 0}},
        {{100, 100}, {0, 0}, {0, 0}},
    };
    for (const auto &c : fits)
        EXPECT_EQ(FitPercent(c.Picture, c.Box), c.Fit) << c.Picture.width() << "x" << c.Picture.height();
}

// The window's grid: 200 x 200 at the slider's percentage, gap 1, rows that grow downwards.
TThumbGeometry windowGrid(int width, int size, int gap, int count = 10)
{
    return MakeThumbGeometry(Tscrollmode::SMVertical, Tviewtype::VTNormal, QSize(width, 400), QSize(width - 20, 380),
                             200, 200, size, gap, count);
}

TEST(ThumbLayout, CellsPerLineAndTheirPlaces)
{
    const TThumbGeometry g = windowGrid(514, 55, 1);
    EXPECT_EQ(g.Cell, QSize(110, 110));
    EXPECT_EQ(g.PerLine, 4); // (514 - 20) div 111
    // CellLeft and CellTop count cells from 1, while CellRect and HitTest count from 0. A place is
    // gap + column * (cell + gap): cell 4 stands in column 3, so 1 + 3 * 111 = 334.
    const struct {
        int N, Left, Top;
    } places[] = {{1, 1, 1}, {2, 112, 1}, {4, 334, 1}, {5, 1, 112}, {8, 334, 112}, {9, 1, 223}};
    for (const auto &p : places) {
        EXPECT_EQ(CellLeft(g, p.N), p.Left) << p.N;
        EXPECT_EQ(CellTop(g, p.N), p.Top) << p.N;
    }
    // A started row counts in full, so ten cells at four a line take three rows. The added 1 is
    // the gap that closes the last column and row.
    EXPECT_EQ(ContentSize(g, 10), QSize(4 * 111 + 1, 3 * 111 + 1));
    EXPECT_EQ(ContentSize(g, 0), QSize(0, 0));

    // Sideways, columns fill from top to bottom.
    const TThumbGeometry side = MakeThumbGeometry(Tscrollmode::SMHorizontal, Tviewtype::VTNormal, QSize(600, 245),
                                                  QSize(580, 225), 200, 200, 50, 4, 10);
    EXPECT_EQ(side.PerLine, 2); // (245 - 20) div 104
    EXPECT_EQ(CellRect(side, 1), QRect(4, 108, 100, 100));
    EXPECT_EQ(CellRect(side, 2), QRect(108, 4, 100, 100));
    // Both ways: a square of round-away(sqrt(count)) per line.
    EXPECT_EQ(MakeThumbGeometry(Tscrollmode::SMboth, Tviewtype::VTNormal, {600, 480}, {580, 460}, 200, 200, 50, 4, 10)
                  .PerLine,
              4);

    // Centred grids share the spare room on both sides; fitted ones between the cells.
    const TThumbGeometry centred = MakeThumbGeometry(Tscrollmode::SMVertical, Tviewtype::VTCenter, {514, 400},
                                                     {494, 380}, 200, 200, 55, 1, 10);
    // The grid is 445 wide in a space of 494; half of the spare 49, cut to 24, goes in front of
    // the first gap.
    EXPECT_EQ(CellLeft(centred, 1), (494 - 445) / 2 + 1);
    const TThumbGeometry fitted = MakeThumbGeometry(Tscrollmode::SMVertical, Tviewtype::VTFitToScreen, {514, 400},
                                                    {494, 380}, 200, 200, 55, 1, 10);
    // Four cells have five gaps around them, and each gap gains 49 / 5 = 9.
    EXPECT_EQ(fitted.AcrossGap(), 1 + 49 / 5);
    // Placing and hit testing must apply the same shift, or a press would pick a neighbour of the
    // cell drawn there.
    for (const TThumbGeometry &g2 : {centred, fitted})
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(HitTest(g2, CellRect(g2, i).center(), 10), i);
}

TEST(ThumbLayout, PressesHitOnlyInsideACell)
{
    const TThumbGeometry g = windowGrid(514, 55, 1);
    // {400, 160} is column 3 of row 1, hence 1 * 4 + 3 = 7. The first cell covers 1 to 110, so 111
    // is gap. 480 lies right of the fourth column and must not count as the next row's first cell;
    // y = 400 falls in row 3, where the index would be 12 of ten cells.
    const struct {
        QPoint Pos; // content coordinates: the view adds its scroll positions first
        int Index;
    } presses[] = {
        {{50, 50}, 0},    {{150, 50}, 1},   {{400, 160}, 7},  {{111, 50}, -1},  {{50, 111}, -1},
        {{0, 0}, -1},     {{480, 50}, -1},  {{470, 160}, -1}, {{50, 400}, -1},  {{150, 250}, 9},
        {{50, 2000}, -1}, {{-5, 50}, -1},
    };
    for (const auto &p : presses)
        EXPECT_EQ(HitTest(g, p.Pos, 10), p.Index) << p.Pos.x() << "," << p.Pos.y();
    // Only cells that exist are hit.
    EXPECT_EQ(HitTest(g, {150, 250}, 9), -1);
}

// Slider 0 gives cells of no size, as many per row as the gaps allow; without a
// gap there is no step at all: one per line, and no press hits.
TEST(ThumbLayout, EmptyCellsAndNoGapStayInRange)
{
    const TThumbGeometry zero = windowGrid(514, 0, 1);
    EXPECT_EQ(zero.Cell, QSize(0, 0));
    EXPECT_EQ(zero.PerLine, 494);
    EXPECT_EQ(HitTest(zero, {1, 1}, 10), -1);
    const TThumbGeometry none = windowGrid(514, 0, 0);
    EXPECT_EQ(none.PerLine, 1);
    EXPECT_EQ(HitTest(none, {0, 0}, 10), -1);
    EXPECT_EQ(ContentSize(none, 10), QSize(0, 0));
    // Without a step no cell can be located by division, so the range spans the whole count.
    const auto [first, last] = CellsMeeting(none, QRect(0, 0, 100, 100), 10);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 10);
    // A narrow control still holds one.
    EXPECT_EQ(windowGrid(30, 100, 1).PerLine, 1);
    EXPECT_EQ(ComputeCellSize(200, 200, 0), QSize(0, 0));

    // A 5 x 5 thumb is smaller than its margins and title together; the space left over must not
    // come out as a negative size.
    for (const QSize thumb : {QSize(0, 0), QSize(5, 5), QSize(110, 110)}) {
        const QRect image = ArrangeImage(thumb, QSize(200, 150), 15, 0);
        EXPECT_GE(image.width(), 0);
        EXPECT_GE(image.height(), 0);
    }
    EXPECT_TRUE(ArrangeImage(QSize(110, 110), QSize(), 15, 0).isEmpty());
}

TEST(ThumbLayout, PicturesSitCentredBelowTheTitle)
{
    // A margin of 4 on each side and a title of 15 leave 192 x 177 of a 200 x 200 thumb. The 50 x
    // 50 picture then starts at 4 + 142 / 2 = 75 and 19 + 127 / 2 = 82, the half pixel dropped.
    const struct {
        QSize Thumb, Picture;
        QRect Image;
    } cases[] = {
        {{110, 110}, {200, 150}, {4, 24, 102, 76}}, // 51 % of the inner 102 x 87
        {{200, 200}, {50, 50}, {75, 82, 50, 50}},   // small pictures keep their size
        {{200, 200}, {180, 140}, {10, 37, 180, 140}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArrangeImage(c.Thumb, c.Picture, 15, 0), c.Image) << c.Thumb.width();
}

TEST(ThumbLayout, AFolderListsItsPicturesByMaskAndSorted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"b.GIF", "a.jpg", "c.jpeg", "notes.txt", "d.png.bak", ".hidden.png"})
        WriteFile(dir.filePath(QString::fromLatin1(name)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    const QString base = dir.path() + u'/';
    const TThumbScan scan = ScanFolder(dir.path());
    // Mask order groups by extension, jpg before jpeg before gif, whatever the case of the
    // letters. Hidden files, folders and names that merely contain a picture extension stay out.
    EXPECT_EQ(scan.MaskOrder, (QStringList{base + "a.jpg", base + "c.jpeg", base + "b.GIF"}));
    EXPECT_EQ(scan.Sorted, (QStringList{base + "a.jpg", base + "b.GIF", base + "c.jpeg"}));
    EXPECT_EQ(ScanFolder(base).Sorted, scan.Sorted);
    EXPECT_TRUE(ScanFolder(dir.filePath(QStringLiteral("missing"))).MaskOrder.isEmpty());
    // Qt reads an empty path as the current directory, so this case must not list whatever lies
    // there.
    EXPECT_TRUE(ScanFolder(QString()).Sorted.isEmpty());

    EXPECT_TRUE(SameFolder(dir.path(), base + "folder.jpg/.."));
    EXPECT_FALSE(SameFolder(dir.path(), base + "folder.jpg"));
    EXPECT_FALSE(SameFolder(dir.path(), QString()));
    EXPECT_TRUE(SameFolder(QString(), QString()));
}

} // namespace
