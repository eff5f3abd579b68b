/*
 * Runs the publishing dialog: it edits a session's settings, keeps the list of files to upload and
 * hands both as one job to the run object, which does the FTP work and answers through signals and
 * the asker calls implemented here. Each file is a top-level tree row with the local path as its
 * text; its child row holds the remote path and, as its state, the transfer mode. The controls are
 * the working copy of the session, so they are saved under CurrentSessionFile before another
 * session is loaded into them. While a run goes on the log page alone is enabled, until the quit
 * event brings the other controls back. The tools class at the end opens the window, feeds it
 * files by scope and can cut a run short.
 */
#include "tools/publish/publish_window.h"

#include "editor/control/syntax_editor.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "platform/window_placement.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/link_check_options.h"
#include "shell/common/link_collection.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "shell/common/tool_window_once.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

// FormShow() reads the last session's name from here and closeEvent() writes it, so both must use
// the same text.
const QString kPublish = QStringLiteral("publish");
// closeEvent() saves the placement under this name and ShowPublishWindow() passes the same one on
// when it opens the window.
const QString kPublishPlacement = QStringLiteral("PublishPlacement");

// Looks at the formats on offer, not at the files: a drag of web addresses passes here, and
// treeDropped() then skips what is not local. Null data gives false. The three drag handlers share
// this test, so what is accepted while hovering is also accepted on the drop.
bool takesDrag(const QMimeData *data)
{
    return data && (data->hasUrls() || data->hasFormat(QString::fromLatin1(kProjectFilesMimeType)));
}

