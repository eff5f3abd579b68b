// The document editors' change, key and mark events as the window takes them,
// passed on to the editor events.
#include "shell/window/main_form.h"

#include "shell/common/editor_entry.h"

namespace orv {

void TMainForm::EditorChange(TCustomSyntaxEditor &editor)
{
    EditorEvents.EditorChange(editor);
}

// Only the first edit after a load or save goes all the way down: once Modified is set, later
// changes return before tabs and caption are redrawn.
void TMainForm::EditorTextChange(TCustomSyntaxEditor &editor, qint64, qint64)
{
    if (IgnoreTextChanges)
        return;
    ResetStatusFlag();
    // An editor outside FTabs has no entry here, so a change raised while CreateDocumentTab is
    // still loading a file marks nothing.
    TEditorEntry *entry = EntryOf(editor);
    if (!entry || entry->Modified)
        return;
    entry->Modified = true;
    RepaintTabs();
    // The window caption names the selected document alone, so an edit in another tab leaves it as
    // it is.
    if (entry == CurrentEntry())
        UpdateMainCaption();
}

void TMainForm::EditorKeyDown(TCustomSyntaxEditor &editor, int &key, Qt::KeyboardModifiers shift)
{
    EditorEvents.EditorKeyDown(editor, key, shift);
}

void TMainForm::EditorKeyPress(TCustomSyntaxEditor &editor, QChar &key)
{
    EditorEvents.EditorKeyPress(editor, key);
}

void TMainForm::EditorDrawMark(TCustomSyntaxEditor &editor, QPainter *painter, QRect *rect, int mark)
{
    EditorEvents.EditorDrawMark(editor, painter, rect, mark);
}

void TMainForm::UpdateStatusPosition()
{
    EditorEvents.UpdateStatusPosition();
}

} // namespace orv
