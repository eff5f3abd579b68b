// The edit core's block shifts: characters put in front of a line or taken from
// its start outside the selection replace, each with its own undo entry.
#include "editor/text/edit_core.h"

#include <algorithm>

void TSyntaxEditorCore::InsertAtLineStart(qint64 at, QStringView text)
{
    if (text.isEmpty() || at < 0 || at > FStore->CharCount())
        return;
    UndoBracket(ubIndentInserted, at, text, text.size());
    const qint64 anchor = FSelAnchor, caret = FSelCaret;
    const bool append = AppendMode;
    // The piece goes in at the anchor.
    AppendMode = false;
    FSelAnchor = at;
    PlacePiece(text.utf16(), text.size());
    AppendMode = append;
    FSelAnchor = anchor;
    FSelCaret = caret;
}

void TSyntaxEditorCore::RemoveAtLineStart(qint64 at, qint64 count)
{
    const qint64 end = std::min(at + count, FStore->CharCount());
    if (at < 0 || end <= at)
        return;
    UndoBracket(ubBlanksRemoved, at, FStore->Text(at, end), end - at);
    const qint64 anchor = FSelAnchor, caret = FSelCaret;
    DeleteRange(at, end);
    FSelAnchor = std::min(anchor, FStore->CharCount());
    FSelCaret = std::min(caret, FStore->CharCount());
}
