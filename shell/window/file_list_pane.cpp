// The file list and the folder tree of the left pane: listing, sorting, opening,
// renaming, deleting, new folders, drags, the pop-up menu and the folder monitor.
#include "shell/window/file_list_pane.h"

#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/trash.h"
#include "shell/window/main_form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>

namespace orv {

// ---------------------------------------------------------------------------
// Model and view

const char *const TFileListModel::kColumnCaptions[5] = {"File Name", "Size", "Date", "Type", "Attributes"};

// The model works on the window's own listing and holds no rows itself. Whoever refills or sorts
// the listing must call Reset afterwards, or the view keeps showing rows that no longer match.
TFileListModel::TFileListModel(TFileListing &listing, QObject *parent) : QAbstractTableModel(parent), FListing(listing)
{
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children. Answering 0 for them keeps the tree view
    // a flat table.
    return parent.isValid() ? 0 : FListing.Count();
}

int TFileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    // The listing is refilled before Reset is called, so an index from the earlier state can lie
    // past its end.
    if (!index.isValid() || index.row() >= FListing.Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return OnGetItemText ? OnGetItemText(index.row(), index.column()) : QString();
    // The editor opens with the plain name; the other columns have no value to edit.
    case Qt::EditRole:
        return index.column() == 0 ? FListing.GetName(index.row()) : QVariant();
    case Qt::DecorationRole: {
        if (index.column() != 0 || !OnGetImage)
            return {};
        // Asked only for the rows being drawn: the image is found once, then kept.
        TFileObject &file = FListing.Item(index.row());
        // A negative index means not looked up yet. SystemIconIndex answers 0 or more, and Item
        // gives access to the record itself, so the answer stays with the row until the listing is
        // refilled.
        if (file.ImageIndex < 0 && OnGetImageIndex)
            file.ImageIndex = OnGetImageIndex(FListing.GetFullName(index.row()));
        return OnGetImage(file.ImageIndex);
    }
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    // The captions are stored untranslated and go through Translate at each request.
    if (role == Qt::DisplayRole)
        return Translate(QString::fromLatin1(kColumnCaptions[section]));
    if (role == Qt::TextAlignmentRole && section == 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the name can be edited; setData refuses the other columns as well.
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Called when the in-place editor commits. The work is done by OnEdited, which renames the file on
// disk and updates the record. A result of false means that the old name stays.
bool TFileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !OnEdited)
        return false;
    const QString newName = value.toString();
    // An unchanged name must stop here: RenameWithoutOverwrite would find the file itself under
    // that name and report that it exists already.
    if (newName == FListing.GetName(index.row()))
        return false;
    if (!OnEdited(index.row(), newName))
        return false;
    // The whole row is announced because the Attributes text is built from the name too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 4));
    return true;
}

// Nothing stands between the two calls because the caller has changed the listing already. A reset
// makes the view forget its selection and current row, which is why callers wrap it in
// rememberView and restoreView.
void TFileListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

TFileListView::TFileListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view work out positions from one row's height instead of measuring the rows, which
    // matters in large folders.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double-click is left out of the edit triggers because it opens the selected files.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(false); // drags are detected below, with their own threshold
    header()->setSectionsClickable(true);
    // This only shows the arrow. Qt's own sorting stays off, and a click on a caption goes to
    // FileListColumnClick.
    header()->setSortIndicatorShown(true);
    header()->setStretchLastSection(true);
}

// Gives the rows from top to bottom. Qt does not promise an order for selectedRows, while opening
// follows the list order and renaming takes the first row.
QList<int> TFileListView::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows(0))
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFileListView::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the row under the mouse is already selected when a drag or the
    // pop-up menu asks for the selection.
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        FPressPos = event->position().toPoint();
        // Both buttons are tracked: either can start a drag, and the right one opens the menu if
        // it is released before a drag began.
        FTracking = true;
        FDragged = false;
    }
}