// Each button's id is its position in the captions, and that id is the number stored in sessions
// and jobs: "Ask user", "Overwrite", "Don't overwrite" become 0, 1 and 2. Reordering the captions
// would therefore change what stored sessions mean. The list must not be empty, since button 0 is
// checked at the end.
QButtonGroup *radioGroup(QGroupBox *box, const QStringList &captions)
{
    auto *group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(Translate(captions[i]), box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

// Replaces the tree's own handler, which would judge the drag by the item formats of its model and
// not by the ones wanted here.
void TPublishTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (takesDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again on each move, so the answer given on entering has to be repeated or the tree's own
// rules would decide.
void TPublishTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (takesDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPublishTree::dropEvent(QDropEvent *event)
{
    if (!takesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // A copy: the project tree keeps its node.
    event->setDropAction(Qt::CopyAction);
    // accept() and not acceptProposedAction(), which would put the proposed action, perhaps a
    // move, back over the copy just set.
    event->accept();
    if (OnDropped)
        OnDropped(*event->mimeData());
}

// Builds the pages and the button bar, then wires up the run. No session is loaded yet; that is
// left to FormShow().
TPublishform::TPublishform(TShellContext &mainForm, QWidget *parent) : QDialog(parent), MainForm(mainForm)
{
    setObjectName(QStringLiteral("Publishform"));
    setWindowTitle(Translate(QStringLiteral("Publishing Wizard")));
    setModal(false);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = serverPage();
    What = filesPage();
    TabSheet3 = new QWidget(this);
    Memo2 = new QListWidget(TabSheet3);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo1 = new QListWidget(TabSheet3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The log lines have fixed colours (black, red, navy, teal), so the background is fixed to
    // white too; with a dark palette they would be hard to read.
    for (QListWidget *list : {Memo2, Memo1}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, Qt::white);
        list->setPalette(palette);
        // Lets the view measure one row for all, which keeps long logs quick to lay out.
        list->setUniformItemSizes(true);
    }
    Status = new QLabel(TabSheet3);
    Status->setObjectName(QStringLiteral("Status"));
    auto *logs = new QVBoxLayout(TabSheet3);
    logs->addWidget(new QLabel(Translate(QStringLiteral("Process log:")), TabSheet3));
    logs->addWidget(Memo2, 1);
    logs->addWidget(new QLabel(Translate(QStringLiteral("Trace log:")), TabSheet3));
    logs->addWidget(Memo1, 1);
    logs->addWidget(Status);
    Memo1->installEventFilter(this);
    PageControl1->addTab(TabSheet1, Translate(QStringLiteral("Server information")));
    PageControl1->addTab(What, Translate(QStringLiteral("Files")));
    PageControl1->addTab(TabSheet3, Translate(QStringLiteral("Logs")));

    Panel4 = new QWidget(this);
    Session = new QComboBox(Panel4);
    Session->setObjectName(QStringLiteral("Session"));
    Session->setMinimumWidth(160);
    NewButton = new QPushButton(Translate(QStringLiteral("New ")), Panel4);
    DeleteButton = new QPushButton(Translate(QStringLiteral("Delete")), Panel4);
    auto *sessionBar = new QHBoxLayout(Panel4);
    sessionBar->setContentsMargins(0, 0, 0, 0);
    sessionBar->addWidget(new QLabel(Translate(QStringLiteral("Session:")), Panel4));
    sessionBar->addWidget(Session);
    sessionBar->addWidget(NewButton);
    sessionBar->addWidget(DeleteButton);

    Start = new QPushButton(Translate(QStringLiteral("Publish")), this);
    Button1 = new QPushButton(Translate(QStringLiteral("Close")), this);
    Button2 = new QPushButton(Translate(QStringLiteral("Disconnect")), this);
    // Takes part in the layout from the start but shows during a run only, when StartClick() swaps
    // it for the disabled "Close" button's neighbours.
    Button2->hide();
    auto *bar = new QHBoxLayout;
    bar->addWidget(Panel4);
    bar->addStretch(1);
    bar->addWidget(Start);
    bar->addSpacing(8);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addSpacing(10);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bar);
    resize(620, 480);

    // activated comes from the user's choice, not from setCurrentIndex(), so code that changes the
    // current session must load it itself, as NewClick() and DeleteClick() do.
    connect(Session, &QComboBox::activated, this, [this] { SessionChange(); });
    connect(NewButton, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(Start, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // The form is its own asker, so the run's questions come up as boxes of this window. The run
    // keeps references to the client and to the form; both must exist as long as it does.
    FRun = std::make_unique<TPublishRun>(Ftp, static_cast<TPublishAsker &>(*this));
    connect(FRun.get(), &TPublishRun::ProcessLine, this, &TPublishform::addProcessLine);
    connect(FRun.get(), &TPublishRun::TraceLine, this, &TPublishform::addTraceLine);
    connect(FRun.get(), &TPublishRun::StatusText, Status, &QLabel::setText);
    // Shows the run's choice without passing for a click: setChecked() does not emit idClicked, so
    // the handler that unticks "Put all files in intial directory" stays out of it. An index
    // without a button is ignored.
    connect(FRun.get(), &TPublishRun::OverwriteChanged, this, [this](int index) {
        if (QAbstractButton *button = Overwrite->button(index))
            button->setChecked(true);
    });
    connect(FRun.get(), &TPublishRun::Idle, this, [this] { runIdle(); });
    // The field has to be set first, since the save reads it through SessionFromControls(). Saving
    // at once keeps the trusted key even if the upload fails afterwards.
    connect(FRun.get(), &TPublishRun::KeyPinned, this, [this](const QString &fingerprint) {
        FPinnedKey = fingerprint;
        saveCurrentSession();
    });
    // Field first, then the save, for the same reason as with the key.
    connect(FRun.get(), &TPublishRun::PlainAgreed, this, [this] {
        FPlainOk = true;
        saveCurrentSession();
    });
    // Connected after the tabs are in place, because the first addTab() emits currentChanged as
    // well. SessionChange() calls the handler itself once a session is shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageControl1Change(index); });
}

// The list's own copy command takes just the current line. The key press is caught before the list
// sees it, and returning true keeps the list from overwriting the clipboard with that single line.
bool TPublishform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+C and Ctrl+Insert copy the whole trace, whatever is selected.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert)) {
            QStringList lines;
            for (int i = 0; i < Memo1->count(); ++i)
                lines << Memo1->item(i)->text();
            QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The override cursor belongs to the whole application. If the window goes away between
// "Disconnect" and the quit event, runIdle() can no longer take the hourglass back, so it is done
// here.
TPublishform::~TPublishform()
{
    if (FHourglass)
        QApplication::restoreOverrideCursor();
}

// The click handlers below use Button3, which filesPage() creates after this page; they read the
// member when clicked, and by then it is set.
QWidget *TPublishform::serverPage()
{
    auto *page = new QWidget(this);
    FTPServer = new QLineEdit(page);
    Port = new QLineEdit(page);
    Username = new QLineEdit(page);
    Password = new QLineEdit(page);
    Password->setEchoMode(QLineEdit::Password);
    auto *fields = new QFormLayout;
    fields->addRow(Translate(QStringLiteral("Host Address:")), FTPServer);
    fields->addRow(Translate(QStringLiteral("Port:")), Port);
    fields->addRow(Translate(QStringLiteral("Username:")), Username);
    fields->addRow(Translate(QStringLiteral("Password:")), Password);

    deleteall = new QCheckBox(Translate(QStringLiteral("Delete all files in touched directories")), page);
    noconfirm = new QCheckBox(Translate(QStringLiteral("Don't ask for confirmation (use carefully)")), page);
    dirlist = new QCheckBox(Translate(QStringLiteral("Put all files in intial directory")), page);
    RootCase = new QCheckBox(Translate(QStringLiteral("Case sensitive local root")), page);

    auto *overwriteBox = new QGroupBox(Translate(QStringLiteral("Overwrite")), page);
    // The ids are the values of TPublishJob::Overwrite: 0 ask, 1 overwrite, 2 don't overwrite.
    Overwrite = radioGroup(overwriteBox, {QStringLiteral("Ask user"), QStringLiteral("Overwrite"),
                                          QStringLiteral("Don't overwrite")});
    auto *transferBox = new QGroupBox(Translate(QStringLiteral("Transfer type for text files")), page);
    Transfertype = radioGroup(transferBox, {QStringLiteral("Automatic"), QStringLiteral("Binary"),
                                            QStringLiteral("Ascii")});
    auto *groups = new QHBoxLayout;
    groups->addWidget(overwriteBox);
    groups->addWidget(transferBox);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    for (QCheckBox *box : {deleteall, noconfirm, dirlist, RootCase})
        layout->addWidget(box);
    layout->addLayout(groups);
    layout->addStretch(1);

    // Choosing 0 or 2 gives up putting all files into one directory; choosing 1 leaves that box as
    // it is.
    connect(Overwrite, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != 1)
            dirlist->setChecked(false);
    });
    // This box and the next one feed remoteOptions(), so the remote paths in the list are out of
    // date until "Refresh" recomputes them.
    connect(dirlist, &QCheckBox::clicked, this, [this] { Button3->setEnabled(true); });
    connect(RootCase, &QCheckBox::clicked, this, [this] { Button3->setEnabled(true); });
    return page;
}

QWidget *TPublishform::filesPage()
{
    auto *page = new QWidget(this);
    Localroot = new QLineEdit(page);
    LocalrootButton = new QPushButton(QStringLiteral("..."), page);
    LocalrootButton->setToolTip(Translate(QStringLiteral("Guess local root directory from filelist")));
    Remoteroot = new QLineEdit(page);
    auto *roots = new QGridLayout;
    roots->addWidget(new QLabel(Translate(QStringLiteral("Local root:")), page), 0, 0);
    roots->addWidget(Localroot, 0, 1);
    roots->addWidget(LocalrootButton, 0, 2);
    roots->addWidget(new QLabel(Translate(QStringLiteral("Remote root:")), page), 1, 0);
    roots->addWidget(Remoteroot, 1, 1, 1, 2);

    auto *recursive = new QGroupBox(Translate(QStringLiteral("Recursively add HTML files")), page);
    Level = new QSpinBox(recursive);
    // AddPublishFile() passes this value less one to the link collector, so the lowest setting
    // arrives there as -1.
    Level->setRange(0, 100);
    images = new QCheckBox(Translate(QStringLiteral("Include linked images")), recursive);
    multimedia = new QCheckBox(Translate(QStringLiteral("Include other linked files")), recursive);
    auto *rec = new QHBoxLayout(recursive);
    rec->addWidget(new QLabel(Translate(QStringLiteral("Recursive level:")), recursive));
    rec->addWidget(Level);
    rec->addWidget(images);
    rec->addWidget(multimedia);
    rec->addStretch(1);

    Button3 = new QPushButton(Translate(QStringLiteral("Refresh")), page);
    // Stays off until something changes that the listed paths or modes depend on.
    Button3->setEnabled(false);
    Button4 = new QPushButton(Translate(QStringLiteral("Expand all")), page);
    Button5 = new QPushButton(Translate(QStringLiteral("Collapse all")), page);
    Button6 = new QPushButton(Translate(QStringLiteral("Delete sel.")), page);
    Button7 = new QPushButton(Translate(QStringLiteral("Delete all")), page);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button3, Button4, Button5, Button6, Button7})
        buttons->addWidget(b);
    buttons->addStretch(1);

    TreeView1 = new TPublishTree(page);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setAcceptDrops(true);
    TreeView1->setDragDropMode(QAbstractItemView::DropOnly);
    // The rows are sorted by full local path, and StartClick() takes them in this order, so the
    // sorting also sets the order of the upload.
    TreeView1->setSortingEnabled(true);
    TreeView1->sortByColumn(0, Qt::AscendingOrder);
    TreeView1->OnDropped = [this](const QMimeData &data) { treeDropped(data); };

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(roots);
    layout->addWidget(recursive);
    layout->addLayout(buttons);
    layout->addWidget(TreeView1, 1);

    connect(LocalrootButton, &QPushButton::clicked, this, [this] { LocalrootButtonClick(); });
    // textEdited reports typing but not setText(). Code that sets a root itself, such as
    // loadSession() and LocalrootButtonClick(), therefore calls enableRefresh() on its own.
    connect(Localroot, &QLineEdit::textEdited, this, [this] { enableRefresh(); });
    connect(Remoteroot, &QLineEdit::textEdited, this, [this] { enableRefresh(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, TreeView1, &QTreeWidget::expandAll);
    connect(Button5, &QPushButton::clicked, TreeView1, &QTreeWidget::collapseAll);
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, TreeView1, &QTreeWidget::clear);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) { TreeView1DblClick(node); });
    return page;
}

