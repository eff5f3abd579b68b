/*
 * Checks where windows are put, from plain rectangle arithmetic up to real windows. The first two
 * tests pass made-up screens and areas, so their numbers do not depend on the machine; the next
 * two use the current screen and derive their positions from its geometry. The save and restore
 * test writes one record to an INI file, then spoils single values to reach the default placement.
 * The last test runs a separate probe program on a virtual screen and judges it by its exit code.
 */
#include "platform/ini_file.h"
#include "platform/window_placement.h"
#include "tests/virtual_screen.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orv;
using orv::testing::TVirtualScreen;

namespace {

TEST(WindowPlacement, StoredRectanglesAreKeptOnTheirScreenOrGiveTheDefaultCentred)
{
    // A primary screen and one to its left.
    const QList<QRect> screens{QRect(0, 0, 1280, 900), QRect(-1920, 0, 1920, 1080)};
    const QRect owner(100, 100, 800, 600); // centre (499, 399)
    const QSize def(300, 200);
    // The default size about the owner's centre: QRect puts the centre of (350, 300, 300, 200) at
    // (499, 399), the same as the owner's.
    const QRect centred(350, 300, 300, 200);
    struct Case {
        const char *what;
        bool complete;
        QRect stored;
        QRect expected;
    };
    // A place that is kept may still be moved: 1000 + 640 passes the right edge at 1280, so the
    // left becomes 1280 - 640 = 640, and in the same way 900 - 480 = 420 for the top. A window
    // larger than its screen is cut down to it. The "missing" row has a usable rectangle, so only
    // Complete can send it to the default.
    const Case cases[] = {
        {"usable", true, QRect(10, 20, 640, 480), QRect(10, 20, 640, 480)},
        {"on the screen to the left", true, QRect(-1500, 40, 640, 480), QRect(-1500, 40, 640, 480)},
        {"missing", false, QRect(10, 20, 640, 480), centred},
        {"no width", true, QRect(10, 20, 0, 480), centred},
        {"negative height", true, QRect(10, 20, 640, -5), centred},
        {"right of every screen", true, QRect(5000, 20, 640, 480), centred},
        {"below every screen", true, QRect(10, 3000, 640, 480), centred},
        {"title above the screens", true, QRect(10, -600, 640, 480), centred},
        // A place whose title shows keeps the window wholly on that screen.
        {"past the right edge", true, QRect(1000, 20, 640, 480), QRect(640, 20, 640, 480)},
        {"past the bottom", true, QRect(10, 700, 640, 480), QRect(10, 420, 640, 480)},
        {"left of the screen to the left", true, QRect(-1950, 40, 640, 480), QRect(-1920, 40, 640, 480)},
        {"larger than its screen", true, QRect(100, 100, 1400, 1000), QRect(0, 0, 1280, 900)},
    };
    for (const Case &c : cases) {
        TStoredPlacement stored;
        stored.Complete = c.complete;
        stored.Geometry = c.stored;
        EXPECT_EQ(PlacementRect(stored, screens, def, owner), c.expected) << c.what;
    }
    // A default larger than the screen is fitted onto it too.
    EXPECT_EQ(PlacementRect(TStoredPlacement{}, screens, QSize(1400, 1000), owner), QRect(0, 0, 1280, 900));
}

TEST(WindowPlacement, KeptInsideMovesARectangleWhollyOntoTheArea)
{
    const QRect area(0, 30, 1280, 870); // a panel above
    struct Case {
        const char *what;
        QRect rect;
        QPoint expected;
    };
    // The area ends at 1280 across and at 30 + 870 = 900 down, so a 400 by 300 rectangle past both
    // edges lands at 880, 600. One too large to fit is set against the left or top edge and sticks
    // out on the far side, which keeps its title in reach.
    const Case cases[] = {
        {"inside", QRect(100, 100, 400, 300), QPoint(100, 100)},
        {"left of the area", QRect(-144, 100, 400, 300), QPoint(0, 100)},
        {"above the panel", QRect(100, -5000, 400, 300), QPoint(100, 30)},
        {"past the right and bottom", QRect(1100, 800, 400, 300), QPoint(880, 600)},
        {"wider than the area", QRect(-50, 100, 2000, 300), QPoint(0, 100)},
        {"taller than the area", QRect(100, 300, 400, 900), QPoint(100, 30)},
    };
    for (const Case &c : cases) {
        const QRect kept = KeptInside(c.rect, area);
        EXPECT_EQ(kept.topLeft(), c.expected) << c.what;
        // KeptInside only moves; unlike PlacementRect it does not shrink what is too large.
        EXPECT_EQ(kept.size(), c.rect.size()) << c.what;
    }
}

TEST(WindowPlacement, CentreOnScreenPutsADialogOnTheAvailableArea)
{
    QWidget owner;
    const QRect area = AvailableScreenArea(nullptr);
    ASSERT_FALSE(area.isEmpty());
    // The owner sits in the corner of the area. Centred on it, the 300 by 200 dialog would start
    // 50 to the left of the area and 25 above it, so the checks below tell centring on the screen
    // from centring on the owner.
    owner.setGeometry(area.x(), area.y(), 200, 150);
    QWidget dialog;
    dialog.resize(300, 200);
    CentreOnScreen(dialog, &owner);
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << "at " << dialog.x() << "," << dialog.y();
    // Halving odd and even widths may round differently, hence the tolerance of one pixel.
    EXPECT_LE(qAbs(dialog.frameGeometry().center().x() - area.center().x()), 1);

    QWidget huge;
    huge.resize(area.width() + 500, area.height() + 500);
    CentreOnScreen(huge, &owner);
    // True centring would put the corner 250 outside the area on both axes; the top left corner
    // wins instead.
    EXPECT_EQ(huge.frameGeometry().topLeft(), area.topLeft());
}

TEST(WindowPlacement, IsSavedUnderItsPrefixAndRestored)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("settings.ini")));
    const QRect area = QGuiApplication::primaryScreen()->geometry();

    QWidget owner;
    owner.setGeometry(area.x() + 50, area.y() + 50, 600, 400);
    QWidget window;
    window.setGeometry(area.x() + 120, area.y() + 130, 320, 240);
    window.show();
    // The geometry is saved from a window that is really on screen, so the position written is the
    // one it got.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveWindowPlacement(ini, window, QStringLiteral("find"), QStringLiteral("pos"));
    // The keys are the prefix followed by the name of the value, all in the section of the window.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("find"), QStringLiteral("posWidth"), 0), 320);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("find"), QStringLiteral("posHeight"), 0), 240);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("find"), QStringLiteral("posLeft")));
    // The default of -1 tells a missing key from the 0 stored for a window that is neither
    // minimized nor maximized.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("find"), QStringLiteral("posState"), -1), 0);

    QWidget again;
    // True means that the stored place was used. The default of 200 by 100 differs from the saved
    // size, so the size check below shows which of the two was taken.
    EXPECT_TRUE(RestoreWindowPlacement(ini, again, QStringLiteral("find"), QStringLiteral("pos"), QSize(200, 100),
                                       &owner));
    EXPECT_EQ(again.size(), QSize(320, 240));
    // What is stored is the corner of the frame, not of the client area, and pos() is measured the
    // same way.
    EXPECT_EQ(again.pos(), window.frameGeometry().topLeft());

    // Off every screen: the default size, centred on the owner.
    ini.WriteInteger(QStringLiteral("find"), QStringLiteral("posLeft"), area.right() + 5000);
    QWidget off;
    // False reports the fallback, but the window has still been sized and placed.
    EXPECT_FALSE(RestoreWindowPlacement(ini, off, QStringLiteral("find"), QStringLiteral("pos"), QSize(200, 100),
                                        &owner));
    EXPECT_EQ(off.size(), QSize(200, 100));
    EXPECT_EQ(QRect(off.pos(), off.size()).center(), owner.frameGeometry().center());

    // A damaged value and no owner: centred on the primary screen.
    ini.WriteString(QStringLiteral("find"), QStringLiteral("posWidth"), QStringLiteral("wide"));
    QWidget damaged;
    EXPECT_FALSE(RestoreWindowPlacement(ini, damaged, QStringLiteral("find"), QStringLiteral("pos"), QSize(200, 100),
                                        nullptr));
    EXPECT_EQ(QRect(damaged.pos(), damaged.size()).center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
}

