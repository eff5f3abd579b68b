/*
 * Checks a horizontal bar of 25-pixel buttons by sending it synthetic mouse, leave and help events
 * and reading back its hit codes, scroll position, timer and rendered pixels. The fixture sizes
 * the bar, gives it known colours and hooks its callbacks to an owner that supplies captions,
 * pictures and states and records clicks. Each test builds its own fixture, so scroll position and
 * clicks do not carry over from one to the next. The usual width of 250 leaves 230 pixels between
 * two 10-pixel arrows, room for nine whole buttons and a 5-pixel gap, and most expected numbers
 * follow from that.
 */
#include "shell/common/tag_bar.h"

#include "platform/font_names.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Three clearly different greys, so that one pixel tells plain ground, a lit edge and a shadowed
// edge apart.
const QColor kFace(0xc0, 0xc0, 0xc0), kLight(0xff, 0xff, 0xff), kDark(0x40, 0x40, 0x40);

// The bar's owner: answers from its sets and logs what it is asked and told.
struct Owner {
    QMap<int, QString> captions;
    QMap<int, int> images;
    QSet<int> disabled, down;
    QList<int> clicks;
    int stateQueries = 0;

    // The handlers keep this object's address, so it must stay in place for as long as the bar may
    // call them.
    void attach(TBtnPanel &bar)
    {
        // ImageIndex works both ways: on entry it says what is being asked, on return it names the
        // picture. A state-only query wants just Disabled and Down, so caption and picture are
        // left untouched.
        bar.OnGetButtonInfo = [this](TBtnPanel *, int index, TBtnInfo &info) {
            if (info.ImageIndex == TBtnPanel::StateOnly) {
                ++stateQueries;
            } else {
                // A full query must arrive with -1, the same value that is given back for a button
                // without a picture.
                EXPECT_EQ(info.ImageIndex, -1);
                info.Caption = captions.value(index);
                info.ImageIndex = images.value(index, -1);
            }
            info.Disabled = disabled.contains(index);
            info.Down = down.contains(index);
        };
        bar.OnGetButtonHint = [](TBtnPanel *, int index) { return QStringLiteral("hint %1").arg(index); };
        bar.OnClick = [this](TBtnPanel *, int index) { clicks << index; };
    }
};

struct Bar {
    TBtnPanel bar{0};
    Owner owner;
    Bar(int width, int buttons)
    {
        bar.resize(width, 25);
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Button, kFace);
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Dark, kDark);
        bar.setPalette(palette);
        // The owner is attached before there are any buttons, so a query about a button always
        // finds a handler.
        owner.attach(bar);
        bar.SetNumButs(buttons);
    }
    void mouse(QEvent::Type type, int x, int y = 12)
    {
        // Follows Qt's convention: a move has no causing button, and on release the button is
        // already missing from the held set.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(x, y), bar.mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }
    void click(int x)
    {
        mouse(QEvent::MouseButtonPress, x);
        mouse(QEvent::MouseButtonRelease, x);
    }
    QTimer *repeat() { return bar.findChild<QTimer *>(QStringLiteral("RepeatTimer")); }
    QImage picture() { return bar.grab().toImage(); }
    // Left edge of a button's square at the current scroll position: with button 2 first, button 3
    // starts at (3 - 2) * 25 + 10 = 35. A button scrolled out of view gives an x outside the
    // squares.
    int left(int button) const { return (button - bar.FirstButton()) * 25 + 10; }
};

} // namespace

