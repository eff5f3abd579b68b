// The plug-in wizard call: a command number of the plug-in table runs one entry
// point of a wizard library, loaded for this call only, and its HTML goes into
// the current document around or in place of the selection.
#include "shell/window/main_form.h"

#include "editor/control/editor_messages.h"
#include "editor/control/syntax_editor.h"
#include "platform/message_dlg.h"
#include "platform/plugin_library.h"
#include "platform/scope_exit.h"
#include "platform/shared_library.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "platform/wizard_abi.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/editor_events.h"
#include "platform/file_names.h"
#include "shell/common/plugin_table.h"
#include "shell/common/tag_strings.h"
#include "shell/common/tag_text.h"
#include "shell/common/wizard_exchange.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace orv {

namespace {

constexpr int kBodyWizard = 5001;
constexpr quint16 kSearchSilent = 8, kSearchRegExp = 32;

TSelectionPair selectionOf(TCustomSyntaxEditor &editor)
{
    TSelectionPair pair;
    editor.PerformMessage(SEM_SELECTION, 0, reinterpret_cast<qintptr>(&pair));
    return pair;
}

void setSelection(TCustomSyntaxEditor &editor, TSelectionPair pair)
{
    editor.PerformMessage(SEM_SELECTION, semSet, reinterpret_cast<qintptr>(&pair));
}

// Looks for the document's opening body tag; when one is found the caret
// stands one character into it, ready for an edit of that tag.
bool placeCaretInBodyTag(TCustomSyntaxEditor &editor)
{
    TSelectionPair restore = selectionOf(editor);
    editor.Lines().BeginUpdate();
    const TScopeExit done([&] {
        setSelection(editor, restore);
        editor.Lines().EndUpdate();
    });
    bool found = false;
    editor.SetSelStart(0);
    int hit = -1;
    // The search does not wrap, so the loop ends at the last hit.
    while (editor.SearchText(QStringLiteral("<body"), hit, kSearchSilent)) {
        editor.SetSelStart(hit + 1);
        qint64 start = 0;
        QString tag = GetTagAt(editor, hit, start);
        if (tag.left(5).toLower() == QLatin1String("<body") && SelectTagAt(editor, tag, start, false)) {
            editor.SetSelStart(hit + 1);
            restore = TSelectionPair{qint32(hit + 1), qint32(hit + 1)};
            found = true;
        }
    }
    return found;
}

} // namespace

void TMainForm::runPluginCommand(QObject *sender, int n)
{
    bool editMode = sender && sender->objectName() == QLatin1String("Expert1");
    if (n == kBodyWizard && !editMode)
        if (TSyntaxEditor *editor = CurrentEditor())
            editMode = placeCaretInBodyTag(*editor);
    RunExpert(n, editMode);
}