// The result must end in "/", as ConfigDir() must: callers append the file name directly, giving
// for instance "sessions/" + "Session1" + ".ini".
QString TPublishform::SessionsFolder() const
{
    return MainForm.ConfigDir() + QStringLiteral("sessions/");
}

// Collects what the controls show now. The pinned key and the consent to an unencrypted connection
// have no control and come from fields that ShowSession() and the run's signals fill.
TPublishSession TPublishform::SessionFromControls() const
{
    TPublishSession s;
    s.FTPServer = FTPServer->text();
    s.Port = Port->text();
    s.Username = Username->text();
    s.Password = Password->text();
    s.Localroot = Localroot->text();
    s.Remoteroot = Remoteroot->text();
    // checkedId() is -1 when no button is checked; that is stored as 0, the first choice.
    s.Overwrite = std::max(0, Overwrite->checkedId());
    s.Transfertype = std::max(0, Transfertype->checkedId());
    s.deleteall = deleteall->isChecked();
    s.noconfirm = noconfirm->isChecked();
    s.dirlist = dirlist->isChecked();
    s.RootCase = RootCase->isChecked();
    s.PinnedKey = FPinnedKey;
    s.PlainOk = FPlainOk;
    return s;
}

void TPublishform::ShowSession(const TPublishSession &s)
{
    // Both belong to one session and are replaced together with its server; otherwise a key
    // trusted for one server would be carried over to the next.
    FPinnedKey = s.PinnedKey;
    FPlainOk = s.PlainOk;
    // Loading is no choice of the user's: no handler runs, so "Put all files in
    // intial directory" keeps its stored value whatever the overwrite choice.
    const QSignalBlocker blocks[] = {QSignalBlocker(Overwrite), QSignalBlocker(Transfertype), QSignalBlocker(dirlist),
                                     QSignalBlocker(RootCase), QSignalBlocker(Localroot), QSignalBlocker(Remoteroot)};
    FTPServer->setText(s.FTPServer);
    Port->setText(s.Port);
    Username->setText(s.Username);
    Password->setText(s.Password);
    Localroot->setText(s.Localroot);
    Remoteroot->setText(s.Remoteroot);
    // Both numbers must be 0 to 2 here, as other ids have no button.
    Overwrite->button(s.Overwrite)->setChecked(true);
    Transfertype->button(s.Transfertype)->setChecked(true);
    deleteall->setChecked(s.deleteall);
    noconfirm->setChecked(s.noconfirm);
    dirlist->setChecked(s.dirlist);
    RootCase->setChecked(s.RootCase);
}