void TFileListView::mouseMoveEvent(QMouseEvent *event)
{
    if (FTracking && (event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        const QPoint d = event->position().toPoint() - FPressPos;
        // Squared distances save the root: more than 9 means more than 3 pixels. A move by (2, 2)
        // gives 8 and is still a click, (3, 1) gives 10 and starts the drag.
        if (!FDragged && d.x() * d.x() + d.y() * d.y() > 9) {
            FDragged = true;
            // Cleared before the callback, because QDrag::exec runs its own event loop and the
            // view may not get the release of the button. The next press sets both flags afresh.
            FTracking = false;
            if (OnStartDrag)
                OnStartDrag();
        }
        // Moves below the threshold are kept from the base class, which would otherwise extend the
        // selection along the way.
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void TFileListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the flag is cleared. It is false when the press turned into a drag, so no menu
    // opens after one.
    const bool click = FTracking && !FDragged;
    FTracking = false;
    QTreeView::mouseReleaseEvent(event);
    // Comes after the base class has handled the release, so the menu opens with the selection
    // settled.
    if (click && event->button() == Qt::RightButton && OnRightClick)
        OnRightClick(event->globalPosition().toPoint());
}

void TFileListView::keyPressEvent(QKeyEvent *event)
{
    // OnKeyDown sees a key first, and true means it has been used up. While a name is being edited
    // it is passed over, so that Enter or Delete reach the editing and do not open or delete
    // files.
    if (!Editing() && OnKeyDown && OnKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Qt calls this with the text typed into the list. The override puts FileListKeyPress in the place
// of Qt's own search, which remains for a view without a handler.
void TFileListView::keyboardSearch(const QString &search)
{
    if (OnKeyPress)
        OnKeyPress(search);
    else
        QTreeView::keyboardSearch(search);
}

void TFileListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering uses the same test as moving. If the enter event is refused, Qt sends no moves and
    // no drop to the widget.
    dragMoveEvent(event);
}

void TFileListView::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = FileDropAction(event->possibleActions(), event->proposedAction());
    // The same three conditions as in dropEvent, so the mouse pointer promises just what a drop
    // will do. A drag that holds no local file, such as a web address, is refused.
    if (!OnFilesDropped || action == Qt::IgnoreAction || DroppedFileNames(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TFileListView::dropEvent(QDropEvent *event)
{
    const Qt::DropAction action = FileDropAction(event->possibleActions(), event->dropAction());
    const QStringList names = DroppedFileNames(event->mimeData());
    if (!OnFilesDropped || action == Qt::IgnoreAction || names.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    // The event is answered before the handler runs, because runFileDrop can stop at a message
    // box.
    event->accept();
    OnFilesDropped(names, action);
}

// Shared by the file list and the folder tree. Addresses that are not local files are left out, so
// a mixed drag gives its local part, and missing data gives an empty list.
QStringList DroppedFileNames(const QMimeData *data)
{
    QStringList names;
    if (!data)
        return names;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    return names;
}

// Reduces a drag to copy, move or nothing. A proposed link becomes a copy when copying is
// possible, otherwise a move; when only a link is possible the result is IgnoreAction, which
// callers treat as a refusal.
Qt::DropAction FileDropAction(Qt::DropActions possible, Qt::DropAction proposed)
{
    if (proposed == Qt::CopyAction || proposed == Qt::MoveAction)
        return proposed;
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    return possible & Qt::MoveAction ? Qt::MoveAction : Qt::IgnoreAction;
}

// ---------------------------------------------------------------------------
// Names and renames

QString RefusedNameMessage(const QString &name)
{
    // An empty result means that the name is accepted; the callers test for that.
    if (name.isEmpty())
        return Translate(QStringLiteral("Please enter a name."));
    // A slash would place the item in another folder, a zero character would cut the name short in
    // the system call, and the two dot names stand for the folder itself and its parent.
    if (name.contains(u'/') || name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return TranslateFormat(QStringLiteral("\"%s\" is not a valid file name."), {name});
    return QString();
}

// Takes a full path and a bare new name, so the item stays in its folder: "/a/b.txt" with "c.txt"
// gives "/a/c.txt". On success error is left empty, otherwise it holds the text to show. Files and
// folders both come through here.
bool RenameWithoutOverwrite(const QString &from, const QString &newName, QString &error)
{
    error = RefusedNameMessage(newName);
    if (!error.isEmpty())
        return false;
    const QString to = QFileInfo(from).absolutePath() + u'/' + newName;
    // Sets the message and returns false in one step, for the test beforehand and for the kernel's
    // own refusal.
    const auto exists = [&] {
        error = TranslateFormat(QStringLiteral("A file or folder named \"%s\" exists already."), {newName});
        return false;
    };
    // exists() follows links, so a link whose target is gone counts as missing. The second test
    // finds it, and its name is taken all the same.
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return exists();
    // The encoded names need variables of their own: the pointers passed to the system call are
    // valid only as long as these arrays live.
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    // The kernel refuses an existing target itself, so no file appearing meanwhile is replaced.
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // The target appeared after the test above, so the user gets the same message as for one found
    // there.
    if (errno == EEXIST)
        return exists();
    // These codes mean that the file system does not support the no-replace flag or that the
    // kernel lacks the call. QFile::rename is the fallback, as it also refuses a target that
    // exists.
    if (errno == EINVAL || errno == ENOSYS) {
        if (QFile::rename(from, to))
            return true;
    }
    error = TranslateFormat(QStringLiteral("Could not rename \"%s\": %s"),
                            {QFileInfo(from).fileName(), QString::fromLocal8Bit(std::strerror(errno))});
    return false;
}

// Decides whether the folder monitor can be relied on, since changes made by other machines on a
// network share are not reported here. A folder whose storage cannot be determined counts as not
// local.
bool IsLocalFileSystem(const QString &folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return false;
    const QByteArray type = storage.fileSystemType();
    // This is a list of exceptions: a type not named here counts as local. The prefix test covers
    // the variants of smb.
    return !(type == "nfs" || type == "nfs4" || type == "cifs" || type.startsWith("smb") || type == "fuse.sshfs" ||
             type == "9p");
}

// ---------------------------------------------------------------------------
// The main window's side

namespace {

// What the user sees of the list, by record name, so that a new order or a
// refresh of the same folder keeps it.
struct TFileListViewState {
    int HScroll = 0, VScroll = 0;
    // Kept apart from Selected, because the row with the focus need not be a selected one. Empty
    // when there is no current row.
    QString Focused;
    QSet<QString> Selected;
};

// Must run before the listing is refilled or sorted, because it turns the view's row numbers into
// names through the listing.
TFileListViewState rememberView(const TMainForm &form)
{
    TFileListViewState state;
    state.HScroll = form.FileList->horizontalScrollBar()->value();
    state.VScroll = form.FileList->verticalScrollBar()->value();
    const QModelIndex current = form.FileList->currentIndex();
    if (current.isValid() && current.row() < form.Listing.Count())
        state.Focused = form.Listing.GetName(current.row());
    for (int row : form.FileList->SelectedRows())
        if (row < form.Listing.Count())
            state.Selected.insert(form.Listing.GetName(row));
    return state;
}

// The counterpart of rememberView, to be called after Reset. Names that are gone from the listing
// simply drop out, and rows that moved are found again by name.
void restoreView(TMainForm &form, const TFileListViewState &state)
{
    QItemSelection selection;
    int focusRow = -1;
    for (int row = 0; row < form.Listing.Count(); ++row) {
        const QString &name = form.Listing.Item(row).Name;
        // Columns 0 to 4 are selected together, since a partly selected row would be missing from
        // SelectedRows.
        if (state.Selected.contains(name))
            selection.select(form.FileListModel->index(row, 0), form.FileListModel->index(row, 4));
        if (name == state.Focused)
            focusRow = row;
    }
    // NoUpdate moves the focus without touching the selection, which the next step replaces as a
    // whole.
    if (focusRow >= 0)
        form.FileList->selectionModel()->setCurrentIndex(form.FileListModel->index(focusRow, 0),
                                                         QItemSelectionModel::NoUpdate);
    form.FileList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The scroll positions come last, because changing the current row can scroll the view. A
    // value beyond the end of a list that became shorter is limited by the scroll bar.
    form.FileList->horizontalScrollBar()->setValue(state.HScroll);
    form.FileList->verticalScrollBar()->setValue(state.VScroll);
}

// The folder tree's mouse, keys and drags, which the tree view itself does not hand out.
class TDirTreeEvents : public QObject {
public:
    // The window is the parent, so it owns the filter, and eventFilter finds it again through
    // parent().
    explicit TDirTreeEvents(TMainForm &form) : QObject(&form) {}

    // True ends an event here, false hands it on to the tree.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While the window is being destroyed it is no main window any more: leave the events alone.
        auto *owner = qobject_cast<TMainForm *>(parent());
        if (!owner)
            return false;
        TMainForm &form = *owner;
        QTreeView *tree = form.DirTree;
        // Keys arrive at the tree itself, while mouse and drag events arrive at its viewport. That
        // is why the filter is installed on both.
        if (watched == tree && event->type() == QEvent::KeyPress)
            return form.DirTreeKeyDown(static_cast<QKeyEvent *>(event)->key(),
                                       static_cast<QKeyEvent *>(event)->modifiers());
        if (watched != tree->viewport())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Other buttons keep the tree's normal behaviour. The right one is handled here
            // completely, so the tree does not see that press.
            if (mouse->button() != Qt::RightButton)
                return false;
            form.DirTreeMouseDown(mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const Qt::DropAction action = form.DirTreeDDDragOver(drag->position().toPoint(), drag->possibleActions(),
                                                                 drag->proposedAction());
            if (action == Qt::IgnoreAction) {
                drag->ignore();
            } else {
                drag->setDropAction(action);
                drag->accept();
            }
            // The event is used up even when it was refused, so that the tree's own drag handling
            // does not answer it differently.
            return true;
        }
        // Whether the drop is accepted is settled inside the called method; here it only has to be
        // kept from the tree.
        case QEvent::Drop:
            form.DirTreeDDProcessDropped(static_cast<QDropEvent *>(event));
            return true;
        default:
            return false;
        }
    }
};

} // namespace

// Needs the folder tree to exist already, because the event filter and the drop settings below are
// applied to it. The model gets its callbacks before the view gets the model, so the first drawing
// already finds texts and images.
void TMainForm::createFileListPane(QWidget *parent)
{
    FileList = new TFileListView(parent);
    FileListModel = new TFileListModel(Listing, FileList);
    FileListModel->OnGetItemText = [this](int row, int column) { return FileListVMGetItemInfo(row, column); };
    FileListModel->OnGetImageIndex = [this](const QString &name) { return SystemIconIndex(name); };
    // value() gives an empty icon for an index outside the list instead of failing.
    FileListModel->OnGetImage = [this](int index) { return FSystemIcons.value(index); };
    FileListModel->OnEdited = [this](int row, const QString &newName) { return FileListEdited(row, newName); };
    FileList->setModel(FileListModel);
    FileList->header()->setSortIndicator(0, Qt::AscendingOrder);
    const int widths[] = {120, 40, 120, 140, 60};
    for (int c = 0; c < 5; ++c)
        FileList->setColumnWidth(c, widths[c]);
    connect(FileList->header(), &QHeaderView::sectionClicked, this, [this](int column) { FileListColumnClick(column); });
    // The index under the mouse is not used: a double-click opens the whole selection, just as
    // Enter does.
    connect(FileList, &QAbstractItemView::doubleClicked, this, [this] { FileListDblClick(); });
    FileList->OnKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return FileListKeyDown(key, modifiers); };
    FileList->OnRightClick = [this](const QPoint &at) { FileListMouseUp(FileList, at); };
    FileList->OnStartDrag = [this] { startFileDrag(); };

    auto *events = new TDirTreeEvents(*this);
    DirTree->installEventFilter(events);
    DirTree->viewport()->installEventFilter(events);
    DirTree->setAcceptDrops(true);
    DirTree->viewport()->setAcceptDrops(true);

    DiskChangeNotifyEx1 = new QFileSystemWatcher(this);
    // A burst of changes (a copy of many files) gives one refresh.
    FFolderChanged = new QTimer(this);
    FFolderChanged->setSingleShot(true);
    // start() on a running timer begins the interval again, so the refresh comes 150 ms after the
    // last change. Changes at 0, 100 and 200 ms give one refresh at 350 ms.
    FFolderChanged->setInterval(150);
    connect(FFolderChanged, &QTimer::timeout, this, [this] { DiskChangeNotifyEx1Change(); });
    // qOverload<> picks the start() without an argument, which keeps the interval set above.
    connect(DiskChangeNotifyEx1, &QFileSystemWatcher::directoryChanged, FFolderChanged, qOverload<>(&QTimer::start));
    connect(DiskChangeNotifyEx1, &QFileSystemWatcher::fileChanged, FFolderChanged, qOverload<>(&QTimer::start));
}

void TMainForm::createFileListMenu()
{
    // Its visibility also records which pane opened the menu: FileListMouseUp hides it for the
    // folder tree, and Rename2Click reads it to choose between a file and a folder.
    OpenInOrvane1 = Filelistpopup->addAction(QStringLiteral("Open in Orvane HTML"));
    connect(OpenInOrvane1, &QAction::triggered, this, [this] { FileListDblClick(); });
    Rename2 = Filelistpopup->addAction(QStringLiteral("Rename"));
    connect(Rename2, &QAction::triggered, this, [this] { Rename2Click(); });
    QAction *newFolder = Filelistpopup->addAction(QStringLiteral("New Folder..."));
    connect(newFolder, &QAction::triggered, this, [this] { NewFolder1Click(); });
    // Stays empty here; FileListMouseUp fills it each time before the menu opens.
    Filter1 = Filelistpopup->addMenu(QStringLiteral("Filter"));
    Filelistpopup->addSeparator();
    addCommand(Filelistpopup, 41, QStringLiteral("&Refresh"));
}

// The one place where the list is read again, after a change of folder, filter or content. The
// order counts: remember the view, fill, sort, reset, restore the view, then set the watches for
// the new rows.
void TMainForm::DirsChange()
{
    // Calls that come before createFileListPane has made the model have nothing to refresh.
    if (!FileListModel)
        return;
    // When the tree has no current folder the last one stays in use, so a refresh still has
    // something to list.
    CurrentDir = DirModel->filePath(DirTree->currentIndex()).isEmpty() ? CurrentDir
                                                                        : DirModel->filePath(DirTree->currentIndex());
    // A refresh of the same folder (the monitor, a rename) keeps selection and scroll position.
    const bool sameFolder = Listing.Dir == CurrentDir;
    // Taken while the view's rows still match the records. After a change of folder nothing is
    // restored, so names that happen to occur in both folders do not become selected.
    const TFileListViewState view = sameFolder ? rememberView(*this) : TFileListViewState();
    ListingCount = Listing.Fill(CurrentDir, FileFilter);
    Listing.SortBy(FileListSortKey, FileListSortAscending);
    FileListModel->Reset();
    if (sameFolder)
        restoreView(*this, view);

    // The monitor: off, pointed at the folder, on again only on a local file system.
    if (!DiskChangeNotifyEx1->files().isEmpty())
        DiskChangeNotifyEx1->removePaths(DiskChangeNotifyEx1->files());
    // Qt prints a warning when removePaths gets an empty list, hence the test.
    if (!DiskChangeNotifyEx1->directories().isEmpty())
        DiskChangeNotifyEx1->removePaths(DiskChangeNotifyEx1->directories());
    // Other methods read this flag: after a drop, a deletion or a rename they refresh the list
    // themselves only while it is false.
    FolderMonitorOn = QFileInfo(CurrentDir).isDir() && IsLocalFileSystem(CurrentDir);
    if (FolderMonitorOn) {
        // The folder reports added, removed and renamed files; each watched file its own
        // writes. Watches are a shared, limited resource: a huge folder watches its first files only.
        constexpr int kMaxWatchedFiles = 5000;
        // In a folder of 6000 files the watcher gets 5001 paths: the folder and the first 5000
        // files in the present sort order. Files added later get their watch with the refresh that
        // their arrival causes.
        QStringList paths{CurrentDir};
        for (int i = 0; i < Listing.Count() && i < kMaxWatchedFiles; ++i)
            paths << Listing.GetFullName(i);
        DiskChangeNotifyEx1->addPaths(paths);
    }
}

// Tells whether a path may become the current folder. The arrow keys and the right mouse button
// ask it before they move the current node.
bool TMainForm::DirTreeChanging(const QString &path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Refreshes the list and also tells an open thumbnail window. Unlike DirsChange, it does nothing
// when the tree has no current folder.
void TMainForm::DirTreeChange()
{
    const QString path = DirModel->filePath(DirTree->currentIndex());
    if (path.isEmpty())
        return;
    DirsChange();
    if (ThumbFormOpen)
        Tools().ImagePreviewFolderChange(path);
}

void TMainForm::DiskChangeNotifyEx1Change()
{
    // Goes through DirTreeChange rather than straight to DirsChange, so that an open thumbnail
    // window learns of the change too.
    DirTreeChange();
}

void TMainForm::FileListColumnClick(int column)
{
    // Attributes, column 4, cannot be sorted by. The header has moved its arrow with the click, so
    // the arrow is put back; sort keys count from 1 and columns from 0, hence the subtraction.
    if (column < 0 || column > 3) {
        FileList->header()->setSortIndicator(FileListSortKey - 1,
                                             FileListSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;
    }
    // Selection, focus and scroll position stay with the records, wherever they sort to.
    const TFileListViewState view = rememberView(*this);
    // The direction turns with every sorting click, even on a different column. From ascending by
    // name, a click on Size (column 1) gives key 2 and descending.
    FileListSortAscending = !FileListSortAscending;
    FileListSortKey = column + 1;
    Listing.SortBy(FileListSortKey, FileListSortAscending);
    FileListModel->Reset();
    restoreView(*this, view);
    // Set explicitly, because the header picks an arrow of its own on a click, which need not
    // agree with FileListSortAscending.
    FileList->header()->setSortIndicator(column, FileListSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TMainForm::FileListDblClick()
{
    const QList<int> rows = FileList->SelectedRows();
    QStringList names;
    // The names are collected before the first file is opened, so rows that shift in the meantime
    // do not matter.
    for (int row : rows)
        names << Listing.GetFullName(row);
    // The third argument is true for all files but the last: three files give true, true, false.
    for (int i = 0; i < names.size(); ++i)
        OpenFile(names[i], false, i + 1 < names.size(), false);
}

QStringList TMainForm::SelectedFileNames() const
{
    QStringList names;
    for (int row : FileList->SelectedRows())
        names << Listing.GetFullName(row);
    return names;
}

// Returns true for the keys it uses, and keyPressEvent then keeps them from the view. Shift with
// Delete skips the trash.
bool TMainForm::FileListKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete) {
        deleteFiles(SelectedFileNames(), modifiers & Qt::ShiftModifier);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        FileListDblClick();
        return true;
    }
    return false;
}

bool TMainForm::DirTreeKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete) {
        const QString folder = DirModel->filePath(DirTree->currentIndex());
        // The root folder is not offered for deletion. The key still counts as used, so the tree
        // does not react to it either.
        if (!folder.isEmpty() && folder != QLatin1String("/"))
            deleteFiles({folder}, modifiers & Qt::ShiftModifier);
        return true;
    }
    // With a modifier held the key goes to the tree unchanged.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        // Steps over rows that are not existing folders; with none, the tree moves itself.
        for (QModelIndex node = AdjacentNode(DirTree->currentIndex(), key == Qt::Key_Up); node.isValid();
             node = AdjacentNode(node, key == Qt::Key_Up)) {
            if (DirTreeChanging(DirModel->filePath(node))) {
                DirTree->setCurrentIndex(node);
                return true;
            }
        }
    }
    // False lets the tree treat the key itself, also when the search reached the end without
    // finding a folder.
    return false;
}

// The neighbour is the next row on screen, which can be a child or a parent's sibling depending on
// what is expanded.
QModelIndex TMainForm::AdjacentNode(const QModelIndex &node, bool previous) const
{
    return previous ? DirTree->indexAbove(node) : DirTree->indexBelow(node);
}

// Asks once for the whole set, then tries each item on its own, so a failure does not stop the
// rest. Names that failed are reported together at the end.
void TMainForm::deleteFiles(const QStringList &names, bool permanently)
{
    if (names.isEmpty())
        return;
    const QString question =
        names.size() == 1
            ? TranslateFormat(permanently ? QStringLiteral("Delete \"%s\" for good?")
                                          : QStringLiteral("Move \"%s\" to the trash?"),
                              {QFileInfo(names[0]).fileName()})
            : TranslateFormat(permanently ? QStringLiteral("Delete these %d items for good?")
                                          : QStringLiteral("Move these %d items to the trash?"),
                              {int(names.size())});
    // Any answer but Yes, including closing the box, leaves the files alone.
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
        return;
    QStringList failed;
    for (const QString &name : names) {
        const QFileInfo info(name);
        bool ok = false;
        QString reason;
        // isDir() follows links, so for permanent deletion a link to a folder must be told apart:
        // only the link is removed, while removeRecursively is kept for real folders and would
        // otherwise empty the one it points to.
        if (!permanently)
            ok = MoveToTrash(name, reason);
        else if (info.isDir() && !info.isSymLink())
            ok = QDir(name).removeRecursively();
        else
            ok = QFile::remove(name);
        if (!ok)
            failed << info.fileName();
    }
    if (!failed.isEmpty())
        MessageDlg(TranslateFormat(QStringLiteral("Could not delete: %s"), {failed.join(QStringLiteral(", "))}),
                   mtError, mbOK);
    if (!FolderMonitorOn)
        DirTreeChange();
}

// The model's OnEdited. It returns true only after the file has been renamed on disk, and setData
// then announces the row.
bool TMainForm::FileListEdited(int row, const QString &newName)
{
    if (row < 0 || row >= Listing.Count())
        return false;
    QString error;
    if (!RenameWithoutOverwrite(Listing.GetFullName(row), newName, error)) {
        // After the editor has closed: a box over an open editor would commit it again.
        QTimer::singleShot(0, this, [this, error] { MessageDlg(error, mtError, mbOK); });
        return false;
    }
    // The record takes the new name at once, before a refresh. rememberView works by name, so the
    // renamed row also keeps its selection when the listing is filled again.
    Listing.Item(row).Name = newName;
    // Put off until setData has returned: the refresh resets the model, which must not happen
    // while the editor's commit is still running and the change has yet to be announced.
    if (!FolderMonitorOn)
        QTimer::singleShot(0, this, [this] { DirTreeChange(); });
    return true;
}

void TMainForm::Rename2Click()
{
    // The menu entry is hidden when the menu was opened on the folder tree, so this tells which
    // pane is meant.
    if (OpenInOrvane1->isVisible()) {
        const QList<int> rows = FileList->SelectedRows();
        if (rows.isEmpty())
            return;
        FileList->setFocus();
        // With several rows selected, the topmost is the one renamed. The editor that opens on it
        // ends in setData and FileListEdited.
        FileList->setCurrentIndex(FileListModel->index(rows.first(), 0));
        FileList->edit(FileListModel->index(rows.first(), 0));
        return;
    }
    // A folder is renamed through the same checks as a file, asked in a box.
    const QString folder = DirModel->filePath(DirTree->currentIndex());
    // The root folder has no name that could be changed.
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return;
    QString value = QFileInfo(folder).fileName();
    if (!inputQuery(Translate(QStringLiteral("Rename")), Translate(QStringLiteral("New folder name")), value))
        return;
    QString error;
    if (!RenameWithoutOverwrite(folder, value, error)) {
        MessageDlg(error, mtError, mbOK);
        return;
    }
    // The old path is gone after the rename, so the folder is selected again under its new one.
    selectDirTreeFolder(QFileInfo(folder).absolutePath() + u'/' + value);
}

// OnInputQuery, when set, answers in place of the dialog. value holds the suggestion on entry and
// the answer on return; a cancelled dialog leaves it empty, so callers must not use it after
// false.
bool TMainForm::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    if (OnInputQuery)
        return OnInputQuery(caption, prompt, value);
    bool ok = false;
    value = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    return ok;
}

void TMainForm::NewFolder1Click()
{
    QString name;
    if (!inputQuery(Translate(QStringLiteral("Create a new folder")), Translate(QStringLiteral("New folder name")), name))
        return;
    // The steps are chained through error: the first one that sets it keeps the later ones from
    // running, and mkdir is reached only with an accepted and free name.
    QString error = RefusedNameMessage(name);
    const QString path = QDir(CurrentDir).filePath(name);
    if (error.isEmpty() && (QFileInfo(path).exists() || QFileInfo(path).isSymLink()))
        error = TranslateFormat(QStringLiteral("A file or folder named \"%s\" exists already."), {name});
    if (error.isEmpty() && !QDir(CurrentDir).mkdir(name))
        error = TranslateFormat(QStringLiteral("Could not create the folder \"%s\"."), {name});
    if (!error.isEmpty())
        MessageDlg(error, mtError, mbOK);
}

// Opens the one pop-up menu for both panes. The entries are first put back to their full state,
// because the previous opening may have hidden or disabled some, and are then cut down for the
// sender.
void TMainForm::FileListMouseUp(QWidget *sender, const QPoint &globalPos)
{
    OpenInOrvane1->setVisible(true);
    OpenInOrvane1->setEnabled(true);
    Rename2->setEnabled(true);
    // Clearing deletes the old entries with their connections. The menu is built anew so that it
    // shows the filters as they are stored now.
    Filter1->clear();
    const int count = Ini->ReadInteger(QStringLiteral("Filters"), QStringLiteral("num"), 0);
    // The numbering starts at 1, as in the settings: key "1" of FiltersDesc gives the description
    // and key "1" of Filters the pattern shown in brackets after it.
    for (int i = 1; i <= count; ++i) {
        const QString caption = Ini->ReadString(QStringLiteral("FiltersDesc"), QString::number(i), QString()) +
                                QStringLiteral(" (") +
                                Ini->ReadString(QStringLiteral("Filters"), QString::number(i), QString()) +
                                QLatin1Char(')');
        QAction *item = Filter1->addAction(caption);
        // The number travels with the entry, and OneFilterClick uses it to read the pattern.
        item->setData(i);
        // The filter in force cannot be chosen again.
        item->setEnabled(i != FileFilterIndex);
        connect(item, &QAction::triggered, this, [this, item] { OneFilterClick(item); });
    }
    if (sender == FileList) {
        if (FileList->SelectedRows().isEmpty()) {
            OpenInOrvane1->setEnabled(false);
            Rename2->setEnabled(false);
        }
    } else {
        OpenInOrvane1->setVisible(false);
        if (!DirTree->currentIndex().isValid())
            Rename2->setEnabled(false);
    }
    // popup() returns at once, so the chosen command runs later from its own signal.
    Filelistpopup->popup(globalPos);
}

void TMainForm::DirTreeMouseDown(const QPoint &pos, const QPoint &globalPos)
{
    const QModelIndex node = DirTree->indexAt(pos);
    // The clicked folder becomes current before the menu opens, because the commands work on the
    // tree's current node and not on the mouse position. A click beside the folders leaves the
    // current node as it is.
    if (node.isValid() && DirTreeChanging(DirModel->filePath(node)))
        DirTree->setCurrentIndex(node);
    FileListMouseUp(DirTree, globalPos);
}

void TMainForm::OneFilterClick(QAction *item)
{
    const int i = item->data().toInt();
    FileFilter = Ini->ReadString(QStringLiteral("Filters"), QString::number(i), QString());
    FileFilterIndex = i;
    // The folder stays the same, so files that pass the new filter too keep their selection.
    DirsChange();
}

void TMainForm::fillReopenMenu()
{
    Reopen1->clear();
    for (int i = 0; i < RecentFiles.size(); ++i) {
        const QString name = RecentFiles[i];
        // The first nine files get the keys 1 to 9, the tenth gets 0, and the eleventh 1 again.
        // The name is filled in last, so a percent sign in it is not taken for a placeholder.
        QAction *item = Reopen1->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(name));
        // The name is copied into the handler, since the list of recent files can change before
        // the click.
        connect(item, &QAction::triggered, this, [this, name] { MRUManagerClick(name); });
    }
}

// A file that opens also has its folder selected in the tree; one that cannot be opened is dropped
// from the recent files.
void TMainForm::MRUManagerClick(const QString &fileName)
{
    if (OpenFile(fileName, false, false, false))
        selectDirTreeFolder(QFileInfo(fileName).absolutePath());
    else
        RecentFiles.removeAll(fileName);
}

// Returns a position in FSystemIcons. Icons are only appended here, so numbers already kept in the
// records stay valid.
int TMainForm::SystemIconIndex(const QString &fileName)
{
    // One image per type: the provider is asked once for each extension.
    const QFileInfo info(fileName);
    // Lower case lets "A.TXT" and "b.txt" share an image, and files without an extension share the
    // entry of the empty type.
    const QString type = info.suffix().toLower();
    const auto known = FSystemIconOfType.constFind(type);
    if (known != FSystemIconOfType.constEnd())
        return *known;
    static const QFileIconProvider provider;
    const QIcon icon = provider.icon(info);
    if (icon.isNull()) {
        // The failure is remembered as well, so the provider is not asked again for this type.
        FSystemIconOfType.insert(type, 0);
        return 0;
    }
    FSystemIcons << icon;
    const int index = int(FSystemIcons.size()) - 1;
    FSystemIconOfType.insert(type, index);
    return index;
}

void TMainForm::AutoScrollDirTree(int x, int y)
{
    // The height of one text line serves as the width of the edge zone on all four sides.
    const int h = QFontMetrics(DirTree->font()).height();
    QScrollBar *vertical = DirTree->verticalScrollBar();
    QScrollBar *horizontal = DirTree->horizontalScrollBar();
    const int vExtra = vertical->maximum() > vertical->minimum() ? 16 : 0;
    const int hExtra = horizontal->maximum() > horizontal->minimum() ? 16 : 0;
    // One step per call, and the calls come with the drag's move events. The vertical and
    // horizontal tests are independent, so a corner scrolls both ways.
    if (y < h)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > DirTree->height() - h - vExtra)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (x < h)
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (x > DirTree->width() - h - hExtra)
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

Qt::DropAction TMainForm::DirTreeDDDragOver(const QPoint &pos, Qt::DropActions possible, Qt::DropAction proposed)
{
    // Scrolling comes first, so the node is looked up in the row that lies under the mouse
    // afterwards.
    AutoScrollDirTree(pos.x(), pos.y());
    const QModelIndex node = DirTree->indexAt(pos);
    // Empty space and nodes that are not existing folders refuse the drag, which the event filter
    // passes on to the drag source.
    if (!node.isValid() || !QFileInfo(DirModel->filePath(node)).isDir())
        return Qt::IgnoreAction;
    return FileDropAction(possible, proposed);
}

// Called by the view once the mouse has passed the threshold. OnFileDrag, when set, takes the
// names in place of a real drag.
void TMainForm::startFileDrag()
{
    const QStringList names = SelectedFileNames();
    if (names.isEmpty())
        return;
    if (OnFileDrag) {
        OnFileDrag(names);
        return;
    }
    QList<QUrl> urls;
    for (const QString &name : names)
        urls << QUrl::fromLocalFile(name);
    auto *data = new QMimeData;
    data->setUrls(urls);
    auto *drag = new QDrag(FileList);
    // The drag takes over the data object, and Qt disposes of the drag itself after it ends, so
    // neither is deleted here.
    drag->setMimeData(data);
    // Blocks until the drop or a cancel. Copying is the default; the receiver may choose a move or
    // a link instead.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

} // namespace orv
