// The file commands of the main window: new, open, close, exit, close all, save,
// save as, save all, print, settings, templates, reload and backup restore.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/system_printer.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/text/text_file_io.h"
#include "platform/file_replacement.h"
#include "platform/message_dlg.h"
#include "platform/text_codec.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/scope_guards.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace orv {

namespace {

const QString kGeneral = QStringLiteral("General");

// The characters a template name may not hold, in the order the message names them.
const QString kRefusedNameChars = QStringLiteral("\\/:*?\"><|");

QString refusedCharsMessage()
{
    QStringList chars;
    for (QChar c : kRefusedNameChars)
        chars << QString(c);
    return Translate(QStringLiteral("The following characters are not allowed in filename:")) + QLatin1Char(' ')
           + chars.join(QLatin1Char(' '));
}

// The extension of the name part, with its dot; empty without a dot.
QString extensionOf(const QString &name)
{
    // "a.b.htm" gives ".htm" and "page." gives ".". SaveAsTemplateCommand treats that lone dot
    // differently from the empty result.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

// Like runEditViewCommand, returns true for each number it knows, even if there was no document to
// work on, and false for the rest.
bool TMainForm::runFileCommand(int n, TEditorEntry *entry)
{
    switch (n) {
    case 1:
        NewDocument();
        return true;
    case 2:
        OpenFilesCommand();
        return true;
    case 3:
        if (entry)
            CloseTab(TabIndex(), mrYes, true, false, false);
        return true;
    case 4:
        close();
        return true;
    case 5:
        CloseAllCommand();
        return true;
    case 6:
        if (entry) {
            SaveDocument(*this, *entry, false);
            UpdateMainCaption();
            if (TSyntaxEditor *editor = CurrentEditor())
                EditorChange(*editor);
        }
        return true;
    case 7:
        if (entry) {
            SaveDocument(*this, *entry, true);
            UpdateMainCaption();
        }
        return true;
    case 8:
        SaveAllCommand();
        return true;
    case 9:
        PrinterSetupCommand();
        return true;
    case 10:
        PrintCommand(entry);
        return true;
    case 12:
        callsettings(MenuItemOf(12));
        return true;
    case 13:
        Tools().ShowTemplateChooser();
        return true;
    case 14:
        if (entry)
            SaveAsTemplateCommand(*entry);
        return true;
    case 15:
        // 15 asks before it reloads and 17 doesn't; ReloadCommand itself runs 17 once the user has
        // agreed.
        ReloadCommand(true);
        return true;
    case 16:
        RestoreBackupCommand();
        return true;
    case 17:
        ReloadCommand(false);
        return true;
    default:
        return false;
    }
}

// The first template in the settings, under key "0", fills the new document; without that setting
// it is Default.htm in the configuration folder. The focus moves only if a tab with an editor came
// of it.
void TMainForm::NewDocument()
{
    const QString templateFile =
        Ini->ReadString(QStringLiteral("Templates"), QStringLiteral("0"), ConfigDir + QStringLiteral("template/Default.htm"));
    if (TEditorEntry *entry = CreateDocumentTab(NewUntitledName(), templateFile, FileTypeHtml, false, false))
        if (entry->Memo)
            entry->Memo->setFocus();
}

void TMainForm::OpenFilesCommand()
{
    TOpenDialogResult chosen;
    if (OnOpenDialog) {
        if (!OnOpenDialog(chosen))
            return;
    } else {
        QFileDialog dialog(this, Translate(QStringLiteral("Open file(s) in Orvane HTML")), CurrentDir);
        // The read-only box below can only be added to Qt's own dialog, whose layout is a grid; a
        // native dialog has no such layout.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDefaultSuffix(Ini->ReadString(kGeneral, QStringLiteral("DefExt"), QStringLiteral("htm")));
        const QStringList filters = BuildQtFileFilters(*Ini);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        // The dialog is the parent and deletes the box with itself, so its state is read before
        // the dialog goes out of scope.
        auto *readOnly = new QCheckBox(Translate(QStringLiteral("Open as read-only")), &dialog);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, -1);
        if (dialog.exec() != QDialog::Accepted)
            return;
        chosen.Files = dialog.selectedFiles();
        chosen.ReadOnly = readOnly->isChecked();
    }
    // All files but the last are opened with the flag that more follow: for three files it is
    // true, true, false.
    for (int i = 0; i < chosen.Files.size(); ++i)
        OpenFile(chosen.Files[i], chosen.ReadOnly, i + 1 < chosen.Files.size(), false);
    if (!chosen.Files.isEmpty())
        selectDirTreeFolder(QFileInfo(chosen.Files.constLast()).absolutePath());
}

// Returns names rather than tab indexes, because its callers close or save documents as they go
// and look each name up again. With ESI priorities on, the visiting order only decides between
// equal priorities.
QStringList TMainForm::documentNamesByEsiPriority(bool lastToFirst, bool htmlOnly)
{
    QStringList names;
    QList<int> priorities;
    const bool byPriority = esipri && esipri->isChecked();
    for (int k = 0; k < TabCount(); ++k) {
        const TEditorEntry *entry = TabEntry(lastToFirst ? TabCount() - 1 - k : k);
        if (htmlOnly && !IsHtmlFile(*Ini, entry->FileName))
            continue;
        if (!byPriority) {
            names << entry->FileName;
            continue;
        }
        // Before the first listed name of lower priority: highest first, equal ones in visiting order.
        const int priority = GetEsiPriority(entry->FileName);
        qsizetype at = 0;
        while (at < priorities.size() && priorities[at] >= priority)
            ++at;
        names.insert(at, entry->FileName);
        priorities.insert(at, priority);
    }
    return names;
}

// Closes the documents from the last tab to the first unless priorities reorder them, and stops at
// the first cancel. CloseAllDone records whether it got through.
void TMainForm::CloseAllCommand()
{
    int modified = 0;
    // Only "two or more" matters to CloseTab below, so the count stops at 2.
    for (int i = 0; i < TabCount() && modified < 2; ++i)
        if (TabEntry(i)->Modified)
            ++modified;
    const QStringList names = documentNamesByEsiPriority(true);
    int answer = mrYes;
    bool cancelled = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Events ran since the last close: a document closed meanwhile is skipped.
        const int index = FindOpenDocument(*this, names[i]);
        if (index < 0)
            continue;
        // The answer to one document is passed on to the next, so a choice made once can hold for
        // the rest.
        answer = CloseTab(index, answer, !AppClosing, i + 1 < names.size(), modified >= 2);
        if (answer == mrCancel) {
            cancelled = true;
            break;
        }
        QCoreApplication::processEvents();
    }
    if (!cancelled)
        CloseAllDone = true;
    else
        CloseAllDone = false;
}