// Shows the session in path and tells the user what could not be read. CurrentSessionFile is not
// touched; each caller sets it at the moment that suits its own saving.
void TPublishform::loadSession(const QString &path)
{
    const TSessionLoad load = LoadSession(path);
    // Kept until the next load, since saveCurrentSession() passes it on with each save as
    // KeepStoredPassword.
    FStoredPasswordLost = load.PasswordLost;
    ShowSession(load.Session);
    // The list follows the session shown, as in a window opened on it.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        setRemote(TreeView1->topLevelItem(i));
    // The roots changed, as typing them would have.
    enableRefresh();
    if (load.Damaged) {
        // Kept aside, as it is; the session starts anew in a file of its own.
        QString aside = path + QStringLiteral(".bad");
        // Looks for a free name, so an earlier set-aside file is not lost: for "a.ini" it tries
        // "a.ini.bad", then "a.ini.bad2", "a.ini.bad3" and so on.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = path + QStringLiteral(".bad%1").arg(n);
        QString text;
        if (QFile::rename(path, aside)) {
            text = Translate(QStringLiteral("The session file \"%s\" could not be read as a session. It was renamed "
                                            "\"%t\"; the session starts with empty settings."));
        } else {
            // saveCurrentSession() compares against this path and leaves the file alone, so the
            // empty settings now shown cannot replace its contents.
            FUnwritableSession = path;
            text = Translate(QStringLiteral("The session file \"%s\" could not be read as a session, nor renamed "
                                            "\"%t\"; it will not be written."));
        }
        text.replace(QLatin1String("%s"), path).replace(QLatin1String("%t"), aside);
        if (!load.Problem.isEmpty())
            text += QStringLiteral("\n\n") + load.Problem;
        MainForm.MessageDlg(text, mtWarning, mbOK);
        // The box has said everything about a damaged file; the password note below is for
        // sessions that could be read.
        return;
    }
    if (load.PasswordLost) {
        const QString text = Translate(QStringLiteral("The stored password of this session cannot be read here "
                                                      "(it was sealed with another key); please enter it again."));
        addProcessLine(text);
        MainForm.ShowStatusMessage(text);
    }
}

// Writes the controls to CurrentSessionFile, so it must run while they still show that session:
// before a load, not between a load and the change of the path. An empty path means that no
// session is shown yet, and nothing is written.
void TPublishform::saveCurrentSession()
{
    // A damaged session file that could not be set aside stays as it is.
    if (CurrentSessionFile.isEmpty() || CurrentSessionFile == FUnwritableSession)
        return;
    // The overwrite buttons may show a choice that "Yes to all" or "No to all" made during a run.
    // If the session stood at 0 before, SavedOverwrite() is 0 and goes into the file below; -1
    // means the buttons still show the session's own choice.
    TPublishSession session = SessionFromControls();
    session.KeepStoredPassword = FStoredPasswordLost;
    // A choice for the whole of a run is no choice for the session.
    if (FRun && FRun->SavedOverwrite() != -1)
        session.Overwrite = FRun->SavedOverwrite();
    try {
        // Two failures are told apart: a returned text concerns the password and goes to the log
        // and the status line, while an ini file error is thrown and gets a box. Catching it here
        // keeps it from leaving a Qt event handler.
        const QString error = SaveSession(CurrentSessionFile, session);
        if (!error.isEmpty()) {
            const QString text = Translate(QStringLiteral("The password was not saved: %s")).replace(QLatin1String("%s"), error);
            addProcessLine(text);
            MainForm.ShowStatusMessage(text);
        }
    } catch (const EIniFileError &e) {
        MainForm.MessageDlg(e.text, mtError, mbOK);
    }
}

void TPublishform::listSessions(const QString &select)
{
    const QSignalBlocker block(Session);
    QStringList names = ListSessions(SessionsFolder());
    names.removeAll(QString());
    // The box needs at least one entry, since callers build the session's path from its current
    // text.
    if (names.isEmpty())
        names << QStringLiteral("Session1");
    Session->clear();
    Session->addItems(names);
    // MatchFixedString ignores case, so "session1" finds "Session1".
    Session->setCurrentIndex(Session->findText(select, Qt::MatchFixedString));
}

void TPublishform::FormShow()
{
    listSessions(MainForm.Ini().ReadString(kPublish, QStringLiteral("lastsession"), QStringLiteral("Session1")));
    // SessionChange() starts by saving. Without a path that save does nothing; with an old one it
    // would write whatever the controls hold to that file.
    CurrentSessionFile.clear();
    SessionChange();
}

