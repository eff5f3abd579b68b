// The project pane's tree: its drags of file nodes, the drops it takes (its own
// nodes, the document-information window's files, files from the desktop), the
// in-place rename and the read-only state; the window's handlers decide.
#pragma once

#include "shell/common/indented_tree_view.h"

#include <QDrag>
#include <functional>

class QMimeData;

namespace orv {

// What a drag over the tree carries, as far as the tree takes it.
enum class TProjectDropKind { None, ProjectNodes, Files, Foreign };

class TProjectTreeView : public THETreeView {
    Q_OBJECT
public:
    explicit TProjectTreeView(QWidget *parent = nullptr);

    // While set, no label can be edited.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    // The file node being dragged out of this tree, or null.
    QTreeWidgetItem *DragNode() const { return FDragNode; }
    // Whether node still hangs in this tree (it may have gone during a drag).
    bool HoldsNode(const QTreeWidgetItem *node) const;
    // Local files of a desktop drop, in order.
    static QStringList DroppedFiles(const QMimeData *data);

    // The handlers; each may be left empty.
    std::function<void(Qt::MouseButton button, const QPoint &pos)> OnMouseDown;
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void()> OnClick, OnDblClick, OnExit;
    // A drag of the tree's own nodes or of another window of the program; source is
    // the widget that started it (null when unknown); true: a drop here is taken.
    std::function<bool(QObject *source, const QPoint &pos)> OnDragOver;
    std::function<void(QObject *source, const QPoint &pos, bool copy)> OnDragDrop;
    std::function<void(const QStringList &fileNames, const QPoint &pos)> OnFilesDropped;
    // The drag of node ended with action, dropped on target (null: none, or outside the program).
    std::function<void(QTreeWidgetItem *node, Qt::DropAction action, QObject *target)> OnEndDrag;
    // A source other than this tree whose drags the tree takes (the information window's list).
    std::function<bool(QObject *source)> IsDragSource;
    // The user ended an in-place edit; text is the new label and may be changed.
    std::function<void(QTreeWidgetItem *node, QString &text)> OnEdited;
    // Runs the drag and tells where it ended; empty: a real drag. Tests fill it.
    std::function<Qt::DropAction(QDrag &drag, QObject *&target)> OnExecDrag;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    friend class TProjectTreeDelegate;
    void labelEdited(const QModelIndex &index, QString &text);
    TProjectDropKind dropKind(const QDropEvent *event) const;
    QTreeWidgetItem *FDragNode = nullptr;
    bool FReadOnly = false;
};

// Takes the project tree's drags on a pane that is no target of its own, and
// drops nothing in: a drop there takes the file out of the project.
class TProjectDragSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The widget (and the viewport of a scroll area) accepts drops and gets the sink.
    void Install(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The drag cursor of a copy: an arrow with a plus.
QPixmap DragPlusCursor();

} // namespace orv
