/*
 * Answers the commands of the writing aids and the site tools, in most cases with no more than a
 * translated "Not available yet" status message in the main form. Calls that owe a result return
 * an empty one: false, -1, null or a default-made structure. A few do real work: the ESI session
 * count, switching off the code timer, choosing the help browser and the about box. Both classes
 * reach the window, its settings and its timer through MainForm, and the session count is the only
 * state changed here that is their own.
 */
#include "shell/common/service_defaults.h"

#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/ini_file.h"
#include "shell/common/shell_context.h"
#include "shell/common/timer_list.h"

#include <QFileInfo>

namespace orv {

// The caption is translated by itself and then put into the translated pattern, so both need an
// entry of their own; untranslated, "Find" gives "Not available yet: Find".
QString NotAvailableMessage(const QString &caption)
{
    return Translate(QStringLiteral("Not available yet: %1")).arg(Translate(caption));
}

// ---------------------------------------------------------------------------
// Writing aids

void TDefaultWritingAids::NotAvailable(const char *caption)
{
    MainForm.ShowStatusMessage(NotAvailableMessage(QString::fromLatin1(caption)));
}

void TDefaultWritingAids::BeginESISession()
{
    ++FSessions;
}

void TDefaultWritingAids::EndESISession()
{
    // An end without a begin leaves the count at 0, so the next begin still counts as 1.
    if (FSessions > 0)
        --FSessions;
}

void TDefaultWritingAids::CompileESIFile(const QString &, bool clear)
{
    // The file name plays no part; clear only picks the caption.
    NotAvailable(clear ? "Clear all ESIs" : "Compile ESIs");
}

bool TDefaultWritingAids::startesistringedit(bool checkOnly)
{
    // A mere check is answered with false and no message.
    if (!checkOnly)
        NotAvailable("Edit escaped ESI tag");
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
    MainForm.CQTimer().SetEnabled(false);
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

void TDefaultWritingAids::RunPerl()
{
    NotAvailable("Run perl script");
}

void TDefaultWritingAids::ShowTagHelp(int reference)
{
    // Any reference other than 1 is reported as Selfhtml.
    NotAvailable(reference == 1 ? "Help on tag (WDG)" : "Help on Tag (Selfhtml)");
}

int TDefaultWritingAids::ChooseHelpBrowser()
{
    // The first of the configured browsers whose program exists; Opera else.
    TIniFile &ini = MainForm.Ini();
    // The value must be non-empty and name an existing file; a missing key reads as empty, and a
    // folder does not count.
    auto configured = [&ini](const char *key) {
        const QString path = ini.ReadString(QStringLiteral("browse"), QString::fromLatin1(key), QString());
        return !path.isEmpty() && QFileInfo(path).isFile();
    };
    // With no Netscape entry and an IExplorer path that exists the result is 2. With neither it is
    // 3, and no path is checked for that one.
    const int browser = configured("Netscape") ? 1 : configured("IExplorer") ? 2 : 3;
    // The choice is stored on each call, the fallback 3 included, and replaces the number that was
    // there.
    ini.WriteInteger(QStringLiteral("help"), QStringLiteral("browser"), browser);
    return browser;
}

// ---------------------------------------------------------------------------
// Site tools

void TDefaultSiteTools::NotAvailable(const char *caption)
{
    MainForm.ShowStatusMessage(NotAvailableMessage(QString::fromLatin1(caption)));
}

void TDefaultSiteTools::ShowAboutBox()
{
    MainForm.MessageDlg(Translate(QStringLiteral("Orvane HTML 0.8")), mtInformation, mbOK);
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
    // The item handed in by reference is left as it was.
    return false;
}

void TDefaultSiteTools::ShowValidation(int tag)
{
    // Tags from 10 up stand for validation: 9 reports "Check links", 10 reports "Validate".
    NotAvailable(tag >= 10 ? "Validate" : "Check links");
}

void TDefaultSiteTools::ShowFindWindow(const TFindRequest &request)
{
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

QWidget *TDefaultSiteTools::CreateTodoList()
{
    NotAvailable("To-do list");
    // The caller gets no widget and has to cope with null.
    return nullptr;
}

void TDefaultSiteTools::ShowImagePreview(const QString &fileName)
{
    // Builds the message itself, because the file name follows the translated text and must not be
    // translated: "Not available yet: Image preview a.png".
    MainForm.ShowStatusMessage(NotAvailableMessage(QStringLiteral("Image preview")) + QStringLiteral(" ") + fileName);
}

bool TDefaultSiteTools::ShowThumbnailWindow(const QString &)
{
    NotAvailable("Thumbnails");
    return false;
}

} // namespace orv
