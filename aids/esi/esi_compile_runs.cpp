// The compile runs: a session around a run's documents, the compile of one file
// in its tab, one document's scan inside one undo step, and the security guard.
#include "aids/esi/esi_aids.h"
#include "aids/esi/esi_compile_runs.h"
#include "aids/esi/esi_elements.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_search.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_edits.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/message_lists.h"
#include "shell/common/scope_guards.h"
#include "shell/common/shell_context.h"

#include <QAction>
#include <QDir>
#include <QTabBar>

#include <algorithm>

namespace orv {

// ---------------------------------------------------------------------------
// The editor as the engine's buffer

TEsiEditorBuffer::TEsiEditorBuffer(TSyntaxEditor &editor) : FEditor(&editor) {}

const TTextStore &TEsiEditorBuffer::store() const
{
    return FEditor->Core().Store();
}

QString TEsiEditorBuffer::Text() const
{
    return FEditor ? store().Text() : QString();
}

qsizetype TEsiEditorBuffer::Length() const
{
    return FEditor ? qsizetype(store().CharCount()) : 0;
}

QString TEsiEditorBuffer::Mid(qsizetype from, qsizetype length) const
{
    const qsizetype size = Length();
    from = qBound<qsizetype>(0, from, size);
    length = qBound<qsizetype>(0, length, size - from);
    return FEditor ? store().Text(from, from + length) : QString();
}

qsizetype TEsiEditorBuffer::Find(const QString &what, qsizetype from) const
{
    if (!FEditor || from < 0 || from >= Length())
        return -1;
    // The silent search starts at the selection's end.
    FEditor->SetSelectionQuiet(from, from);
    int found = -1;
    if (!FEditor->SearchText(what, found, sfSilent))
        return -1;
    return found;
}

void TEsiEditorBuffer::SetCaret(qsizetype offset)
{
    FCaret = qBound<qsizetype>(0, offset, Length());
}

void TEsiEditorBuffer::Replace(qsizetype start, qsizetype length, const QString &text)
{
    if (!FEditor)
        return;
    const qsizetype before = Length();
    start = qBound<qsizetype>(0, start, before);
    length = qBound<qsizetype>(0, length, before - start);
    if (length > 0 || !text.isEmpty()) {
        FEditor->SetSelectionQuiet(start, start + length);
        FEditor->SetSelText(text);
    }
    // A CR LF of the text is one character in the store.
    FCaret = start + (Length() - (before - length));
    if (start < FLineOffset) {
        FLineOffset = 0;
        FLine = 1;
    }
}

int TEsiEditorBuffer::LineOf(qsizetype offset) const
{
    offset = qBound<qsizetype>(0, offset, Length());
    if (offset < FLineOffset) {
        FLineOffset = 0;
        FLine = 1;
    }
    if (!FEditor)
        return FLine;
    // Counted on from the last answer: asking for each element's line from the
    // start would make a long document's compile quadratic.
    const QString span = store().Text(FLineOffset, offset);
    for (qsizetype i = 0; i < span.size(); ++i)
        if (span[i] == u'\r' || (span[i] == u'\n' && (i == 0 || span[i - 1] != u'\r')))
            ++FLine;
    FLineOffset = offset;
    return FLine;
}

std::pair<qint64, qint64> TEsiEditorBuffer::Selection() const
{
    const TSyntaxEditorCore &core = FEditor->Core();
    return {core.SelAnchor(), core.SelCaret()};
}

void TEsiEditorBuffer::SetSelection(std::pair<qint64, qint64> selection)
{
    if (!FEditor)
        return;
    const qint64 size = Length();
    FEditor->SetSelectionQuiet(std::clamp<qint64>(selection.first, 0, size),
                              std::clamp<qint64>(selection.second, 0, size));
}

// ---------------------------------------------------------------------------
// The program around the engine

void TEsiRunHost::AddMarker(const QString &line)
{
    MainForm.MessageLists().AddMarker(line, mkEsiMessages);
}

void TEsiRunHost::MarkESILine(int line, const QString &document)
{
    const int index = FindOpenDocument(MainForm, document);
    if (index < 0)
        return;
    TEditorEntry *entry = MainForm.TabEntry(index);
    if (entry && entry->Memo)
        SetLineMarker(mkEsiMessages, *entry->Memo, line);
}

void TEsiRunHost::ShowStatusMessage(const QString &text)
{
    MainForm.ShowStatusMessage(text);
}

bool TEsiRunHost::Confirm(const QString &text)
{
    return MainForm.MessageDlg(text, mtConfirmation, mbYesNo) == mrYes;
}

void TEsiRunHost::Inform(const QString &text)
{
    MainForm.MessageDlg(text, mtInformation, mbOK);
}

bool TEsiRunHost::DebugMode() const
{
    return MainForm.ESIDebugmode().isChecked();
}

bool TEsiRunHost::NewLineMode() const
{
    return MainForm.esinl().isChecked();
}

TEsiElementResult TEsiRunHost::RunElement(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes,
                                          bool clear, const QString &base, const QString &document)
{
    if (Aids.OnRunElement)
        return Aids.OnRunElement(engine, name, attributes, clear, base, document);
    return {};
}

void TEsiRunHost::CompileESIFile(const QString &fileName, bool clear)
{
    Aids.CompileESIFile(fileName, clear);
}

bool TEsiRunHost::ConfirmESIWrite(QString &target, bool append, const QString &document)
{
    return Aids.ConfirmESIWrite(target, append, document);
}

bool TEsiRunHost::ConfirmESIExecution(const QString &command, const QString &document)
{
    return Aids.ConfirmESIExecution(command, document);
}

// ---------------------------------------------------------------------------
// Sessions

void TEsiAids::BeginESISession()
{
    // A run begun inside a run shares its lists.
    if (FSessionDepth++ > 0)
        return;
    FWaitCursor = std::make_unique<TWaitCursor>();
    EsiSession = std::make_unique<TEsiSession>();
    EsiEngine = std::make_unique<TEsiEngine>(*EsiSession, *FHost);
    // Prompts are windows of their own and still paint.
    FUpdateLock = std::make_unique<TWindowUpdateLock>(&MainForm.MainWindow());
}

void TEsiAids::EndESISession()
{
    if (FSessionDepth == 0 || --FSessionDepth > 0)
        return;
    FUpdateLock.reset();
    EsiEngine.reset();
    EsiSession.reset();
    FWaitCursor.reset();
}

// ---------------------------------------------------------------------------
// One file, one document

namespace {

// Untitled names compare as text, files as files.
bool sameDocument(const TShellContext &host, const QString &a, const QString &b)
{
    if (IsUntitled(host, a) || IsUntitled(host, b))
        return a == b;
    return SameFile(a, b);
}

} // namespace

void TEsiAids::CompileESIFile(const QString &fileName, bool clear)
{
    // A program an element waits for lets events through; a compile they start would
    // edit documents under the one in progress.
    if (FElements->ProgramWaiting())
        return;
    if (!EsiSession) {
        BeginESISession();
        const TScopeExit end([this] { EndESISession(); });
        CompileESIFile(fileName, clear);
        return;
    }
    if (!IsHtmlFile(MainForm.Ini(), fileName))
        return;
    TEsiSession &session = *EsiSession;
    // The including element's later messages carry its own line, not the include's last.
    const TScopeExit restoreLine([&session, line = session.EsiCurrentLine] { session.EsiCurrentLine = line; });

    for (const TEsiSession::TFileEntry &open : session.EsiFileStack) {
        if (sameDocument(MainForm, open.Name, fileName)) {
            // Under the file whose element made the reference, at that element's line.
            EsiEngine->AddESIMessage(
                TranslateFormat(QStringLiteral("Warning: Circular reference to %s through ESIFILE tag"), {fileName}),
                session.EsiFileStack.back().Document);
            return;
        }
    }

    int index = FindOpenDocument(MainForm, fileName);
    const bool openedByRun = index < 0;
    if (openedByRun) {
        OpenFile(MainForm, fileName, false, false, true);
        // The open may have failed, or met a folder: then there is nothing to compile.
        index = FindOpenDocument(MainForm, fileName);
        if (index < 0)
            return;
    }
    TEditorEntry *entry = MainForm.TabEntry(index);
    if (!entry || !entry->Memo)
        return;
    const QString document = entry->FileName;
    const QString base =
        IsUntitled(MainForm, document) ? AddSlash(entry->VirtualFolder) + document : document;

    session.EsiFileStack.push_back({fileName, openedByRun, document});
    const TScopeExit pop([&session] { session.EsiFileStack.pop_back(); });
    // The control would refuse the edits while the elements' writes and programs still ran.
    if (entry->Memo->ReadOnly)
        skipReadOnly(document);
    else
        CompileESITags(*entry->Memo, document, base, clear);

    if (openedByRun) {
        // Answer 10 saves the changes unasked; the save compiles nothing, as a run is on.
        const int now = FindOpenDocument(MainForm, fileName);
        if (now >= 0)
            MainForm.CloseTab(now, mrYesToAll, true, false, false);
    }
}

void TEsiAids::skipReadOnly(const QString &document)
{
    TEsiSession &session = *EsiSession;
    const QString text =
        TranslateFormat(QStringLiteral("Warning: \"%s\" is read-only; its ESI tags were not compiled"), {document});
    // An include is reported at the element that asked for it; a document of its own at its start.
    if (session.EsiFileStack.size() > 1) {
        EsiEngine->AddESIMessage(text, session.EsiFileStack[session.EsiFileStack.size() - 2].Document);
    } else {
        RemoveMessages(MainForm, document, mkEsiMessages);
        session.EsiCurrentLine = 1;
        EsiEngine->AddESIMessage(text, document);
    }
    showEsiMessages();
}

void TEsiAids::CompileESITags(TSyntaxEditor &editor, const QString &document, const QString &base, bool clear)
{
    if (!EsiEngine)
        return;
    RemoveMessages(MainForm, document, mkEsiMessages);
    const qsizetype messages = MainForm.MessageLists().EsiMessages.size();
    // An element that waits for a program lets events through: the editor may go
    // meanwhile, and then nothing more touches it.
    const QPointer<TSyntaxEditor> guard(&editor);
    FCompiled.push_back(guard);
    const TScopeExit popCompiled([this] { FCompiled.pop_back(); });
    TEsiEditorBuffer buffer(editor);
    const std::pair<qint64, qint64> selection = buffer.Selection();
    // One undo step, painted once; both close on every path, also when an element throws.
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&guard] {
        if (guard)
            guard->Lines().EndUpdate();
    });
    const TUndoStack *log = editor.Core().GetUndoStack();
    const bool ownGroup = log && !log->GroupOpen;
    if (ownGroup)
        editor.Core().UndoGroupBegin(ShellUndoGroup);
    {
        const TScopeExit closeGroup([&guard, ownGroup] {
            if (guard && ownGroup)
                guard->Core().UndoGroupEnd(ShellUndoGroup);
        });
        const TScopeExit restore([&] {
            if (guard)
                buffer.SetSelection(selection);
        });
        EsiEngine->ScanESITags(buffer, document, base, clear);
    }
    if (MainForm.MessageLists().EsiMessages.size() != messages)
        showEsiMessages();
}

