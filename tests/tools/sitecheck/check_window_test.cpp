#include "../../shell/modal_answer.h"
#include "tools/sitecheck/check_window.h"

#include <QDialog>
#include <QScreen>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

TEST(CheckWindow, StaysTransparentUntilItsRunCentresIt)
{
    QDialog window;
    // A fixed size, so the expected position can be worked out: on a 1280 by 720 screen at the
    // origin the window lands at (490, 310).
    window.resize(300, 100);
    QList<double> opacity;
    QPoint centred;
    // Runs inside the window's modal loop, so the first opacity is the one it was shown with and
    // the second is what centring left. The dialog is accepted here, as nothing else would end the
    // loop.
    TModalAnswer<QDialog> answer([&](QDialog &shown) {
        opacity << shown.windowOpacity();
        CenterValidateForm(shown);
        opacity << shown.windowOpacity();
        centred = shown.pos();
        shown.accept();
    });
    EXPECT_EQ(ExecCheckWindow(window), int(QDialog::Accepted));
    ASSERT_EQ(answer.Count, 1);
    EXPECT_EQ(opacity, (QList<double>{0.0, 1.0}));
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(centred, QPoint(screen.x() + (screen.width() - 300) / 2, screen.y() + (screen.height() - 100) / 2));
}

} // namespace

// ---- the link check as the program runs it, against pages on 127.0.0.1

#include "../../ftp_test_server.h"
#include "../../shell/main_form_fixture.h"
#include "check_window_watch.h"
#include "platform/secret_store.h"
#include "shell/common/link_check_options.h"
#include "shell/common/message_lists.h"
#include "shell/common/named_marks.h"
#include "shell/common/timer_list.h"
#include "tools/site_tools.h"
#include "tools/sitecheck/unused_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>

namespace {

// The answers for the options dialog, in the order external, unused, depth, so {false, false, 1}
// follows local links one level. An empty {} checks external links of the page alone.
struct TChoices {
    bool External = true;
    bool Unused = false;
    int RecLevel = 0;
};

// Gives a test a main window, a local web server in a child process and temporary settings and
// data folders. Server and log last for the whole test, so requests of several runs add up.
class LinkCheck : public MainWindowFixture {
protected:
    QProcess server;
    QTemporaryDir home;
    QString base;
    QByteArray oldConfig, oldData;

    void SetUp() override
    {
        // The variables are changed before the base SetUp() builds the form, so that it already
        // sees the temporary folders; the old values are kept for TearDown().
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        // The data folder must be there for the trash, which the tests of unused files look for
        // beneath it.
        QDir().mkpath(home.filePath(QStringLiteral("data")));
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORV_LINK_SERVER_SCRIPT), home.filePath(QStringLiteral("requests.log"))});
        ASSERT_TRUE(server.waitForStarted(10000));
        // The server is given no port; it picks one and prints it as its first line, so the
        // address can only be put together once that line has arrived.
        ASSERT_TRUE(QTest::qWaitFor([this] { return server.canReadLine(); }, 10000));
        base = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(server.readLine()).trimmed());
    }
    void TearDown() override
    {
        // The server is killed and waited for, so that no process outlives its QProcess. The
        // environment goes back last, after the form has been torn down with the temporary folders
        // still in force.
        server.kill();
        server.waitForFinished(5000);
        MainWindowFixture::TearDown();
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("XDG_DATA_HOME", oldData);
    }
    // The check window was on the screen while its options dialog was up.
    bool checkWindowBehindOptions = false;
    QString url(const QString &path) const { return base + path; }
    QString page(const QStringList &links, const QString &name = QStringLiteral("page.htm"))
    {
        QByteArray text = "<html>\n";
        for (const QString &link : links)
            text += "<a href=\"" + link.toUtf8() + "\">x</a>\n";
        return put(name, text + "</html>\n");
    }
    // The command with the options dialog answered; during sees the check window
    // every few milliseconds while it is shown.
    void run(int command, const TChoices &choices, const std::function<void(Tvalidateform &)> &during = {})
    {
        // Set up before the command, because the dialog is answered while the command is still
        // running. It also notes whether a check window was visible at that moment.
        TModalAnswer<Tcheckoptionsform> options([this, choices](Tcheckoptionsform &dialog) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (qobject_cast<Tvalidateform *>(widget) && widget->isVisible())
                    checkWindowBehindOptions = true;
            dialog.external->setChecked(choices.External);
            dialog.unused->setChecked(choices.Unused);
            dialog.RecLevel->setValue(choices.RecLevel);
            dialog.close();
        });
        ExecuteWatchingCheckWindow(*form, command, during);
        // One dialog per run; zero would mean that the check never got as far as asking.
        EXPECT_EQ(options.Count, 1);
    }
    QStringList lines() const { return form->MessageLists().LinkCheckResults; }
    // The server only adds to its log, so this returns the requests of the whole test so far, in
    // the order they came in. The empty part after the last line break is dropped.
    QStringList requests() const
    {
        return QString::fromUtf8(ReadFile(home.filePath(QStringLiteral("requests.log")))).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits for the request of the link to be pending.
    static bool pendingOn(Tvalidateform &window, const QString &link)
    {
        // Both conditions are needed: the label alone could still name a link whose request has
        // ended, and a click then would hit the next one.
        return window.Label2->text() == link && !window.RequestDone;
    }
};

