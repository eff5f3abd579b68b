// The command dispatcher of the main window: every command is a number, and
// OpClick carries each one out after the steps that run before any command.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "shell/common/command_index.h"
#include "shell/common/editor_entry.h"

#include <QAction>

#include <exception>

namespace orv {

namespace {

// The special characters of function.dat lie inside the plug-in range and go first.
constexpr int kFirstSpecialChar = 11192, kLastSpecialChar = 11255;
constexpr int kLastBuiltIn = 702;
constexpr int kFirstPlugin = 5000, kLastPlugin = 99999;
constexpr int kFirstUserFunction = 100000;

// Without a focused editor these do nothing; the tag commands from 140 on are not bound.
bool needsFocusedEditor(int n)
{
    return (n >= 20 && n <= 28) || (n >= 90 && n <= 139) || n == 500;
}

bool isBuiltIn(int n)
{
    for (const TCommandInfo &info : kBuiltInCommands)
        if (info.number == n)
            return true;
    return false;
}

bool isIdle(int n)
{
    for (int idle : kIdleCommands)
        if (idle == n)
            return true;
    return false;
}

QString commandCaption(int n)
{
    for (const TCommandInfo &info : kBuiltInCommands)
        if (info.number == n)
            return QString::fromLatin1(info.name);
    return QString::number(n);
}

} // namespace

int TMainForm::MenuItemTag(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    if (!item)
        return -1;
    bool ok = false;
    const int n = item->data().toInt(&ok);
    return ok ? n : -1;
}

void TMainForm::ExecuteCommand(int n)
{
    MIdoactionnum->setData(n);
    OpClick(MIdoactionnum);
}

void TMainForm::RunCommandSafely(QObject *sender)
{
    try {
        OpClick(sender);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    } catch (...) {
        MessageDlg(Translate(QStringLiteral("The command failed.")), mtError, mbOK);
    }
}

bool TMainForm::IsEditorFocused() const
{
    for (const QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
        if (qobject_cast<const TCustomSyntaxEditor *>(w))
            return true;
    return false;
}

void TMainForm::ClearStatusMessage()
{
    SetStatusPanelText(5, QString());
}

void TMainForm::notAvailableYet(int command)
{
    ShowStatusMessage(Translate(QStringLiteral("Not available yet: %1")).arg(Translate(commandCaption(command))));
}

void TMainForm::OpClick(QObject *sender)
{
    ResetStatusFlag();
    TEditorEntry *entry = CurrentEntry();
    // Read before the style item's number goes back: a click on it runs what the pop-up gave it.
    const int n = MenuItemTag(sender);
    if (EditstyleinTopStyle1)
        EditstyleinTopStyle1->setData(657);
    // Asked before the window is hidden: with the list open, 94 accepts the completion
    // when the caret still stands in the tag it was built for.
    if (n == 94 && Aids().CQListVisible() && Aids().CQListKeyDown(VK_RETURN))
        return;
    Aids().hidecq();
    StopCodeQuickTimer();
    ClearStatusMessage();
    if (n <= 0)
        return;
    if (needsFocusedEditor(n) && !IsEditorFocused())
        return;

    if (n >= kFirstSpecialChar && n <= kLastSpecialChar) {
        insertSpecialChar(n);
        return;
    }
    if (n <= kLastBuiltIn) {
        if (runFileCommand(n, entry) || runEditCommand(n, entry) || runMacroCommand(n, sender)
            || runSearchTagCommand(n, entry) || runServiceCommand(n, entry) || runSpellingCommand(n, entry)
            || runTaskCommand(n, entry) || runToolCommand(n, entry))
            return;
        auto toggled = [sender, this](QAction *item) {
            // A visible item has turned its mark already; a run by number turns it here.
            if (sender == MIdoactionnum)
                item->setChecked(!item->isChecked());
            return item->isChecked();
        };
        switch (n) {
        case 61: case 62: case 63: case 64: case 65:
            LoadWindowLayout(n - 60);
            break;
        case 204:
            if (toggled(CodeQuickenabled1)) {
                CQTimer->SetInterval(50);
                Aids().CQTimerTimer(CQTimer);
                ShowStatusMessage(Translate(QStringLiteral("CodeQuick enabled")));
            } else {
                Aids().hidecq();
                ShowStatusMessage(Translate(QStringLiteral("CodeQuick disabled")));
            }
            UpdateMainCaption();
            break;
        case 205:
            toggled(ShowTimer1);
            WorkTimerTimer(nullptr);
            break;
        case 206:
            WorkTimer->SetEnabled(!WorkTimer->Enabled());
            if (WorkTimer->Enabled())
                Timerlist->SetActive(true);
            ProjectTimerState = WorkTimer->Enabled() ? 1 : 0;
            WorkTimerTimer(nullptr);
            break;
        case 209: case 210: case 215: {
            QAction *item = n == 209 ? ESIAutocompile : n == 210 ? ESIDebugmode : esipri;
            if (EsiEnabled)
                toggled(item);
            else if (sender != MIdoactionnum)
                item->setChecked(!item->isChecked()); // the click turned the mark; without ESI it stays
            break;
        }
        case 230: toggled(esinl); break;
        default:
            if (isBuiltIn(n) && !isIdle(n))
                notAvailableYet(n);
            break;
        }
        return;
    }
    if (n >= kFirstPlugin && n <= kLastPlugin) {
        runPluginCommand(sender, n);
        return;
    }
    if (n >= kFirstUserFunction)
        runUserFunction(n, entry);
}

} // namespace orv
