// The control's paint event and its own blinking caret: the rows a paint
// touches are drawn by the line renderer, then the caret goes on top.
#include "editor/control/line_renderer.h"
#include "editor/control/syntax_editor.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Half the system's flash period; a period of 0 or less means a steady caret.
int caretBlinkInterval()
{
    const int period = QApplication::cursorFlashTime();
    return period > 0 ? period / 2 : 0;
}

} // namespace

void TCustomSyntaxEditor::MarkSelectionRows(bool wholeRepaint)
{
    const std::pair<qint64, qint64> now = FCore->SelRange();
    const std::pair<qint64, qint64> was = FPaintedSelection;
    if (now == was)
        return;
    FPaintedSelection = now;
    TTextStore &store = FCore->Store();
    if (store.RowCount() == 0 || wholeRepaint)
        return;
    // Between the old and the new start, and between the old and the new end,
    // lie the characters whose selection state changed (both ranges whole when
    // they do not meet); only the rows in view need painting.
    const int topRow = std::max(0, FTopRow);
    const int bottomRow = std::min(store.RowCount() - 1, FTopRow + FMetrics.VisibleRows + 2);
    const auto mark = [&](qint64 from, qint64 to) {
        if (from > to)
            std::swap(from, to);
        const int first = std::max(topRow, store.LocateOffset(from).Row);
        const int last = std::min(bottomRow, store.LocateOffset(to).Row);
        for (int row = first; row <= last; ++row)
            store.SetRowFlags(row, store.RowFlags(row) | rfRepaint);
    };
    if (was.second < now.first || now.second < was.first) {
        // Apart: the rows between them keep their state.
        mark(was.first, was.second);
        mark(now.first, now.second);
        return;
    }
    mark(was.first, now.first);
    mark(was.second, now.second);
}

void TCustomSyntaxEditor::DestroyCaret()
{
    FCaretHidden = true;
    if (!FCaretRect.isEmpty())
        viewport()->update(FCaretRect);
    FCaretRect = QRect();
    if (FCaretTimer)
        FCaretTimer->stop();
}

void TCustomSyntaxEditor::Repaint()
{
    if (!FCore || !FCore->Painting() || FDestroying || FPrinting)
        return;
    if (FStepDepth > 0) {
        FStepsRepaint = true;
        return;
    }
    MarkSelectionRows(FCore->FullRepaint);
    if (FCore->FullRepaint) {
        // Asked again before the paint it would add nothing: the area is whole already.
        if (!FWholeUpdateAsked) {
            FWholeUpdateAsked = true;
            viewport()->update();
        }
        return;
    }
    const TTextStore &store = FCore->Store();
    const int lineHeight = qMax(1, FMetrics.LineHeight);
    const int width = viewport()->width();
    const int last = qMin(store.RowCount(), FTopRow + FMetrics.VisibleRows + 2);
    for (int row = qMax(0, FTopRow); row < last; ++row) {
        if (store.RowFlags(row) & (rfRepaint | rfRescan))
            viewport()->update(0, (row - FTopRow) * lineHeight, width, lineHeight);
    }
    // The caret leaves its old place and shows at the new one.
    if (!FCaretRect.isEmpty())
        viewport()->update(FCaretRect);
    const QPoint caret = OffsetToPoint(FCore->SelCaret());
    if (caret.y() >= 0)
        viewport()->update(0, caret.y(), width, lineHeight);
}