TEST_F(LinkCheck, OnlyAnAnswerOf200CountsAndEveryRequestIsAHead)
{
    const QString file = page({url("ok"), url("missing"), url("moved"), url("found")});
    ASSERT_TRUE(open(file));
    run(311, {});
    EXPECT_EQ(lines(), (QStringList{"3~" + file + "(3): 404 - " + url("missing") + " - (Not Found)",
                                    "3~" + file + "(4): 301 - " + url("moved") + " - (Moved Permanently)",
                                    "3~" + file + "(5): 302 - " + url("found") + " - (Found)"}));
    EXPECT_EQ(requests(), (QStringList{"HEAD /ok -", "HEAD /missing -", "HEAD /moved -", "HEAD /found -"}));
    // Hidden, not parked empty where a window manager would pull it back on the screen.
    EXPECT_FALSE(checkWindowBehindOptions);
    EXPECT_EQ(form->LowerPC->currentIndex(), mkLinkCheckResults);
    EXPECT_FALSE(form->StatusPanelText(5).contains(QStringLiteral("Not available yet")));
    // The lines mark their places in the open page.
    EXPECT_GE(NamedMarks(*form->CurrentEntry()->Memo).FindNamedBookmark(LineMarkName(3, 4)), 0);
}

// A protocol-relative link of a local page ("//host/path", common for scripts and
// fonts of other hosts) is an https: address, never a file.
TEST_F(LinkCheck, AProtocolRelativeLinkIsCheckedAsHttps)
{
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("certificates"))));
    TTestCertificates certificates(home.filePath(QStringLiteral("certificates")));
    ASSERT_TRUE(certificates.Made());
    // A second server is needed, since the fixture's own speaks plain HTTP; it has a log of its
    // own, so the two sets of requests stay apart.
    QProcess tls;
    tls.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(ORV_LINK_SERVER_SCRIPT), home.filePath(QStringLiteral("tls.log")), QStringLiteral("--tls"),
               certificates.Path(QStringLiteral("trusted"))});
    ASSERT_TRUE(tls.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tls.canReadLine(); }, 10000));
    const QString host = QStringLiteral("//127.0.0.1:%1/").arg(QString::fromLatin1(tls.readLine()).trimmed());
    const QString file = page({host + "ok", host + "missing"});
    ASSERT_TRUE(open(file));
    // The check window's client trusts the test's authority, as the FTP tests' clients do.
    TModalAnswer<Tcheckoptionsform> options([&](Tcheckoptionsform &dialog) {
        // While the options dialog is up, the check window already exists but has sent nothing,
        // which makes this the moment to hand it the test's authority. That is also why this test
        // does not go through run().
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<Tvalidateform *>(widget))
                window->Http.SetCaFile(certificates.Path(QStringLiteral("ca")));
        dialog.external->setChecked(true);
        dialog.close();
    });
    ExecuteWatchingCheckWindow(*form, 311, {});
    EXPECT_EQ(options.Count, 1);
    tls.kill();
    tls.waitForFinished(5000);
    EXPECT_EQ(lines(), QStringList{"3~" + file + "(3): 404 - https:" + host + "missing - (Not Found)"});
    EXPECT_EQ(QString::fromUtf8(ReadFile(home.filePath(QStringLiteral("tls.log")))).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"HEAD /ok -", "HEAD /missing -"}));
}

