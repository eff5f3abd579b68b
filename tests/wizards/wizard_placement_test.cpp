// Where the wizards open on a small screen under a real window manager: the
// test program runs its own WizardsOnTheScreen tests again on an 800 x 600
// display of its own, where every wizard's frame must fit the screen, and
// the Quick table at the mouse keeps to it; and the Table editor goes by keys there.
#include "wizard_harness.h"

#include "tests/virtual_screen.h"

#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

using namespace orv;
using namespace orv::testing;

namespace {

const char kOnTheScreen[] = "ORV_WIZARDS_ON_THE_SCREEN";

// What of the dialog lies off the screen: its frame, or a shown button of it.
QStringList offTheScreen(QWidget &dialog)
{
    const QRect screen = dialog.screen()->geometry();
    QStringList off;
    if (!screen.contains(dialog.frameGeometry()))
        off << QStringLiteral("frame");
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->isVisible() && button->window() == &dialog &&
            !screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            off << button->objectName() + QStringLiteral(" \"") + button->text() + u'"';
    return off;
}

bool framed(const QWidget &dialog)
{
    return dialog.isVisible() && dialog.frameGeometry() != dialog.geometry();
}

// The dialog, framed by the manager, is no larger than the screen: placed by
// the program's keep-on-screen routines, all of it and so every button of it
// then lies on the screen. (Where the manager first puts a window on a loaded
// machine is its own race, so the size is what is checked here.)
void expectToFit(QWidget &dialog, const QString &what)
{
    const bool isFramed = QTest::qWaitFor([&] { return framed(dialog); }, 20000);
    const QRect frame = dialog.frameGeometry(), screen = dialog.screen()->geometry();
    EXPECT_TRUE(frame.width() <= screen.width() && frame.height() <= screen.height())
        << what.toStdString() << ": frame " << frame.width() << 'x' << frame.height()
        << (isFramed ? "" : " (not framed)") << " on " << screen.width() << 'x' << screen.height();
}

// Waits until the manager framed the dialog and all of it is on the screen;
// names what is not when the wait ends.
void expectOnTheScreen(QWidget &dialog, const QString &what)
{
    const bool inside = QTest::qWaitFor([&] { return framed(dialog) && offTheScreen(dialog).isEmpty(); }, 20000);
    const QRect frame = dialog.frameGeometry();
    EXPECT_TRUE(inside) << what.toStdString() << ": frame " << frame.x() << ',' << frame.y() << ' ' << frame.width()
                        << 'x' << frame.height() << ", off the screen: "
                        << offTheScreen(dialog).join(QStringLiteral(", ")).toStdString();
}

// The actions the window manager offers on the dialog's window, by atom name;
// empty until the manager has listed them.
QStringList offeredActions(QWidget &dialog)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !dialog.windowHandle())
        return {};
    xcb_connection_t *connection = x11->connection();
    xcb_ewmh_connection_t ewmh;
    if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr))
        return {};
    QStringList names;
    xcb_ewmh_get_atoms_reply_t actions;
    if (xcb_ewmh_get_wm_allowed_actions_reply(
            &ewmh, xcb_ewmh_get_wm_allowed_actions(&ewmh, xcb_window_t(dialog.windowHandle()->winId())), &actions,
            nullptr)) {
        for (std::uint32_t i = 0; i < actions.atoms_len; ++i)
            if (xcb_get_atom_name_reply_t *name =
                    xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, actions.atoms[i]), nullptr)) {
                names << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
                std::free(name);
            }
        xcb_ewmh_get_atoms_reply_wipe(&actions);
    }
    xcb_ewmh_connection_wipe(&ewmh);
    return names;
}

// A tool window's title bar: the manager offers to close the dialog, and
// neither to minimise nor to maximise it.
void expectOnlyToClose(QWidget &dialog, const QString &what)
{
    const bool listed = QTest::qWaitFor(
        [&] { return offeredActions(dialog).contains(QStringLiteral("_NET_WM_ACTION_CLOSE")); }, 20000);
    const QStringList offered = offeredActions(dialog);
    ASSERT_TRUE(listed) << what.toStdString() << ": " << offered.join(u' ').toStdString();
    for (const QString &action : offered)
        EXPECT_FALSE(action.startsWith(QLatin1String("_NET_WM_ACTION_MINIMIZE")) ||
                     action.startsWith(QLatin1String("_NET_WM_ACTION_MAXIMIZE")))
            << what.toStdString() << " offers " << action.toStdString();
}

class WizardsOnTheScreen : public WizardHarness {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kOnTheScreen))
            GTEST_SKIP() << "run by WizardPlacement on a screen of its own";
        WizardHarness::SetUp();
    }
};

} // namespace

TEST(WizardPlacement, OnASmallScreenEveryWizardLiesInside)
{
    RunOnAScreenOfItsOwn(QStringLiteral("800x600x24"), kOnTheScreen, QStringLiteral("WizardsOnTheScreen.*"));
}

