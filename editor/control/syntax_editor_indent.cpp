// Block indent and un-indent of the lines a selection covers, each run one undo
// group, and the call of the active scheme's properties dialog.
#include "editor/control/syntax_editor.h"

#include "platform/message_dlg.h"
#include "platform/scope_exit.h"

#include <algorithm>
#include <optional>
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

} // namespace

void TCustomSyntaxEditor::IndentBlock(int width, bool useTabs)
{
    if (width == 0)
        width = FSettings->IndentStep;
    if (width <= 0 || width > MaxIndentWidth)
        return;
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    const auto [start, end] = FCore->SelRange();
    TTextStore &store = FCore->Store();
    const std::vector<qint64> lines = ShiftedLineStarts(store, start, end);
    if (lines.empty())
        return;
    const bool tabs = useTabs && (FSettings->Options & smoUseTAB);
    const QString indent(width, tabs ? QChar(u'\t') : QChar(u' '));

    std::optional<TUndoGroupScope> group;
    FLines->BeginUpdate();
    const orv::TScopeExit unlock([this] { FLines->EndUpdate(); });
    qint64 added = 0;
    for (const qint64 lineStart : lines) {
        if (!group) {
            group.emplace(*FCore, ugIndent);
            FCore->ChangeFlags |= cfText | cfSelection;
        }
        FCore->InsertAtLineStart(lineStart + added, indent);
        added += width;
    }
    // A line that grew past the row cap is cut again where a long line is cut.
    Rewrap(store.LocateOffset(lines.front()).Row, store.LocateOffset(lines.back() + added).Row);
    SpellingRecheck();
    FCore->SetSelection(start, end + added, true);
    ScrollCaretIntoView(caret < anchor ? start : end + added);
}

void TCustomSyntaxEditor::UnindentBlock(int width)
{
    if (width == 0)
        width = FSettings->IndentStep;
    if (width <= 0)
        return;
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    const auto [start, end] = FCore->SelRange();
    TTextStore &store = FCore->Store();
    const std::vector<qint64> lines = ShiftedLineStarts(store, start, end);
    if (lines.empty())
        return;

    std::optional<TUndoGroupScope> group;
    FLines->BeginUpdate();
    const orv::TScopeExit unlock([this] { FLines->EndUpdate(); });
    // Each end of the selection moves back by what was removed before it.
    qint64 newStart = start, newEnd = end, removed = 0, lastAt = 0;
    for (const qint64 lineStart : lines) {
        const qint64 at = lineStart - removed;
        lastAt = at;
        const QString head = store.Text(at, at + width);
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
    SpellingRecheck();
    FCore->SetSelection(newStart, newEnd, true);
    ScrollCaretIntoView(caret < anchor ? newStart : newEnd);
}

void TCustomSyntaxEditor::EditSchemeProperties()
{
    auto *scheme = qobject_cast<TSyntaxEditorParser *>(Parser(FActiveSlot));
    if (!scheme) {
        orv::ShowMessageDlg(QString::fromLatin1(SNoActiveParser), orv::mtInformation, orv::mbOK);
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
