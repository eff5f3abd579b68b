// The gradient panel as it paints: sampled from grab().
#include "wizards/gradient_panel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Counts the paints the panel gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets the event go on to the panel, so counting doesn't stop it from
    // painting.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A panel inside a shown window, ready to be sampled. The window is declared first because the
// panel is created as its child, and it deletes the panel when it goes.
struct Panel {
    QWidget window;
    TGradPan *panel = new TGradPan(&window);
    PaintCounter counter;

    explicit Panel(QSize size)
    {
        window.resize(size + QSize(40, 40));
        panel->setGeometry(QRect(QPoint(10, 10), size));
        // Without the outer bevel the background reaches the panel's edges, so samples at 0 and at
        // size - 1 hit the fill.
        panel->SetBevelOuter(TGradPan::bvNone);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Installed after the window is exposed, which keeps the first paints on showing out of
        // the count.
        panel->installEventFilter(&counter);
    }
    // Grabbing renders the panel, which sends it a paint event too, so tests that count paints
    // read the counter again after taking a picture.
    QImage picture() const { return panel->grab().toImage(); }
};

// Drops the alpha byte, so a pixel compares equal to a plain six-digit colour whatever format the
// grab has.
QRgb rgb(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kRed = 0xFF0000, kWhite = 0xFFFFFF;

// A 50 x 50 picture, white with a red top-left pixel, so each copy shows where it starts.
QImage marked()
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return image;
}

} // namespace

TEST(GradPan, Defaults)
{
    TGradPan panel;
    EXPECT_EQ(panel.BackGroundEffect(), TGradPan::bdVertIn);
    EXPECT_EQ(panel.ColorEnd(), 0xFFFFFF);
    EXPECT_EQ(panel.ColorShadow(), 0x808080);
    EXPECT_EQ(panel.ColorStart(), 0x808000);
    EXPECT_FALSE(panel.Ctl3D());
    EXPECT_EQ(panel.TextEffect(), TGradPan::teShadow);
    EXPECT_EQ(panel.TextRotation(), TGradPan::trNone);
    EXPECT_EQ(panel.VertAlign(), TGradPan::vlCenter);
    EXPECT_EQ(panel.Marge(), 6);
    EXPECT_FALSE(panel.Moveable());
    // The built-in picture: white with a black outline.
    const QImage &bitmap = panel.Bitmap();
    // Stops the test if the size is wrong, because the samples below need a 50 x 50 picture. They
    // take two corners, the middle of the top edge and the centre.
    ASSERT_EQ(bitmap.size(), QSize(50, 50));
    EXPECT_EQ(rgb(bitmap, 0, 0), 0u);
    EXPECT_EQ(rgb(bitmap, 49, 49), 0u);
    EXPECT_EQ(rgb(bitmap, 25, 0), 0u);
    EXPECT_EQ(rgb(bitmap, 25, 25), kWhite);
}

TEST(GradPan, TilesFromTheTopLeftWithBothBoundsIncluded)
{
    // The size is no multiple of 50, so the last copies are cut off: columns start at 0 to 400 and
    // rows at 0, 50 and 100, which makes 9 by 3 red pixels. The last copy shows 33 by 13 pixels.
    Panel p(QSize(433, 113));
    p.panel->SetBitmap(marked());
    p.panel->SetBackGroundEffect(TGradPan::bdTileImage);
    const QImage image = p.picture();
    int copies = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rgb(image, x, y) == kRed) {
                EXPECT_EQ(x % 50, 0) << x;
                EXPECT_EQ(y % 50, 0) << y;
                ++copies;
            }
    EXPECT_EQ(copies, 9 * 3);
    EXPECT_EQ(rgb(image, 400, 100), kRed) << "the last column and row";
    EXPECT_EQ(rgb(image, 432, 112), kWhite) << "the last copies run to the edge";

    // Inside the bevels when Ctl3D is set.
    p.panel->SetBevelOuter(TGradPan::bvRaised);
    p.panel->SetBevelWidth(2);
    p.panel->SetBorderWidth(1);
    p.panel->SetCtl3D(true);
    const QImage inset = p.picture();
    // With these bevel and border widths the tiling starts at (5, 5), so the next copy begins at
    // (55, 55). A red pixel at (50, 50) would mean the tiles were still laid from the panel's
    // corner.
    EXPECT_EQ(rgb(inset, 5, 5), kRed);
    EXPECT_EQ(rgb(inset, 55, 55), kRed);
    EXPECT_NE(rgb(inset, 50, 50), kRed);
}

