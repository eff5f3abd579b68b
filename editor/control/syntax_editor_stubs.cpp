// The control's operations that the display, scrolling, highlighting,
// painting, export and message areas fill in; until then each does the least
// that keeps the control consistent.
#include "editor/control/syntax_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>

// Clipboard: plain text only until the RTF and HTML forms come.
void TCustomSyntaxEditor::ClipboardCopy()
{
    if (FCore->SelAnchor() == FCore->SelCaret())
        return;
    QGuiApplication::clipboard()->setText(
        FCore->WriteSelection(FCore->Store().SelLineStyle == lsLF ? wfLF : wfCRLF));
}

void TCustomSyntaxEditor::ClipboardCut()
{
    if (FCore->SelAnchor() == FCore->SelCaret())
        return;
    ClipboardCopy();
    FCore->InsertTextMessage(u"", false);
}

void TCustomSyntaxEditor::ClipboardPaste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        FCore->InsertTextMessage(text, false);
}

// Block indent and un-indent.
void TCustomSyntaxEditor::IndentBlock(int width, bool useTabs)
{
    Q_UNUSED(width);
    Q_UNUSED(useTabs);
}

void TCustomSyntaxEditor::UnindentBlock(int width) { Q_UNUSED(width); }

// Printing.
void TCustomSyntaxEditor::PrintSelection() {}

// Export: the RTF and HTML forms of the selection.
QByteArray TCustomSyntaxEditor::RichText(int format) const
{
    Q_UNUSED(format);
    throw EFileSaveError(QStringLiteral("This save format is not available"));
}

// Drag and drop: no drag is under way.
bool TCustomSyntaxEditor::DragDropPoint(QPoint &point) const
{
    Q_UNUSED(point);
    return false;
}

// Export and clipboard: the blank fill, blanks only until the TAB form comes.
QString TCustomSyntaxEditor::SmartFill(int from, int to, bool returnOnly)
{
    const QString fill(std::max(0, to - from), u' ');
    if (!returnOnly && !fill.isEmpty()) {
        FCore->ChangeFlags |= cfUserInput;
        PerformMessage(SEM_INSERTTEXT, 0, qintptr(fill.utf16()));
    }
    return fill;
}

// Drag and drop: no drag starts yet.
void TCustomSyntaxEditor::StartOLEDrag(bool copyOnly) { Q_UNUSED(copyOnly); }


