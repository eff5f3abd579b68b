// The Edit menu's undo and redo of whole undo groups, under "Group undo".
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/scope_exit.h"

namespace orv {

void TMainForm::GroupUndo()
{
    stepUndoGroup(false);
}

void TMainForm::GroupRedo()
{
    stepUndoGroup(true);
}

void TMainForm::stepUndoGroup(bool redo)
{
    TSyntaxEditor *editor = CurrentEditor();
    if (!editor)
        return;
    TSyntaxEditorCore &core = editor->Core();
    TUndoStack *log = core.GetUndoStack();
    int id = 0;
    core.UndoHistoryStep(log, uhRewind, id);
    if (core.UndoHistoryStep(log, redo ? uhPeekForward : uhPeekBack, id) != 1)
        return;
    // A run of typed or deleted characters goes as one.
    const int merge = id == ugTyping || id == ugDelete ? uhMerge : 0;
    int node = 0;
    if (core.UndoHistoryStep(log, (redo ? uhStepForward : uhStepBack) | merge, node) == uhNoGroup)
        return;
    editor->Lines().BeginUpdate();
    const TScopeExit unlock([editor] { editor->Lines().EndUpdate(); });
    core.UndoRedoTo(log, node);
}

} // namespace orv
