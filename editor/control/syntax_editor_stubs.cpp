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

// Spelling marks: the live check must look at the text again.
void TCustomSyntaxEditor::SpellingRecheck() {}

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

// Spelling marks: the live check of the rows a highlighting scan touched.
void TCustomSyntaxEditor::SpellRows(int firstRow, int lastRow, int startIndex)
{
    Q_UNUSED(firstRow);
    Q_UNUSED(lastRow);
    Q_UNUSED(startIndex);
}

// Spelling marks: a check of the whole text.
void TCustomSyntaxEditor::CheckSpelling() {}

// Spelling marks: the checker's word starts at this index of its row.
void TCustomSyntaxEditor::SpellWordAt(int index) { Q_UNUSED(index); }

// Spelling marks: the checker moves on to the next row awaiting a check.
void TCustomSyntaxEditor::SpellNextRow() {}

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

// Spelling marks: no spell checker is attached yet.
bool TCustomSyntaxEditor::SpellCheckerActive() const { return false; }

// Spelling marks: the checker's popup for a word; 0 is no action.
int TCustomSyntaxEditor::SpellPopup(const QString &, QPoint, QString &) { return 0; }

// Spelling marks: the checker's full dialog from the selected word.
void TCustomSyntaxEditor::SpellDialogFromSelection() {}

// Find and replace: every whole-word occurrence replaced as one undo group.
void TCustomSyntaxEditor::ReplaceWordEverywhere(const QString &, const QString &) {}

// Spelling marks: the marks of every occurrence of a word the checker now accepts.
void TCustomSyntaxEditor::ForgetWordMarks(const QString &) {}

