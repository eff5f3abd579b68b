// The shared routines that open, find, activate and save documents.
#include "shell/common/document_routines.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/text_file_io.h"
#include "platform/file_replacement.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "shell/common/css_editor_bridge.h"
#include "shell/common/document_host.h"
#include "shell/common/editor_entry.h"
#include "platform/file_names.h"
#include "shell/common/file_types.h"
#include "shell/common/message_lists.h"
#include "shell/common/program_start.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace orv {

namespace {

// IgnoreTextChanges is set for the whole of an open and cleared on every way out.
class TIgnoreTextChanges {
public:
    explicit TIgnoreTextChanges(TDocumentHost &host) : FHost(host), FBefore(host.IgnoreTextChanges)
    {
        host.IgnoreTextChanges = true;
    }
    ~TIgnoreTextChanges() { FHost.IgnoreTextChanges = FBefore; }

private:
    TDocumentHost &FHost;
    bool FBefore;
};

QString folderPart(const QString &name)
{
    return QFileInfo(name).path();
}

int indexOfEntry(const TDocumentHost &host, const TEditorEntry &entry)
{
    for (int i = 0; i < host.TabCount(); ++i)
        if (host.TabEntry(i) == &entry)
            return i;
    return -1;
}

// Selects the tab, remembering the one selected before, and runs the tab-change handler.
void selectTab(TDocumentHost &host, int index)
{
    host.SetTabTag(host.TabIndex());
    host.SetTabIndex(index);
    host.UpperPCChange();
}

bool isModified(const TEditorEntry &entry)
{
    return entry.Modified || (entry.Memo && entry.Memo->Modified());
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

bool IsUntitled(const TDocumentHost &host, const QString &name)
{
    const QString prefix = host.UntitledPrefix();
    return !prefix.isEmpty() && name.size() >= 9 && name.startsWith(prefix);
}

int FindOpenDocument(const TDocumentHost &host, const QString &name, bool *namesDiffer)
{
    if (namesDiffer)
        *namesDiffer = false;
    const bool untitled = IsUntitled(host, name);
    for (int i = 0; i < host.TabCount(); ++i) {
        const TEditorEntry *entry = host.TabEntry(i);
        if (!entry)
            continue;
        const bool same = untitled || IsUntitled(host, entry->FileName) ? entry->FileName == name
                                                                        : SameFile(entry->FileName, name);
        if (same) {
            if (namesDiffer)
                *namesDiffer = entry->FileName != name;
            return i;
        }
    }
    return -1;
}

bool ActivateDocument(TDocumentHost &host, const QString &name, bool openIfMissing)
{
    const int index = FindOpenDocument(host, name);
    if (index >= 0) {
        if (index != host.TabIndex())
            selectTab(host, index);
        return true;
    }
    if (!openIfMissing)
        return false;
    if (QFileInfo(name).isFile()) {
        // The tab is selected only when the open made one for the file: a picture
        // goes to the preview and gives none.
        if (!OpenFile(host, name, false, false, false))
            return false;
        const int opened = FindOpenDocument(host, name);
        return opened >= 0 && opened == host.TabIndex();
    }
    host.ShowStatusMessage(TranslateFormat(QStringLiteral("File \"%s\" not found"), {name}));
    host.Beep();
    return false;
}

namespace {

// The scheme slot a tab opened in a batch waits in until it is shown.
constexpr int kSchemeDeferred = 6;

// The last file of a batch may open no tab (a picture, a refused file): the
// tab opened before it is then shown as a batch's last tab would be, with its
// scheme and the window's caption.
void endBatchWithoutTab(TDocumentHost &host, bool moreFollow, bool background)
{
    if (moreFollow || background)
        return;
    const TEditorEntry *entry = host.TabEntry(host.TabIndex());
    if (entry && entry->Memo && entry->Memo->ActiveParser() == kSchemeDeferred) {
        host.UpperPCChange();
        host.RefreshTodoList();
    }
}

// A save killed during an in-place write leaves the file's old text in a hidden
// copy beside it, the only way back from a cut write: named once a run.
void tellLeftOldCopies(TDocumentHost &host, const QString &name)
{
    static QSet<QString> told;
    for (const QString &copy : LeftOldCopies(name)) {
        if (told.contains(copy))
            continue;
        told.insert(copy);
        host.MessageDlg(TranslateFormat(QStringLiteral("An earlier save of \"%s\" was cut short. The text the file "
                                                       "had before it is kept in \"%s\"."),
                                        {name, copy}),
                        mtWarning, mbOK);
    }
}

} // namespace

bool OpenFile(TDocumentHost &host, const QString &name, bool readOnly, bool moreFollow, bool background)
{
    TIgnoreTextChanges ignoring(host);

    bool namesDiffer = false;
    const int open = FindOpenDocument(host, name, &namesDiffer);
    if (open >= 0) {
        ActivateDocument(host, name, false);
        TEditorEntry *entry = host.TabEntry(open);
        if (namesDiffer && entry) {
            const QString text =
                TranslateFormat(QStringLiteral("The file \"%0:s\" is currently open under the name \"%1:s\"."),
                                {name, entry->FileName})
                + QLatin1Char(' ')
                + TranslateFormat(QStringLiteral("Should Orvane HTML internally use \"%s\" as the filename for this file?"),
                                  {name});
            if (host.MessageDlg(text, mtConfirmation, mbYesNo) == mrYes) {
                entry->FileName = name;
                host.SetTabCaption(open, FileNamePart(name));
            }
        }
        host.UpdateMainCaption();
        return true;
    }

    bool tabMade = false;
    const TScopeExit ending([&] {
        if (!tabMade)
            endBatchWithoutTab(host, moreFollow, background);
    });
    const QFileInfo info(name);
    if (!info.isFile()) {
        // A folder, pipe or device is there, but is nothing to open.
        host.ShowStatusMessage(QLatin1Char('"') + name + QLatin1Char('"') +
                               Translate(info.exists() ? QStringLiteral(" is not a file that can be read.")
                                                       : QStringLiteral(" not found")));
        host.Beep();
        return false;
    }
    const int type = GetFileType(host.Ini(), name);

    // With no outside style-sheet editor, a style sheet opens as text below.
    if (info.suffix().toLower() == QLatin1String("css") && TopStyleSupport()
        && TopStyleAvailable(QString::fromUtf8(kProgramTitle))) {
        TopStyleEditSheet(name, QString());
        return true;
    }

    if (type == FileTypeUnsupported) {
        host.MessageDlg(info.fileName()
                            + Translate(QStringLiteral(
                                ": Unsupported file extension. You may add this extensions in the settings.")),
                        mtConfirmation, mbOK);
        return false;
    }
    if (type == FileTypeImage) {
        host.ShowImagePreview(name);
        return false;
    }

    // A new document replaces the one empty, untouched untitled tab.
    if (!background && host.TabCount() == 1) {
        const TEditorEntry *only = host.TabEntry(0);
        if (only && IsUntitled(host, only->FileName) && !isModified(*only))
            host.CloseTab(0, mrNone, false, false, false);
    }

    TEditorEntry *entry = host.CreateDocumentTab(name, QString(), type, moreFollow, background);
    if (!entry)
        return false;
    tabMade = true;
    if (background)
        return true;
    tellLeftOldCopies(host, name);

    // A file without its write bit counts as read-only also for a user who may write anyway.
    if (entry->Memo && (readOnly || !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        entry->Memo->ReadOnly = true;
        host.RepaintTabs();
        host.UpdateMainCaption();
    }
    if (!moreFollow) {
        host.RefreshTodoList();
        if (entry->Memo) {
            host.EditorChange(*entry->Memo);
            entry->Memo->setFocus();
        }
    }

    host.StopCodeQuickTimer();
    if (entry->Memo) {
        entry->Memo->Lines().BeginUpdate();
        for (int kind : {mkSearchResults, mkLinkCheckResults, mkValidateResults, mkEsiMessages})
            RestoreLineMarkers(host.MessageLists(), *entry, kind);
        entry->Memo->Lines().EndUpdate();
    }
    host.StopCodeQuickTimer();
    return true;
}

int SaveDocument(TDocumentHost &host, TEditorEntry &entry, bool forceDialog)
{
    const auto save = [&host, &entry](const QString &fileName) {
        try {
            return host.SaveToFile(entry, fileName);
        } catch (const std::exception &e) {
            host.MessageDlg(errorText(e), mtError, mbOK);
            return false;
        }
    };

    const bool untitled = IsUntitled(host, entry.FileName) || entry.FileName.isEmpty();
    if (!untitled && !forceDialog)
        return save(entry.FileName) ? mrYes : mrCancel;

    const int index = indexOfEntry(host, entry);
    if (index >= 0 && index != host.TabIndex())
        selectTab(host, index);

    TSaveDialogSetup setup;
    setup.DefaultExt = host.Ini().ReadString(QStringLiteral("General"), QStringLiteral("DefExt"), QStringLiteral("htm"));
    if (untitled) {
        setup.InitialFolder = entry.VirtualFolder;
        const QString bare = entry.FileName.mid(1, entry.FileName.size() - 2);
        setup.ProposedName = (bare.isEmpty() ? QStringLiteral("noname") : bare) + QLatin1Char('.') + setup.DefaultExt;
    } else {
        setup.InitialFolder = folderPart(entry.FileName);
        setup.ProposedName = FileNamePart(entry.FileName);
    }
    setup.Filter = BuildFileFilter(host.Ini());

    const QString chosen = host.ExecuteSaveDialog(setup);
    if (chosen.isEmpty())
        return mrCancel;

    const QString oldName = entry.FileName;
    const TFileIdentity oldIdentity = entry.Identity;
    const int tab = indexOfEntry(host, entry);
    entry.FileName = chosen;
    // A save under a new name writes where the user just chose: nothing to ask.
    if (chosen != oldName)
        entry.Identity = TFileIdentity();
    if (tab >= 0)
        host.SetTabCaption(tab, FileNamePart(chosen));
    if (!save(chosen)) {
        // Nothing was written: the document keeps the name it had.
        entry.FileName = oldName;
        entry.Identity = oldIdentity;
        if (tab >= 0)
            host.SetTabCaption(tab, FileNamePart(oldName));
        return mrCancel;
    }
    // A name of no edited type keeps the scheme the document had.
    const int type = GetFileType(host.Ini(), chosen);
    if (entry.Memo && (type == FileTypeHtml || type == FileTypeJavascript || type == FileTypePerl))
        entry.Memo->SetActiveParser(type);
    return mrYes;
}

void CheckFileChanged(TDocumentHost &host)
{
    // The prompt can activate the application again; one question at a time.
    static bool asking = false;
    if (asking)
        return;
    const int index = host.TabIndex();
    TEditorEntry *entry = index >= 0 ? host.TabEntry(index) : nullptr;
    if (!entry || IsUntitled(host, entry->FileName))
        return;
    const qint64 age = FileAgeOf(entry->FileName);
    if (age < 0 || age == entry->FileAge)
        return;
    if (entry->FileAge < 0) { // never known: nothing to compare with
        entry->FileAge = age;
        return;
    }
    asking = true;
    const int answer = host.MessageDlg(
        QStringLiteral("This file has changed on disk. Do you want to reload this file? (Changes will be lost!)"),
        mtConfirmation, mbYesNo);
    asking = false;
    if (answer == mrYes)
        host.ExecuteCommand(17);
    else
        entry->FileAge = age;
}

QString GetActiveFileName(const TDocumentHost &host)
{
    const int index = host.TabIndex();
    const TEditorEntry *entry = index >= 0 ? host.TabEntry(index) : nullptr;
    if (!entry)
        return QString();
    if (IsUntitled(host, entry->FileName))
        return AddSlash(entry->VirtualFolder) + QLatin1String("noname.htm");
    return entry->FileName;
}

void SaveMemoToFile(TCustomSyntaxEditor &editor, const QString &fileName)
{
    editor.FileIO().SaveCopyToFile(fileName);
}

QString GetLongFileName(const QString &name)
{
    return name;
}

void TakeLoadedLineEnds(TEditorEntry &entry)
{
    entry.UnixMode = true;
    entry.KeepsCrLineEnds = false;
    entry.KeepsLfCrLineEnds = false;
    if (!entry.Memo)
        return;
    // The loader has put its most frequent form into the save format and line style.
    TSyntaxEditor &editor = *entry.Memo;
    if (editor.FileIO().LoadedLineEnds == TLineEnds::None || editor.SaveFormat() == sfUNIX)
        return;
    entry.UnixMode = false;
    entry.KeepsCrLineEnds = editor.SelLineStyle() == lsLF;
    entry.KeepsLfCrLineEnds = editor.FileIO().LfCr;
}

void ApplySaveLineEnds(const TEditorEntry &entry, TCustomSyntaxEditor &editor)
{
    editor.SetSaveFormat(entry.UnixMode ? sfUNIX : sfTEXT);
    editor.FileIO().LfCr = !entry.UnixMode && entry.KeepsLfCrLineEnds;
    if (!entry.UnixMode)
        editor.SetSelLineStyle(entry.KeepsCrLineEnds ? lsLF : lsCRLF);
}

int EntryLineEndFormat(const TEditorEntry &entry)
{
    return entry.UnixMode            ? wfLF
           : entry.KeepsLfCrLineEnds ? wfLFCR
           : entry.KeepsCrLineEnds   ? wfStored
                                     : wfCRLF;
}

bool CheckSavedFirst(TDocumentHost &host, const QString &name, const QString &action)
{
    if (!IsUntitled(host, name))
        return false;
    host.MessageDlg(TranslateFormat(QStringLiteral("The file \"%s\" is a new, unsaved file. Please save it before "),
                                    {FileNamePart(name)})
                        + action,
                    mtConfirmation, mbOK);
    return true;
}

} // namespace orv