// Saves the modified documents in priority order, then returns to the tab that was current, as
// saving may have switched tabs.
void TMainForm::SaveAllCommand()
{
    const TEditorEntry *remembered = CurrentEntry();
    for (const QString &name : documentNamesByEsiPriority(false)) {
        const int index = FindOpenDocument(*this, name);
        TEditorEntry *entry = TabEntry(index);
        if (entry && entry->Modified)
            SaveDocument(*this, *entry, false);
    }
    switchBackTo(remembered);
}

// remembered is only looked up, not read, so an entry that has gone simply causes no switch. The
// editor and caption are brought up to date either way.
void TMainForm::switchBackTo(const TEditorEntry *remembered)
{
    const int back = indexOfEntry(remembered);
    if (back >= 0 && back != TabIndex()) {
        SetTabTag(TabIndex());
        SetTabIndex(back);
        UpperPCChange();
    }
    if (TSyntaxEditor *editor = CurrentEditor())
        EditorChange(*editor);
    UpdateMainCaption();
}

// Asks until it has a usable, unused name or the user cancels. A refused name is offered again for
// correction; an existing template is not overwritten.
void TMainForm::SaveAsTemplateCommand(TEditorEntry &entry)
{
    const QString defExt = Ini->ReadString(kGeneral, QStringLiteral("DefExt"), QStringLiteral("htm"));
    // A guarded pointer: it turns null if the editor is deleted while the questions are open, and
    // it is tested before the text is read.
    const QPointer<TSyntaxEditor> editor = entry.Memo;
    QString answer;
    for (;;) {
        QString value = answer;
        bool ok = false;
        if (OnInputQuery) {
            ok = OnInputQuery(Translate(QStringLiteral("Save as template")),
                              Translate(QStringLiteral("Filename for template:")), value);
        } else {
            value = QInputDialog::getText(this, Translate(QStringLiteral("Save as template")),
                                          Translate(QStringLiteral("Filename for template:")), QLineEdit::Normal,
                                          answer, &ok);
        }
        if (!ok)
            return;
        answer = value.trimmed();
        if (answer.isEmpty())
            continue;
        // Completes the name with the default extension: with "htm", both "page" and "page."
        // become "page.htm", while "page.txt" stays.
        const QString ext = extensionOf(answer);
        if (ext.isEmpty())
            answer += QLatin1Char('.') + defExt;
        else if (ext == QLatin1String("."))
            answer += defExt;
        bool refused = false;
        for (QChar c : kRefusedNameChars)
            refused = refused || answer.contains(c);
        // With slashes and colons refused, the answer can only name a file directly in the
        // template folder. A null character is refused as well, though the message doesn't list
        // it.
        if (refused || answer.contains(QChar(0))) {
            MessageDlg(refusedCharsMessage(), mtError, mbOK);
            continue;
        }
        const QString target = ConfigDir + QStringLiteral("template/") + answer;
        if (QFileInfo::exists(target)) {
            MessageDlg(Translate(QStringLiteral("A template with this name already exists. Please choose another name.")),
                       mtError, mbOK);
            continue;
        }
        if (!editor)
            return;
        // The template keeps the document's line-end form.
        const int format = EntryLineEndFormat(entry);
        // Must be the same break that WriteRange writes for this format, or the last one wouldn't
        // be found and removed below.
        const QString lineEnd = format == wfLF     ? QStringLiteral("\n")
                                : format == wfLFCR ? QStringLiteral("\n\r")
                                : format == wfStored ? QStringLiteral("\r")
                                                     : QStringLiteral("\r\n");
        QString text = editor->Core().WriteRange(0, editor->Store().CharCount(), format);
        // Every line is followed by its break but the last.
        if (text.endsWith(lineEnd))
            text.chop(lineEnd.size());
        const TTextFileIO &io = editor->FileIO();
        // The template takes the document's encoding and byte order mark. If the text can't be
        // written in that encoding, it is saved as UTF-8 without a mark.
        EncodedText encoded = EncodeText(text, io.Encoding, io.Bom);
        if (!encoded.ok())
            encoded = EncodeText(text, TextEncoding::Utf8, false);
        TReplaceFailure failure;
        if (!ReplaceFileBytes(target, encoded.bytes, failure)) {
            // The cause is made into a sentence: "disk full" becomes "Disk full.", and a full stop
            // already there isn't doubled. The command ends after the message without asking for
            // another name.
            const QString cause = failure.Cause().isEmpty() ? failure.SystemText : failure.Cause();
            MessageDlg(TranslateFormat(QStringLiteral("Cannot create file \"%s\"."), {target}) + QLatin1Char(' ')
                           + cause.left(1).toUpper() + cause.mid(1) + (cause.endsWith(u'.') ? QString() : QStringLiteral(".")),
                       mtError, mbOK);
        }
        return;
    }
}

