// The control's operations that the display, scrolling, highlighting,
// painting, export and message areas fill in; until then each does the least
// that keeps the control consistent.
#include "editor/control/syntax_editor.h"

#include <QPaintEvent>
#include <QPainter>

// Printing.
void TCustomSyntaxEditor::PrintSelection() {}

// Drag and drop: no drag is under way.
bool TCustomSyntaxEditor::DragDropPoint(QPoint &point) const
{
    Q_UNUSED(point);
    return false;
}

// Drag and drop: no drag starts yet.
void TCustomSyntaxEditor::StartOLEDrag(bool copyOnly) { Q_UNUSED(copyOnly); }


