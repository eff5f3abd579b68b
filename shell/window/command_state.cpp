// Whether a command is checked or disabled for the current document, the record
// of what each tag-bar button was last drawn with, and the refresh of menus and
// tag bars from those states.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "shell/common/button_panels.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"

#include <QAction>
#include <QMenu>

namespace orv {

namespace {

// Values of ActiveParser that the rules below compare with.
constexpr int kHtmlSlot = 1, kJavaScriptSlot = 4, kPerlSlot = 5;
constexpr int kMacroIdle = 0, kMacroPlaying = 1;

// The document-wide and project-wide task ranges.
bool isTaskCommand(int n)
{
    return (n >= 211 && n <= 239) || (n >= 300 && n <= 399);
}

// Without a document or editor the answer is 0, which equals none of the three slots, so rules for
// one language do not apply.
int slotOf(const TEditorEntry *entry)
{
    return entry && entry->Memo ? entry->Memo->ActiveParser() : 0;
}

} // namespace

// True when the command has a rule here. A rule writes only the flags it concerns, so callers set
// both to false first. The order of the branches matters where ranges overlap, and the first match
// decides.
bool TMainForm::GetCommandState(int n, bool &checked, bool &disabled, bool record)
{
    const TEditorEntry *entry = CurrentEntry();
    const TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    // Rules on the current document: without one, disabled and unchecked.
    auto onCurrent = [&](auto &&rule) {
        if (!editor) {
            checked = false;
            disabled = true;
            return;
        }
        rule();
    };
    const int lastDigit = n % 10;

    if (n >= 11192 && n <= 11255) {
        // Special characters insert anywhere.
    } else if (isTaskCommand(n) && lastDigit == 3) {
        // Project-wide variants need no open document.
    } else if (n >= 350 && n <= 352) {
        // Has to come before the rule for last digit 2, which would otherwise disable 352 whenever
        // no HTML document is open.
        disabled = false;
    } else if (isTaskCommand(n) && lastDigit == 2) {
        // For task commands ending in 2, such as 212, one HTML document in any tab is enough, and
        // the search stops at the first.
        bool anyHtml = false;
        for (int i = 0; i < TabCount() && !anyHtml; ++i)
            anyHtml = slotOf(TabEntry(i)) == kHtmlSlot;
        disabled = !anyHtml;
    } else if (isTaskCommand(n)) {
        // The remaining task numbers, such as 211, work on the current document, which has to be
        // HTML.
        onCurrent([&] { disabled = slotOf(entry) != kHtmlSlot; });
    } else if (n >= 700 && n <= 799) {
        onCurrent([&] { disabled = slotOf(entry) != kPerlSlot; });
    } else if (n >= 800 && n <= 899) {
        onCurrent([&] { disabled = slotOf(entry) != kJavaScriptSlot; });
    } else if (n == 6) {
        onCurrent([&] { disabled = !entry->Modified; });
    } else if (n == 15) {
        onCurrent([&] { disabled = IsUntitled(*this, entry->FileName); });
    } else if (n == 29) {
        onCurrent([&] { checked = editor->ReadOnly; });
    } else if (n == 34) {
        onCurrent([&] { checked = entry->UnixMode; });
    } else if (n == 40) {
        onCurrent([&] { checked = editor->WordWrap(); });
    } else if (n == 202) {
        onCurrent([&] {
            checked = editor->LiveSpelling();
            disabled = slotOf(entry) != kHtmlSlot;
        });
    } else if (n == 203) {
        checked = LiveSpellAll;
    } else if (n == 204) {
        checked = CodeQuickenabled1 && CodeQuickenabled1->isChecked();
    } else if (n == 600 || n == 601) {
        // Needs both an idle macro state and a macro file.
        disabled = !(MacroState == kMacroIdle && !MacroFile.isEmpty());
    } else if (n == 602) {
        disabled = MacroState == kMacroPlaying;
    } else if (n == 5019 || n == 5020) {
        disabled = true;
    } else {
        return false;
    }
    // BtnPanel1GetButtonInfo asks with record set, while menus and RefreshPanelButtons do not. If
    // they recorded too, the comparison in RefreshPanelButtons would lose the state a button was
    // last drawn with.
    if (record)
        CacheCommandState(n, checked, disabled);
    return true;
}

void TMainForm::CacheCommandState(int n, bool checked, bool disabled)
{
    // Packed as 1 for checked plus 2 for disabled, so 3 means both. GetCachedCommandState undoes
    // this and has to change along with it.
    CommandStateCache.insert(n, quint8((checked ? 1 : 0) + (disabled ? 2 : 0)));
}

bool TMainForm::GetCachedCommandState(int n, bool &checked, bool &disabled) const
{
    const auto found = CommandStateCache.constFind(n);
    if (found == CommandStateCache.constEnd())
        return false;
    disabled = *found > 1;
    checked = *found == 1 || *found == 3;
    return true;
}

void TMainForm::UpdateMenuState(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *child : menu->actions()) {
        if (child->isSeparator())
            continue;
        bool checked = false, disabled = false;
        // An item without a number gives -1, which has no rule, so both flags stay false and the
        // item is enabled.
        GetCommandState(MenuItemTag(child), checked, disabled, false);
        if (child->isCheckable())
            child->setChecked(checked);
        child->setEnabled(!disabled);
    }
}

int TMainForm::GetPanelButtonId(const TBtnPanel *bar, int index) const
{
    if (!bar || (bar != BtnPanel1 && bar != BtnPanel2 && bar != BtnPanel))
        return -1;
    // The qualifier calls the free function; the plain name would find this method instead.
    return orv::GetPanelButtonId(*Ini, bar->Panel(), index);
}

void TMainForm::RefreshPanelButtons(TBtnPanel *bar)
{
    // Without a document the buttons are not redrawn here.
    if (!bar || !CurrentEntry())
        return;
    for (int i = 0; i < bar->NumButs(); ++i) {
        const int id = GetPanelButtonId(bar, i);
        bool checked = false, disabled = false;
        // Commands without a rule never change their look, and an invalid id of -1 is skipped in
        // the same way.
        if (!GetCommandState(id, checked, disabled, false))
            continue;
        bool wasChecked = false, wasDisabled = false;
        // A state that was never recorded counts as changed, so such a button is drawn; the others
        // are drawn only on a difference.
        if (!GetCachedCommandState(id, wasChecked, wasDisabled) || wasChecked != checked || wasDisabled != disabled)
            bar->DrawButton(i);
    }
}

} // namespace orv