// With a null picture both picture modes fall back to the start colour. The plain flat mode goes
// through the same samples, two opposite corners and the middle.
TEST(GradPan, PictureModesWithoutAPicturePaintFlat)
{
    Panel p(QSize(80, 60));
    p.panel->SetColorStart(RGBColor(0, 0, 255));
    for (TGradPan::TDirection effect : {TGradPan::bdFlat, TGradPan::bdTileImage, TGradPan::bdStretchImage}) {
        p.panel->SetBitmap(QImage());
        p.panel->SetBackGroundEffect(effect);
        const QImage image = p.picture();
        for (QPoint at : {QPoint(0, 0), QPoint(40, 30), QPoint(79, 59)})
            EXPECT_EQ(rgb(image, at.x(), at.y()), 0x0000FFu) << effect;
    }
}

TEST(GradPan, StretchFillsTheRectangleButItsLastLineAndColumn)
{
    Panel p(QSize(80, 60));
    // The start colour is blue and the panel's own colour green, so whatever shows beside the
    // stretched picture can't be mistaken for its red.
    p.panel->SetColorStart(RGBColor(0, 0, 255));
    p.panel->SetColor(RGBColor(0, 255, 0));
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    p.panel->SetBitmap(red);
    p.panel->SetBackGroundEffect(TGradPan::bdStretchImage);
    const QImage image = p.picture();
    EXPECT_EQ(rgb(image, 0, 0), kRed);
    // On an 80 x 60 panel the picture ends at column 78 and row 58. Column 79 keeps another
    // colour.
    EXPECT_EQ(rgb(image, 78, 58), kRed);
    EXPECT_NE(rgb(image, 79, 30), kRed);
}

TEST(GradPan, GradientTableAndBands)
{
    QColor table[100];
    // Entry k is the start colour plus k hundredths of the difference, rounded per channel. The
    // last entry therefore stops one step short of the end colour: 99 hundredths of 200 is 198,
    // not 200.
    TGradPan::GradientTable(RGBColor(0, 0, 0), RGBColor(200, 100, 255), table);
    EXPECT_EQ(table[0], QColor(0, 0, 0));
    EXPECT_EQ(table[1], QColor(2, 1, 3)) << "2.55 to the nearest";
    EXPECT_EQ(table[50], QColor(100, 50, 128)) << "127.5 to the nearest";
    EXPECT_EQ(table[99], QColor(198, 99, 252));

    // A 100-pixel panel: one band per pixel, sampled along the bands' axis.
    struct Row {
        TGradPan::TDirection effect;
        bool alongY, reversed; // reversed: the table from the end colour to the start colour
        int at[3];             // pixel positions sampled
        // In the four plain directions the entry equals the pixel. The In and Out effects climb
        // the odd entries over the first half, pixel k taking 2k + 1, and come back down the even
        // ones, pixel k taking 2 * (99 - k). So 0 gives 1, 49 gives 99, 50 gives 98 and 99 gives
        // 0.
        int entry[3];          // the table entry of each
    } rows[] = {
        {TGradPan::bdUp, true, false, {0, 50, 99}, {0, 50, 99}},
        {TGradPan::bdDown, true, true, {0, 50, 99}, {0, 50, 99}},
        {TGradPan::bdLeft, false, false, {0, 50, 99}, {0, 50, 99}},
        {TGradPan::bdRight, false, true, {0, 50, 99}, {0, 50, 99}},
        {TGradPan::bdHorzIn, true, false, {0, 49, 99}, {1, 99, 0}},
        {TGradPan::bdVertIn, false, false, {0, 50, 99}, {1, 98, 0}},
        {TGradPan::bdHorzOut, true, true, {0, 50, 99}, {1, 98, 0}},
        {TGradPan::bdVertOut, false, true, {0, 49, 99}, {1, 99, 0}},
    };
    Panel p(QSize(100, 100));
    const TColor start = RGBColor(0, 0, 0), end = RGBColor(200, 100, 255);
    // Built by swapping the colours, not by reading the first table from its end. The two differ:
    // this one begins at the full (200, 100, 255), while table[99] is (198, 99, 252).
    QColor backwards[100];
    TGradPan::GradientTable(end, start, backwards);
    EXPECT_EQ(backwards[0], QColor(200, 100, 255));
    p.panel->SetColorStart(start);
    p.panel->SetColorEnd(end);
    for (const Row &row : rows) {
        p.panel->SetBackGroundEffect(row.effect);
        const QImage image = p.picture();
        for (int i = 0; i < 3; ++i) {
            // A band has one colour along its length, so the other coordinate can be any fixed
            // value, here 30.
            const int x = row.alongY ? 30 : row.at[i], y = row.alongY ? row.at[i] : 30;
            const QColor expected = row.reversed ? backwards[row.entry[i]] : table[row.entry[i]];
            EXPECT_EQ(rgb(image, x, y), expected.rgb() & 0xFFFFFF) << row.effect << " at " << row.at[i];
        }
    }
    // Bands on a panel of another size: edges at k * size / 100.
    p.panel->resize(250, 40);
    // At 250 pixels a band is 2.5 wide and its edge is cut to a whole pixel: band 1 starts at 2,
    // band 2 at 5 and band 99 at 247, which runs to the last pixel.
    p.panel->SetBackGroundEffect(TGradPan::bdLeft);
    const QImage wide = p.picture();
    EXPECT_EQ(rgb(wide, 4, 5), table[1].rgb() & 0xFFFFFF) << "band 1 covers 2 to 4";
    EXPECT_EQ(rgb(wide, 5, 5), table[2].rgb() & 0xFFFFFF);
    EXPECT_EQ(rgb(wide, 249, 5), table[99].rgb() & 0xFFFFFF);
}

