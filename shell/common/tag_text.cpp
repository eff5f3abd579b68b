// Tag text in an editor control: selecting a tag, wrapping the selection, and
// the special-character conversion.
#include "shell/common/tag_text.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/text_routines.h"
#include "platform/scope_exit.h"
#include "shell/common/editor_edits.h"

namespace orv {

qint64 StoredTextLength(const QString &text)
{
    // Measured as the store takes it in: CR LF and LF CR are one line end each.
    return NormalizeText(text).size();
}

bool SelectTagAt(TCustomSyntaxEditor &editor, QString &text, qint64 start, bool allowClosing)
{
    if (text.size() <= 2 || !text.startsWith(u'<') || !text.endsWith(u'>'))
        return false;
    // The caller's text loses its brackets here, and stays without them even when a closing tag is
    // then refused.
    text = text.mid(1, text.size() - 2);
    if (!allowClosing && text.trimmed().startsWith(u'/'))
        return false;
    editor.SetSelStart(start);
    // The 2 counts the brackets cut off above, as text now holds just the inside.
    editor.SetSelLength(editor.TextPosToSelStart(text, text.size()) + 2);
    return true;
}

void WrapSelection(TCustomSyntaxEditor &editor, const QString &before, const QString &after, QString &lastBefore,
                   QString &lastAfter)
{
    // Set before the read-only check, so the remembered pair changes even when the editor's text
    // does not.
    lastBefore = before;
    lastAfter = after;
    if (editor.ReadOnly)
        return;
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    const qint64 start = editor.Core().SelRange().first;
    const QString selected = editor.GetSelText();
    editor.SetSelText(before + selected + after);
    const qint64 end = editor.Core().SelCaret();
    const qint64 selectedStart = start + StoredTextLength(before);
    // Wrapping "ab" at 10 in "<b>" and "</b>" leaves the caret at 19, so the new selection runs
    // from 13 to 15 and covers the old text alone. The qMax keeps its length from going negative.
    const qint64 selectedEnd = qMax(selectedStart, end - StoredTextLength(after));
    editor.SetSelStart(selectedStart);
    editor.SetSelLength(selectedEnd - selectedStart);
}

void ConvertSpecialChars(TCustomSyntaxEditor &editor, bool toEntities, qint64 rangeStart, int &counter,
                         qint64 rangeEnd, const TSkipTest &skip)
{
    const qint64 count = editor.Store().CharCount();
    rangeStart = qBound<qint64>(0, rangeStart, count);
    rangeEnd = qBound<qint64>(rangeStart, rangeEnd, count);
    // An entity that begins before the range end may reach past it.
    constexpr qint64 kLongestEntity = 8;
    // With rangeEnd 100, an "&copy;" at 98 runs to 104, and reading on to 108 takes it in whole.
    // The search still gets the unextended range, so entities that begin in the extra part are
    // left.
    const qint64 readEnd = toEntities ? rangeEnd : qMin(count, rangeEnd + kLongestEntity);
    const QString text = editor.Store().Text(rangeStart, readEnd);
    TSkipTest skipAt;
    // The search counts offsets from rangeStart, skip counts them from the start of the document.
    if (skip)
        skipAt = [&skip, rangeStart](qint64 offset) { return skip(rangeStart + offset); };
    const std::vector<TCharReplacement> replacements =
        SpecialCharReplacements(text, toEntities, 0, rangeEnd - rangeStart, skipAt);
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    if (!editor.ReadOnly) {
        std::vector<TTextEdit> edits;
        edits.reserve(replacements.size());
        for (const TCharReplacement &r : replacements)
            edits.push_back({rangeStart + r.Offset, r.Length, r.Text});
        ReplaceInOneBatch(editor, edits);
        // Added to and not reset, so one counter can total several calls.
        counter += int(edits.size());
    }
    editor.SetSelStart(rangeStart);
}

// The edits must be in rising order without overlap, each Start an offset in the text as it was
// before the first replacement.
void ReplaceInOneBatch(TCustomSyntaxEditor &editor, const std::vector<TTextEdit> &edits)
{
    if (edits.empty() || editor.ReadOnly)
        return;
    TSyntaxEditorCore &core = editor.Core();
    if (TUndoStack *log = core.GetUndoStack())
        log->Reserve(qsizetype(edits.size()) * 6 + 6);
    inShellUndoGroup(core, [&] {
        TEditBatchScope batch(core);
        // Growth of the text so far: if edits at 10 and 20 each turn one character into "&copy;",
        // shift is 5 after the first and the second lands at 25. This holds only if k is asked for
        // once each, in rising order.
        qint64 shift = 0;
        core.ReplaceRanges(qsizetype(edits.size()), [&](qsizetype k) {
            const TTextEdit &e = edits[size_t(k)];
            const qint64 start = e.Start + shift;
            // The offsets after it move by what the text takes once stored.
            shift += StoredTextLength(e.Text) - e.Length;
            return TSyntaxEditorCore::TRangeReplacement{start, start + e.Length, &e.Text};
        });
        batch.End();
        core.FullRepaint = true;
        core.ChangeFlags |= cfText;
    });
}

} // namespace orv
