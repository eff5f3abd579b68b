// Previews of a document: the address to show (autosave modes, the temporary
// copy, redirection, the local web server), the embedded view on the Browser
// tab, and outside browsers started with the address, whose window is then
// looked for, given the configured width and brought to the front.
#include "shell/window/main_form.h"

#include "editor/text/text_file_io.h"
#include "platform/message_dlg.h"
#include "platform/wait_cursor.h"
#include "platform/watched_start.h"
#include "platform/x11_windows.h"
#include "shell/window/browser_view.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/preview_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kBrowse = QStringLiteral("browse");
// A browser that ends within this time with another code than 0 failed.
constexpr int kBrowserWatchMs = 3000;
// xdg-open's own answers: no handler for the address, the handler failed to start.
constexpr int kXdgNoHandler = 3;
constexpr int kXdgHandlerFailed = 4;
constexpr int kBrowserTab = 1;

// Why no copy can be made in the folder: the reservation keeps no reason, so a
// file of a name nobody uses is tried there for the system's own.
QString previewCopyFailure(const QString &folder)
{
    // The process id keeps two running copies of the program from trying the same name. NewOnly
    // makes the open fail on an existing file instead of emptying it, so the remove below can only
    // delete the file made here.
    QFile probe(folder + QStringLiteral("/~orvtemp-%1.probe").arg(QCoreApplication::applicationPid()));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    probe.remove();
    // The folder took a new file, so neither its permissions nor the disk stopped the reservation.
    return Translate(QStringLiteral("every name for the copy is taken"));
}

// Shared by the case where no view can be made and by the renderer's failure, which is reported
// later.
QString noWebViewMessage()
{
    return Translate(QStringLiteral("Could not create MS Internet Explorer WebObject. Please make sure you have "
                                    "Intenet Explorer 3.01 (build 1215) or later installed to use the internal "
                                    "browser."));
}

} // namespace

// Gives the address to show, or false with an empty address when the preview must not go on. The
// steps run in a fixed order: saving or copying the open document, then redirection, then mapping
// to the server. Callers just return on false, since a failure found here has been reported
// already and an unfinished save needs no further message.
bool TMainForm::GetPreviewUrl(const QString &fileName, bool raw, QString &address)
{
    address.clear();
    // A raw address is handed on as it stands: nothing is saved or copied, and neither redirection
    // nor the server mapping touches it.
    if (raw) {
        address = fileName;
        return true;
    }
    QString name = fileName;
    // A file that is not open in a tab has no unsaved text, so it goes straight on to redirection
    // and mapping.
    if (TEditorEntry *entry = TabEntry(FindOpenDocument(*this, fileName))) {
        const bool untitled = IsUntitled(*this, entry->FileName);
        // An untitled document gets mode 0 whatever the setting says: modes 1 and 2 go on with the
        // document's own name, while mode 0 writes its text to a copy that can be shown.
        const int mode = untitled ? 0 : Ini->ReadInteger(kBrowse, QStringLiteral("autosave"), 0);
        if (mode == 1) {
            // An unmodified document is shown without a save. Any answer but mrYes ends the
            // preview, so an outdated file is not shown as if it were current.
            if (entry->Modified && SaveDocument(*this, *entry, false) != mrYes)
                return false;
            UpdateMainCaption();
        } else if (mode == 2) {
            // No result comes back from here, so unlike mode 1 the preview goes on with what is on
            // disk even when a save was declined.
            SaveAllByEsiPriority();
            UpdateMainCaption();
        } else if (entry->Modified || untitled) {
            // The copy goes into the document's own folder, so relative links in it lead to the
            // same files as in the original. An unmodified document with a name needs no copy and
            // is shown from its own file.
            QString folder = untitled ? entry->VirtualFolder : QFileInfo(entry->FileName).absolutePath();
            if (folder.isEmpty()) {
                // An untitled document without a folder falls back to temp under ConfigDir. The
                // path is joined without a slash, so ConfigDir has to end with one. If mkpath
                // fails, the reservation below is what reports it.
                folder = ConfigDir + QStringLiteral("temp");
                QDir().mkpath(folder);
            }
            // Ours or a free name beside it: a file of the user's is never written over.
            const QString copy = TempFiles.Reserve(folder + QStringLiteral("/~orvtemp.htm"));
            if (copy.isEmpty() || !entry->Memo) {
                QString text = TranslateFormat(QStringLiteral("Could not write the preview copy in \"%s\"."), {folder});
                // The system's reason is looked up only when the reservation failed. With a copy
                // reserved but no Memo, the general sentence stands alone.
                if (copy.isEmpty())
                    text += u' ' + previewCopyFailure(folder) + u'.';
                MessageDlg(text, mtError, mbOK);
                return false;
            }
            try {
                SaveMemoToFile(*entry->Memo, copy);
            } catch (const ESyntaxEditor &e) {
                MessageDlg(e.Message(), mtError, mbOK);
                return false;
            }
            // The name changes only once the text is written, so a failed write never leads to a
            // half-written copy being shown.
            name = copy;
        }
    }
    // Redirection comes after the saving and copying, so the edited document is still written
    // although another page is shown, as when a style sheet is edited and the page using it is
    // previewed.
    if (!RedirectFile.isEmpty())
        name = RedirectFile;
    TServerMapping mapping;
    mapping.UseHttpd = Ini->ReadBool(kBrowse, QStringLiteral("UseHttpd"), false);
    mapping.HttpdDir = Ini->ReadString(kBrowse, QStringLiteral("HttpdDir"), QString());
    mapping.HttpdIP = Ini->ReadString(kBrowse, QStringLiteral("HttpdIP"), QStringLiteral("127.0.0.1"));
    if (!MapToServer(name, mapping, address)) {
        address.clear();
        MessageDlg(Translate(QStringLiteral("The folder of the local web server is not set. Please set it in the "
                                            "general settings dialog first.")),
                   mtInformation, mbOK);
        return false;
    }
    return true;
}