// A server that refuses HEAD as a method (405, 501) is asked once with GET, its
// status and headers only, and that status decides.
TEST_F(LinkCheck, AServerThatRefusesHeadIsAskedOnceWithGet)
{
    const QString file = page({url("nohead/405/page.html"), url("nohead/501/page.html"),
                               url("nohead/405/missing")});
    ASSERT_TRUE(open(file));
    run(311, {});
    // The first two pages answer GET with a good status, so their refused HEAD leaves no trace.
    // The third is refused as well, then gets 404 on GET, and it is that 404 which is reported.
    EXPECT_EQ(lines(), QStringList{"3~" + file + "(4): 404 - " + url("nohead/405/missing") + " - (Not Found)"});
    // The pairs follow one another link by link: the GET comes right after its own HEAD, not in a
    // second round at the end.
    EXPECT_EQ(requests(), (QStringList{"HEAD /nohead/405/page.html -", "GET /nohead/405/page.html -",
                                       "HEAD /nohead/501/page.html -", "GET /nohead/501/page.html -",
                                       "HEAD /nohead/405/missing -", "GET /nohead/405/missing -"}));
}

// A "//host/path" link whose server speaks plain HTTP fails its TLS handshake and
// is tried with http:; when that fails too, the https: line stays. A refused
// connection is tried once.
TEST_F(LinkCheck, AProtocolRelativeLinkOfAPlainServerIsTriedWithHttp)
{
    // Listening and closing again yields a port that was free a moment ago and that nobody answers
    // on, so a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("//127.0.0.1:%1/x.html").arg(closed.serverPort());
    closed.close();
    const QString host = base.mid(5); // "//127.0.0.1:port/"
    const QString file = page({host + "ok", host + "missing", refused});
    ASSERT_TRUE(open(file));
    run(311, {});
    const QStringList got = lines();
    // Three links but two lines: "ok" fails over https: and then succeeds over http:, which
    // settles it.
    ASSERT_EQ(got.size(), 2) << got.join(u'\n').toStdString();
    // Over http: the page is answered as missing, yet the line keeps the https: address and the
    // handshake's error rather than the second attempt's reason.
    EXPECT_EQ(got[0], "3~" + file + "(3): 404 - https:" + host + "missing - (SSL connect error)");
    // Only the beginning is compared, because the wording of a refused connection comes from
    // outside; it just must not speak of SSL.
    EXPECT_TRUE(got[1].startsWith("3~" + file + "(4): 404 - https:" + refused + " - (")) << got[1].toStdString();
    EXPECT_FALSE(got[1].contains(QStringLiteral("SSL"))) << got[1].toStdString();
    // The handshakes the plain server could not read are not requests; the http: ones are.
    EXPECT_EQ(requests(), (QStringList{"HEAD /ok -", "HEAD /missing -"}));
}