TEST(GradPan, SettersRepaintAtOnceAndAPictureOnlyWhenShown)
{
    Panel p(QSize(60, 40));
    p.panel->SetBackGroundEffect(TGradPan::bdFlat);
    int before = p.counter.paints;
    // No event loop runs between the setter and the check, so a repaint that was merely scheduled
    // would not be counted yet.
    p.panel->SetColorStart(RGBColor(255, 0, 0));
    EXPECT_EQ(p.counter.paints, before + 1) << "painted before the setter returns";
    EXPECT_EQ(rgb(p.picture(), 30, 20), kRed);

    before = p.counter.paints;
    // In flat mode the picture is kept without painting. Switching to the tile mode then paints
    // once and shows it, with its red pixel at the top left.
    p.panel->SetBitmap(marked());
    EXPECT_EQ(p.counter.paints, before) << "no picture shown: no repaint";
    p.panel->SetBackGroundEffect(TGradPan::bdTileImage);
    EXPECT_EQ(p.counter.paints, before + 1);
    const QImage tiled = p.picture();
    EXPECT_EQ(rgb(tiled, 0, 0), kRed);
    EXPECT_EQ(rgb(tiled, 30, 20), kWhite);

    before = p.counter.paints;
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    p.panel->SetBitmap(blue);
    EXPECT_EQ(p.counter.paints, before + 1) << "a picture shown: repainted";
    EXPECT_EQ(rgb(p.picture(), 30, 20), 0x0000FFu);
}

TEST(GradPan, CaptionEffectsAndRotation)
{
    Panel p(QSize(120, 120));
    QFont font = p.panel->font();
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::NoAntialias); // whole pixels, so the colours can be told apart
    p.panel->setFont(font);
    QPalette palette = p.panel->palette();
    // Black text, a white background and a red shadow give each part a colour of its own, which
    // extent() can look for.
    palette.setColor(QPalette::WindowText, Qt::black);
    p.panel->setPalette(palette);
    p.panel->SetBackGroundEffect(TGradPan::bdFlat);
    p.panel->SetColorStart(RGBColor(255, 255, 255));
    p.panel->SetColorShadow(RGBColor(255, 0, 0));
    p.panel->SetCaption(QStringLiteral("WWW"));

    // The smallest rectangle around all pixels of exactly one colour. It stays empty when there
    // are none, which is how the test sees that the shadow is gone.
    auto extent = [](const QImage &image, QRgb colour) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (rgb(image, x, y) == colour)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    p.panel->SetTextEffect(TGradPan::teShadow);
    const QImage shadowed = p.picture();
    const QRect text = extent(shadowed, 0), shadow = extent(shadowed, kRed);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    // Compares the bottom-right corners because the shadow sticks out from the text there.
    // Elsewhere the two overlap.
    EXPECT_EQ(shadow.bottomRight(), text.bottomRight() + QPoint(1, 1)) << "the shadow one pixel right and down";
    EXPECT_LE(std::abs(text.center().x() - 60), 2) << "centred";
    // The vertical tolerance is wider because capitals don't fill the height of a text line
    // evenly.
    EXPECT_LE(std::abs(text.center().y() - 60), 4);

    p.panel->SetTextEffect(TGradPan::tenone);
    EXPECT_TRUE(extent(p.picture(), kRed).isEmpty());

    p.panel->SetTextRotation(TGradPan::TrUp);
    // "WWW" is wider than it is high, so a box that is higher than wide means the text was turned.
    const QRect up = extent(p.picture(), 0);
    EXPECT_GT(up.height(), up.width()) << "drawn upright";
    // Back to level text before the alignment checks, whose limits assume it.
    p.panel->SetTextRotation(TGradPan::trNone);

    p.panel->SetVertAlign(TGradPan::vlTop);
    p.panel->SetAlignment(Qt::AlignLeft);
    const QRect topLeft = extent(p.picture(), 0);
    EXPECT_LE(topLeft.left(), 4);
    EXPECT_LE(topLeft.top(), 10);
    p.panel->SetVertAlign(TGradPan::VlBottom);
    p.panel->SetAlignment(Qt::AlignRight);
    const QRect bottomRight = extent(p.picture(), 0);
    EXPECT_GE(bottomRight.right(), 114);
    // The lower limit leaves 11 pixels beneath the letters, as W has no descender and the line's
    // space below it stays empty.
    EXPECT_GE(bottomRight.bottom(), 108);
}

