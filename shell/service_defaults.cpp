/*
 * Answers the main window's requests for dialogs and tools with placeholders. Most calls only put
 * a "Not available yet" text in the status bar and, where a result is due, return false, -1 or an
 * empty value. Both classes reach the window through Form and build their text with the shared
 * NotAvailableMessage. A few calls do more: the session count, the tag lookup, switching off the
 * code-quick timer and the about box.
 */
#include "shell/service_defaults.h"

#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "shell/main_form.h"

namespace orv {

QString NotAvailableMessage(const QString &caption)
{
    // Frame and caption are translated separately, so callers pass the English caption;
    // untranslated, "Find" gives "Not available yet: Find".
    return Translate(QStringLiteral("Not available yet: %1")).arg(Translate(caption));
}

// ---------------------------------------------------------------------------
// Writing aids

void TDefaultWritingAids::NotAvailable(const char *caption)
{
    Form.ShowStatusMessage(NotAvailableMessage(QString::fromLatin1(caption)));
}

void TDefaultWritingAids::BeginESISession()
{
    ++FSessions;
}

void TDefaultWritingAids::EndESISession()
{
    // An end without a begin is ignored, so the count never drops below zero.
    if (FSessions > 0)
        --FSessions;
}

void TDefaultWritingAids::CompileESIFile(const QString &, bool clear)
{
    NotAvailable(clear ? "Clear all ESIs" : "Compile ESIs");
}

bool TDefaultWritingAids::startesistringedit(bool checkOnly)
{
    // A check-only call stays silent; either way the answer is false.
    if (!checkOnly)
        NotAvailable("Edit escaped ESI tag");
    return false;
}

bool TDefaultWritingAids::LoadTagDefinition(const QString &tag, bool)
{
    // A tag line starts with one TAB and the name in lower case before its first "~".
    const QString line = QLatin1Char('\t') + tag.toLower() + QLatin1Char('~');
    // The closing "~" makes the name match whole: "B" looks for TAB "b~" and passes over an entry
    // that starts with TAB "body~".
    for (const QString &entry : std::as_const(Form.TagDatabase))
        if (entry.startsWith(line))
            return true;
    return false;
}

void TDefaultWritingAids::CQTimerTimer(TTimerEvent *sender)
{
    // The delay timer is one-shot; without the popup there is nothing to open.
    if (sender)
        sender->SetEnabled(false);
}

void TDefaultWritingAids::StopCodeQuickTimer()
{
    // The pointer is null until the window has created its timers.
    if (Form.CQTimer)
        Form.CQTimer->SetEnabled(false);
}

void TDefaultWritingAids::EditTagAtCaret(const TTagDialogSetup &)
{
    NotAvailable("Edit tag");
}

void TDefaultWritingAids::ShowSnippetLibrary()
{
    NotAvailable("Snippet library");
}

TPerlDialogResult TDefaultWritingAids::ShowPerlDialog(bool show)
{
    // Unshown, the dialog only gives its stored options: none here.
    if (show)
        NotAvailable("Execute perl script");
    return {};
}

// ---------------------------------------------------------------------------
// Site tools

void TDefaultSiteTools::NotAvailable(const char *caption)
{
    Form.ShowStatusMessage(NotAvailableMessage(QString::fromLatin1(caption)));
}

void TDefaultSiteTools::ShowAboutBox()
{
    Form.MessageDlg(Translate(QStringLiteral("Orvane HTML 0.8")), mtInformation, mbOK);
}

void TDefaultSiteTools::ShowConversion(int)
{
    NotAvailable("Text conversion");
}

int TDefaultSiteTools::ShowReassignDimensions(int)
{
    NotAvailable("Reassign image dimensions");
    return -1;
}

void TDefaultSiteTools::ShowRestoreWindow()
{
    NotAvailable("Restore backup");
}

void TDefaultSiteTools::ShowTemplateChooser()
{
    NotAvailable("New document from template");
}

void TDefaultSiteTools::ShowProjectChooser(const TProjectChooserSetup &)
{
    NotAvailable("Change active project");
}

TMultiplayResult TDefaultSiteTools::ShowMultiplayDialog()
{
    NotAvailable("Multiplay macro");
    return {};
}

bool TDefaultSiteTools::EditTodoItem(const QString &, TTodoItem &)
{
    NotAvailable("Add to-do item");
    // The item passed in is left untouched.
    return false;
}

void TDefaultSiteTools::ShowValidation(int tag)
{
    // The tag picks the caption: 10 and above report "Validate", 9 and below "Check links".
    NotAvailable(tag >= 10 ? "Validate" : "Check links");
}

void TDefaultSiteTools::ShowFindWindow(const TFindRequest &request)
{
    // There is no default, so a mode added to TFindMode shows no message until it gets a case
    // here.
    switch (request.Mode) {
    case TFindMode::Find: NotAvailable("Find"); break;
    case TFindMode::Replace: NotAvailable("Replace"); break;
    case TFindMode::FindInFiles: NotAvailable("Find in files"); break;
    }
}

void TDefaultSiteTools::ShowPublishWindow(int)
{
    NotAvailable("Publish");
}

void TDefaultSiteTools::ShowInfoWindow(int, const TLinkCheckOptions &)
{
    NotAvailable("File information/dependencies");
}

void TDefaultSiteTools::ShowTodoList()
{
    NotAvailable("To-do list");
}

void TDefaultSiteTools::ShowImagePreview(const QString &fileName)
{
    // The file name is appended after the message is built, not put in through arg, so a "%1"
    // inside it stays as written.
    Form.ShowStatusMessage(NotAvailableMessage(QStringLiteral("Image preview")) + QStringLiteral(" ") + fileName);
}

} // namespace orv
