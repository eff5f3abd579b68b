// The control's side of code templates and auto-replace: keys offered to the
// scheme's hot-word lists, and the expansion of a hot word that fired.
#include "editor/control/hot_word_pick_list.h"
#include "editor/control/syntax_editor.h"

using namespace orv;

bool TCustomSyntaxEditor::HotWordKey(TMacroKeywords &list, quint16 &key, bool &handled, TShiftState shift)
{
    handled = false;
    // A key without a virtual-key code matches no stored key; a read-only text
    // takes no expansion.
    if (key == 0 || ReadOnly)
        return false;
    TEditorHotWords control(*this);
    const bool fired = list.HandleKey(&control, key, handled, shift);
    // The pick list has the focus now: what the key types would have gone to it.
    if (control.PickListOpened())
        key = 0;
    return fired;
}

void TCustomSyntaxEditor::MacroFired(TMacroKeywords &sender, const QString &word, QString &text)
{
    const qint64 length = word.size();
    auto [start, end] = FCore->SelRange();
    // A word is the characters that matched just before the caret: a selection
    // around them is not part of it. The pick list's empty word replaces the selection.
    if (length > 0)
        start = end = FCore->SelCaret();
    const qint64 wordStart = end - length;

    if (&sender == &FSettings->CodeTemplates()) {
        if (OnTemplateEvent)
            OnTemplateEvent(*this, word, text);
    } else if (&sender == &FSettings->AutoReplace()) {
        bool canReplace = true;
        // A word ending in a word character must end a word of the text.
        if (length > 0 && CharIsInWord(word.back()))
            canReplace = !CharIsInWord(CharAt(end));
        // A replacement starting a word must not run on from a word before it.
        if (canReplace && wordStart > 0 && !text.isEmpty() && CharStartsWord(text[0])
            && CharIsInWord(CharAt(wordStart - 1)))
            canReplace = false;
        if (OnAutoReplace) {
            TEdStream stream(FCore.get());
            stream.SetLinePos(0, 0, 0);
            stream.SetCharPos(wordStart);
            OnAutoReplace(*this, stream, word, text, canReplace);
        }
        if (!canReplace)
            return;
    }

    if (start >= length) {
        start -= length;
        FCore->SetSelection(start, end, true);
    }

    if (sender.AutoIndent && !text.isEmpty()) {
        // Further lines start at the display column where the word began; on the
        // empty line after a final line end that is column 0.
        int indent = 0;
        const TRowPos pos = LocateOffset(start);
        if (pos.Row >= 0 && pos.Index == pos.Row)
            indent = CharToColumn(pos.Row, int(start - pos.Start));
        if (indent > 0)
            text.replace(QChar(u'\r'), u'\r' + QString(indent, u' '));
    }

    qsizetype marker = -1;
    if (sender.CaretMarker) {
        marker = text.indexOf(u'|');
        if (marker >= 0)
            text.remove(marker, 1);
    }

    TUndoGroupScope group(*FCore, ugTemplate);
    FCore->ChangeFlags |= cfText | cfSelection | cfUserInput;
    FCore->InsertTextMessage(text, marker >= 0);
    if (marker >= 0)
        SelectionMessage(start + marker, start + marker, false);
}
