/*
 * Runs a link check or a validation behind one modal window and feeds the outcome into the main
 * window's message lists. ShowValidation builds the window and enters ExecCheckWindow's loop;
 * showing it arms the one-shot timer, and RunCheck then does the work while pumping events. Tags
 * below 10 go through collectLinks and CheckLinks, the others through RunValidation, and both
 * paths hand the work to free functions that call back through a host of lambdas. Cancelling sets
 * FCancelled and aborts the pending request; the run notices and unwinds, and endRun closes the
 * window. Running, FRunEnded and FClosed decide when a close is put off and keep the run and the
 * closing work from happening twice.
 */
#include "tools/sitecheck/check_window.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/syntax_editor_error.h"
#include "platform/ini_file.h"
#include "platform/link_paths.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/translation.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/link_check_options.h"
#include "shell/common/message_lists.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "shell/common/temp_files.h"
#include "shell/common/timer_list.h"
#include "tools/sitecheck/link_check.h"
#include "tools/sitecheck/unused_window.h"
#include "tools/sitecheck/validation_run.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <vector>

namespace orv {

// Returns the code that QDialog::done left in the window, as exec() would. The loop ends on
// finished alone, so a path that hides the window without reaching QDialog::done leaves the caller
// waiting here.
int ExecCheckWindow(QDialog &window)
{
    window.setWindowOpacity(0);
    window.move(-3000, window.y());
    // A modal loop of its own rather than exec(), which a hide would end: the
    // link check hides the window while its options dialog is up.
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    const QMetaObject::Connection ended = QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    window.show();
    loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(ended);
    return window.result();
}

void CenterValidateForm(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The screen's own origin counts when there is more than one: with x 1920, width 1920 and
        // a window 500 wide, the left edge is 1920 + 1420 / 2 = 2630.
        const QRect area = screen->geometry();
        window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
    }
    window.setWindowOpacity(1);
    // The link check arrives here hidden, since RunCheck hides the window for the options dialog;
    // validation arrives with it still shown.
    if (!window.isVisible())
        window.show();
    // Painted now rather than by a later paint event, as the caller goes on with its work without
    // returning to the event loop.
    window.repaint();
}