TEST(TagBar, HitCodesOverTheBar)
{
    struct Case {
        int first, x, y, expected;
    };
    // Unscrolled, x = 234 gives (234 - 10) / 25 = 8, the ninth square; 235 to 239 is the gap and
    // 240 starts the right arrow. Vertically, 0 to 25 count as hits, while -1 and 26 miss.
    const Case cases[] = {
        {0, 0, 5, TBtnPanel::LeftArrow},   {0, 9, 5, TBtnPanel::LeftArrow},  {0, 10, 5, 0},
        {0, 34, 5, 0},                     {0, 35, 5, 1},                    {0, 234, 5, 8},
        {0, 235, 5, TBtnPanel::NoButton},  {0, 239, 5, TBtnPanel::NoButton}, {0, 240, 5, TBtnPanel::RightArrow},
        {0, 249, 5, TBtnPanel::RightArrow}, {0, 50, -1, TBtnPanel::NoButton}, {0, 50, 0, 1},
        {0, 50, 25, 1},                    {0, 50, 26, TBtnPanel::NoButton}, {2, 10, 5, 2},
        {2, 35, 24, 3},                    {2, 234, 5, 10},                  {2, 5, 5, TBtnPanel::LeftArrow},
    };
    for (const Case &c : cases) {
        Bar b(250, 11);
        if (c.first > 0)
            b.click(245);
        // The hit codes mean nothing unless the one click really scrolled the bar to button 2.
        ASSERT_EQ(b.bar.FirstButton(), c.first);
        EXPECT_EQ(b.bar.ButtonAt(c.x, c.y), c.expected) << "first " << c.first << " at " << c.x << "," << c.y;
    }
    // Fewer buttons than fit: the space after the last is nothing.
    Bar few(250, 3);
    // Three squares end at 10 + 3 * 25 = 85, so 84 is the last pixel that hits.
    EXPECT_EQ(few.bar.ButtonAt(84, 5), 2);
    EXPECT_EQ(few.bar.ButtonAt(85, 5), TBtnPanel::NoButton);
}

TEST(TagBar, OneClickOnTheRightArrowShowsTheLastButtons)
{
    Bar b(250, 11);
    EXPECT_EQ(b.bar.VisibleButtons(), 9);
    b.click(245);
    // A step is three buttons, but the position stops at 11 - 9 = 2, where the last button fills
    // the last square. A second click therefore changes nothing, and one step left stops at 0.
    EXPECT_EQ(b.bar.FirstButton(), 2);
    EXPECT_EQ(b.bar.ButtonAt(10, 5), 2);
    EXPECT_EQ(b.bar.ButtonAt(234, 5), 10);
    EXPECT_FALSE(b.repeat()->isActive());
    b.click(245);
    EXPECT_EQ(b.bar.FirstButton(), 2);
    b.click(3);
    EXPECT_EQ(b.bar.FirstButton(), 0);
    EXPECT_TRUE(b.owner.clicks.isEmpty());
}

TEST(TagBar, AHeldArrowRepeatsUntilTheLastButtonIsShown)
{
    Bar b(250, 40);
    QList<int> firsts;
    QTimer *timer = b.repeat();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 120);
    b.mouse(QEvent::MouseButtonPress, 245);
    // The press itself makes the first step; the timer adds only the later ones.
    firsts << b.bar.FirstButton();
    ASSERT_TRUE(timer->isActive());
    // Raising the timeout by hand saves the 120 ms waits. The limit of 20 ends the loop even if
    // the timer never stops itself.
    for (int i = 0; i < 20 && timer->isActive(); ++i) {
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
        firsts << b.bar.FirstButton();
    }
    // Steps of three up to 30, then one short step to 40 - 9 = 31, after which the timer must be
    // off although the mouse is still down.
    EXPECT_EQ(firsts, (QList<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 31}));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(b.bar.ButtonAt(234, 5), 39);
    b.mouse(QEvent::MouseButtonRelease, 245);

    // Held on the left arrow and let go half way: the steps stop there.
    b.mouse(QEvent::MouseButtonPress, 3);
    EXPECT_EQ(b.bar.FirstButton(), 28);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(b.bar.FirstButton(), 25);
    b.mouse(QEvent::MouseButtonRelease, 3);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(b.bar.FirstButton(), 25);
}

