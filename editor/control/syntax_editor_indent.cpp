// Block indent and un-indent of the lines a selection covers, each run one undo
// group, and the call of the active scheme's properties dialog.
#include "editor/control/syntax_editor.h"

#include "platform/message_dlg.h"
#include "platform/scope_exit.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace {

inline const char *const SNoActiveParser = "No active parser"; // 4402

// A width no sane indent reaches; a larger one is refused rather than allocated.
constexpr int MaxIndentWidth = 0xFFFF;

bool IsIndentChar(QChar c)
{
    return c == u' ' || c == u'\t' || c.unicode() == 160;
}

// The start offsets of the lines a selection shifts: from the line holding its
// start to the one holding its end, less the end's line when the selection ends
// at that line's very start. A line is its first row and its continuation rows.
std::vector<qint64> ShiftedLineStarts(const TTextStore &store, qint64 start, qint64 end)
{
    std::vector<qint64> starts;
    if (store.RowCount() == 0 || start >= end)
        return starts;
    const TRowPos first = store.LocateOffset(start);
    if (first.Row < 0)
        return starts;
    int row = first.Row;
    while (row > 0 && (store.RowBookmarkBits(row) & bbContinuation))
        --row;
    qint64 offset = store.RowStartOffset(row);
    store.Rows().ForEachRow(row, store.RowCount() - row, [&](int, const TRowRecord &r, QStringView) {
        if (offset >= end)
            return;
        if (!(r.BookmarkBits & bbContinuation))
            starts.push_back(offset);
        offset += r.Length;
    });
    return starts;
}

// What a block shift works on: the width (0 is the indent step), the selection
// before it, ordered and as it was, and the lines it shifts; none when nothing
// is to be done.
struct TBlockShift {
    int Width = 0;
    qint64 Anchor = 0, Caret = 0, Start = 0, End = 0;
    std::vector<qint64> Lines;
};

std::optional<TBlockShift> BlockShiftOf(TCustomSyntaxEditor &editor, int width)
{
    TBlockShift shift;
    shift.Width = width == 0 ? editor.IndentStep() : width;
    if (shift.Width <= 0 || shift.Width > MaxIndentWidth)
        return std::nullopt;
    const TSyntaxEditorCore &core = editor.Core();
    shift.Anchor = core.SelAnchor();
    shift.Caret = core.SelCaret();
    std::tie(shift.Start, shift.End) = core.SelRange();
    shift.Lines = ShiftedLineStarts(core.Store(), shift.Start, shift.End);
    if (shift.Lines.empty())
        return std::nullopt;
    return shift;
}

} // namespace

void TCustomSyntaxEditor::IndentBlock(int width, bool useTabs)
{
    const std::optional<TBlockShift> shift = BlockShiftOf(*this, width);
    if (!shift)
        return;
    const auto &[w, anchor, caret, start, end, lines] = *shift;
    TTextStore &store = FCore->Store();
    const bool tabs = useTabs && (FSettings->Options & smoUseTAB);
    const QString indent(w, tabs ? QChar(u'\t') : QChar(u' '));

    // The group closes after the lock is released, on every way out.
    const TUndoGroupScope group(*FCore, ugIndent);
    FCore->ChangeFlags |= cfText | cfSelection;
    FLines->BeginUpdate();
    const orv::TScopeExit unlock([this] { FLines->EndUpdate(); });
    // One batch: the scan after it starts at every row shifted, not only at the
    // first, whose scan may end as stored before reaching the others.
    TEditBatchScope batch(*FCore);
    qint64 added = 0;
    for (const qint64 lineStart : lines) {
        FCore->InsertAtLineStart(lineStart + added, indent);
        added += w;
    }
    // A line that grew past the row cap is cut again where a long line is cut.
    Rewrap(store.LocateOffset(lines.front()).Row, store.LocateOffset(lines.back() + added).Row);
    batch.End();
    SpellingRecheck();
    FCore->SetSelection(start, end + added, true);
    ScrollCaretIntoView(caret < anchor ? start : end + added);
}

void TCustomSyntaxEditor::UnindentBlock(int width)
{
    const std::optional<TBlockShift> shift = BlockShiftOf(*this, width);
    if (!shift)
        return;
    const auto &[w, anchor, caret, start, end, lines] = *shift;
    TTextStore &store = FCore->Store();

    std::optional<TUndoGroupScope> group;
    FLines->BeginUpdate();
    const orv::TScopeExit unlock([this] { FLines->EndUpdate(); });
    TEditBatchScope batch(*FCore);
    // Each end of the selection moves back by what was removed before it.
    qint64 newStart = start, newEnd = end, removed = 0, lastAt = 0;
    for (const qint64 lineStart : lines) {
        const qint64 at = lineStart - removed;
        lastAt = at;
        const QString head = store.Text(at, at + w);
        qsizetype count = 0;
        while (count < head.size() && IsIndentChar(head[count]))
            ++count;
        if (count == 0)
            continue;
        if (!group) {
            group.emplace(*FCore, ugUnindent);
            FCore->ChangeFlags |= cfText | cfSelection;
        }
        FCore->RemoveAtLineStart(at, count);
        newStart -= std::clamp<qint64>(start - lineStart, 0, count);
        newEnd -= std::clamp<qint64>(end - lineStart, 0, count);
        removed += count;
    }
    if (!group)
        return;
    if (store.RowCount() > 0)
        Rewrap(store.LocateOffset(lines.front()).Row, store.LocateOffset(lastAt).Row);
    batch.End();
    SpellingRecheck();
    FCore->SetSelection(newStart, newEnd, true);
    ScrollCaretIntoView(caret < anchor ? newStart : newEnd);
}

void TCustomSyntaxEditor::EditSchemeProperties()
{
    TCustomSyntaxEditorParser *active = Parser(FActiveSlot);
    if (!active) {
        orv::ShowMessageDlg(QString::fromLatin1(SNoActiveParser), orv::mtInformation, orv::mbOK);
        return;
    }
    auto *scheme = qobject_cast<TSyntaxEditorParser *>(active);
    if (!scheme) {
        // A scheme of another kind has its own way of editing itself.
        active->EditProperties();
        return;
    }
    // The extra attachment keeps the settings' fonts alive while the control is
    // off the scheme's list.
    TSM_Settings &settings = scheme->Settings();
    settings.AttachEditor(this);
    scheme->DetachEditor(this);
    bool accepted = false;
    {
        const orv::TScopeExit reattach([&] {
            scheme->AttachEditor(this);
            settings.DetachMemo(this);
        });
        accepted = scheme->ShowOptionsDialog(VisiblePropEdPages);
    }
    if (accepted) {
        if (((FLastOptions ^ settings.Options) & smoWordWrap) || FLastWrapColumn != settings.WrapColumn)
            FNeedsRewrap = true;
        settings.RefreshFonts();
        scheme->RefreshEditors();
    }
    FLastOptions = settings.Options;
    FLastWrapColumn = settings.WrapColumn;
}