// A page whose name holds "(3): " keeps it whole in its lines: the jump goes to it.
TEST_F(LinkCheck, APageNameHoldingALocationEndsWhereItWasWritten)
{
    const QString file = page({url("missing")}, QStringLiteral("c(3): x.htm"));
    ASSERT_TRUE(open(file));
    run(311, {});
    const TMessageList &list = form->MessageLists().LinkCheckResults;
    // The list keeps the length of the file name next to each line. Searching the text for the
    // first "(number): " would stop inside the name, after "c".
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0), "3~" + file + "(2): 404 - " + url("missing") + " - (Not Found)");
    EXPECT_EQ(SplitMessageLine(list.at(0), mkLinkCheckResults, list.fileNameLength(0)).Location, file + "(2): ");
    ASSERT_TRUE(JumpToMessageLine(*form, list.at(0), mkLinkCheckResults, list.fileNameLength(0)));
    EXPECT_EQ(form->CurrentEntry()->FileName, file);
    EXPECT_EQ(form->CurrentEntry()->Memo->SelStart(), 7);
}

// A link of 100,000 characters shows its first 200 in its line.
TEST_F(LinkCheck, ALongLinkFillsNoLine)
{
    // The address is far longer than a server takes, so the status is only known to begin with 4,
    // and the comparison below stops there.
    const QString link = url("missing/") + QString(100000, u'a');
    const QString file = page({link});
    ASSERT_TRUE(open(file));
    run(311, {});
    // The server refuses an address that long with a status of its own.
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith("3~" + file + "(2): 4")) << got[0].left(300).toStdString();
    // The 200 characters are counted from the start of the whole address, http: included, and an
    // ellipsis marks the cut.
    EXPECT_TRUE(got[0].contains(" - " + link.left(200) + QChar(0x2026) + " - (")) << got[0].left(300).toStdString();
    EXPECT_LT(got[0].size(), 500);
}

// A server that answers, but not in HTTP or past libcurl's limits, is named for that.
TEST_F(LinkCheck, AnAnswerNotInHttpOrTooLargeSaysWhatHappened)
{
    const QString file = page({url("garbage"), url("hugeheader"), url("longreason")});
    ASSERT_TRUE(open(file));
    run(311, {});
    // The 404 in front is also what a line carries when no HTTP status was received at all; only
    // the reason in brackets tells the cases apart.
    EXPECT_EQ(lines(), (QStringList{"3~" + file + "(2): 404 - " + url("garbage") + " - (The server did not answer in HTTP)",
                                    "3~" + file + "(3): 404 - " + url("hugeheader") + " - (The server's answer was too large)",
                                    // A reason phrase of 100,000 characters is cut.
                                    "3~" + file + "(4): 404 - " + url("longreason") + " - (" + QString(200, u'r') + ")"}));
}

TEST_F(LinkCheck, ACleanPageSaysNoMessagesAndOtherSchemesGiveNoLine)
{
    // Takes a free port and gives it up again, so that the address used further down refuses its
    // connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    const QString file = page({url("ok"), "mailto:a@b.test", "ftp://127.0.0.1/f", "javascript:void(0)", "tel:1"});
    ASSERT_TRUE(open(file));
    run(311, {});
    EXPECT_TRUE(lines().isEmpty()) << lines().join(u'\n').toStdString();
    // With nothing to report, the list stays empty and the status panel is the only place that
    // says the check has ended.
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" No messages"));

    // The page opened last is the one the command checks. The reason after the address depends on
    // the system, so the comparison ends at the opening bracket.
    ASSERT_TRUE(open(page({closedUrl}, QStringLiteral("closed.htm"))));
    run(311, {});
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].startsWith(QStringLiteral("3~") + doc("closed.htm") + "(2): 404 - " + closedUrl + " - ("))
        << lines()[0].toStdString();
}

