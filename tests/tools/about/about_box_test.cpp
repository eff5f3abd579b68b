/*
 * The About box is opened through the form's tools and looked at while it is on screen.
 * ShowAboutBox is modal, so each test first sets up a TModalAnswer whose callback is handed the
 * open box; the box has to be closed from there or from a timer before ShowAboutBox returns and
 * the test can compare what was stored in its locals. Messages to the user are read from the
 * fixture's prompts list. The last test also runs a local server process, so that a version check
 * is really under way while the box is used.
 */
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "shell/common/timer_list.h"
#include "shell/common/version_check.h"
#include "tools/about/about_box.h"
#include "tools/site_tools.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

class AboutBox : public MainWindowFixture {
protected:
    // The fixture's own SetUp has to run first, because the next line already uses form.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    }
};

// The box as it opens, and the two keys that close it.
TEST_F(AboutBox, OpensDarkAndFramelessAndClosesOnEscapeOrEnter)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        bool looked = false;
        TModalAnswer<TAboutBox> answer([&](TAboutBox &box) {
            EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(box.size(), QSize(321, 269));
            EXPECT_EQ(box.palette().color(QPalette::Window), QColor(0, 0, 49));
            EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(253, 251, 239));
            EXPECT_EQ(box.Version->text(), QStringLiteral("Version 0.8"));
            EXPECT_TRUE(box.OKButton->isDefault());
            EXPECT_EQ(box.focusWidget(), box.OKButton);
            looked = true;
            // No close() follows: the key alone has to end the modal box.
            QTest::keyClick(&box, key);
        });
        form->Tools().ShowAboutBox();
        EXPECT_EQ(answer.Count, 1) << key;
        EXPECT_TRUE(looked);
    }
    EXPECT_TRUE(prompts.isEmpty());
}

// Without a version service nothing is asked, so the box stays where it is.
TEST_F(AboutBox, WithoutAVersionServiceTheBoxStaysInPlace)
{
    form->VersionServiceAddress.clear();
    QPoint before, after;
    TModalAnswer<TAboutBox> answer([&](TAboutBox &box) {
        box.move(200, 150);
        before = box.pos();
        box.Button1->click();
        after = box.pos();
        box.close();
    });
    form->Tools().ShowAboutBox();
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(after, before);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("no version service"))) << prompts[0].Text.toStdString();
}

// A second press while the first check waits for its answer is turned away; the
// box may close before the check ends.
TEST_F(AboutBox, ASecondPressWhileTheCheckRunsAsksToTryLater)
{
    QProcess server;
    QTemporaryDir logDir;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ORV_VERSION_SERVICE_SCRIPT), logDir.filePath("requests.log")});
    ASSERT_TRUE(server.waitForStarted(10000));
    // The server's first output line is its port, which goes into the address below, so no check
    // can start before that line has come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.canReadLine(); }, 10000));
    form->VersionServiceAddress = QStringLiteral("http://127.0.0.1:%1/silent/cgi-bin/version.pl?")
                                      .arg(QString::fromLatin1(server.readLine()).trimmed());
    form->timeouttimer->SetInterval(2000);

    // Becomes null when the box is destroyed, so the poll does not touch a box that is gone.
    QPointer<TAboutBox> shown;
    QStringList whileRunning;
    QPoint placeWhileChecking, placeAfterSecondPress;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (!shown || !form->WebFileInfo1->Running())
            return;
        // Stopped first, because the calls below may run an event loop, and a further tick would
        // then enter here again.
        poll.stop();
        placeWhileChecking = shown->pos();
        // Turned away, the box stays where the user put it.
        shown->move(200, 150);
        shown->Button1Click();
        placeAfterSecondPress = shown->pos();
        // Copied now, since by the end of the test prompts holds a second message, the one from
        // the check itself.
        for (const TPrompt &prompt : prompts)
            whileRunning << prompt.Text;
        shown->close();
    });
    TModalAnswer<TAboutBox> answer([&](TAboutBox &box) {
        shown = &box;
        poll.start();
        box.Button1->click();
    });
    form->Tools().ShowAboutBox();
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(whileRunning, QStringList{QStringLiteral("Please try again later.")});
    EXPECT_EQ(placeWhileChecking, QPoint(10, 10));
    EXPECT_EQ(placeAfterSecondPress, QPoint(200, 150));
    // The check outlives the box, so the server stays up until the check has ended with its own
    // message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->WebFileInfo1->Running(); }, 30000));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].Text.contains(QStringLiteral("could not be reached"))) << prompts[1].Text.toStdString();
    server.kill();
    server.waitForFinished(5000);
}

} // namespace
