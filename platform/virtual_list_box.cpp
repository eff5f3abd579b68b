// The virtual list box on QListView: a model with only a row count and a row
// painter that hands each visible row to the owner.
#include "platform/virtual_list_box.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace orv {

class TVirtualRowModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : count; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void setCount(int newCount)
    {
        if (newCount > count) {
            beginInsertRows(QModelIndex(), count, newCount - 1);
            count = newCount;
            endInsertRows();
        } else if (newCount == 0 && count > 0) {
            beginResetModel();
            count = 0;
            endResetModel();
        } else if (newCount < count) {
            beginRemoveRows(QModelIndex(), newCount, count - 1);
            count = newCount;
            endRemoveRows();
        }
    }

    int count = 0;
};

namespace {

class TVirtualRowPainter : public QAbstractItemDelegate {
public:
    explicit TVirtualRowPainter(TCustomVirtualListBox &box) : QAbstractItemDelegate(&box), box(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        if (!(option.state & QStyle::State_Enabled))
            state |= odDisabled;
        // A row spans the list box's width, whatever width the view laid out.
        const QRect rect(0, option.rect.top(), box.viewport()->width(), option.rect.height());
        box.DrawRow(*painter, index.row(), state, rect);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(1, box.ItemHeight());
    }

    void heightChanged() { emit sizeHintChanged(QModelIndex()); }

private:
    TCustomVirtualListBox &box;
};

} // namespace

TCustomVirtualListBox::TCustomVirtualListBox(QWidget *parent)
    : QListView(parent), FModel(new TVirtualRowModel(this))
{
    setModel(FModel);
    setItemDelegate(new TVirtualRowPainter(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

TCustomVirtualListBox::~TCustomVirtualListBox() = default;

int TCustomVirtualListBox::ItemCount() const
{
    return FModel->count;
}

void TCustomVirtualListBox::SetItemCount(int count)
{
    count = qMax(0, count);
    // A selected row that goes leaves no selection, rather than moving it to another row.
    if (ItemIndex() >= count || currentIndex().row() >= count)
        SetItemIndex(-1);
    FModel->setCount(count);
    // Rows set are rows to show at once, as the item index and top row that follow expect.
    executeDelayedItemsLayout();
    viewport()->update();
}

void TCustomVirtualListBox::SetItemHeight(int height)
{
    if (height <= 0 || height == FItemHeight)
        return;
    FItemHeight = height;
    static_cast<TVirtualRowPainter *>(itemDelegate())->heightChanged();
    // The rows take their new height at once: the view keeps the old one for its
    // uniform rows until it lays them out again.
    doItemsLayout();
    viewport()->update();
}

int TCustomVirtualListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TCustomVirtualListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= FModel->count) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex row = FModel->index(index);
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    scrollTo(row);
}

int TCustomVirtualListBox::TopIndex() const
{
    // The bar's range follows the rows only once the delayed layout has run.
    const_cast<TCustomVirtualListBox *>(this)->executeDelayedItemsLayout();
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void TCustomVirtualListBox::SetTopIndex(int index)
{
    executeDelayedItemsLayout();
    if (index < 0 || index >= FModel->count)
        return;
    scrollTo(FModel->index(index), QAbstractItemView::PositionAtTop);
}

void TCustomVirtualListBox::DrawRow(QPainter &painter, int index, TOwnerDrawState state, const QRect &rect)
{
    const QPalette &pal = palette();
    const bool selected = state & odSelected;
    painter.save();
    painter.setFont(font());
    painter.setBrush(pal.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.fillRect(rect, painter.brush());
    if (OnDrawItem) {
        FCanvas = &painter;
        // The handler may throw; the canvas must not outlive the paint either way.
        struct CanvasReset {
            QPainter *&canvas;
            ~CanvasReset() { canvas = nullptr; }
        } reset{FCanvas};
        OnDrawItem(*this, index, state, rect);
    }
    painter.restore();
    if ((state & odFocused) && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = pal.color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void TCustomVirtualListBox::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        const TVirtualKey vk = VirtualKeyFromQt(event->key(), event->modifiers());
        quint16 key = vk.Key;
        if (key != 0) {
            OnKeyDown(*this, key, vk.Shift);
            if (key == 0) {
                event->accept();
                return;
            }
        }
    }
    // The keys move from the caret row, which is the first one until a row was
    // chosen, also when the list box never had the focus.
    if (!currentIndex().isValid() && FModel->count > 0)
        selectionModel()->setCurrentIndex(FModel->index(0), QItemSelectionModel::NoUpdate);
    QListView::keyPressEvent(event);
}

void TCustomVirtualListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(*this);
}

TVirtualListBox::TVirtualListBox(QWidget *parent)
    : TCustomVirtualListBox(parent)
{
    SetScrollBars(ssBoth);
}

void TVirtualListBox::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    const bool vertical = value == ssVertical || value == ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace orv
