// The left pane's file list: a table model over the main window's listing of the
// selected folder, the list view with its own drag detection and keys, and the
// checks every rename and new folder of the pane goes through.
#pragma once

#include "platform/file_listing.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPoint>
#include <QTreeView>

#include <functional>

class QMimeData;

namespace orv {

// The rows are the listing's records in its order; the texts come from the owner.
class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TFileListModel(TFileListing &listing, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The listing was filled or sorted anew.
    void Reset();

    // A row's column text.
    std::function<QString(int row, int column)> OnGetItemText;
    // A file's image, looked up the first time its row is drawn.
    std::function<int(const QString &fullName)> OnGetImageIndex;
    std::function<QIcon(int imageIndex)> OnGetImage;
    // An in-place rename; true when the file now has the new name.
    std::function<bool(int row, const QString &newName)> OnEdited;

    // The captions, untranslated; the header shows them translated.
    static const char *const kColumnCaptions[5];

private:
    TFileListing &FListing;
};

class TFileListView : public QTreeView {
    Q_OBJECT
public:
    explicit TFileListView(QWidget *parent = nullptr);

    // The selected rows, in row order.
    QList<int> SelectedRows() const;
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

    // A press moved more than 3 pixels with a button down: drag the selection.
    std::function<void()> OnStartDrag;
    // The right button went up where it went down.
    std::function<void(const QPoint &globalPos)> OnRightClick;
    // True when the key was handled.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // Typed text the view would search for; set, the owner searches instead.
    std::function<void(const QString &text)> OnKeyPress;
    // Files dropped on the list, with the copy or move the drop asked for.
    std::function<void(const QStringList &fileNames, Qt::DropAction action)> OnFilesDropped;
    void keyboardSearch(const QString &search) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPoint FPressPos;
    bool FTracking = false, FDragged = false;
};

// Empty when name may become a file's or folder's new name in its folder; else
// the message why not: it holds "/" or NUL, is "." or "..", or is empty.
QString RefusedNameMessage(const QString &name);
// Renames from to the name in the same folder, never over an existing file or
// folder; false with the message on failure.
bool RenameWithoutOverwrite(const QString &from, const QString &newName, QString &error);
// True when the folder lies on a local file system, where the folder monitor runs.
bool IsLocalFileSystem(const QString &folder);
// The local files a drag carries; empty when it carries none.
QStringList DroppedFileNames(const QMimeData *data);
// Copy or move as the drag proposes, else what it allows; IgnoreAction for neither.
Qt::DropAction FileDropAction(Qt::DropActions possible, Qt::DropAction proposed);

} // namespace orv