// The order matters: the old settings are saved under the old path, then the new ones are loaded,
// and the path changes last. Changing the path first would write the old session's settings into
// the new session's file.
void TPublishform::SessionChange()
{
    TWaitCursor wait;
    saveCurrentSession();
    const QString path = SessionsFolder() + Session->currentText() + QStringLiteral(".ini");
    loadSession(path);
    CurrentSessionFile = path;
    // Runs the page handler again for the page in front. On the server page this takes the loaded
    // transfer type as the one to compare with, so leaving the page does not mistake the load for
    // a change by the user.
    PageControl1Change(PageControl1->currentIndex());
}

// Asks until the name is usable or the user cancels. Nothing is saved or switched before that, so
// cancelling leaves the current session as it was.
void TPublishform::NewClick()
{
    QString name;
    for (;;) {
        bool ok = false;
        // The last entry is offered again, so a refused name can be corrected without retyping it.
        name = QInputDialog::getText(this, Translate(QStringLiteral("New session")),
                                     Translate(QStringLiteral("Please enter a name for the new session.")),
                                     QLineEdit::Normal, name, &ok);
        if (!ok)
            return;
        if (!ValidSessionName(name)) {
            // The name becomes a file name inside the sessions folder.
            MainForm.MessageDlg(Translate(QStringLiteral("A session name must not be empty, \".\" or \"..\", "
                                                         "and must not hold \"/\" or \"\\\".")),
                                mtWarning, mbOK);
            continue;
        }
        // Both places are checked: the list can hold "Session1" without a file behind it, and a
        // file may have appeared in the folder after the list was filled.
        if (Session->findText(name, Qt::MatchFixedString) >= 0 ||
            QFileInfo::exists(SessionsFolder() + name + QStringLiteral(".ini"))) {
            MainForm.MessageDlg(Translate(QStringLiteral("A session with this name already exists.")), mtInformation,
                                mbOK);
            continue;
        }
        break;
    }
    // Still under the old path and with the old controls; the next line moves on to the new
    // session.
    saveCurrentSession();
    CurrentSessionFile = SessionsFolder() + name + QStringLiteral(".ini");
    {
        const QSignalBlocker block(Session);
        Session->addItem(name);
        Session->setCurrentIndex(Session->count() - 1);
    }
    // There was no file of this name, so this shows what LoadSession() gives for a missing one,
    // and the save that follows creates the file.
    loadSession(CurrentSessionFile);
    saveCurrentSession();
}

// The controls are not saved before the switch, as that would write the deleted session's file
// again.
void TPublishform::DeleteClick()
{
    if (MainForm.MessageDlg(Translate(QStringLiteral("Are you sure you want to delete these session settings?")),
                            mtConfirmation, mbYesNo) != mrYes)
        return;
    if (!CurrentSessionFile.isEmpty())
        QFile::remove(CurrentSessionFile);
    // Reads the folder anew; the first entry then becomes current. Setting the index does not load
    // it, so path, load and save follow by hand.
    listSessions(QString());
    Session->setCurrentIndex(0);
    CurrentSessionFile = SessionsFolder() + Session->currentText() + QStringLiteral(".ini");
    loadSession(CurrentSessionFile);
    saveCurrentSession();
}

// Notices a new transfer type when the user leaves the server page, not at each click. Entering
// the page records the checked id; if it was 0 then and is 2 on leaving, the modes in the list
// were worked out for 0 and "Refresh" is enabled. FPage holds the page being left until the last
// line.
void TPublishform::PageControl1Change(int index)
{
    const int server = PageControl1->indexOf(TabSheet1);
    if (index == server)
        FServerTransferType = Transfertype->checkedId();
    else if (FPage == server && Transfertype->checkedId() != FServerTransferType)
        enableRefresh();
    FPage = index;
}

// An empty list has nothing to recompute, and files added later get their remote paths from the
// current settings anyway.
void TPublishform::enableRefresh()
{
    if (TreeView1->topLevelItemCount() > 0)
        Button3->setEnabled(true);
}

// QDialog's own reject() hides the window without a close event, and the saving is done in
// closeEvent().
void TPublishform::reject()
{
    // Escape: as the close box, which saves the session.
    close();
}

// Saves the session, its name for the next opening and the placement. An ini error here goes to
// the status line and does not keep the window open.
void TPublishform::closeEvent(QCloseEvent *event)
{
    saveCurrentSession();
    try {
        MainForm.Ini().WriteString(kPublish, QStringLiteral("lastsession"), Session->currentText());
        SaveWindowPlacement(MainForm.Ini(), *this, kPublishPlacement, QString());
    } catch (const EIniFileError &e) {
        MainForm.ShowStatusMessage(e.text);
    }
    // Not passed on to QDialog::closeEvent(): that one calls reject(), which here calls close()
    // again.
    event->accept();
}

void TPublishform::Button1Click()
{
    // Disabled while a run goes on: the window is freed only when idle.
    if (FRun->Running())
        return;
    // The client is told to quit and the window saves itself in close() while its controls still
    // exist. PublishFormOpen() returns the shell's flag by reference, the same one
    // ShowPublishWindow() uses. deleteLater() is needed because this runs inside a click signal of
    // the window's own button.
    Ftp.Quit();
    close();
    MainForm.PublishFormOpen() = false;
    deleteLater();
}

// The connection quits a second after Disconnect(), so the hourglass stays until runIdle(). The
// flag allows one override at a time: override cursors are stacked, and a second click would push
// one that nobody takes back.
void TPublishform::Button2Click()
{
    if (!FHourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FHourglass = true;
    }
    FRun->Disconnect();
}

