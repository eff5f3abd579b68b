// The handlers of the panes that are not editors: the file list's texts,
// type-ahead and drops, drops on the folder tree, thumbnails and the message
// list's copy.
#include "shell/window/main_form.h"

#include "platform/message_dlg.h"
#include "shell/common/file_drops.h"
#include "shell/common/file_item_texts.h"
#include "shell/window/file_list_pane.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

namespace orv {

namespace {

const QString kBrowse = QStringLiteral("browse");

} // namespace

// TFileListModel calls this through OnGetItemText for the text of a cell. The column numbers
// follow the order of kColumnCaptions, so the two must change together.
QString TMainForm::FileListVMGetItemInfo(int row, int column) const
{
    if (row < 0 || row >= Listing.Count())
        return QString();
    const TFileObject &file = Listing.Item(row);
    switch (column) {
    case 0: return file.Name;
    case 1: return FileSizeText(file.Size);
    case 2: return FileDateText(file.Date);
    case 3: return file.TypeName;
    // The second argument is true when the read-only bit is clear, so it says that the file can be
    // written.
    case 4: return FileAttributeText(file.Name, !(file.Attr & faReadOnly));
    default: return QString();
    }
}

// Reached from TFileListView::keyboardSearch. Letters typed quickly add up: "r" and then "e"
// search for "re", but after a longer pause the "e" starts a new search.
void TMainForm::FileListKeyPress(const QString &text)
{
    if (FileList->Editing() || text.isEmpty())
        return;
    // The search text starts again after the pause the platform counts as a new word.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FTypeAheadAt > QApplication::keyboardInputInterval())
        FTypeAhead.clear();
    // The time is renewed with each key, so the interval measures the gap between two keys and not
    // the length of the whole word.
    FTypeAheadAt = now;
    FTypeAhead += text.toLower();
    // A negative row means no match. The selection then stays, and so does the collected text,
    // which the next quick key extends.
    const int row = TypeAheadMatch(FTypeAhead, Listing.Count(), [this](int i) { return Listing.GetName(i); });
    if (row < 0)
        return;
    const QModelIndex index = FileListModel->index(row, 0);
    // The Rows flag selects the full width of the row. SelectedRows needs that, because
    // selectedRows(0) counts a row only when all its columns are selected.
    FileList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FileList->scrollTo(index);
}

// Both kinds of drop end here, on the file list and on the folder tree. The target is a folder
// path that the callers have checked for being empty.
void TMainForm::runFileDrop(const QStringList &fileNames, const QString &target, Qt::DropAction action)
{
    if (fileNames.isEmpty() || (action != Qt::CopyAction && action != Qt::MoveAction))
        return;
    // The callback is asked about a target that exists already and returns the button pressed,
    // including the two answers meant for all remaining files.
    const TDropResult result =
        CopyOrMoveFiles(fileNames, target, action == Qt::MoveAction, [this](const QString &existing) {
            return MessageDlg(TranslateFormat(QStringLiteral("\"%s\" exists already. Replace it?"), {existing}),
                              mtConfirmation, mbYes | mbNo | mbYesToAll | mbNoToAll | mbCancel);
        });
    // Errors and Done are tested separately, so a drop that worked for some files both reports the
    // failures and refreshes the list.
    if (!result.Errors.isEmpty())
        MessageDlg(result.Errors.join(u'\n'), mtError, mbOK);
    // With the folder monitor on, the change itself starts the refresh through the FFolderChanged
    // timer, and a second one here would be wasted.
    if (!result.Done.isEmpty() && !FolderMonitorOn)
        DirsChange();
}

// Files dropped on the list go to the folder that is current in the tree, whatever row lies under
// the mouse.
void TMainForm::FileListDDProcessDropped(const QStringList &fileNames, Qt::DropAction action)
{
    const QString target = DirModel->filePath(DirTree->currentIndex());
    if (target.isEmpty())
        return;
    runFileDrop(fileNames, target, action);
}

void TMainForm::DirTreeDDProcessDropped(QDropEvent *event)
{
    const Qt::DropAction action = FileDropAction(event->possibleActions(), event->dropAction());
    const QStringList names = DroppedFileNames(event->mimeData());
    if (names.isEmpty() || action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The drag source is told the action really used, which can differ from the proposed one: a
    // proposed link where copying is possible becomes a copy. accept() keeps this action, while
    // acceptProposedAction() would put the proposed one back.
    event->setDropAction(action);
    event->accept();
    DirTreeFilesDropped(names, event->position().toPoint(), action);
}

void TMainForm::DirTreeFilesDropped(const QStringList &fileNames, const QPoint &pos, Qt::DropAction action)
{
    DirTree->viewport()->update(); // no drop highlight left behind
    if (fileNames.isEmpty())
        return;
    // The position comes from an event of the tree's viewport, and indexAt expects just those
    // coordinates.
    const QModelIndex node = DirTree->indexAt(pos);
    const QString folder = node.isValid() ? DirModel->filePath(node) : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    runFileDrop(fileNames, folder, action);
}

void TMainForm::Thumbnails1Click()
{
    // The flag holds what ShowThumbnailWindow answered, so a click while the window is open does
    // nothing.
    if (ThumbFormOpen)
        return;
    if (!FileFilter.contains(QLatin1String("*.gif"))) {
        const QString filters = QStringLiteral("Filters");
        // The filters are stored under the keys "1", "2" and so on, with their count under "num".
        // An index of 0 therefore stands for no suitable filter and leaves the present one in
        // force.
        const int index = ThumbnailFilterIndex(Ini->ReadInteger(filters, QStringLiteral("num"), 0), [&](int i) {
            return Ini->ReadString(filters, QString::number(i), QString());
        });
        // The last filter that shows every picture stays.
        if (index > 0) {
            FileFilter = Ini->ReadString(filters, QString::number(index), QString());
            // Kept in step with FileFilter, because FileListMouseUp greys out the menu entry with
            // this number.
            FileFilterIndex = index;
            DirsChange();
        }
    }
    ThumbFormOpen = Tools().ShowThumbnailWindow(CurrentDir);
}

// Runs when the current row changes, but passes on the folder and not the row.
void TMainForm::FileListChange()
{
    if (ThumbFormOpen)
        Tools().ImagePreviewFolderChange(CurrentDir);
}

void TMainForm::Copyresulttoclipboard1Click()
{
    const TMessageList *list = FMessageLists.GetMessageList(LowerPC->currentIndex());
    if (!list)
        return;
    // The text is built from the stored message list of the current tab, not from the rows on
    // screen. An empty result leaves the clipboard as it was.
    const QString text = CopyResultText(*list);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TMainForm::LowerPCChanging()
{
    // The old tab's rows go; the new tab fills the list with its own.
    Messages->SetItemCount(0);
}

// Must run after createFileListPane: the selection model connected below exists only once setModel
// has been called, and a later setModel would replace it and lose the connection.
void TMainForm::createPaneHandlers()
{
    // The file list: type-ahead of its own, drops, selection changes for the thumbnails.
    FileList->OnKeyPress = [this](const QString &text) { FileListKeyPress(text); };
    // Setting this also switches drops on, since the view's drag handlers refuse everything while
    // OnFilesDropped is empty.
    FileList->OnFilesDropped = [this](const QStringList &names, Qt::DropAction action) {
        FileListDDProcessDropped(names, action);
    };
    FileList->setAcceptDrops(true);
    FileList->viewport()->setAcceptDrops(true);
    connect(FileList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FileListChange(); });
    Filelistpopup->addSeparator();
    Thumbnails1 = Filelistpopup->addAction(QStringLiteral("Thumbnails..."));
    connect(Thumbnails1, &QAction::triggered, this, [this] { Thumbnails1Click(); });

    Copyresulttoclipboard1 = Msgpopup->addAction(QStringLiteral("Copy result to clipboard"));
    connect(Copyresulttoclipboard1, &QAction::triggered, this, [this] { Copyresulttoclipboard1Click(); });
    connect(LowerPC, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index != LowerPC->currentIndex())
            LowerPCChanging();
    });

    createBrowserButtons();
}

} // namespace orv