void TMainForm::SaveAllByEsiPriority()
{
    // Kept only to be compared with the entries below and never dereferenced, so it does no harm
    // if that entry goes away during a save.
    const TEditorEntry *start = CurrentEntry();
    // The names are gathered once, before the first save. Each is looked up again when its turn
    // comes, so a document closed in the meantime is skipped.
    for (const QString &name : documentNamesByEsiPriority(true)) {
        TEditorEntry *entry = TabEntry(FindOpenDocument(*this, name));
        if (!entry || !entry->Modified)
            continue;
        // Only the document that was current at the start can end the round. With a, b and c in
        // order and b current, declining a still goes on to b, but declining b leaves c unsaved.
        if (SaveDocument(*this, *entry, false) != mrYes && entry == start)
            break;
    }
}

void TMainForm::ShowBrowserStatus(const QString &address)
{
    QString text = TranslateFormat(QStringLiteral("Showing \"%s\" in Browser."), {address});
    if (!RedirectFile.isEmpty())
        text += u' ' + Translate(QStringLiteral("(redirection active)"));
    ShowStatusMessage(text);
}

// Makes the view on first use and returns the same one afterwards. Null means that no web view can
// be made here, and the caller has to say so.
TBrowserView *TMainForm::BrowserView()
{
    if (auto *view = qobject_cast<TBrowserView *>(OleContainer.data()))
        return view;
    // Asked before the view is constructed, so a missing helper process ends in a message instead
    // of a view that cannot render.
    if (!WebViewAvailable())
        return nullptr;
    auto *layout = qobject_cast<QVBoxLayout *>(OlePanel->layout());
    if (!layout) {
        layout = new QVBoxLayout(OlePanel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto *view = new TBrowserView(OlePanel);
    layout->addWidget(view);
    view->OnKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return OleContainerKeyDown(key, modifiers); };
    // Reported after the signal, outside the view's own handling.
    view->OnRendererFailed = [this] {
        QTimer::singleShot(0, this, [this] { MessageDlg(noWebViewMessage(), mtInformation, mbOK); });
    };
    OleContainer = view;
    return view;
}

void TMainForm::ShowInInternalBrowser(const QString &fileName, bool raw)
{
    QString address;
    // The address comes first, so a declined save or a failed copy leaves the panes and the
    // current tab as they were.
    if (!GetPreviewUrl(fileName, raw, address))
        return;
    TWaitCursor wait;
    RestoreHorizontalSplitter();
    // Setting the index that is already current emits no signal, so in that case the handler is
    // called by hand.
    if (LowerPC->currentIndex() != kBrowserTab)
        LowerPC->setCurrentIndex(kBrowserTab); // runs LowerPCChange
    else
        LowerPCChange();
    TBrowserView *view = BrowserView();
    if (!view) {
        MessageDlg(noWebViewMessage(), mtInformation, mbOK);
        return;
    }
    view->ShowAddress(PreviewUrlOf(address));
    view->show();
    browserctrls->show();
    // Run again because on the first preview the earlier run came before the view existed and was
    // shown.
    LowerPCChange();
    ShowBrowserStatus(address);
}

void TMainForm::ShowInDdeBrowser(const QString &fileName, const QString &browser, bool raw)
{
    showInOutsideBrowser(fileName, browser,
                         TranslateFormat(QStringLiteral("Please enter a valid path to %s in the general settings "
                                                        "dialog first."),
                                         {browser}),
                         raw);
}

void TMainForm::ShowInInternetExplorer(const QString &fileName, bool raw)
{
    showInOutsideBrowser(fileName, QStringLiteral("Internet Explorer"),
                         Translate(QStringLiteral("Please enter a valid path to Internet Explorer in the general "
                                                  "settings dialog first.")),
                         raw);
}

// Common path of both outside previews: find the program, work out the address, start it, then
// watch for its window. The browser's name selects the setting and the arguments and later serves
// to find the window.
void TMainForm::showInOutsideBrowser(const QString &fileName, const QString &browser, const QString &missingMessage,
                                     bool raw)
{
    bool viaDesktop = false;
    // Resolved before the address, so without a usable browser no document is saved and no copy is
    // written.
    const QString program =
        ResolveBrowserProgram(Ini->ReadString(kBrowse, BrowserSettingKey(browser), QString()), viaDesktop);
    if (program.isEmpty()) {
        MessageDlg(viaDesktop ? Translate(NoBrowserMessage()) : missingMessage, mtInformation, mbOK);
        return;
    }
    QString address;
    if (!GetPreviewUrl(fileName, raw, address))
        return;
    // The desktop's opener gets a single encoded URL, in which a space becomes %20. A configured
    // browser gets arguments built for its kind from the plain address and the profile settings.
    const QStringList args =
        viaDesktop ? QStringList{PreviewUrlOf(address).toString(QUrl::FullyEncoded)}
                   : OutsideBrowserArguments(browser, Ini->ReadBool(kBrowse, QStringLiteral("NetscapeUSEProfile"), false),
                                             Ini->ReadString(kBrowse, QStringLiteral("NetscapeProfile"), QString()),
                                             address);
    if (!startBrowser(program, args, viaDesktop))
        return;
    ShowBrowserStatus(address);
    // The desktop's handler picks some browser: there is no window of ours to look for.
    if (!viaDesktop)
        watchBrowserWindow(browser, !raw && BrowserAutoWidth > 0);
}

bool TMainForm::startBrowser(const QString &program, const QStringList &args, bool viaDesktop)
{
    // Never through a shell: the address is one argument, whatever it holds.
    // A browser that cannot start or gives up at once is said, not left to fail
    // in silence. xdg-open may take its time to find that there is no handler
    // (3) or that the handler failed to start (4): those count whenever they come.
    const QPointer<TMainForm> self(this);
    // With a configured browser the list is empty: one that is closed after 8 seconds with code 1
    // counts as a normal end, while xdg-open ending with 3 after 8 seconds is still reported.
    const QList<int> lateCodes = viaDesktop ? QList<int>{kXdgNoHandler, kXdgHandlerFailed} : QList<int>{};
    const bool tried = StartWatched(program, args, kBrowserWatchMs, this, [self](const TStartFailure &failure) {
        // Shown after the watch's own handling, outside it.
        QTimer::singleShot(0, self, [self, failure] {
            // The form may be destroyed between the failure and this call; the QPointer is then
            // null and the report is dropped.
            if (self)
                self->reportBrowserFailure(failure);
        });
    }, lateCodes);
    if (!tried)
        MessageDlg(TranslateFormat(QStringLiteral("Could not start %s."), {program}), mtError, mbOK);
    return tried;
}

void TMainForm::reportBrowserFailure(const TStartFailure &failure)
{
    QString text;
    // ExitCode holds the signal's number when the program was killed, so the exit codes count only
    // for a program that started and ended by itself. Otherwise signal 3 would read as xdg-open's
    // code 3.
    if (IsDesktopHandlerWithoutBrowser(failure.Program, failure.Started && !failure.Signalled, failure.ExitCode)) {
        text = Translate(NoBrowserMessage());
        ShowStatusMessage(text);
        MessageDlg(text, mtInformation, mbOK);
        return;
    }
    if (!failure.Started)
        text = TranslateFormat(QStringLiteral("The browser %s could not be started: %s"), {failure.Program, failure.Error});
    else if (failure.Signalled)
        text = TranslateFormat(QStringLiteral("The browser %s was ended by signal %d."),
                               {failure.Program, failure.ExitCode});
    else
        text = TranslateFormat(QStringLiteral("The browser %s ended with code %d."),
                               {failure.Program, failure.ExitCode});
    if (failure.Started)
        text += u' ' + (failure.FirstLine.isEmpty() ? Translate(QStringLiteral("It wrote nothing."))
                                                    : TranslateFormat(QStringLiteral("It wrote: %s"), {failure.FirstLine}));
    ShowStatusMessage(text);
    MessageDlg(text, mtError, mbOK);
}

void TMainForm::watchBrowserWindow(const QString &browser, bool place)
{
    // A new start ends the search begun by the previous one, so two timers do not compete over
    // which window comes to the front.
    if (FBrowserWindowTimer)
        FBrowserWindowTimer->deleteLater();
    if (!TX11Windows::Available())
        return;
    // The program needs a moment for its window: a look every 250 ms, for 10 seconds.
    auto *timer = new QTimer(this);
    FBrowserWindowTimer = timer;
    timer->setInterval(250);
    // The count is shared with the lambda, so it outlives this function and goes away with the
    // connection.
    auto ticks = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, ticks, browser, place] {
        const quint32 window = FindBrowserWindow(browser);
        if (window) {
            if (place)
                PlaceBrowserWindow(browser);
            TX11Windows::Activate(window);
        }
        // The search ends at the first window found or at the 40th look, 40 times 250 ms being the
        // 10 seconds. The timer is deleted later because this code runs inside its own signal.
        if (window || ++*ticks >= 40) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

quint32 TMainForm::FindBrowserWindow(const QString &browser)
{
    bool viaDesktop = false;
    const QString program =
        ResolveBrowserProgram(Ini->ReadString(kBrowse, BrowserSettingKey(browser), QString()), viaDesktop);
    if (program.isEmpty() || viaDesktop)
        return 0;
    // The window is found by the program's file name as its class, so /usr/bin/firefox is looked
    // for as "firefox". The setting is read on each call, and 0 means no window.
    return TX11Windows::FindByClass(QFileInfo(program).fileName());
}

void TMainForm::PlaceBrowserWindow(const QString &browser)
{
    const quint32 window = FindBrowserWindow(browser);
    if (!window || BrowserAutoWidth <= 0)
        return;
    const QRect rect = TX11Windows::Geometry(window);
    if (rect.isEmpty())
        return;
    // The centre decides, so a window lying across two screens belongs to the one holding its
    // middle. A centre outside all screens falls back to the primary one.
    const QScreen *screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // This is the screen's right edge in desktop coordinates, not its width. QRect::right() is one
    // less than the edge: a screen 1920 wide that starts at 1920 has right() 3839 and gives 3840.
    const int screenWidth = screen ? screen->geometry().right() + 1 : rect.right() + 1;
    TX11Windows::RestoreAndPlace(window, PlaceBrowserRect(rect, BrowserAutoWidth, screenWidth));
}

bool TMainForm::OleContainerKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_C && (modifiers & Qt::ControlModifier))
        MessageDlg(Translate(QStringLiteral("Ctrl-C detected")), mtInformation, mbOK);
    // The page still gets the key, so copying works.
    return false;
}

} // namespace orv
