// The project pane's tree: drags of file nodes, the drops it takes, in-place rename.
#include "shell/common/project_tree_view.h"

#include "shell/common/project_tree.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace orv {

// Hands the edited label to the view's handler before the node takes it.
class TProjectTreeDelegate : public QStyledItemDelegate {
public:
    explicit TProjectTreeDelegate(TProjectTreeView &view) : QStyledItemDelegate(&view), FView(view) {}

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        // An editor other than a line edit is written back the stock way, and OnEdited is not
        // called for it.
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // labelEdited gets this local copy by reference, so what the handler leaves in it is what
        // setData stores. Without a handler the typed text goes in unchanged.
        QString text = line->text();
        FView.labelEdited(index, text);
        model->setData(index, text, Qt::EditRole);
    }

private:
    TProjectTreeView &FView;
};

TProjectTreeView::TProjectTreeView(QWidget *parent) : THETreeView(parent)
{
    // The delegate's constructor makes the view its QObject parent, which matters because
    // setItemDelegate itself takes no ownership.
    setItemDelegate(new TProjectTreeDelegate(*this));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The node under the pointer is the target, never the gap between two.
    setDropIndicatorShown(false);
    // A double click is no edit trigger here, which leaves it free for OnDblClick.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// Compares pointers only and never looks into node, so it may be called with a node that was
// deleted in the meantime. The cast is there because the iterator wants a non-const tree; the walk
// changes nothing.
bool TProjectTreeView::HoldsNode(const QTreeWidgetItem *node) const
{
    if (!node)
        return false;
    for (QTreeWidgetItemIterator it(const_cast<TProjectTreeView *>(this)); *it; ++it)
        if (*it == node)
            return true;
    return false;
}

// URLs that are not local files are skipped, so a drop of one web link gives an empty list, which
// dropKind reads as nothing to take.
QStringList TProjectTreeView::DroppedFiles(const QMimeData *data)
{
    QStringList names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    return names;
}

void TProjectTreeView::labelEdited(const QModelIndex &index, QString &text)
{
    if (QTreeWidgetItem *node = itemFromIndex(index); node && OnEdited)
        OnEdited(node, text);
}

// The order of the tests matters. The format alone does not make a drag ours: FDragNode must also
// be set, which holds only while startDrag runs its drag. Foreign comes before Files, so a drag
// from an accepted source that also carries file URLs still goes to OnDragOver and OnDragDrop. The
// kind is worked out anew for each event and not remembered.
TProjectDropKind TProjectTreeView::dropKind(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (FDragNode && data && data->hasFormat(QString::fromLatin1(kProjectFilesMimeType)))
        return TProjectDropKind::ProjectNodes;
    if (IsDragSource && event->source() && event->source() != this && IsDragSource(event->source()))
        return TProjectDropKind::Foreign;
    if (!DroppedFiles(data).isEmpty())
        return TProjectDropKind::Files;
    return TProjectDropKind::None;
}

// Drags the current item, and only when it is a file node (level 2); the offered actions are not
// used. The call returns only after the drag has ended and OnEndDrag has run.
void TProjectTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem *node = currentItem();
    if (!node || Level(node) != 2)
        return;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kProjectFilesMimeType), EncodeProjectFiles({node->text(0)}));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setDragCursor(DragPlusCursor(), Qt::CopyAction);
    // Must be set before the drag runs, since this tree's own enter, move and drop events arrive
    // during it and dropKind asks for the node.
    FDragNode = node;
    QObject *target = nullptr;
    Qt::DropAction action;
    if (OnExecDrag) {
        action = OnExecDrag(*drag, target);
        // This drag never went through exec, so it has to be disposed of here.
        drag->deleteLater();
    } else {
        // exec hands the drag object to Qt, which deletes it later.
        action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        target = drag->target();
    }
    // Cleared before OnEndDrag, so DragNode() is already null inside that handler.
    FDragNode = nullptr;
    // A drop back on the tree was its own drop, which may have moved the node away.
    const auto *widget = qobject_cast<const QWidget *>(target);
    // The target of a drop on the tree is usually its viewport, a child widget, hence the ancestor
    // test.
    const bool backOnTree = widget && (widget == this || isAncestorOf(widget));
    // The handler is told of the end in either case, but gets a null node after a drop on the tree
    // itself or when the node has gone from the tree meanwhile.
    if (OnEndDrag)
        OnEndDrag(!backOnTree && HoldsNode(node) ? node : nullptr, action, target);
}

void TProjectTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    // Taking the enter keeps the window from opening dropped files; a move decides.
    if (dropKind(event) == TProjectDropKind::None) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TProjectTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base scrolls near the edges; whether a drop is taken is ours.
    THETreeView::dragMoveEvent(event);
    const QPoint at = event->position().toPoint();
    bool taken = false;
    switch (dropKind(event)) {
    case TProjectDropKind::ProjectNodes:
        taken = OnDragOver && OnDragOver(this, at);
        // Ctrl means copy here and in dropEvent alike, so the action shown while hovering is the
        // one the drop carries out.
        event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
        break;
    case TProjectDropKind::Foreign:
        taken = OnDragOver && OnDragOver(event->source(), at);
        event->setDropAction(event->proposedAction());
        break;
    case TProjectDropKind::Files: {
        const QTreeWidgetItem *node = itemAt(at);
        // Desktop files need a group or a file under the pointer; the root (level 0) and the empty
        // area refuse them.
        taken = node && Level(node) > 0;
        event->setDropAction(Qt::CopyAction);
        break;
    }
    case TProjectDropKind::None:
        break;
    }
    // The base handler has already accepted or ignored the event by its own rules, so both
    // outcomes are set again here.
    if (taken)
        event->accept();
    else
        event->ignore();
}

void TProjectTreeView::dropEvent(QDropEvent *event)
{
    // The base dropEvent is not called, since it would move items by itself. Its clean-up
    // therefore has to happen here: auto-scroll ends, the dragging state is reset and the viewport
    // is repainted.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    const QPoint at = event->position().toPoint();
    switch (dropKind(event)) {
    case TProjectDropKind::ProjectNodes: {
        const bool copy = event->modifiers() & Qt::ControlModifier;
        if (OnDragDrop)
            OnDragDrop(this, at, copy);
        // Setting the action before accepting makes it the result of the drag's exec, which
        // startDrag passes on to OnEndDrag.
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
        break;
    }
    case TProjectDropKind::Foreign:
        if (OnDragDrop)
            OnDragDrop(event->source(), at, event->dropAction() == Qt::CopyAction);
        event->acceptProposedAction();
        break;
    case TProjectDropKind::Files:
        if (OnFilesDropped)
            OnFilesDropped(DroppedFiles(event->mimeData()), at);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        break;
    case TProjectDropKind::None:
        event->ignore();
        break;
    }
}

// The handler runs before the base, so it still sees the current item and selection from before
// the press.
void TProjectTreeView::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), event->position().toPoint());
    THETreeView::mousePressEvent(event);
}

// Here the base goes first, so OnClick finds the selection settled. A double click ends in a
// release too: press, release, double click, release gives OnClick, OnDblClick, OnClick.
void TProjectTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    THETreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

void TProjectTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    THETreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TProjectTreeView::keyPressEvent(QKeyEvent *event)
{
    // True from the handler means the key is used up: the tree's own navigation and its edit key
    // do not see it.
    if (OnKeyDown && OnKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    THETreeView::keyPressEvent(event);
}

void TProjectTreeView::focusOutEvent(QFocusEvent *event)
{
    THETreeView::focusOutEvent(event);
    // The label editor is part of the tree: editing does not leave it.
    const QWidget *next = QApplication::focusWidget();
    // No focus widget at all, as when the program loses the focus, counts as leaving the tree.
    if (OnExit && !(next && isAncestorOf(next)))
        OnExit();
}

// Nodes become editable only at this point, and the flag stays on afterwards. The read-only test
// must therefore come first, or a node edited once could be edited again in a read-only tree.
// Whether the trigger starts an edit is left to the base.
bool TProjectTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (FReadOnly || !index.isValid())
        return false;
    if (QTreeWidgetItem *node = itemFromIndex(index))
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    return THETreeView::edit(index, trigger, event);
}

void TProjectDragSink::Install(QWidget *widget)
{
    if (!widget)
        return;
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
    // A scroll area receives its drag events at the viewport, so the area and its viewport both
    // need the filter.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
        area->viewport()->setAcceptDrops(true);
        area->viewport()->installEventFilter(this);
    }
}

// Returning true ends the event here, so the widget's own drop code does not see a project drag.
// Drags without the project format return false and reach the widget as usual.
bool TProjectDragSink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // The enter and move events derive from QDropEvent, so one cast serves all three cases.
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData() || !drop->mimeData()->hasFormat(QString::fromLatin1(kProjectFilesMimeType)))
            return false;
        // The accepted move comes back to startDrag as the drag's action, and OnEndDrag then gets
        // the node with this widget as target.
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

QPixmap DragPlusCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(0, 16);
    arrow.lineTo(4, 12);
    arrow.lineTo(7, 19);
    arrow.lineTo(9, 18);
    arrow.lineTo(6, 11);
    arrow.lineTo(11, 11);
    arrow.closeSubpath();
    painter.setPen(Qt::white);
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    // The plus in a box below the arrow's tip.
    const QRect box(14, 18, 11, 11);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    // The box spans x 14 to 24 and y 18 to 28 with its centre at (19, 23), so this line runs from
    // x 17 to 21 and the next from y 21 to 25.
    painter.drawLine(box.left() + 3, box.center().y(), box.right() - 3, box.center().y());
    painter.drawLine(box.center().x(), box.top() + 3, box.center().x(), box.bottom() - 3);
    return pixmap;
}

} // namespace orv