TEST_F(LinkCheck, SkipReportsTheSlowLinkAbortedAndGoesOn)
{
    const QString slow = url("slow/20000/a");
    const QString file = page({slow, url("ok")});
    ASSERT_TRUE(open(file));
    bool skipped = false;
    // The callback comes round every few milliseconds, so the flag keeps the button from being
    // pressed a second time, which could skip the next link too.
    run(311, {}, [&](Tvalidateform &window) {
        if (!skipped && pendingOn(window, slow)) {
            skipped = true;
            window.Button2->click();
        }
    });
    EXPECT_TRUE(skipped);
    EXPECT_EQ(lines(), QStringList{"3~" + file + "(2): 404 - " + slow + " - (Connection aborted on request)"});
    // The request for the link after the skipped one shows that only that request was ended and
    // not the run.
    EXPECT_TRUE(requests().contains(QStringLiteral("HEAD /ok -")));
}

// The time-out counts from each request's start, not from the run's.
TEST_F(LinkCheck, OnlyARequestOlderThanTheTimeOutIsAborted)
{
    // With a limit of 2000 ms, five requests of 1500 ms add up to 7500 and must all pass, while
    // the one of 3000 ms must not. A timer left running from the start of the check would cut off
    // the second request already.
    form->HTTPTimeout->SetInterval(2000);
    QStringList links;
    for (int i = 0; i < 5; ++i)
        links << url(QStringLiteral("slow/1500/%1").arg(i));
    links << url("slow/3000/last");
    const QString file = page(links);
    ASSERT_TRUE(open(file));
    run(311, {});
    EXPECT_EQ(lines(), QStringList{"3~" + file + "(7): 404 - " + url("slow/3000/last")
                                   + " - (Connection aborted on request)"});
    // The timer belongs to the main form and outlives the check window, so the run has to leave it
    // switched off.
    EXPECT_FALSE(form->HTTPTimeout->Enabled());
}

TEST_F(LinkCheck, CancelAndTheCloseBoxEndTheRunAtTheSlowLink)
{
    const QString slow = url("slow/20000/a");
    const QString file = page({slow, url("ok")});
    ASSERT_TRUE(open(file));
    // Both ways of ending must give the same outcome. The results are emptied before each pass, so
    // that lines from the first cannot satisfy the second.
    for (bool closeBox : {false, true}) {
        form->MessageLists().LinkCheckResults.clear();
        bool asked = false, shownAfterAsking = false;
        run(311, {}, [&](Tvalidateform &window) {
            if (!asked && pendingOn(window, slow)) {
                asked = true;
                if (closeBox)
                    window.close();
                else
                    window.Button1->click();
                // The run still holds the window; it closes it once it has unwound.
                shownAfterAsking = window.isVisible();
            }
        });
        EXPECT_TRUE(asked);
        EXPECT_TRUE(shownAfterAsking) << closeBox;
        // The pending link gets the same line as a skipped one, followed by a line for the run as
        // a whole, which names the page but no line number.
        EXPECT_EQ(lines(), (QStringList{"3~" + file + "(2): 404 - " + slow + " - (Connection aborted on request)",
                                        "3~" + file + ": * LINK CHECK ABORTED *"}))
            << closeBox;
        EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Link check aborted"));
        // The log covers both passes, so the link behind the slow one must not have been requested
        // in either.
        EXPECT_FALSE(requests().contains(QStringLiteral("HEAD /ok -")));
        // The window that was still visible right after the click has to be gone by the time the
        // command returns.
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<Tvalidateform *>(widget) && widget->isVisible());
    }
}

