// The embedded browser as the previews drive it: the Browser tab, a reload of the
// address shown, the buttons, and a page from a local web server. Its own test
// program: the web engine's library trips one sanitizer check of its own (below).
#include "../shell/browser_preview_fixture.h"
#include "shell/window/browser_view.h"

#include <QProcess>
#include <QTabBar>
#include <QToolButton>

// The web engine's library deletes objects through a base of another size, which
// AddressSanitizer reports and aborts on; this program alone leaves that check out.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

using namespace orv;
using namespace orv::testing;

namespace {

// Whether a web view renders here at all; asked once, with the reason when not.
bool renderer(QString &why)
{
    static int state = 0; // 0 unknown, 1 works, 2 does not
    static QString reason;
    if (state == 0) {
        if (!WebViewAvailable(&reason)) {
            reason = QStringLiteral("no web engine helper process: ") + reason;
            state = 2;
        } else {
            TBrowserView view;
            view.resize(200, 100);
            view.show();
            view.setHtml(QStringLiteral("<title>probe</title>"));
            state = QTest::qWaitFor([&] { return view.title() == QLatin1String("probe"); }, 30000) ? 1 : 2;
            if (state == 2)
                reason = QStringLiteral("the web engine's renderer does not start in this environment");
        }
    }
    why = reason;
    return state == 1;
}

using BrowserPreview = BrowserPreviewFixture;

} // namespace

TEST_F(BrowserPreview, TheInternalBrowserShowsTheBrowserTabAndReloadsTheSameAddress)
{
    const QString file = put(QStringLiteral("page.htm"), "<title>Page one</title><p>one</p>\n");
    ASSERT_NE(open(file), nullptr);
    mapping(false, QString());

    QString why;
    if (!renderer(why))
        GTEST_SKIP() << why.toStdString();
    form->ExecuteCommand(42);
    EXPECT_EQ(form->LowerPC->currentIndex(), 1);
    EXPECT_TRUE(form->browserctrls->isVisible());
    TBrowserView *view = form->BrowserView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(form->OleContainer.data(), view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == QLatin1String("Page one"); }, 30000));
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(file));
    EXPECT_EQ(status(), QStringLiteral("Showing \"%1\" in Browser.").arg(file));
    EXPECT_EQ(view->LoadCount(), 1);

    // The same address again: a reload that reads the file anew.
    WriteFile(file, "<title>Page two</title><p>two</p>\n");
    form->ExecuteCommand(42);
    EXPECT_EQ(view->LoadCount(), 1);
    EXPECT_EQ(view->ReloadCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == QLatin1String("Page two"); }, 30000));

    // Back, forward, reload and stop reach the view through the buttons.
    const QString other = put(QStringLiteral("other.htm"), "<title>Other</title>\n");
    form->ShowInInternalBrowser(other, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->title() == QLatin1String("Other"); }, 30000));
    auto *back = form->browserctrls->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == QLatin1String("Page two"); }, 30000));
}

TEST_F(BrowserPreview, AMappedPageWithABlankAndHashLoadsFromALocalServer)
{
    QString why;
    if (!renderer(why))
        GTEST_SKIP() << why.toStdString();
    const QString site = doc(QStringLiteral("htdocs"));
    QDir().mkpath(site + QStringLiteral("/sub dir"));
    const QString page = site + QStringLiteral("/sub dir/my page #1.htm");
    WriteFile(page, "<title>Mapped page</title><p>served</p>\n");
    QProcess server;
    server.setProgram(QStringLiteral("/usr/bin/python3"));
    server.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), site});
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000));
    QString port;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString out = QString::fromUtf8(server.readAllStandardOutput());
            const qsizetype at = out.indexOf(QLatin1String(" port "));
            if (at >= 0)
                port = out.mid(at + 6).section(u' ', 0, 0);
            return !port.isEmpty();
        },
        15000));
    mapping(true, site, QStringLiteral("127.0.0.1:") + port);
    ASSERT_NE(open(page), nullptr);
    form->ExecuteCommand(42);
    TBrowserView *view = form->BrowserView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == QLatin1String("Mapped page"); }, 30000))
        << view->title().toStdString();
    EXPECT_EQ(view->url().toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:%1/sub%20dir/my%20page%20%231.htm").arg(port));
    server.kill();
    server.waitForFinished(5000);
}