// Works in stages, each of which can stop before anything is sent: the confirmations, the check
// that every listed file exists, and the start of the run. The window switches to its running
// state after Start() has returned true.
void TPublishform::StartClick()
{
    if (FRun->Running())
        return;
    if (!noconfirm->isChecked()) {
        // True means stop: any answer but Yes counts as a refusal and brings up the server page,
        // where the option in question can be changed.
        const auto refused = [this](const char *question) {
            if (MainForm.MessageDlg(Translate(QString::fromLatin1(question)), mtConfirmation, mbYesNo) == mrYes)
                return false;
            PageControl1->setCurrentWidget(TabSheet1);
            return true;
        };
        // The question comes up only if its box is ticked, as && does not call refused()
        // otherwise.
        if (deleteall->isChecked() && refused("Are you sure you want to delete all directories before publishing?"))
            return;
        if (Overwrite->checkedId() == 1 && refused("Are you sure you want to overwrite all files?"))
            return;
    }
    if (TreeView1->topLevelItemCount() == 0) {
        MainForm.MessageDlg(Translate(QStringLiteral("Please select the file(s) to publish first.")), mtInformation,
                            mbOK);
        return;
    }
    TPublishJob job;
    // In the list's order, as shown.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = TreeView1->topLevelItem(i);
        // A file may have gone since it was listed. The first missing one is marked and selected,
        // and the whole run is given up, so nothing is uploaded from an incomplete list.
        if (!QFileInfo(node->text(0)).isFile()) {
            setState(node, kPublishFileMissing);
            PageControl1->setCurrentWidget(What);
            TreeView1->setCurrentItem(node);
            MainForm.MessageDlg(Translate(QStringLiteral("The file ")) + QLatin1Char('"') + node->text(0) +
                                    QLatin1Char('"') + Translate(QStringLiteral(" could not be found.")),
                                mtError, mbOK);
            return;
        }
        // Also clears a missing mark left by an earlier attempt.
        setState(node, kPublishFileFound);
        // The job takes the remote path and mode as shown, not computed anew. Changed roots
        // therefore count after "Refresh", and a mode switched by double-click is respected. A row
        // without a child would give an empty path and a binary transfer.
        QTreeWidgetItem *remote = node->childCount() ? node->child(0) : nullptr;
        job.Files.append({node->text(0), remote ? remote->text(0) : QString(),
                          remote && remote->data(0, kPublishStateRole).toInt() == kTransferAscii});
    }
    // Emptied before Start(), whose first lines would otherwise be wiped out.
    Memo1->clear();
    Memo2->clear();
    PageControl1->setCurrentWidget(TabSheet3);
    job.Server = FTPServer->text();
    job.Port = Port->text();
    job.User = Username->text();
    job.Password = Password->text();
    job.Overwrite = std::max(0, Overwrite->checkedId());
    job.DeleteAll = deleteall->isChecked();
    job.PinnedKey = FPinnedKey;
    job.PlainOk = FPlainOk;
    // On false nothing was started, so no quit event will come to restore the controls; they must
    // still be in their idle state here.
    if (!FRun->Start(job))
        return;
    Start->hide();
    Panel4->hide();
    Button2->show();
    Button1->setEnabled(false);
    // With the log page alone enabled, neither the settings nor the list can be edited during the
    // run. runIdle() opens the pages again.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabEnabled(i, PageControl1->widget(i) == TabSheet3);
}

// The counterpart of StartClick(): whatever is hidden or disabled there has to be restored here.
void TPublishform::runIdle()
{
    Button2->hide();
    Panel4->show();
    Start->show();
    Button1->setEnabled(true);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabEnabled(i, true);
    // Set only if "Disconnect" was pressed; a run that ends by itself has no override cursor to
    // remove.
    if (FHourglass) {
        QApplication::restoreOverrideCursor();
        FHourglass = false;
    }
}

// The prefix "***" alone decides the red colour. Passing the list to the item's constructor
// appends it and makes the list its owner.
void TPublishform::addProcessLine(const QString &line)
{
    auto *item = new QListWidgetItem(line, Memo2);
    item->setForeground(line.startsWith(QLatin1String("***")) ? QColor(Qt::red) : QColor(Qt::black));
    Memo2->scrollToItem(item);
}

void TPublishform::addTraceLine(const QString &line)
{
    auto *item = new QListWidgetItem(line, Memo1);
    // Replies navy, commands and the rest teal.
    item->setForeground(line.startsWith(QLatin1Char('>')) ? QColor(0, 0, 128) : QColor(0, 128, 128));
    Memo1->scrollToItem(item);
}

// The box's result goes back unchanged; these five buttons yield the five answers that the asker
// interface lists.
int TPublishform::AskOverwrite(const QString &question)
{
    return MainForm.MessageDlg(question, mtConfirmation, mbYesNoCancel | mbNoToAll | mbYesToAll);
}

// On Cancel the password is replaced by an empty text, so the caller has to go by the result and
// not by the text.
bool TPublishform::AskPassword(QString &password)
{
    bool ok = false;
    password = QInputDialog::getText(this, Translate(QStringLiteral("Password")),
                                     Translate(QStringLiteral("Please enter the password.")), QLineEdit::Password,
                                     QString(), &ok);
    return ok;
}

void TPublishform::ShowError(const QString &message)
{
    MainForm.MessageDlg(message, mtError, mbOK);
}

void TPublishform::ShowMessage(const QString &message)
{
    MainForm.MessageDlg(message, mtCustom, mbOK);
}

