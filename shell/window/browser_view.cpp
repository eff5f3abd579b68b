/*
 * Shows addresses in a web view with its own page and profile, reloading an address that is
 * already shown and loading any other. Key presses go to an inner widget that the engine may
 * replace, so the view puts its event filter on that widget after each load and whenever a child
 * is polished, then offers the presses to OnKeyDown. A renderer that ends abnormally is reported
 * through OnRendererFailed only until a first page has loaded.
 */
#include "shell/window/browser_view.h"

#include <QChildEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <unistd.h>

namespace orv {

bool SameBrowserAddress(const QUrl &shown, const QUrl &wanted)
{
    // Normalizing makes /a/../b.htm equal to /b.htm. An empty shown address never matches, so a
    // fresh view loads instead of reloading nothing.
    return shown.isValid() && !shown.isEmpty() &&
           shown.adjusted(QUrl::NormalizePathSegments) == wanted.adjusted(QUrl::NormalizePathSegments);
}

bool WebViewAvailable(QString *reason)
{
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // The environment variable wins over Qt's own folder, and the path tried is what the caller
    // gets as the reason.
    if (process.isEmpty())
        process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    if (QFileInfo(process).isExecutable())
        return true;
    if (reason)
        *reason = process;
    return false;
}

TBrowserView::TBrowserView(QWidget *parent) : QWebEngineView(parent)
{
    // The renderer's sandbox refuses to start for root (CI, containers).
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No storage name: off the record, nothing written to disk.
    FProfile = new QWebEngineProfile(this);
    FProfile->setHttpCacheType(QWebEngineProfile::NoCache);
    FPage = new QWebEnginePage(FProfile, this);
    setPage(FPage);
    connect(FPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            FShownOnce = true;
        watchFocusProxy();
    });
    connect(FPage, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus && !FShownOnce && OnRendererFailed)
                    OnRendererFailed();
            });
}

TBrowserView::~TBrowserView()
{
    // The page goes before its profile.
    delete FPage;
    FPage = nullptr;
    delete FProfile;
}

bool TBrowserView::ShowAddress(const QUrl &url)
{
    if (SameBrowserAddress(this->url(), url)) {
        ++FReloads;
        triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
        return true;
    }
    ++FLoads;
    load(url);
    return false;
}

bool TBrowserView::event(QEvent *event)
{
    // The page's widget comes and goes with the renderer: its keys are watched as it comes.
    if (event->type() == QEvent::ChildPolished)
        watchFocusProxy();
    return QWebEngineView::event(event);
}

void TBrowserView::watchFocusProxy()
{
    QWidget *proxy = focusProxy();
    // The check keeps repeated calls from installing the filter again on the same widget. FWatched
    // turns null when that widget is destroyed, so its successor is picked up.
    if (!proxy || proxy == FWatched)
        return;
    FWatched = proxy;
    proxy->installEventFilter(this);
}

bool TBrowserView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWatched && event->type() == QEvent::KeyPress && OnKeyDown) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the page.
        if (OnKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace orv