TEST_F(LinkCheck, TheProxyGetsTheWholeAddressAndItsCredentials)
{
    const QString file = page({QStringLiteral("http://site.test/page.htm")});
    ASSERT_TRUE(open(file));
    const QString port = base.section(u':', 2).section(u'/', 0, 0);
    // The test server plays the proxy. The host site.test does not have to exist, since a client
    // hands a proxy the whole address and leaves the lookup to it.
    form->Ini->WriteString(QStringLiteral("proxy"), QStringLiteral("proxyhost"), QStringLiteral("127.0.0.1"));
    form->Ini->WriteString(QStringLiteral("proxy"), QStringLiteral("proxyport"), port);
    form->Ini->WriteString(QStringLiteral("proxy"), QStringLiteral("proxyusername"), QStringLiteral("user"));
    form->Ini->WriteString(QStringLiteral("proxy"), QStringLiteral("proxypw"), ProtectSecret(QStringLiteral("pw")));
    run(311, {});
    // The first run reads a password stored in protected form, this one a password stored as plain
    // text; the log must show both arriving as they were meant.
    form->Ini->WriteString(QStringLiteral("proxy"), QStringLiteral("proxypw"), QStringLiteral("plain"));
    run(311, {});
    EXPECT_TRUE(lines().isEmpty()) << lines().join(u'\n').toStdString();
    EXPECT_EQ(requests(), (QStringList{"HEAD http://site.test/page.htm Basic " + QByteArray("user:pw").toBase64(),
                                       "HEAD http://site.test/page.htm Basic " + QByteArray("user:plain").toBase64()}));

    // A port that is no number: a message and no check.
    form->Ini->WriteString(QStringLiteral("proxy"), QStringLiteral("proxyport"), QStringLiteral("eighty"));
    prompts.clear();
    run(311, {});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("\"eighty\""))) << prompts[0].Text.toStdString();
    // Still the two requests of the runs before: the check stopped at the message without sending
    // anything.
    EXPECT_EQ(requests().size(), 2);
}

// An unreadable page keeps the collector's line; a missing picture gets its own.
TEST_F(LinkCheck, TheCollectorsLinesOfThisRunStay)
{
    // A folder with a page's name: the link looks like a page to follow, but it cannot be read as
    // a file.
    QDir(docs.path()).mkdir(QStringLiteral("folder.htm"));
    const QString file = put(QStringLiteral("page.htm"), "<a href=\"folder.htm\">f</a>\n<img src=\"gone.gif\">\n");
    ASSERT_TRUE(open(file));
    // A depth of 1 makes the check open the linked pages, which is what brings it to the folder.
    // Its line comes from collecting the links and so stands before the missing picture's.
    run(311, {false, false, 1});
    EXPECT_EQ(lines(), (QStringList{"3~" + doc("folder.htm") + ": Is a folder",
                                    "3~" + file + "(2): 404 - " + doc("gone.gif") + " - (File Not Found)"}));
    // A second run replaces them rather than adding to them.
    run(311, {false, false, 1});
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(LinkCheck, AllOpenDocumentsSkipAnUntitledOneWithABox)
{
    const QString file = put(QStringLiteral("page.htm"), "<img src=\"gone.gif\">\n");
    ASSERT_TRUE(open(file));
    form->ExecuteCommand(1);
    const QString untitled = form->CurrentEntry()->FileName;
    // Forgets the boxes shown so far, so that the count below covers this command alone.
    prompts.clear();
    run(312, {false, false, 0});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, "The file \"" + untitled
                                   + "\" is a new, unsaved file. Please save it before checking links. Ignoring it "
                                     "for this run.");
    EXPECT_EQ(lines(), QStringList{"3~" + file + "(1): 404 - " + doc("gone.gif") + " - (File Not Found)"});
}

// A site in which no file counts as unused: a test adds the files it wants to see listed, and
// these are then the only ones.
class UnusedFilesWindow : public LinkCheck {
protected:
    QString site;
    void SetUp() override
    {
        LinkCheck::SetUp();
        // Only a.gif is linked. The two files with fixed names and the hidden one have no link
        // either, but must not be offered as unused.
        put(QStringLiteral("a.gif"), "GIF89a");
        put(QStringLiteral("robots.txt"), "x");
        put(QStringLiteral("favicon.ico"), "x");
        put(QStringLiteral(".hidden"), "x");
        ASSERT_TRUE(open(put(QStringLiteral("page.htm"), "<img src=\"a.gif\">\n")));
    }
    // Runs the check with unused files on and hands the window to act.
    int check(const std::function<void(Tunusedform &)> &act)
    {
        // Runs act while the window is modal and then closes it, so act must read what it needs
        // from the window itself. The count returned is 0 if the window never appeared.
        TModalAnswer<Tunusedform> answer([&](Tunusedform &window) {
            act(window);
            window.Button1->click();
        });
        run(311, {false, true, 0});
        return answer.Count;
    }
};