TEST(TagBar, AClickNeedsPressAndReleaseOnOneEnabledButton)
{
    Bar b(250, 11);
    b.owner.disabled << 3;
    b.mouse(QEvent::MouseButtonPress, b.left(1) + 5);
    EXPECT_EQ(b.bar.PressedButton(), 1);
    b.mouse(QEvent::MouseButtonRelease, b.left(2) + 5);
    EXPECT_TRUE(b.owner.clicks.isEmpty());
    EXPECT_EQ(b.bar.PressedButton(), TBtnPanel::NoButton);
    b.click(b.left(1) + 20);
    EXPECT_EQ(b.owner.clicks, QList<int>{1});

    // Hovered: an enabled button gets a raised frame, a disabled one none and no click.
    b.mouse(QEvent::MouseMove, b.left(2) + 5);
    EXPECT_EQ(b.bar.HoveredButton(), 2);
    QImage image = b.picture();
    // Halfway along the button, clear of the corners: the raised frame is light in row 0 and dark
    // in row 23.
    EXPECT_EQ(image.pixelColor(b.left(2) + 12, 0), kLight);
    EXPECT_EQ(image.pixelColor(b.left(2) + 12, 23), kDark);
    b.mouse(QEvent::MouseMove, b.left(3) + 5);
    EXPECT_EQ(b.bar.HoveredButton(), 3);
    EXPECT_GT(b.owner.stateQueries, 0);
    image = b.picture();
    EXPECT_EQ(image.pixelColor(b.left(3) + 12, 0), kFace);
    // Moving on to the disabled button must also remove the frame from the one left behind.
    EXPECT_EQ(image.pixelColor(b.left(2) + 12, 0), kFace);
    b.click(b.left(3) + 5);
    EXPECT_EQ(b.owner.clicks, QList<int>{1});
    EXPECT_EQ(b.bar.PressedButton(), TBtnPanel::NoButton);

    // Empty space keeps the hovered button; leaving the bar drops it.
    Bar few(250, 3);
    few.mouse(QEvent::MouseMove, few.left(1) + 5);
    few.mouse(QEvent::MouseMove, 150);
    EXPECT_EQ(few.bar.HoveredButton(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&few.bar, &leave);
    EXPECT_EQ(few.bar.HoveredButton(), TBtnPanel::NoButton);
}

TEST(TagBar, PressedAndDownButtonsShowTheCheckeredGroundAndPicturesGreyWhenDisabled)
{
    Bar b(250, 11);
    b.owner.down << 4;
    QImage red(20, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    b.bar.SetImages({QIcon(QPixmap::fromImage(red))}, QSize(20, 20));
    b.owner.images[5] = 0;
    b.owner.images[6] = 0;
    b.owner.disabled << 6;

    b.mouse(QEvent::MouseButtonPress, b.left(1) + 5);
    QImage image = b.picture();
    // Pressed: the checkered ground (x + y even light) inside a sunken frame.
    EXPECT_EQ(image.pixelColor(b.left(1) + 3, 5), kLight);
    // Offsets count from the button's own edge: 3 + 5 = 8 is light and 4 + 5 = 9 is face. In bar
    // coordinates the first would be 38 + 5 = 43, which is odd.
    EXPECT_EQ(image.pixelColor(b.left(1) + 4, 5), kFace);
    EXPECT_EQ(image.pixelColor(b.left(1) + 12, 0), kDark);
    // Down and not pressed: the same ground; neither: plain face.
    EXPECT_EQ(image.pixelColor(b.left(4) + 3, 5), kLight);
    EXPECT_EQ(image.pixelColor(b.left(4) + 4, 5), kFace);
    EXPECT_EQ(image.pixelColor(b.left(2) + 3, 5), kFace);
    // Pictures centred; the disabled one greyed.
    EXPECT_EQ(image.pixelColor(b.left(5) + 12, 12), QColor(Qt::red));
    // A 20-pixel picture in a 25-pixel square starts at offset 2, so offset 1 still shows the
    // face.
    EXPECT_EQ(image.pixelColor(b.left(5) + 2, 12), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(b.left(5) + 1, 12), kFace);
    const QColor grey = image.pixelColor(b.left(6) + 12, 12);
    // The exact grey is left open; it only has to differ from both the picture and the ground.
    EXPECT_NE(grey, QColor(Qt::red));
    EXPECT_NE(grey, kFace);
    b.mouse(QEvent::MouseButtonRelease, b.left(1) + 5);
    EXPECT_EQ(b.picture().pixelColor(b.left(1) + 3, 5), kFace);
}

TEST(TagBar, CaptionsAndMissingPictures)
{
    struct Case {
        const char *caption;
        TCaptionFont font;
    };
    const Case cases[] = {
        {"\xc3\xa4", {"Arial", 8}},
        {"&", {"Arial", 8}},
        {"br", {"Small Fonts", 6}},
        {"Spell*", {"Small Fonts", 6}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ButtonCaptionFont(QString::fromUtf8(c.caption)), c.font) << c.caption;
        EXPECT_TRUE(QFontDatabase::hasFamily(ResolveFontFamily(c.font.Family))) << c.caption;
    }

    // A caption is drawn inside its square, also when it is long; a picture
    // number with no picture shows the caption instead of nothing.
    Bar b(250, 11);
    b.bar.SetImages({QIcon()}, QSize(20, 20));
    b.owner.captions = {{0, "Spellp"}, {1, "\xc3\xa4"}, {2, "Pic"}};
    // Picture 7 lies beyond the one-entry list, so button 2 has to fall back to its caption.
    b.owner.images[2] = 7;
    const QImage image = b.picture();
    for (int button : {0, 1, 2}) {
        int ink = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = b.left(button); x < b.left(button) + 25; ++x)
                ink += image.pixelColor(x, y) != kFace;
        EXPECT_GT(ink, 5) << button;
    }
    // Button 3 has neither caption nor picture, so ink in this column would have spilled over from
    // button 2.
    for (int y = 0; y < 25; ++y)
        EXPECT_EQ(image.pixelColor(b.left(3) + 1, y), kFace) << y;
}

TEST(TagBar, HintsAreTheHoveredButtons)
{
    Bar b(250, 3);
    b.bar.show();
    const auto help = [&](int x) {
        QHelpEvent event(QEvent::ToolTip, QPoint(x, 12), b.bar.mapToGlobal(QPoint(x, 12)));
        QApplication::sendEvent(&b.bar, &event);
    };
    // The move comes first because the hint belongs to the hovered button.
    b.mouse(QEvent::MouseMove, b.left(1) + 5);
    help(b.left(1) + 5);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("hint 1"));
    b.mouse(QEvent::MouseMove, 3);
    help(3);
    // A tooltip may take a moment to go away, so the event loop runs until it has, for at most 10
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
}

// A shorter list than the scroll position shows its last buttons, not an empty bar.
TEST(TagBar, FewerButtonsBringTheScrollPositionBack)
{
    Bar b(250, 40);
    // Twelve steps of three would reach 36; the position stops at 31.
    for (int i = 0; i < 12; ++i)
        b.click(245);
    EXPECT_EQ(b.bar.FirstButton(), 31);
    b.bar.SetNumButs(11);
    // Eleven buttons allow a first button of at most 2; five fit entirely, which forces 0, and a
    // negative count is taken as none.
    EXPECT_EQ(b.bar.FirstButton(), 2);
    EXPECT_EQ(b.bar.ButtonAt(234, 5), 10);
    b.bar.SetNumButs(5);
    EXPECT_EQ(b.bar.FirstButton(), 0);
    b.bar.SetNumButs(-4);
    EXPECT_EQ(b.bar.NumButs(), 0);
    EXPECT_EQ(b.bar.ButtonAt(20, 5), TBtnPanel::NoButton);

    b.bar.SetNumButs(40);
    b.click(245);
    b.bar.ResetScroll();
    EXPECT_EQ(b.bar.FirstButton(), 0);
}