// Puts one of two questions. With a pinned key the server has shown a different one, so the text
// warns and sets the old and new fingerprints one above the other; without one it is a first
// decision and the new fingerprint stands among the details. Parts without content are left out,
// so no empty paragraphs appear.
bool TPublishform::AskTrustCertificate(const TCertificateFacts &facts)
{
    QStringList parts;
    const bool changed = !facts.PinnedKey.isEmpty();
    if (changed) {
        parts << Translate(QStringLiteral("The server's key is not the one you trusted for the publishing session "
                                          "\"%s\". This can mean that someone is in between, reading and changing "
                                          "what goes to the server; or the server has a new certificate."))
                     .replace(QLatin1String("%s"), Session->currentText());
        parts << Translate(QStringLiteral("Pinned fingerprint:")) + QLatin1Char(' ') + facts.PinnedKey + QLatin1Char('\n') +
                     Translate(QStringLiteral("New fingerprint:")) + QLatin1Char(' ') + facts.Fingerprint;
    }
    QStringList reasons = facts.Reasons;
    // Relies on the order of Reasons: with a pinned key, the first entry must be the one about the
    // changed key.
    if (changed && !reasons.isEmpty())
        reasons.removeFirst(); // the change itself, said above
    if (!reasons.isEmpty())
        parts << reasons.join(QLatin1Char('\n'));
    QStringList details;
    if (!facts.Subject.isEmpty())
        details << Translate(QStringLiteral("Subject:")) + QLatin1Char(' ') + facts.Subject;
    if (!facts.Issuer.isEmpty())
        details << Translate(QStringLiteral("Issuer:")) + QLatin1Char(' ') + facts.Issuer;
    if (facts.NotBefore.isValid() && facts.NotAfter.isValid())
        details << Translate(QStringLiteral("Valid from %s until %t (UTC)."))
                       .replace(QLatin1String("%s"), facts.NotBefore.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                       .replace(QLatin1String("%t"), facts.NotAfter.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // In the changed case the new fingerprint has already been shown next to the pinned one.
    if (!changed)
        details << Translate(QStringLiteral("Public-key fingerprint:")) + QLatin1Char(' ') + facts.Fingerprint;
    parts << details.join(QLatin1Char('\n'));
    parts << (changed ? Translate(QStringLiteral("Trust the new key for the publishing session \"%s\"?"))
                      : Translate(QStringLiteral("Trust this certificate for the publishing session \"%s\"?")))
                 .replace(QLatin1String("%s"), Session->currentText());
    // "No" is the default button, so a hasty Enter does not trust the key; closing the box without
    // Yes counts as no too.
    return ShowMessageDlgDefault(parts.join(QStringLiteral("\n\n")), mtWarning, mbYesNo, mrNo) == mrYes;
}

// As with certificates, "No" is the default and anything but Yes declines. The run reports consent
// through PlainAgreed, which saves it with the session.
bool TPublishform::AskPlainConnection(const QString &server)
{
    const QString question = Translate(QStringLiteral("The server \"%s\" does not offer encryption: the password and "
                                                      "the files will cross the network in the clear. Publish without "
                                                      "encryption?"))
                                 .replace(QLatin1String("%s"), server);
    return ShowMessageDlgDefault(question, mtWarning, mbYesNo, mrNo) == mrYes;
}

// Reads the controls and not the saved session, so edits count at once for files added next.
TRemotePathOptions TPublishform::remoteOptions() const
{
    return {Localroot->text(), Remoteroot->text(), dirlist->isChecked(), RootCase->isChecked()};
}

// The state doubles as the index of its icon, so the constants must follow the order of the image
// list; one past its end gets no icon. File rows keep found or missing in this role, their child
// rows the transfer mode, so what a value means depends on the row's level.
void TPublishform::setState(QTreeWidgetItem *node, int state)
{
    node->setData(0, kPublishStateRole, state);
    const QList<QIcon> &icons = MainForm.ImageList1();
    node->setIcon(0, state < icons.size() ? icons[state] : QIcon());
}

// Fills the child row anew, creating it the first time and reusing it later so that a file keeps a
// single one. The mode is worked out again too, which drops a choice made by double-click.
void TPublishform::setRemote(QTreeWidgetItem *fileNode)
{
    const QString file = fileNode->text(0);
    QTreeWidgetItem *child = fileNode->childCount() ? fileNode->child(0) : new QTreeWidgetItem(fileNode);
    child->setText(0, MapRemotePath(file, remoteOptions()));
    setState(child, GetTransferMode(MainForm.Ini(), file, std::max(0, Transfertype->checkedId())));
}

// Adds a file together with what the link collector finds from it. Entries that are no existing
// files are passed over in silence, as are those already listed; names with a backslash are
// gathered and reported in one box at the end.
void TPublishform::AddPublishFile(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return;
    TWaitCursor wait;
    TLinkCollectorHost host;
    host.OpenDocumentText = [this](const QString &fileName, QString &text) {
        return OpenDocumentText(MainForm, fileName, text);
    };
    TLinkCollector collector(MainForm.Ini(), host);
    TLinkList links;
    // The level counts one lower for the collector: 0 becomes -1, 1 becomes 0, 3 becomes 2. The
    // file itself enters the list through links like the rest, not separately.
    collector.CollectLinksRecursive(file, Level->value() - 1, links, TLinkList(),
                                    {false, images->isChecked(), multimedia->isChecked(), QString()});
    // With sorting on, each new row would be moved to its place as it is inserted. Both settings
    // are switched back after the loop, and turning sorting on again sorts the list once.
    TreeView1->setUpdatesEnabled(false);
    TreeView1->setSortingEnabled(false);
    QStringList refused;
    for (const QString &entry : links.Lines()) {
        if (!QFileInfo(entry).isFile())
            continue;
        // Compares with SameFile() and not by text, since one file can be reached under different
        // spellings. Rows added earlier in this loop are compared as well, so duplicates within
        // links are caught.
        bool listed = false;
        for (int i = 0; i < TreeView1->topLevelItemCount() && !listed; ++i)
            listed = SameFile(TreeView1->topLevelItem(i)->text(0), entry);
        if (listed)
            continue;
        if (entry.contains(QLatin1Char('\\'))) {
            // Its remote path could not tell the "\" from a folder.
            refused << entry;
            continue;
        }
        auto *node = new QTreeWidgetItem(TreeView1, {entry});
        setState(node, kPublishFileFound);
        setRemote(node);
        node->setExpanded(true);
    }
    TreeView1->setSortingEnabled(true);
    TreeView1->setUpdatesEnabled(true);
    if (!refused.isEmpty())
        MainForm.MessageDlg(Translate(QStringLiteral("These files cannot be published, since their names hold "
                                                     "a backslash:\n%s"))
                                .replace(QLatin1String("%s"), refused.join(QLatin1Char('\n'))),
                            mtWarning, mbOK);
}

// Tag picks the source: 1 the current document, 2 the open tabs, any other value the project.
// There may be no current entry, and AddPublishFile() skips names that have no file on disk.
void TPublishform::addfiles()
{
    if (Tag == 1) {
        if (TEditorEntry *entry = MainForm.CurrentEntry())
            AddPublishFile(entry->FileName);
    } else if (Tag == 2) {
        for (int i = 0; i < MainForm.TabCount(); ++i)
            AddPublishFile(MainForm.TabEntry(i)->FileName);
    } else {
        QStringList list;
        CollectProjectFiles(MainForm.projecttree(), list, false, {});
        for (const QString &file : std::as_const(list))
            AddPublishFile(file);
    }
}

void TPublishform::treeDropped(const QMimeData &data)
{
    // The format merely marks a drag from the project tree. Its data is not read; the files are
    // collected from the tree itself, as in addfiles(). Returning here keeps URLs in the same drag
    // from being handled as well.
    if (data.hasFormat(QString::fromLatin1(kProjectFilesMimeType))) {
        QStringList list;
        CollectProjectFiles(MainForm.projecttree(), list, false, {});
        for (const QString &file : std::as_const(list))
            AddPublishFile(file);
        return;
    }
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            AddPublishFile(url.toLocalFile());
}

// Brings the rows up to date with the disk and the current settings. Walking by index works
// although sorting is on, because the local paths that the rows are sorted by do not change.
void TPublishform::Button3Click()
{
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = TreeView1->topLevelItem(i);
        setState(node, QFileInfo(node->text(0)).isFile() ? kPublishFileFound : kPublishFileMissing);
        setRemote(node);
    }
    Button3->setEnabled(false);
}

void TPublishform::Button6Click()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    // A selected remote path stands for its file, so the whole entry is removed.
    if (node->parent())
        node = node->parent();
    // Taken before the delete, which removes the row and its child from the tree. The row that
    // moves up is selected next: deleting index 1 of 5 selects the new index 1, deleting index 4
    // selects 3, the last one left. This lets the button be pressed repeatedly.
    const int index = TreeView1->indexOfTopLevelItem(node);
    delete node;
    const int count = TreeView1->topLevelItemCount();
    if (count > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(std::min(index, count - 1)));
}