void TMainForm::RunExpert(int command, bool editMode)
{
    const QPoint mouse = QCursor::pos();

    std::optional<TPluginRow> row;
    for (const TPluginRow &r : ReadPluginTable(*Ini))
        if (r.ID == command) {
            row = r;
            break;
        }
    if (!row) {
        MessageDlg(Translate(QStringLiteral("The required function could not be found in an active plug-in "
                                            "expert. (Likely this means \"Not yet implemented...\")")),
                   mtError, mbOK);
        return;
    }
    // The wizard's text goes into a document; without one there is nothing to do.
    TSyntaxEditor *editor = CurrentEditor();
    if (!editor)
        return;
    // Said before the wizard opens, so that nothing is filled in that could not go in.
    if (editor->ReadOnly) {
        const TEditorEntry *entry = CurrentEntry();
        MessageDlg(TranslateFormat(QStringLiteral("\"%s\" is read-only: nothing was inserted."),
                                   {entry ? entry->FileName : QString()}),
                   mtError, mbOK);
        return;
    }

    const int ftype = row->Ftype;
    const QString exchangeFile = settingsFolder() + QStringLiteral("/inter.dat");
    auto exchangeError = [&](const QString &reason) {
        MessageDlg(Translate(QStringLiteral("The exchange file \"%1\" could not be used: %2"))
                       .arg(QDir::toNativeSeparators(exchangeFile), reason),
                   mtError, mbOK);
    };

    if (editMode) {
        qint64 tagStart = 0;
        QString tag = GetTagAt(*editor, editor->Core().SelCaret() - 1, tagStart);
        if (!SelectTagAt(*editor, tag, tagStart, false))
            return;
        if (ftype != 0) {
            const QString pattern = ClosingTagPattern(tag);
            if (pattern.isEmpty())
                return;
            int found = -1;
            if (!editor->SearchText(pattern, found, kSearchSilent | kSearchRegExp)) {
                ShowStatusMessage(Translate(QStringLiteral("Closing tag not found")));
                Beep();
                return;
            }
            const qint64 closingEnd = editor->Core().SelRange().second;
            editor->Core().SetSelection(tagStart, closingEnd);
        }
        QString reason;
        if (!WriteExchangeFile(exchangeFile, editor->GetSelText(), reason)) {
            exchangeError(reason);
            return;
        }
    } else {
        QString reason;
        if (!DeleteExchangeFile(exchangeFile, reason)) {
            exchangeError(reason);
            return;
        }
    }

    TSharedLibrary library;
    const QString libraryFile = ResolvePluginLibrary(FProgramDir, row->Dll);
    if (libraryFile.isEmpty() || !library.Open(libraryFile)) {
        QString message = row->Dll + Translate(QStringLiteral(" not found."));
        if (!libraryFile.isEmpty() && !library.ErrorText().isEmpty())
            message += QLatin1Char('\n') + library.ErrorText();
        MessageDlg(message, mtError, mbOK);
        return;
    }
    const auto entry = reinterpret_cast<TWizardEntry>(library.Symbol(row->Fname));
    if (!entry) {
        MessageDlg(QStringLiteral("Function \"") + row->Fname + QStringLiteral("\" not found in ") + row->Dll,
                   mtError, mbOK);
        return;
    }

    const QByteArray iniFileName = Ini->FileName().toUtf8();
    const QByteArray exchangeFileName = exchangeFile.toUtf8();
    const QByteArray folderPath = AddSlash(CurrentDir).toUtf8();
    const QByteArray selectedText = editor->GetSelText().toUtf8();
    const QByteArray documentFileName = GetActiveFileName(*this).toUtf8();
    // The entry point may show a modal dialog: the document's editor may go meanwhile.
    const QPointer<TSyntaxEditor> target(editor);
    int32_t result = -1;
    {
        TWaitCursor hourglass;
        result = entry(static_cast<QWidget *>(this), iniFileName.constData(), exchangeFileName.constData(),
                       folderPath.constData(), selectedText.constData(), documentFileName.constData(),
                       int32_t(mouse.x()), int32_t(mouse.y()));
    }
    if (result < 0 || !target)
        return;

    QString text, reason;
    if (!LoadExchangeFile(exchangeFile, text, reason)) {
        exchangeError(reason);
        return;
    }
    QString opening, closing;
    SplitWizardResult(text, result, opening, closing);
    opening = ApplyTagCase(*Ini, opening);
    closing = ApplyTagCase(*Ini, closing);

    TUndoGroupScope group(target->Core(), ShellUndoGroup);
    if (editMode) {
        // The old tag gives way to the new one; Repeat last keeps what it had.
        target->SetSelText(u"");
        QString keptBefore, keptAfter;
        WrapSelection(*target, opening, closing, keptBefore, keptAfter);
    } else {
        if (ftype == 1)
            target->SetSelText(u"");
        WrapSelection(*target, opening, closing, LastWrapBefore, LastWrapAfter);
        LastWrapBefore = FirstTagOf(opening);
        LastWrapAfter = closing;
    }
}

} // namespace orv
