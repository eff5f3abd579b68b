// The embedded browser on the Browser tab: a web view on a private profile that
// keeps nothing on disk and caches nothing, so every preview shows the file as it is now.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

namespace orv {

// True when the address equals the page shown, so a preview reloads instead of loading.
bool SameBrowserAddress(const QUrl &shown, const QUrl &wanted);

// False, with the reason, when no web view can be made here (its helper process is missing).
bool WebViewAvailable(QString *reason = nullptr);

class TBrowserView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TBrowserView(QWidget *parent = nullptr);
    ~TBrowserView() override;

    // Reloads bypassing the cache when the address is the one shown, else loads it; true for a reload.
    bool ShowAddress(const QUrl &url);

    // The renderer ended abnormally before any page was shown.
    std::function<void()> OnRendererFailed;
    // A key pressed in the page; true when taken.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;

    int LoadCount() const { return FLoads; }
    int ReloadCount() const { return FReloads; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void watchFocusProxy();
    QWebEngineProfile *FProfile = nullptr;
    QWebEnginePage *FPage = nullptr;
    QPointer<QWidget> FWatched;
    bool FShownOnce = false;
    int FLoads = 0, FReloads = 0;
};

} // namespace orv
