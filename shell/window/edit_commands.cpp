// The Edit menu's commands that work on the current document's editor: undo and
// redo, the clipboard, delete, select all, and the document's line-end mode.
#include "shell/window/main_form.h"

#include "editor/control/editor_messages.h"
#include "editor/control/syntax_editor.h"
#include "shell/common/editor_entry.h"

#include <QAction>

namespace orv {

bool TMainForm::runEditCommand(int n, TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    switch (n) {
    case 20: case 21: case 22: case 23: case 24: case 25: case 26:
        break;
    case 34:
        if (entry)
            SwitchUnixMode(*entry);
        return true;
    default:
        return runEditViewCommand(n, entry);
    }
    if (!editor)
        return true;
    // The editor's own keys change nothing in a read-only document; these neither.
    const bool changes = n != 22 && n != 26;
    if (changes && editor->ReadOnly)
        return true;
    switch (n) {
    case 20:
        if (!editor->PerformMessage(EM_CANUNDO, 0, 0))
            break;
        if (GroupUndo1->isChecked())
            GroupUndo();
        else
            editor->PerformMessage(EM_UNDO, 0, 0);
        break;
    case 21:
        if (!editor->PerformMessage(SEM_CANREDO, 0, 0))
            break;
        if (GroupUndo1->isChecked())
            GroupRedo();
        else
            editor->PerformMessage(SEM_REDO, 0, 0);
        break;
    case 22:
        if (editor->SelLength() != 0)
            editor->CopyToClipboard();
        break;
    case 23:
        editor->PasteFromClipboard();
        break;
    case 24:
        if (editor->SelLength() != 0)
            editor->CutToClipboard();
        break;
    case 25:
        if (editor->SelLength() != 0)
            editor->SetSelText(u"");
        break;
    case 26:
        editor->SelectAll();
        break;
    }
    return true;
}

void TMainForm::SwitchUnixMode(TEditorEntry &entry)
{
    // The text keeps its line ends; the next save writes the other form.
    entry.UnixMode = !entry.UnixMode;
    entry.KeepsCrLineEnds = false;
    entry.KeepsLfCrLineEnds = false;
    entry.Modified = true;
    if (entry.Memo)
        EditorChange(*entry.Memo);
    if (QAction *item = MenuItemOf(34))
        item->setChecked(entry.UnixMode);
    UpdateStatusPosition();
    RepaintTabs();
    UpdateMainCaption();
}

} // namespace orv
