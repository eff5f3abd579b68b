// The editing steps the main window's editor handlers share: painting held back
// for a run of changes, the shell's undo group, and the text line around an offset.
#pragma once

#include "editor/control/syntax_editor.h"
#include "editor/text/edit_core.h"
#include "editor/text/undo_log.h"
#include "platform/scope_exit.h"

#include <optional>
#include <utility>

namespace orv {

// Undo group of every grouped change the main window makes in a document.
constexpr int ShellUndoGroup = 34;

// Runs body with the editor's painting held back; the lock is released on every path.
template <typename Body>
void withLinesLocked(TCustomSyntaxEditor &editor, Body &&body)
{
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    body();
}

// Runs body inside the shell's undo group. A group the caller already holds open
// (a grouped macro run) stays open: only a group opened here is closed here.
template <typename Body>
void inShellUndoGroup(TSyntaxEditorCore &core, Body &&body)
{
    const TUndoStack *log = core.GetUndoStack();
    std::optional<TUndoGroupScope> group;
    if (log && !log->GroupOpen)
        group.emplace(core, ShellUndoGroup);
    body();
}

// The start and end (before its CR) of the text line that holds offset; a line
// wrapped into several rows counts whole.
std::pair<qint64, qint64> FileLineAround(const TTextStore &store, qint64 offset);

} // namespace orv
