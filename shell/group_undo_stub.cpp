// Stand-in for whole-group undo and redo until the macro and undo-group code
// lands: one step each, as the editor's own keys do.
#include "shell/main_form.h"

#include "editor/control/editor_messages.h"
#include "editor/control/syntax_editor.h"

namespace orv {

void TMainForm::GroupUndo()
{
    if (TSyntaxEditor *editor = CurrentEditor())
        editor->PerformMessage(EM_UNDO, 0, 0);
}

void TMainForm::GroupRedo()
{
    if (TSyntaxEditor *editor = CurrentEditor())
        editor->PerformMessage(SEM_REDO, 0, 0);
}

} // namespace orv
