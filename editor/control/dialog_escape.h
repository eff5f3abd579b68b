// Escape in an editor control closes the dialog that holds it. The control takes
// every key for itself, so the dialog's own Escape never sees one.
#pragma once

class QDialog;
class QWidget;

namespace orv {

// Escape (no modifier) in control closes dialog as its Cancel does; a pick list
// open over the control has the focus and keeps its own Escape.
void RejectOnEscape(QDialog &dialog, QWidget &control);

} // namespace orv