// With confirm it only asks, and Yes comes back here through command 17 with confirm false. That
// second pass closes the document and opens its file again.
void TMainForm::ReloadCommand(bool confirm)
{
    if (confirm) {
        if (MessageDlg(Translate(QStringLiteral("Changes will be lost! Are you sure you want to reload the current file?")),
                       mtConfirmation, mbYesNo)
            == mrYes)
            ExecuteCommand(17);
        return;
    }
    const TEditorEntry *entry = CurrentEntry();
    if (!entry)
        return;
    // A copy, because the name is still needed after CloseTab has closed the document.
    const QString name = entry->FileName;
    // Tested before the tab is closed: otherwise the document would be gone with no file to open
    // in its place.
    if (IsUntitled(*this, name) || !QFileInfo(name).isFile()) {
        MessageDlg(TranslateFormat(QStringLiteral("\"%s\" not found."), {name}), mtError, mbOK);
        return;
    }
    CloseTab(TabIndex(), mrNoToAll, false, false, false);
    OpenFile(name, false, false, false);
}

// One open document with a file name is enough to refuse; untitled ones don't stand in the way.
void TMainForm::RestoreBackupCommand()
{
    for (int i = 0; i < TabCount(); ++i) {
        if (!IsUntitled(*this, TabEntry(i)->FileName)) {
            MessageDlg(Translate(QStringLiteral(
                           "Please close all documents in Orvane HTML before restoring a file from a backup.")),
                       mtInformation, mbOK);
            return;
        }
    }
    Tools().ShowRestoreWindow();
}

bool TMainForm::OpenFile(const QString &fileName, bool readOnly, bool moreFollow, bool background)
{
    // The name is recorded before the attempt, so it is listed even if the file can't be opened.
    RequestedFiles << fileName;
    // The orv:: picks the free function; the bare name would find this member instead.
    return orv::OpenFile(*this, fileName, readOnly, moreFollow, background);
}

void TMainForm::PrinterSetupCommand()
{
    // A reference to the shared printer, so that what the user chooses is kept beyond this call.
    QPrinter &printer = SystemPrinter();
    if (OnPrinterSetup) {
        OnPrinterSetup(printer);
        return;
    }
    QPrintDialog dialog(&printer, this);
    dialog.exec();
}

void TMainForm::PrintCommand(TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    if (!editor)
        return;
    // mrNo stands for the whole document and holds when nothing is selected. With a selection, Yes
    // prints only that, No prints everything, and any other answer prints nothing.
    int answer = mrNo;
    if (editor->SelLength() > 0) {
        answer = MessageDlg(Translate(QStringLiteral("Do you want to print the selected text only?")), mtConfirmation,
                            mbYesNoCancel);
        if (answer != mrYes && answer != mrNo)
            return;
    }
    const bool perl = editor->ActiveParser() == FileTypePerl;
    // Perl documents have a black and white setting of their own; both are on unless the settings
    // say otherwise. It is set before each print, so a changed setting takes effect at once.
    editor->MonoPrint = Ini->ReadBool(QStringLiteral("Printing"), perl ? QStringLiteral("BandWP") : QStringLiteral("BandW"),
                                      true);
    try {
        if (answer == mrYes)
            editor->PrintSelection();
        else
            editor->Print();
    } catch (const ESyntaxEditor &error) {
        MessageDlg(error.Message(), mtError, mbOK);
    }
}

} // namespace orv