void TCustomSyntaxEditor::paintEvent(QPaintEvent *event)
{
    // Whatever this paint draws, the area asked for is spent.
    FWholeUpdateAsked = false;
    if (!FCore || FDestroying || FPrinting)
        return;
    TTextStore &store = FCore->Store();
    const int lineHeight = qMax(1, FMetrics.LineHeight);
    const int width = viewport()->width();
    const int height = viewport()->height();
    const QRegion region = event->region();
    if (FBarsPending)
        UpdateScrollBars();
    // A selection changed quietly is painted with whatever paints next.
    MarkSelectionRows();

    // Every row the paint touches is drawn: the window system does not keep them.
    std::vector<int> heldBack;
    if (QRegion(viewport()->rect()).subtracted(region).isEmpty()) {
        FCore->FullRepaint = true;
    } else {
        const int last = qMin(store.RowCount(), FTopRow + height / lineHeight + 2);
        for (int row = qMax(0, FTopRow); row < last; ++row) {
            const QRect rect(0, (row - FTopRow) * lineHeight, width, lineHeight);
            const quint16 flags = store.RowFlags(row);
            if (region.intersects(rect))
                store.SetRowFlags(row, flags | rfRepaint);
            else if (flags & (rfRepaint | rfRescan))
                heldBack.push_back(row);
        }
    }
    // Locked or loading: the marked rows wait for the next paint.
    if (!FCore->Painting() || FLoading)
        return;

    QPainter painter(viewport());
    TRenderTarget target;
    target.Area = QRect(0, 0, width, height);
    target.Canvas = &painter;
    target.DC = viewport();
    RenderLines(*this, target);
    // Rows marked outside this paint's region lost their flags unseen: they come next.
    for (int row : heldBack) {
        store.SetRowFlags(row, store.RowFlags(row) | rfRepaint);
        viewport()->update(0, (row - FTopRow) * lineHeight, width, lineHeight);
    }

    if (FShowFocusLine)
        DrawFocusLines(*this, painter);

    // The caret: at the drop point while dragging, else at its column or offset.
    QPoint point;
    const bool dragging = DragDropPoint(point);
    if (!dragging) {
        const qint64 caret = FCore->SelCaret();
        point = OffsetToPoint(caret);
        if (VirtualSpaceAllowed() && FCore->BeyondEnd() && point.y() >= 0)
            point.setX(TextLeft() + (FCore->CaretColumn() - FLeftColumn) * FMetrics.CharWidth);
    }
    const bool inView = point.y() >= 0 && point.y() <= height && point.x() >= TextLeft() && point.x() <= width;
    if (((hasFocus() && !FCaretHidden) || dragging) && inView) {
        int caretWidth = 2;
        if (OverwriteMode() && (FSettings->Options & smoBlockOverwriteCursor)) {
            caretWidth = FMetrics.CharWidth;
            const TRowPos pos = store.LocateOffset(FCore->SelCaret());
            if (pos.Row >= 0 && pos.Index == pos.Row) {
                // As wide as the character under the caret: a TAB's columns, a wide character's two.
                const int index = int(FCore->SelCaret() - pos.Start);
                const int next = ColumnToX(CharToColumn(pos.Row, index + 1), pos.Row);
                if (next > point.x() && index < store.RowLength(pos.Row))
                    caretWidth = next - point.x();
            }
        }
        const QRect caretRect(point.x(), point.y(), caretWidth, lineHeight);
        if (caretRect != FCaretRect) {
            // A moved caret starts a new blink period, shown.
            FCaretOn = true;
            if (!FCaretRect.isEmpty())
                viewport()->update(FCaretRect);
        }
        FCaretRect = caretRect;
        if (!FCaretTimer) {
            FCaretTimer = new QTimer(this);
            connect(FCaretTimer, &QTimer::timeout, this, [this] {
                if (!hasFocus() && !FCaretRect.isEmpty()) {
                    FCaretTimer->stop();
                    viewport()->update(FCaretRect);
                    FCaretRect = QRect();
                    return;
                }
                FCaretOn = !FCaretOn;
                if (!FCaretRect.isEmpty())
                    viewport()->update(FCaretRect);
            });
        }
        const int interval = caretBlinkInterval();
        if (interval > 0 && !FCaretTimer->isActive())
            FCaretTimer->start(interval);
        if (interval <= 0)
            FCaretOn = true;
        if (FCaretOn) {
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            painter.fillRect(caretRect, Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    } else {
        if (!FCaretRect.isEmpty())
            viewport()->update(FCaretRect);
        FCaretRect = QRect();
        if (FCaretTimer)
            FCaretTimer->stop();
    }
    painter.end();
    UpdateScrollBars();
}
