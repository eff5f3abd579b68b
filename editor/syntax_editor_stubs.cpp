// The control's operations that the display, scrolling, wrapping, highlighting,
// painting, export and message areas fill in; until then each does the least
// that keeps the control consistent.
#include "editor/syntax_editor.h"

#include <QPaintEvent>
#include <QPainter>

// Editor commands: run by the command table.
void TCustomSyntaxEditor::ExecuteCommand(int command, int value, bool extend)
{
    Q_UNUSED(command);
    Q_UNUSED(value);
    Q_UNUSED(extend);
}

// Display metrics: the scheme's callbacks bound to the focused control.
void TCustomSyntaxEditor::BindSchemeCallbacks() {}

// Word wrap: re-wrapping the lines holding a run of rows.
void TCustomSyntaxEditor::Rewrap(int fromRow, int toRow)
{
    Q_UNUSED(fromRow);
    Q_UNUSED(toRow);
}

// Highlighting scan: rescanning from a row.
void TCustomSyntaxEditor::UpdateHighlighting(int rescanRow) { Q_UNUSED(rescanRow); }

// Scrolling: the top-row cache put back after an edit dropped it.
void TCustomSyntaxEditor::ReestablishTopRow() {}

// Scrolling: the view moved so the caret shows.
void TCustomSyntaxEditor::ScrollCaretIntoView(qint64 offset) { Q_UNUSED(offset); }

// Scrolling: the scroll bars follow the text and the view.
void TCustomSyntaxEditor::UpdateScrollBars() {}

// Scrolling: the view's top row.
void TCustomSyntaxEditor::SetTopRow(int row, bool quiet)
{
    FTopRow = qBound(0, row, qMax(0, FCore->Store().RowCount() - 1));
    if (!quiet)
        Repaint();
}

// Scrolling: the view's left column.
void TCustomSyntaxEditor::SetLeftColumn(int column, bool quiet)
{
    FLeftColumn = qMax(0, column);
    if (!quiet)
        Repaint();
}

// Spelling marks: the live check must look at the text again.
void TCustomSyntaxEditor::SpellingRecheck() {}

// Export: the RTF and HTML forms of the selection.
QByteArray TCustomSyntaxEditor::RichText(int format) const
{
    Q_UNUSED(format);
    throw EFileSaveError(QStringLiteral("This save format is not available"));
}

// Painting: the rows marked for repaint are painted.
void TCustomSyntaxEditor::Repaint()
{
    if (FCore && FCore->Painting())
        viewport()->update();
}

// Painting: the background only; rows come with the line renderer.
void TCustomSyntaxEditor::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), orv::ColorToQColor(def_BackColor(), palette()));
    FCore->FullRepaint = false;
}

// Scrolling: the view moves to a left column and a top row.
void TCustomSyntaxEditor::ScrollTo(int column, int row, bool followMouse, bool repaint)
{
    Q_UNUSED(followMouse);
    SetLeftColumn(column, true);
    SetTopRow(row, !repaint);
}

// Scrolling: rows per step of the vertical scroll bar.
int TCustomSyntaxEditor::VerticalScrollScale() const { return 1; }

// Coordinates: the client point of an offset.
QPoint TCustomSyntaxEditor::OffsetToPoint(qint64 offset)
{
    Q_UNUSED(offset);
    return QPoint(-1, -1);
}

// Coordinates: the offset nearest to a client point.
qint64 TCustomSyntaxEditor::PointToOffset(QPoint point)
{
    Q_UNUSED(point);
    return 0;
}

// Caret: the caret goes with the focus.
void TCustomSyntaxEditor::DestroyCaret() {}

// Search: a search with flags from the selection on; the offset found or -1.
int TCustomSyntaxEditor::DoSearch(int flags, const QString &text)
{
    Q_UNUSED(flags);
    Q_UNUSED(text);
    return -1;
}

// Find and replace: the control's replace dialog.
void TCustomSyntaxEditor::ReplaceDialog(quint8 flags) { Q_UNUSED(flags); }

// Block indent: width blanks (or TABs) in front of each selected row.
void TCustomSyntaxEditor::IndentBlock(int width, bool useTabs)
{
    Q_UNUSED(width);
    Q_UNUSED(useTabs);
}

// Block indent: at most width leading blanks off each selected row.
void TCustomSyntaxEditor::UnindentBlock(int width) { Q_UNUSED(width); }

// Spelling marks: a check of the whole text.
void TCustomSyntaxEditor::CheckSpelling() {}

// Spelling marks: the checker's word starts at this index of its row.
void TCustomSyntaxEditor::SpellWordAt(int index) { Q_UNUSED(index); }

// Spelling marks: the checker moves on to the next row awaiting a check.
void TCustomSyntaxEditor::SpellNextRow() {}

// Scrolling: the control shows another control's text store.
void TCustomSyntaxEditor::ShareTextStore(TTextStore *store) { Q_UNUSED(store); }

// Highlighting scan: the last row the latest scan reached.
int TCustomSyntaxEditor::LastScannedRow() const { return -1; }

// Mouse input: the word at the caret selected.
void TCustomSyntaxEditor::SelectWordAtCaret() {}

// Clipboard: the selection cut, copied, or replaced by the clipboard's text.
void TCustomSyntaxEditor::ClipboardCut() {}
void TCustomSyntaxEditor::ClipboardCopy() {}
void TCustomSyntaxEditor::ClipboardPaste() {}
