// Editing the escaped attribute value of the ESI element at the caret.
#include "aids/esi/esi_aids.h"
#include "aids/esi/esi_value_spot.h"

#include "editor/control/syntax_editor.h"
#include "shell/common/editor_edits.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_text.h"

namespace orv {

bool TEsiAids::startesistringedit(bool checkOnly)
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor)
        return false;
    const qint64 caret = editor->Core().SelCaret();
    qint64 tagStart = 0;
    QString tag = GetTagAt(*editor, caret - 1, tagStart);
    // The value is found in offsets, so the tag is taken as stored, a line end as one.
    tag = editor->Store().Text(tagStart, tagStart + editor->TextPosToSelStart(tag, tag.size()));
    const std::optional<TEsiValueSpot> spot = FindEsiValue(tag, tagStart, caret);
    if (!spot || checkOnly)
        return spot.has_value();
    if (editor->ReadOnly || !OnEditEsiValue)
        return true;

    QString shown = spot->Value;
    shown.replace(u'\r', QStringLiteral("\r\n"));
    QString replacement;
    const QPointer<TSyntaxEditor> target(editor);
    if (!OnEditEsiValue(shown, spot->Quoted, replacement) || !target)
        return true;
    withLinesLocked(*target, [&] {
        inShellUndoGroup(target->Core(), [&] {
            target->SetSelection(spot->Start, spot->Start + spot->Value.size());
            target->SetSelText(replacement);
        });
    });
    return true;
}

} // namespace orv