// Switches the mode on the child row alone; double-clicking a file row leaves its state as it is.
void TPublishform::TreeView1DblClick(QTreeWidgetItem *node)
{
    if (!node || !node->parent())
        return;
    setState(node, node->data(0, kPublishStateRole).toInt() == kTransferAscii ? kTransferBinary : kTransferAscii);
}

void TPublishform::LocalrootButtonClick()
{
    QStringList folders;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        const QString file = TreeView1->topLevelItem(i)->text(0);
        // Keeps the closing slash: "/www/img/a.png" gives "/www/img/". A name without a slash
        // gives an empty folder, as lastIndexOf() returns -1.
        const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
        // Folders that differ in case alone count once, in the spelling met first.
        if (!folders.contains(folder, Qt::CaseInsensitive))
            folders << folder;
    }
    const QString guess = GuessLocalRoot(folders, Localroot->text());
    // If the guess is what the field already holds, the listed paths are still right and "Refresh"
    // is left alone.
    if (guess != Localroot->text()) {
        Localroot->setText(guess);
        enableRefresh();
    }
}

TPublishTools::TPublishTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}

// Without a window the pointer is null and the delete does nothing.
TPublishTools::~TPublishTools()
{
    delete FWindow.data();
}

// True means that a run was cut off. Unlike the window's own "Disconnect" button, this quits the
// connection at once and not a second later.
bool TPublishTools::DisconnectPublishing()
{
    if (!FWindow || !FWindow->Run().Running())
        return false;
    FWindow->Run().DisconnectNow();
    return true;
}

// The scope decides in addfiles() which files are taken. A window that is already open keeps its
// list: the new files join it, and those it has are skipped.
void TPublishTools::ShowPublishWindow(int scope)
{
    ShowToolWindowOnce(FWindow, FMainForm.PublishFormOpen(), FMainForm, kPublishPlacement, scope).addfiles();
}

} // namespace orv
