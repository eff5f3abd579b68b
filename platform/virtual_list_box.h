// A list box that stores no rows: it knows only how many it has, all of one
// height, and asks its owner to draw each row it shows.
//
// The selection, the keys (arrows, Page Up and Down, Home, End, also when sent
// to it from another control) and scrolling behave as in a list box. A larger
// item count appends rows and a smaller one drops rows from the end; the
// selection and the top row stay where they are.
#pragma once

#include "platform/key_table.h"

#include <QListView>

#include <functional>

class QPainter;

namespace orv {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// How a row is to be drawn.
using TOwnerDrawState = quint16;
constexpr TOwnerDrawState odSelected = 0x0001;
constexpr TOwnerDrawState odDisabled = 0x0004;
constexpr TOwnerDrawState odFocused = 0x0010;

class TVirtualRowModel;

class TCustomVirtualListBox : public QListView {
    Q_OBJECT
public:
    explicit TCustomVirtualListBox(QWidget *parent = nullptr);
    ~TCustomVirtualListBox() override;

    int ItemCount() const;
    // Negative counts count as 0. The visible rows are drawn again, also when the
    // count is unchanged, so a caller whose lines changed calls this to show them.
    void SetItemCount(int count);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    // The selected row, -1 for none. Setting it scrolls the row into view.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The first row shown.
    int TopIndex() const;
    void SetTopIndex(int index);

    // The painter of the row being drawn, with the row's colours set as brush
    // (background) and pen (text); null outside OnDrawItem.
    QPainter *Canvas() const { return FCanvas; }

    // Draws row Index in Rect. Without a handler the row is only filled with its
    // background.
    std::function<void(TCustomVirtualListBox &sender, int index, TOwnerDrawState state, const QRect &rect)> OnDrawItem;
    std::function<void(TCustomVirtualListBox &sender)> OnDblClick;
    // Setting key to 0 keeps the list box from handling the key.
    std::function<void(TCustomVirtualListBox &sender, quint16 &key, TShiftState shift)> OnKeyDown;

    // Used by the row painter.
    void DrawRow(QPainter &painter, int index, TOwnerDrawState state, const QRect &rect);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Rows hold no text to search.
    void keyboardSearch(const QString &) override {}

private:
    TVirtualRowModel *FModel = nullptr;
    int FItemHeight = 16;
    QPainter *FCanvas = nullptr;
};

class TVirtualListBox : public TCustomVirtualListBox {
    Q_OBJECT
public:
    explicit TVirtualListBox(QWidget *parent = nullptr);

    TScrollStyle ScrollBars() const { return FScrollBars; }
    // Shows or hides the bars (each only when there is something to scroll);
    // the rows, selection and scroll position stay.
    void SetScrollBars(TScrollStyle value);

private:
    TScrollStyle FScrollBars = ssBoth;
};

} // namespace orv
