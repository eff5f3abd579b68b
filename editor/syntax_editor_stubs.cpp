// The control's operations that the display, scrolling, wrapping, highlighting,
// painting, export and message areas fill in; until then each does the least
// that keeps the control consistent.
#include "editor/syntax_editor.h"

#include <QFontMetrics>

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
    FCore->FullRepaint = true;
    if (!quiet)
        Repaint();
}

// Scrolling: the view's left column.
void TCustomSyntaxEditor::SetLeftColumn(int column, bool quiet)
{
    FLeftColumn = qMax(0, column);
    FCore->FullRepaint = true;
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

// Caret and scrolling: the client point of an offset, row by row from the top row.
QPoint TCustomSyntaxEditor::OffsetToPoint(qint64 offset)
{
    const TTextStore &store = FCore->Store();
    const TRowPos pos = store.LocateOffset(offset);
    if (pos.Row < FTopRow)
        return {-1, -1};
    const int y = (pos.Row - FTopRow) * FMetrics.LineHeight;
    const int column = CharToColumn(pos.Row, int(offset - pos.Start));
    return {ColumnToX(column, pos.Row), y};
}

// Caret and scrolling: columns measured in the style-0 font from LeftColumn.
int TCustomSyntaxEditor::ColumnToX(int column, int row)
{
    if (column < FLeftColumn)
        return -1;
    const TTextStore &store = FCore->Store();
    if (row < 0 || row >= store.RowCount())
        return TextOrigin();
    if (FMetrics.FixedPitch)
        return TextOrigin() + (column - FLeftColumn) * FMetrics.CharWidth;
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
    FMetrics.ExpandDisplayRow(&ref, -1, -1, 0, *FSettings);
    const int end = qMin(column, FMetrics.DisplayLength);
    if (end <= FLeftColumn)
        return TextOrigin();
    const QFont *styleFont = FSettings->StyleFont(0);
    const QFontMetrics metrics(styleFont ? *styleFont : font());
    const QString text = QString::fromUtf16(FMetrics.DisplayText + FLeftColumn, end - FLeftColumn);
    return TextOrigin() + metrics.horizontalAdvance(text);
}

// Caret: beyond a line's end only with a fixed-pitch font and the option on.
bool TCustomSyntaxEditor::VirtualSpaceAllowed() const
{
    return FMetrics.FixedPitch && (FSettings->Options & smoCaretAfterEOL);
}

// Input: typing inserts until an overwrite mode exists.
bool TCustomSyntaxEditor::OverwriteMode() const { return false; }

// Drag and drop: no drag is under way.
bool TCustomSyntaxEditor::DragDropPoint(QPoint &point) const
{
    Q_UNUSED(point);
    return false;
}

// Breakpoints and the code break: none is set.
bool TCustomSyntaxEditor::GetLineStyle(qint64 rowOffset, int &glyph, orv::TColor &textColor,
                                       orv::TColor &background)
{
    Q_UNUSED(rowOffset);
    glyph = 0;
    textColor = 0;
    background = 0;
    return false;
}

// Text tracks: none is laid.
std::vector<TTrackSpan> TCustomSyntaxEditor::TracksInRange(qint64 start, qint64 end)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    return {};
}