// A window manager frames a window only once it is shown, so where a window
// not yet shown lands depends on the server and the manager: the probe opens
// windows under a real pair.
TEST(WindowPlacement, UnderAWindowManagerAWindowOpensWhereItClosed)
{
    // A machine without the programs for the virtual screen skips this test; once they are there,
    // a screen that does not start is a failure.
    if (const QString missing = TVirtualScreen::Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TVirtualScreen screen(QStringLiteral("1024x768x24"));
    const QString failed = screen.Start();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    // Declared after the screen, so it is destroyed first and does not outlive the display it runs
    // on.
    QProcess probe;
    probe.setProcessEnvironment(screen.Environment());
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ORV_WINDOW_PLACEMENT_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    // The probe gives up by itself: about 32 s at most for the manager and 5 s for each of eight
    // openings, some 72 s together. Running into 120 s therefore means that it hangs.
    const bool ended = probe.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(probe.readAll());
    // Killed here because the assertion below leaves the test; the output has been read already
    // and goes into the message.
    if (!ended)
        probe.kill();
    ASSERT_TRUE(ended) << output.toStdString();
    // The exit code means something only after a normal exit, so a crash is reported separately.
    // Of the probe's own codes, 1 is a window in the wrong place and 3 a manager that framed
    // nothing; the output names the last opening.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
}

} // namespace
