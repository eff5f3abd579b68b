/*
 * Turns a document offset or a gutter row number into a selection, and sorts characters into the
 * word classes of HTML text. Gutter clicks and triple clicks that hit no tag both end in
 * SelectLineWithEnd.
 */
#include "shell/common/editor_clicks.h"

#include "editor/control/syntax_editor.h"
#include "shell/common/editor_edits.h"
#include "shell/common/tag_text.h"

namespace orv {

namespace {

// Characters above U+00FF count as 255, as every character table here does.
char16_t tableCode(QChar c)
{
    return c.unicode() > 0xFF ? char16_t(0xFF) : c.unicode();
}

bool isAsciiLetter(char16_t u)
{
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

bool HtmlCharIsInWord(QChar c)
{
    // A character such as U+0416 arrives here as 255 and so passes the test for 192 and up.
    const char16_t u = tableCode(c);
    return u == u'&' || u == u';' || (u >= u'0' && u <= u'9') || isAsciiLetter(u) || u == u'_' || u >= 192;
}

bool HtmlCharStartsWord(QChar c)
{
    const char16_t u = tableCode(c);
    return u == u'&' || isAsciiLetter(u) || u == u'_' || u >= 192;
}

void SelectLineWithEnd(TCustomSyntaxEditor &editor, qint64 offset)
{
    const TTextStore &store = editor.Store();
    const qint64 count = store.CharCount();
    const auto [start, end] = FileLineAround(store, qBound<qint64>(0, offset, count));
    // The added 1 takes in the line end, a single character in the store; the minimum keeps the
    // last line, which has none, within the text.
    editor.SetSelection(start, qMin(count, end + 1));
}

void SelectGutterLine(TCustomSyntaxEditor &editor, int lineNo)
{
    const TTextStore &store = editor.Store();
    // Row numbers out of range go to the nearest row, and the inner maximum keeps the upper bound
    // at 0 when there are no rows.
    const int row = qBound(0, lineNo - 1, qMax(0, store.RowCount() - 1));
    SelectLineWithEnd(editor, store.RowStartOffset(row));
}

void SelectTagOrLine(TCustomSyntaxEditor &editor, qint64 offset)
{
    qint64 start = 0;
    QString tag = GetTagAt(editor, offset, start);
    if (tag.startsWith(u'<') && SelectTagAt(editor, tag, start, true))
        return;
    withLinesLocked(editor, [&] { SelectLineWithEnd(editor, offset); });
}

} // namespace orv
