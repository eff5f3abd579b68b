// The commands that open a window of the writing aids or of the tools, or run the
// ESI compiler: the dispatcher prepares what the Parts of the shell prepare and
// hands the rest to the window's services.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/link_check_options.h"
#include "shell/common/scope_guards.h"
#include "shell/common/service_defaults.h"


#include <exception>

namespace orv {

// Turns command numbers into calls on two replaceable service objects, one for the writing aids
// and one for the site tools. runServiceCommand checks what a command needs, such as an HTML
// document, a saved file or an enabled compiler, and then opens the matching window. The ESI
// compile and clear commands pass through runEsiCommand, which gathers file names and keeps the
// whole run inside one session. Longer tool jobs start from OneTimerTimer, which picks the job by
// the timer's Tag. SetServices can put other service objects in place of the current ones.
std::unique_ptr<TWritingAidsServices> TMainForm::newDefaultAids(TShellContext &mainForm)
{
    return std::make_unique<TDefaultWritingAids>(mainForm);
}

std::unique_ptr<TSiteToolsServices> TMainForm::newDefaultTools(TShellContext &mainForm)
{
    return std::make_unique<TDefaultSiteTools>(mainForm);
}

// A null argument leaves the service already in place, so one of the two can be replaced alone.
// Ownership passes to the window.
void TMainForm::SetServices(std::unique_ptr<TWritingAidsServices> aids, std::unique_ptr<TSiteToolsServices> tools)
{
    if (aids) {
        FAids = std::move(aids);
        // The database of the settings already loaded goes to the aids that read it.
        if (Ini)
            FAids->LoadTagDatabase();
    }
    if (tools)
        FTools = std::move(tools);
}

void TMainForm::OneTimerTimer(TTimerEvent *sender)
{
    // Switched off before the job runs, so a job that lets events through is not started a second
    // time by the same timer.
    OneTimer->SetEnabled(false);
    const int job = sender ? sender->Tag : OneTimer->Tag;
    // A failed job is shown, so that a failed search never looks like one that found
    // nothing; a cancelled one ends without an error. Nothing leaves the timer.
    QString failure;
    try {
        switch (job) {
        case tjRunCheck: Tools().RunCheck(); break;
        case tjRunSearch: Tools().RunSearch(); break;
        case tjScanImages: Tools().ScanImages(); break;
        default: break;
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        // An empty failure text means success further down, so an exception without a message gets
        // a general one.
        if (failure.isEmpty())
            failure = Translate(QStringLiteral("The job stopped with an error."));
    } catch (...) {
        failure = Translate(QStringLiteral("The job stopped with an error."));
    }
    // Cleared after success and failure alike, and before the message box opens. A Tag that the
    // job itself set on this timer does not survive this line.
    OneTimer->Tag = 0;
    if (!failure.isEmpty())
        MessageDlg(failure, mtError, mbOK);
}

QString TMainForm::findTextFromSelection(bool readSetting)
{
    TSyntaxEditor *editor = CurrentEditor();
    if (!editor || editor->SelLength() == 0)
        return QString();
    // Find and Replace respect the user's setting, which counts as on when it is absent; Find in
    // Files passes false and takes the selection regardless.
    if (readSetting && !Ini->ReadBool(QStringLiteral("find"), QStringLiteral("findtextatcursor"), true))
        return QString();
    const QString text = editor->GetSelText();
    // A selection that runs over a line break, such as "a\r\nb", gives no find text at all rather
    // than its first line.
    return text.contains(u'\r') ? QString() : text;
}

// The number carries two choices: 221 and above clear, lower ones compile, and the last digit is
// the scope. So 211 compiles the given entry, 222 clears the open tabs and 213 compiles the
// project's files.
void TMainForm::runEsiCommand(int n, TEditorEntry *entry)
{
    const bool clear = n >= 221;
    const int scope = n % 10;
    // Compiling the single document, 211, is the one command that still runs while EsiEnabled is
    // off.
    if (scope != 1 || clear) {
        if (!EsiEnabled)
            return;
    }
    QStringList names;
    if (scope == 1) {
        if (!entry)
            return;
        names << entry->FileName;
    } else if (scope == 2) {
        // Clearing takes the tabs as they stand; compiling takes the list that is ordered by
        // priority.
        if (clear) {
            for (int i = 0; i < TabCount(); ++i)
                names << TabEntry(i)->FileName;
        } else {
            names = documentNamesByEsiPriority(false, true);
        }
    } else {
        CollectProjectFiles(names, true);
        if (!clear && esipri && esipri->isChecked()) {
            // Lowest priority first; equal ones keep their order.
            QList<int> priorities;
            // Priorities are read once into a parallel list, so both lists must be swapped
            // together to stay in step.
            for (const QString &name : names)
                priorities << GetEsiPriority(name);
            // Passes repeat until one swaps nothing. Priorities 3, 1, 2 become 1, 2, 3 in the
            // first pass, and the second ends the loop.
            for (bool swapped = true; swapped;) {
                swapped = false;
                for (qsizetype i = 0; i + 1 < names.size(); ++i)
                    if (priorities[i + 1] < priorities[i]) {
                        names.swapItemsAt(i, i + 1);
                        priorities.swapItemsAt(i, i + 1);
                        swapped = true;
                    }
            }
        }
    }
    // Taken before the first file is compiled, since the run may change the current tab.
    const TEditorEntry *remembered = CurrentEntry();
    Aids().BeginESISession();
    // Runs on an exception too. The session is closed first, then the former tab returns, except
    // for the single document.
    const TScopeExit end([this, scope, remembered] {
        Aids().EndESISession();
        if (scope != 1)
            switchBackTo(remembered);
    });
    for (const QString &name : names)
        Aids().CompileESIFile(name, clear);
}

// The result tells whether the number belongs here, not whether anything was done: a command
// stopped by a missing condition still returns true.
bool TMainForm::runServiceCommand(int n, TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    // True only with an entry and its editor, which is why the cases that pass this test may use
    // entry without checking it again.
    const bool htmlScheme = editor && editor->ActiveParser() == FileTypeHtml;
    switch (n) {
    case 80:
        if (!FindFormOpen)
            Tools().ShowFindWindow({TFindMode::Find, findTextFromSelection(true), false});
        return true;
    case 82:
        // The last value reports a selection even when its text was refused as find text, for
        // example one of several lines.
        Tools().ShowFindWindow(
            {TFindMode::Replace, findTextFromSelection(true), editor && editor->SelLength() != 0});
        return true;
    case 85:
        Tools().ShowFindWindow({TFindMode::FindInFiles, FindFormOpen ? QString() : findTextFromSelection(false),
                                false});
        return true;
    case 200:
        Aids().EditTagAtCaret(TTagDialogSetup{});
        return true;
    case 211: case 212: case 213:
    case 221: case 222: case 223:
        runEsiCommand(n, entry);
        return true;
    case 214:
        if (EsiEnabled)
            Aids().startesistringedit(false);
        return true;
    case 301: case 302: case 303:
    case 311: case 312: case 313: {
        const int scope = n % 10;
        const bool validate = n < 310;
        if (scope == 1) {
            if (!htmlScheme)
                return true;
            if (CheckSavedFirst(*this, entry->FileName,
                                 Translate(validate ? QStringLiteral("validation.") : QStringLiteral("checking links."))))
                return true;
        }
        // Both command groups share one window and differ in the number passed: 301 to 303 give 10
        // to 12, 311 to 313 give 1 to 3.
        Tools().ShowValidation(validate ? 9 + scope : scope);
        return true;
    }
    case 331: case 332: case 333:
        if (n == 331 && !htmlScheme)
            return true;
        Tools().ShowConversion(n % 10);
        return true;
    case 341: case 342: case 343:
        if (n == 341 && !htmlScheme)
            return true;
        if (Tools().ShowReassignDimensions(n % 10) == 0)
            MessageDlg(Translate(QStringLiteral("No image tags found in document(s).")), mtInformation, mbOK);
        return true;
    case 351: case 352: case 353:
        Tools().ShowPublishWindow(n % 10);
        return true;
    case 361: case 362: case 363: {
        TLinkCheckOptions options;
        // Fills options from the settings before the window receives them.
        ShowLinkCheckOptions(*Ini, true, options, this);
        Tools().ShowInfoWindow(n % 10, options);
        return true;
    }
    default:
        return false;
    }
}

} // namespace orv
