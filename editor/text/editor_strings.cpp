/*
 * Presents the control's rows as a list of strings and turns each change of an entry into a
 * replacement of a character range. Row numbers are first converted to text offsets, then the
 * range is selected and overwritten.
 */
#include "editor/text/editor_strings.h"

#include "editor/text/edit_core.h"
#include "editor/text/text_routines.h"

void TCustomSyntaxEditorStrings::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TCustomSyntaxEditorStrings::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored and leaves the count at 0.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        SetUpdateState(false);
}

int TSyntaxEditorStrings::GetCount() const
{
    const int count = FControl.LineCount();
    return count == 1 && FControl.Store().CharCount() == 0 ? 0 : count;
}

QString TSyntaxEditorStrings::Get(int index) const
{
    return FControl.GetLine(index, 4096);
}

void TSyntaxEditorStrings::ReplaceRange(qint64 start, qint64 end, QStringView s)
{
    // The edit goes through the control's selection, so the selection held before is lost.
    FControl.SetSelection(start, end);
    FControl.SetSelText(s);
}

void TSyntaxEditorStrings::Put(int index, QStringView s)
{
    const qint64 start = FControl.LineIndex(index);
    ReplaceRange(start, start + FControl.LineLength(start), s);
}

void TSyntaxEditorStrings::Insert(int index, QStringView s)
{
    if (index < 0)
        return;
    const qint64 at = FControl.LineIndex(index);
    const TTextStore &store = FControl.Store();
    QString text;
    // A text without a final line end: what is added goes on a line of its own
    // instead of joining the last row.
    if (at == store.CharCount() && at > 0 && !store.RowEndsInCR(store.RowCount() - 1))
        text += QChar(CR);
    // With "ab" as the whole text, adding "c" inserts a CR, then c and its line end.
    text += s;
    text += u"\r\n";
    ReplaceRange(at, at, text);
}

void TSyntaxEditorStrings::Delete(int index)
{
    ReplaceRange(FControl.LineIndex(index), FControl.LineIndex(index + 1), {});
}

void TSyntaxEditorStrings::Clear()
{
    FControl.Clear();
}

void TSyntaxEditorStrings::SetUpdateState(bool updating)
{
    FControl.SetPainting(!updating);
}