TEST(GradPan, BevelsRaisedAndLowered)
{
    Panel p(QSize(40, 30));
    p.panel->SetBackGroundEffect(TGradPan::bdFlat);
    p.panel->SetColorStart(RGBColor(0, 0, 255));
    // A bevel of 2 covers columns 0 and 1, and the blue fill begins at column 2.
    p.panel->SetBevelWidth(2);
    constexpr QRgb grey = 0x808080;
    p.panel->SetBevelOuter(TGradPan::bvRaised);
    QImage image = p.picture();
    EXPECT_EQ(rgb(image, 0, 10), kWhite);
    EXPECT_EQ(rgb(image, 1, 10), kWhite);
    EXPECT_EQ(rgb(image, 39, 10), grey);
    EXPECT_EQ(rgb(image, 10, 29), grey);
    EXPECT_EQ(rgb(image, 2, 10), 0x0000FFu);
    // Lowering swaps the two colours: grey on the left and white on the right.
    p.panel->SetBevelOuter(TGradPan::bvLowered);
    image = p.picture();
    EXPECT_EQ(rgb(image, 0, 10), grey);
    EXPECT_EQ(rgb(image, 39, 10), kWhite);
}

TEST(GradPan, AMoveablePanelIsDraggedAndSizedByItsEdges)
{
    Panel p(QSize(100, 60));
    int moves = 0;
    p.panel->OnPanelMove = [&] { ++moves; };
    // Sends a press, one move and a release straight to the panel. The global position is taken
    // before the press and the offset added to it, because the panel itself may move during the
    // drag and local points would shift with it.
    auto drag = [&](QPoint from, QPoint by) {
        const QPoint global = p.panel->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(p.panel, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(global + by), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(p.panel, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(global + by), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(p.panel, &release);
    };
    drag(QPoint(50, 30), QPoint(5, 5));
    EXPECT_EQ(p.panel->geometry(), QRect(10, 10, 100, 60)) << "not moveable: stays";

    p.panel->SetMoveable(true);
    // A press in the middle moves the panel by the offset, from (10, 10) to (15, 17), and leaves
    // its size alone.
    drag(QPoint(50, 30), QPoint(5, 7));
    EXPECT_EQ(p.panel->geometry(), QRect(15, 17, 100, 60));
    EXPECT_GE(moves, 1);
    // x = 98 is within reach of the right edge of a panel 100 wide, so the drag adds 10 to the
    // width and keeps the position. Each drag starts from the geometry the one before it left.
    drag(QPoint(98, 30), QPoint(10, 0));
    EXPECT_EQ(p.panel->geometry(), QRect(15, 17, 110, 60)) << "the right edge sizes";
    // The opposite corner stays put: the left edge moves from 15 to 20 and the width drops from
    // 110 to 105, while the top moves from 17 to 21 and the height drops from 60 to 56.
    drag(QPoint(2, 2), QPoint(5, 4));
    EXPECT_EQ(p.panel->geometry(), QRect(20, 21, 105, 56)) << "the top-left corner sizes";
}