TEST_F(UnusedFilesWindow, NothingUnlinkedShowsNoWindow)
{
    // The callback is empty, as it should not be called; the files put down by SetUp() alone must
    // not bring the window up.
    EXPECT_EQ(check([](Tunusedform &) {}), 0);
}

TEST_F(UnusedFilesWindow, DeleteAsksOnceAndTrashesEachFile)
{
    put(QStringLiteral("b.gif"), "b");
    put(QStringLiteral("c.gif"), "c");
    QStringList listed, left;
    // A single answer is supplied for two files, which fits the one question expected below.
    answers = {mrYes};
    EXPECT_EQ(check([&](Tunusedform &window) {
                  listed = window.Files();
                  window.Button2->click();
                  window.Button4->click();
                  // Read before the window closes: deleted files must leave the list at once, not
                  // only the next time it is built.
                  left = window.Files();
              }),
              1);
    EXPECT_EQ(listed, (QStringList{doc("b.gif"), doc("c.gif")}));
    EXPECT_TRUE(left.isEmpty());
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_FALSE(QFile::exists(doc("b.gif")));
    // The trash lies under the data folder that SetUp() redirected, so the files are found there
    // with their content, and the user's own trash is left alone.
    EXPECT_EQ(ReadFile(home.filePath(QStringLiteral("data/Trash/files/b.gif"))), QByteArray("b"));
    EXPECT_EQ(ReadFile(home.filePath(QStringLiteral("data/Trash/files/c.gif"))), QByteArray("c"));
}

TEST_F(UnusedFilesWindow, CopyOntoATakenNameAnsweredNoEndsTheLoop)
{
    put(QStringLiteral("b.gif"), "b");
    put(QStringLiteral("c.gif"), "new");
    const QString dest = home.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    // Only c.gif is taken in the destination and b.gif is free, so a copy of b.gif would show that
    // the loop went on after the No.
    WriteFile(dest + "/c.gif", "old");
    QStringList left;
    answers = {mrNo};
    check([&](Tunusedform &window) {
        window.ComboEdit1->setText(dest);
        window.Button2->click();
        window.Button6->click();
        left = window.Files();
    });
    EXPECT_EQ(prompts.size(), 1);
    // Different contents on the two sides show that neither file was overwritten.
    EXPECT_EQ(ReadFile(doc("c.gif")), QByteArray("new"));
    EXPECT_EQ(ReadFile(dest + "/c.gif"), QByteArray("old"));
    // The loop ended at c.gif, the last entry, before b.gif.
    EXPECT_TRUE(QFile::exists(doc("b.gif")));
    EXPECT_FALSE(QFile::exists(dest + "/b.gif"));
    // Both names stay listed, as nothing was copied or moved.
    EXPECT_EQ(left, (QStringList{doc("b.gif"), doc("c.gif")}));
    // The folder is remembered for the next window.
    EXPECT_EQ(form->Ini->ReadString(QStringLiteral("unusedform"), QStringLiteral("lastdir"), QString()), dest);
}

TEST_F(UnusedFilesWindow, CopyAndMoveNeedAnExistingFolder)
{
    put(QStringLiteral("b.gif"), "b");
    check([&](Tunusedform &window) {
        // The folder is never made, so the click must end in the one message and leave the file
        // where it is.
        window.ComboEdit1->setText(home.filePath(QStringLiteral("nowhere")));
        window.Button2->click();
        window.Button6->click();
    });
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("Please select a valid destination folder first."));
    EXPECT_TRUE(QFile::exists(doc("b.gif")));
}

} // namespace