QPointer<TSyntaxEditor> TEsiAids::CompiledEditor() const
{
    return FCompiled.empty() ? QPointer<TSyntaxEditor>() : FCompiled.back();
}

void TEsiAids::showEsiMessages()
{
    MainForm.LowerPC().setCurrentIndex(mkEsiMessages);
    MainForm.LowerPCChange();
    MainForm.RestoreHorizontalSplitter();
}

// ---------------------------------------------------------------------------
// The security guard

bool TEsiAids::ConfirmESIWrite(QString &target, bool append, const QString &document)
{
    const quint16 level = MainForm.EsiSecurity();
    if (level == 2)
        return true;
    if (level != 0) {
        const QString operation =
            Translate(append ? QStringLiteral("append operation") : QStringLiteral("overwrite operation"));
        const QString question =
            TranslateFormat(QStringLiteral("Allowing writing (%0:s) to \"%1:s\"?"), {operation, target}) +
            QStringLiteral(" \r\n\r\n") + Translate(QStringLiteral("Please think first..."));
        if (MainForm.MessageDlg(question, mtConfirmation, mbYesNo) == mrYes)
            return true;
    }
    // Blocked: the result goes to a file of our own in the configuration folder.
    QString extension = MainForm.Ini().ReadString(QStringLiteral("General"), QStringLiteral("DefExt"),
                                                  QStringLiteral("htm"));
    if (extension.isEmpty() || extension.contains(u'/') || extension.contains(QChar(u'\0')))
        extension = QStringLiteral("htm");
    const QString folder = MainForm.ConfigDir() + QStringLiteral("temp/");
    // A folder that cannot be made leaves the write to fail, with the element's warning.
    QDir().mkpath(folder);
    const QString redirect =
        folder + QStringLiteral("ESIr") + QString::number(MainForm.EsiRedirectCounter()++) + u'.' + extension;
    if (EsiEngine)
        EsiEngine->AddESIMessage(
            TranslateFormat(QStringLiteral("BLOCKED writing to \"%s\"; result redirected"), {target}), document);
    MainForm.MessageLists().AddMarker(QStringLiteral("2~") + document + u'|' + redirect + QStringLiteral("(0): ") +
                                          Translate(QStringLiteral("Result from previous blocked writing")),
                                      mkEsiMessages);
    FHost->MarkESILine(1, redirect);
    target = redirect;
    return false;
}

bool TEsiAids::ConfirmESIExecution(const QString &command, const QString &document)
{
    const quint16 level = MainForm.EsiSecurity();
    if (level == 2)
        return true;
    if (level != 0) {
        const QString question = TranslateFormat(QStringLiteral("Allow execution of \"%s\"?"), {command}) +
                                 QStringLiteral(" \r\n\r\n") + Translate(QStringLiteral("Please think first..."));
        if (MainForm.MessageDlg(question, mtWarning, mbYesNo) == mrYes)
            return true;
    }
    if (EsiEngine)
        EsiEngine->AddESIMessage(TranslateFormat(QStringLiteral("BLOCKED execution of \"%s\""), {command}), document);
    return false;
}

} // namespace orv