namespace {

QLabel *plainLabel(QWidget *parent, bool bold)
{
    auto *label = new QLabel(parent);
    // File names and addresses are shown as spelled, never as markup.
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

Tvalidateform::Tvalidateform(TShellContext &mainForm, QWidget *parent) : QDialog(parent), MainForm(mainForm)
{
    setObjectName(QStringLiteral("validateform"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    label1c = plainLabel(this, false);
    Label1 = plainLabel(this, true);
    Label2c = plainLabel(this, false);
    Label2 = plainLabel(this, true);
    Label3 = plainLabel(this, false);
    Label1->setMinimumWidth(420);
    grid->addWidget(label1c, 0, 0);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Label2c, 1, 0);
    grid->addWidget(Label2, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(Label3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Skip this check"), this);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tvalidateform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tvalidateform::Button2Click);
    TranslateWindow(this);

    // The agent and the referrer hold for the whole run, while request() sets the HEAD mode anew
    // each time.
    Http.SetHeadOnly(true);
    Http.SetUserAgent(QString::fromLatin1(kLinkCheckAgent));
    Http.SetReferrer(QStringLiteral(ORV_HOME_PAGE));
    MainForm.ShowStatusMessage(QString());
    // "No messages" at the end speaks of this run; a batch keeps its own count.
    if (!MainForm.BatchMode()) {
        MainForm.MarkersChanged() = false;
        MainForm.MessageLists().MarkersChanged = false;
    }
}

Tvalidateform::~Tvalidateform() = default;

void Tvalidateform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A link check shows the window a second time after its options dialog; FShown keeps that from
    // arming the timer again.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Leaves the start of the run to a timer tick, because this is called from within show(), before
// ExecCheckWindow's loop has begun. A run that ended here would emit finished too early, and the
// quit would be lost. The tag is set before the timer is enabled, and done() looks for the same
// tag to call the start off.
void Tvalidateform::FormShow()
{
    MainForm.OneTimer().Tag = tjRunCheck;
    MainForm.OneTimer().SetEnabled(true);
    MainForm.Timerlist().SetActive(true);
}

// Closing leads to done(), which during a run only repeats the cancel and otherwise closes the
// window at once.
void Tvalidateform::Button1Click()
{
    cancel();
    close();
}

// Gives up the current request only. FCancelled stays false, so the link is reported as aborted
// and the run goes on with the next one.
void Tvalidateform::Button2Click()
{
    AbortRequest();
}

// Does nothing between requests, so the skip button, cancel() and TSiteCheckTools may call it at
// any moment of the run.
void Tvalidateform::AbortRequest()
{
    if (Http.Running())
        Http.Abort();
}

void Tvalidateform::cancel()
{
    // Set before the abort, so that the loop over the links finds the flag as soon as the aborted
    // request returns.
    FCancelled = true;
    setResult(QDialog::Rejected);
    AbortRequest();
}

// Reached from endRun as well as from the user's close. endRun clears Running and sets FRunEnded
// first, which is what lets its own call through to FormClose and QDialog::done.
void Tvalidateform::done(int result)
{
    // Qt delivers the close inside the run's own pumping: the run is told to end
    // and closes the window itself once it has unwound.
    if (Running && !FRunEnded) {
        cancel();
        return;
    }
    if (!FRunEnded) {
        // Closed before its run began: the run does not start at all.
        FCancelled = true;
        // The timer is shared, so it is switched off only while it still carries this window's
        // tag; another job armed since then keeps its tick.
        if (MainForm.OneTimer().Tag == tjRunCheck)
            MainForm.OneTimer().SetEnabled(false);
    }
    FormClose();
    QDialog::done(result);
}

void Tvalidateform::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    MainForm.HTTPTimeout().SetEnabled(false);
    // Comes after CheckLinks has set its own status text, which "No messages" then replaces if
    // neither flag was raised during the run.
    if (!MainForm.BatchMode() && !MainForm.MarkersChanged() && !MainForm.MessageLists().MarkersChanged)
        MainForm.ShowStatusMessage(Translate(QStringLiteral("No messages")));
}

void Tvalidateform::RunCheck()
{
    // One window makes one run: a tick that comes during the run, after it or after the close does
    // nothing.
    if (Running || FRunEnded || FClosed)
        return;
    // Set before events are pumped: a close delivered by the pump is then put off by done() and
    // found in FCancelled just below.
    Running = true;
    QCoreApplication::processEvents();
    // Every return from here on must go through endRun. Without it Running would stay set, done()
    // would put off each close, and ExecCheckWindow would never return.
    const auto endRun = [this] {
        Running = false;
        FRunEnded = true;
        done(FCancelled ? QDialog::Rejected : QDialog::Accepted);
    };
    if (FCancelled) {
        endRun();
        return;
    }
    if (Tag >= 10) {
        RunValidation();
        endRun();
        return;
    }
    // There is no request to skip until the links have been collected; the button comes back just
    // before the check.
    Button2->hide();
    setWindowTitle(Translate(QStringLiteral("Checking links")));
    TLinkCheckOptions options;
    // Not left empty on the screen behind the dialog: a window manager pulls a
    // window parked off the screen back into it, and without a compositor a
    // transparent one shows.
    hide();
    // The main window is the dialog's parent because this window is hidden by now.
    ShowLinkCheckOptions(MainForm.Ini(), false, options, &MainForm.MainWindow());
    THttpProxy proxy;
    QString problem;
    // Read before the window comes back, so that unusable settings bring up only their message.
    // done() emits finished for a hidden window too, so the modal loop still ends.
    if (!ReadLinkCheckProxy(MainForm.Ini(), proxy, problem)) {
        MainForm.MessageDlg(problem, mtError, mbOK);
        endRun();
        return;
    }
    Http.SetProxy(proxy);
    CenterValidateForm(*this);
    label1c->setText(Translate(QStringLiteral("Getting linked files...")));

    TLinkList links;
    QStringList collectorLines;
    collectLinks(options, links, collectorLines);

    label1c->setText(Translate(QStringLiteral("Removing old messages from result window...")));
    Button2->show();
    QCoreApplication::processEvents();
    const TFileTypeLists types(MainForm.Ini());
    // Only the local pages in this run's list lose their old lines; web addresses and files of
    // other types are passed over.
    for (const QString &entry : links.Lines())
        if (!IsUrl(entry) && types.IsHtmlFile(entry))
            RemoveMessages(MainForm, entry, mkLinkCheckResults);
    // The collector's lines of this run come after the old lines have gone.
    for (const QString &line : std::as_const(collectorLines))
        MainForm.MessageLists().AddMarker(line, mkLinkCheckResults);

    CheckLinks(links, options.Unused);
    endRun();
}

// Turns the tag into start files and has the collector follow their links to the depth in
// options.RecLevel. Without a current document, or with nothing but untitled tabs, starts stays
// empty and so does links; the check then runs over an empty list.
void Tvalidateform::collectLinks(const TLinkCheckOptions &options, TLinkList &links, QStringList &collectorLines)
{
    QStringList starts;
    if (Tag == 1) {
        if (const TEditorEntry *entry = MainForm.CurrentEntry())
            starts << entry->FileName;
    } else if (Tag == 2) {
        for (int i = 0; i < MainForm.TabCount(); ++i) {
            const TEditorEntry *entry = MainForm.TabEntry(i);
            if (!entry)
                continue;
            if (IsUntitled(MainForm, entry->FileName)) {
                MainForm.MessageDlg(TranslateFormat(QStringLiteral("The file \"%s\" is a new, unsaved file. Please "
                                                                   "save it before checking links. Ignoring it for "
                                                                   "this run."),
                                                    {entry->FileName}),
                                    mtConfirmation, mbOK);
                continue;
            }
            starts << entry->FileName;
        }
    } else if (Tag == 3) {
        label1c->setText(Translate(QStringLiteral("Getting selected project files...")));
        const TFileTypeLists types(MainForm.Ini());
        CollectProjectFiles(MainForm.projecttree(), starts, true,
                            [&types](const QString &name) { return types.IsHtmlFile(name); });
        label1c->setText(Translate(QStringLiteral("Getting linked files...")));
    }

    TLinkCollectorHost host;
    host.OpenDocumentText = [this](const QString &fileName, QString &text) {
        return OpenDocumentText(MainForm, fileName, text);
    };
    host.AddMarker = [&collectorLines](const QString &line) { collectorLines << line; };
    host.ReportError = [this](const QString &message) { MainForm.MessageDlg(message, mtError, mbOK); };
    TLinkCollector collector(MainForm.Ini(), host);
    CollectLinksOfStarts(collector, starts, options.RecLevel, options.CollectOptions(), links);
}

// Makes a blocking call out of the asynchronous THttpGet: a nested event loop runs until Finished
// arrives. Buttons and timers are served meanwhile, which is how a skip, a cancel or the time-out
// can reach AbortRequest.
THttpResult Tvalidateform::request(const QString &url, bool head)
{
    THttpResult result;
    // One link may need several requests, a HEAD and then a GET or an http: retry. After a cancel
    // the follow-up ends here without touching the network.
    if (FCancelled) {
        result.Aborted = true;
        return result;
    }
    // Switched on for this request alone, so only a request that takes longer is aborted.
    TTimerEvent &timeout = MainForm.HTTPTimeout();
    // The limit given to libcurl below grows with this interval: 30000 gives 2 * 30000 + 1000 =
    // 61000, so the timer fires well before it.
    timeout.SetEnabled(true);
    MainForm.Timerlist().SetActive(true);
    // libcurl's own limit stays behind the time-out's, which says why it ended.
    Http.SetTimeout(2 * timeout.Interval() + 1000);
    RequestDone = false;
    bool ended = false;
    QEventLoop loop;
    // Connected before Start. Should Finished come while Start is still running, ended records it
    // and the loop is not entered to wait for a signal that has already gone.
    const QMetaObject::Connection link =
        connect(&Http, &THttpGet::Finished, &loop, [&](const THttpResult &answer) {
            result = answer;
            ended = true;
            loop.quit();
        });
    // The same THttpGet serves HEAD and GET in turn, so both switches are set each time; one left
    // over from the last request would change this one.
    Http.SetHeadOnly(head);
    Http.SetStatusOnly(!head);
    // A refused address has no answer to wait for, so ended is set by hand and the error text
    // becomes the reason.
    if (!Http.Start(url)) {
        result.Error = Translate(QStringLiteral("The address is malformed"));
        ended = true;
    }
    if (!ended)
        loop.exec();
    // The lambda writes to locals of this call, so the connection must not outlive it.
    disconnect(link);
    timeout.SetEnabled(false);
    RequestDone = true;
    return result;
}

void Tvalidateform::CheckLinks(const TLinkList &links, bool unused)
{
    label1c->setText(Translate(QStringLiteral("Checking links in:")));
    Label2c->setText(Translate(QStringLiteral("Checking link:")));
    TLinkCheckHost host;
    // The index counts from 0 and the label from 1: index 4 of 20 links reads "5 of 20".
    host.Progress = [this](int index, int count, const TMsgInfo &info, const QString &link) {
        Label1->setText(info.Source);
        Label2->setText(link);
        Label3->setText(QString::number(index + 1) + Translate(QStringLiteral(" of ")) + QString::number(count));
    };
    host.Pump = [] { QCoreApplication::processEvents(); };
    host.Cancelled = [this] { return FCancelled; };
    host.Head = [this](const QString &url) { return request(url, true); };
    host.StatusGet = [this](const QString &url) { return request(url, false); };
    // The line goes into the list in any case; the mark in the text needs the source to be open in
    // a tab that has an editor.
    host.Report = [this](const TMsgInfo &info, const QString &line) {
        const TEditorEntry *entry = MainForm.TabEntry(FindOpenDocument(MainForm, info.Source));
        if (entry && entry->Memo)
            SetLineMarker(mkLinkCheckResults, *entry->Memo, info.Line);
        MainForm.MessageLists().AddMarker(line, mkLinkCheckResults, info.Source);
    };
    // Qualified because the plain name would find this method instead of the free function.
    const TLinkCheckOutcome outcome = orv::CheckLinks(links, host);

    // After a cancelled check too.
    if (unused) {
        // The program's own temporary files are passed along so that they are not offered as
        // unused.
        const QStringList files = FindUnusedFiles(links, &MainForm.TempFiles());
        if (!files.isEmpty()) {
            Tunusedform form(MainForm, files, this);
            form.exec();
        }
    }
    if (outcome.Cancelled) {
        MainForm.ShowStatusMessage(Translate(QStringLiteral("Link check aborted")));
        if (outcome.Reached >= 0) {
            const QString &source = links.Objects(outcome.Reached).Source;
            MainForm.MessageLists().AddMarker(AbortedLine(source), mkLinkCheckResults, source);
        }
    } else {
        MainForm.ShowStatusMessage(QString());
    }
    // mkLinkCheckResults is both the kind of message and the index of its tab, so the order of the
    // tabs must match these constants.
    MainForm.LowerPC().setCurrentIndex(mkLinkCheckResults);
    MainForm.LowerPCChange();
    MainForm.RestoreHorizontalSplitter();
}

void Tvalidateform::RunValidation()
{
    Button2->hide();
    CenterValidateForm(*this);
    setWindowTitle(Translate(QStringLiteral("Validating...")));
    const TFileTypeLists types(MainForm.Ini());
    QStringList files;
    // The current document is taken whatever its type, while the open tabs and the project files
    // are filtered by IsHtmlFile.
    if (Tag == 10) {
        if (const TEditorEntry *entry = MainForm.CurrentEntry()) {
            files << entry->FileName;
            RemoveMessages(MainForm, entry->FileName, mkValidateResults);
        }
    } else if (Tag == 11) {
        for (int i = 0; i < MainForm.TabCount(); ++i) {
            const TEditorEntry *entry = MainForm.TabEntry(i);
            if (!entry)
                continue;
            if (IsUntitled(MainForm, entry->FileName)) {
                MainForm.MessageDlg(TranslateFormat(QStringLiteral("The file \"%s\" is a new, unsaved file. Please "
                                                                   "save it before validation. Ignoring it for this "
                                                                   "run."),
                                                    {entry->FileName}),
                                    mtConfirmation, mbOK);
                continue;
            }
            if (!types.IsHtmlFile(entry->FileName))
                continue;
            files << entry->FileName;
            RemoveMessages(MainForm, entry->FileName, mkValidateResults);
        }
    } else if (Tag == 12) {
        // Earlier lines stay: each run of the project adds its own.
        CollectProjectFiles(MainForm.projecttree(), files, true,
                            [&types](const QString &name) { return types.IsHtmlFile(name); });
    }

    label1c->setText(Translate(QStringLiteral("Validating document:")));
    TValidationSetup setup;
    setup.Checker = CheckerPath(MainForm.ProgramFolder());
    setup.SettingsFolder = QFileInfo(MainForm.Ini().FileName()).absolutePath();
    TValidationHost host;
    // Records the document as well as showing it: reportValidationLines files its lines under
    // FValidatedDocument, so Progress has to come before the Report of the same document.
    host.Progress = [this](const QString &documentFile) {
        FValidatedDocument = documentFile;
        Label1->setText(documentFile);
    };
    host.Pump = [] { QCoreApplication::processEvents(); };
    host.Cancelled = [this] { return FCancelled; };
    host.CheckedFile = [this](const QString &documentFile, QString &reason) {
        return validatedFile(documentFile, reason);
    };
    host.Report = [this](const QStringList &lines) { reportValidationLines(lines); };
    host.Status = [this](const QString &text) { MainForm.ShowStatusMessage(text); };
    // When the results tab is already in front, the splitter is left as it stands.
    host.Ran = [this] {
        if (MainForm.LowerPC().currentIndex() == mkValidateResults)
            return;
        MainForm.LowerPC().setCurrentIndex(mkValidateResults);
        MainForm.LowerPCChange();
        MainForm.RestoreHorizontalSplitter();
    };
    ValidateDocuments(files, setup, host);
}

// An empty return means that no copy could be made, and reason then says why. With tags 11 and 12
// a document open in an editor goes through a copy even when it is unmodified.
QString Tvalidateform::validatedFile(const QString &documentFile, QString &reason)
{
    const TEditorEntry *entry = MainForm.TabEntry(FindOpenDocument(MainForm, documentFile));
    // The current document goes through a copy only when it holds unsaved changes.
    if (!entry || !entry->Memo || (Tag == 10 && !entry->Modified))
        return documentFile;
    const QString folder = QFileInfo(documentFile).absolutePath();
    // Ours or a free name beside it: a file of the user's is never written over.
    const QString copy = MainForm.TempFiles().Reserve(folder + QStringLiteral("/temp.htm"));
    if (copy.isEmpty()) {
        reason = TranslateFormat(QStringLiteral("no file can be made in \"%s\""), {folder});
        return QString();
    }
    // A failed save becomes the reason for this one document instead of an exception that would
    // leave the run without reaching endRun.
    try {
        SaveMemoToFile(*entry->Memo, copy);
    } catch (const ESyntaxEditor &e) {
        reason = e.Message();
        return QString();
    }
    return copy;
}

void Tvalidateform::reportValidationLines(const QStringList &lines)
{
    // The lines are the document's: its name ends where it ends, whatever it holds.
    const QString &document = FValidatedDocument;
    MainForm.MessageLists().AddMarkers(lines, mkValidateResults, document);
    // A checker's lines mostly name one file: its document is looked up once,
    // and its marks are laid together, with one walk over its rows.
    QString lastFile;
    TSyntaxEditor *editor = nullptr;
    std::vector<int> named;
    // Lays the line numbers gathered so far in the editor they belong to. It must run before
    // editor changes, or the numbers would mark the wrong file.
    const auto markNamed = [&] {
        if (editor && !named.empty())
            SetLineMarkers(mkValidateResults, *editor, named);
        named.clear();
    };
    for (const QString &line : lines) {
        // The location is the checker's own line's, without the list's head.
        int lineNo = 0;
        QString file;
        const QString text = MessageText(line);
        // Tells the parser where the name ends when the line starts with the document: for
        // "/w/a(2).htm" that is 11, so the "(2)" is not taken for a line number. Otherwise -1
        // leaves the end to the parser.
        const qsizetype nameEnd = !document.isEmpty() && text.startsWith(document) ? document.size() : -1;
        if (!ParseMessageLine(text, lineNo, file, &MainForm.Grep(), nameEnd) || lineNo < 1)
            continue;
        // Only neighbouring lines are grouped: lines for a, a, b, a cause three lookups and up to
        // three rounds of marking.
        if (file != lastFile) {
            markNamed();
            lastFile = file;
            const TEditorEntry *entry = MainForm.TabEntry(FindOpenDocument(MainForm, file));
            editor = entry ? entry->Memo.data() : nullptr;
        }
        if (editor)
            named.push_back(lineNo);
    }
    // The last group has no change of file after it to trigger its marks.
    markNamed();
}

void TSiteCheckTools::ShowValidation(int tag)
{
    const bool validation = tag >= 10 && tag <= 12;
    // Tags outside 1 to 3 and 10 to 12 belong to the base class.
    if (!validation && (tag < 1 || tag > 3)) {
        TDefaultSiteTools::ShowValidation(tag);
        return;
    }
    Tvalidateform window(MainForm, &MainForm.MainWindow());
    window.Tag = tag;
    if (validation) {
        window.Button2->hide();
        window.resize(window.width(), 100);
    }
    // Set before the loop starts, since the tick that begins the run arrives inside it and finds
    // the window through FWindow. The window lives on the stack; the QPointer turns null when it
    // is destroyed, and RunCheck and AbortLinkCheckRequest then do nothing.
    FWindow = &window;
    ExecCheckWindow(window);
}

void TSiteCheckTools::RunCheck()
{
    if (FWindow)
        FWindow->RunCheck();
}

void TSiteCheckTools::AbortLinkCheckRequest()
{
    if (FWindow)
        FWindow->AbortRequest();
}

} // namespace orv
