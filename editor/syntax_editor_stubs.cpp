// The control's operations that the display, scrolling, wrapping, highlighting,
// painting, export and message areas fill in; until then each does the least
// that keeps the control consistent.
#include "editor/syntax_editor.h"

#include <QPaintEvent>
#include <QPainter>

// Messages: the message interface routes them to the control's operations.
qintptr TCustomSyntaxEditor::PerformMessage(quint32 msg, quintptr wParam, qintptr lParam)
{
    Q_UNUSED(msg);
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    return 0;
}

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