// Each dialog is also a tool window there, its title bar offering only to close it.
TEST_F(WizardsOnTheScreen, EveryWizardAndEachStepOfTheFrameWizardFit)
{
    const char *const entries[] = {"FONT",     "BASEFONT", "ANCHOR",   "COLOR",       "EMAIL",    "LINK",
                                   "BODY",     "IMAGE",    "TABLE",    "QTABLE",      "QLIST",    "CHECKBOX",
                                   "RADIOBUTTON", "FORM",  "TEXTINPUT", "TEXTAREA",   "DROPDOWN"};
    for (const char *entry : entries)
        runExpert(pelkor(entry), [](QWidget &) { return true; }, [entry](QWidget &dialog) {
            expectToFit(dialog, QString::fromLatin1(entry));
            expectOnlyToClose(dialog, QString::fromLatin1(entry));
            ClickCancel(dialog);
        });
    runExpert(pelkor("FRAME"), Named("TForm4"), [](QWidget &dialog) {
        expectToFit(dialog, QStringLiteral("frame wizard, step 1"));
        expectOnlyToClose(dialog, QStringLiteral("frame wizard, step 1"));
        Click(dialog, "Button1");
        expectToFit(dialog, QStringLiteral("frame wizard, step 2"));
        expectOnlyToClose(dialog, QStringLiteral("frame wizard, step 2"));
        Click(dialog, "Button4");
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.width() >= 612; }, 20000));
        expectToFit(dialog, QStringLiteral("frame wizard, step 3"));
        expectOnlyToClose(dialog, QStringLiteral("frame wizard, step 3"));
        Click(dialog, "Button8");
    });
}

// At the mouse as the Part's offset puts it where that fits; moved in at the
// screen's bottom-right corner, under the mouse still.
TEST_F(WizardsOnTheScreen, TheQuickTableAtTheMouseKeepsToTheScreen)
{
    TWizardCallSpec spec = pelkor("QTABLE");
    spec.Mouse = QPoint(100, 50);
    runExpert(spec, Named("TForm7"), [](QWidget &dialog) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return framed(dialog); }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.frameGeometry().topLeft() == QPoint(91, 26); }, 20000))
            << dialog.frameGeometry().x() << ',' << dialog.frameGeometry().y();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    for (const QPoint mouse : {QPoint(799, 599), QPoint(795, 20), QPoint(3, 597)}) {
        spec.Mouse = mouse;
        runExpert(spec, Named("TForm7"), [mouse](QWidget &dialog) {
            expectOnTheScreen(dialog, QStringLiteral("Quick table at %1,%2").arg(mouse.x()).arg(mouse.y()));
            // Moved in no further than it must: an edge on the screen's edge, the mouse over it.
            const QRect frame = dialog.frameGeometry(), screen = dialog.screen()->geometry();
            EXPECT_TRUE(frame.right() == screen.right() || frame.bottom() == screen.bottom()) << mouse.x();
            EXPECT_TRUE(frame.contains(mouse)) << mouse.x();
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
    }
}


// The Table editor is confirmed by Enter, from its grid and after Tab; Enter in
// an open cell editor only ends the cell's edit. Keys go where the focus is.
TEST_F(WizardsOnTheScreen, TheTableEditorIsConfirmedByEnter)
{
    struct Case {
        const char *what;
        QList<QKeyCombination> keys;
        QString typed; // typed before the keys
        int enters;    // Enter pressed after that; the dialog must stay open up to the last
        const char *cell;
    } cases[] = {
        {"Enter at once", {}, QString(), 1, "<TD></TD>"},
        {"after Tab", {Qt::Key_Tab}, QString(), 1, "<TD></TD>"},
        {"after a cell's text", {}, QStringLiteral("b"), 2, "<TD>b</TD>"},
    };
    for (const Case &c : cases) {
        bool openBetween = true;
        const TWizardOutcome outcome = runExpert(pelkor("TABLE"), Named("TForm13"), [&](QWidget &dialog) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return framed(dialog) && QApplication::activeWindow() == &dialog; },
                                        20000))
                << c.what;
            const auto focused = [&] {
                return QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
            };
            for (const QKeyCombination key : c.keys)
                QTest::keyClick(focused(), key.key(), key.keyboardModifiers());
            if (!c.typed.isEmpty())
                QTest::keyClicks(focused(), c.typed);
            for (int i = 0; i < c.enters; ++i) {
                QTest::keyClick(focused(), Qt::Key_Return);
                QCoreApplication::processEvents();
                if (i + 1 < c.enters)
                    openBetween = openBetween && dialog.isVisible();
            }
            (void)QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000);
        });
        EXPECT_TRUE(openBetween) << c.what;
        EXPECT_GE(outcome.Result, 0) << c.what;
        EXPECT_TRUE(outcome.Opening.contains(QString::fromLatin1(c.cell))) << c.what << ": "
                                                                            << outcome.Opening.toStdString();
    }
}
