/*
 * Ties one set of tokenizer tables and settings to the editors that paint with it. Reading the
 * stored form, assigning another scheme and compiling a script all fill those same tables and
 * settings; editors take the result when RefreshEditors makes them select their active slot again.
 * While FLoading is set that refresh is held back, so a load has to end in Loaded or clear the
 * flag itself. Each attached editor has one entry with its own destroyed connection, and
 * removeEntry takes back both. Destruction announces the removal first and tears down afterwards.
 */
#include "editor/control/syntax_editor_parser.h"

#include "editor/scheme/compiler/scheme_compiler.h"
#include "editor/scheme/scheme_strings.h"
#include "editor/control/options_dialog.h"
#include "editor/control/syntax_editor.h"
#include "platform/delphi_format.h"
#include "platform/message_dlg.h"

#include <QBuffer>

#include <algorithm>

std::function<bool(TSyntaxEditorParser &scheme, int pages)> OptionsDialogExecute = ExecuteOptionsDialog;

// ---- TCustomSyntaxEditorParser ----------------------------------------------------

TCustomSyntaxEditorParser::TCustomSyntaxEditorParser(QObject *owner) : QObject(owner) {}

TCustomSyntaxEditorParser::~TCustomSyntaxEditorParser()
{
    AnnounceRemoval();
}

void TCustomSyntaxEditorParser::AnnounceRemoval()
{
    if (FRemovalAnnounced)
        return;
    // Set before the signal goes out: a slot that leads back here finds the flag and sends no
    // second notice.
    FRemovalAnnounced = true;
    emit Removing(this);
}

// ---- TSyntaxEditorParser ----------------------------------------------------------

TSyntaxEditorParser::TSyntaxEditorParser(QObject *owner) : TCustomSyntaxEditorParser(owner)
{
    // Made first, because ClearTables below dereferences it.
    FSettings = std::make_unique<TSM_Settings>();
    FTokenizer.Owner = this;
    FTokenizer.OnAttachEditor = [this](TCustomSyntaxEditor *editor) { AttachEditor(editor); };
    FTokenizer.KeywordTableTrie = [this]() { return FSettings->KeywordTrie(); };
    ShowVersionError = [](const QString &text) { orv::ShowMessageDlg(text, orv::mtInformation, orv::mbOK); };
    ClearTables();
    FCompressor = std::make_unique<TCompressor>();
    FCompressor->StreamMode = 1;
    FCompressor->Method = TCompressor::MethodBlock;
}

TSyntaxEditorParser::~TSyntaxEditorParser()
{
    // The controls holding this scheme empty their slots while its settings stand.
    AnnounceRemoval();
    FDestroying = true;
    for (TAttachment &entry : FEditors)
        QObject::disconnect(entry.Notice);
    FEditors.clear();
    ClearTables();
}

void TSyntaxEditorParser::SetScript(const QString &value)
{
    // Compiling on assignment belongs to designing a form, which this program does not do.
    FScript = value;
}

bool TSyntaxEditorParser::HasEditor(const TCustomSyntaxEditor *editor) const
{
    // Compares addresses without dereferencing the argument, so RefreshEditors may ask about an
    // editor that has gone in the meantime.
    return std::any_of(FEditors.begin(), FEditors.end(),
                       [editor](const TAttachment &entry) { return entry.Editor == editor; });
}

void TSyntaxEditorParser::ClearTables()
{
    ClearScheme(FTokenizer.Tables, *FSettings);
}

void TSyntaxEditorParser::Assign(const QObject *source)
{
    // A null source gives null here too, so it ends in the same error as an object of another
    // class.
    const auto *scheme = qobject_cast<const TSyntaxEditorParser *>(source);
    if (!scheme) {
        const QString from = source ? QString::fromLatin1(source->metaObject()->className())
                                    : QStringLiteral("nil");
        throw ESyntaxEditor(orv::Format(QString::fromLatin1(SCannotAssignScheme),
                                        {from, QString::fromLatin1(metaObject()->className())}));
    }
    // The copy travels as bytes in the stored form. Writing is finished before reading starts, and
    // the attached editors are not refreshed here.
    QByteArray data;
    {
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        // The writer only sets and restores the stream version of the source's settings.
        const_cast<TSyntaxEditorParser *>(scheme)->WriteParserData(out);
    }
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    ReadParserData(in);
}

void TSyntaxEditorParser::Loaded()
{
    // Cleared before anything else, since RefreshEditors does nothing while it is set.
    FLoading = false;
    std::exception_ptr failure;
    if (AutoScriptUpdate) {
        try {
            CompileScriptFile();
        } catch (...) {
            // Kept until the editors have taken what was read; thrown here, it would skip their
            // refresh.
            failure = std::current_exception();
        }
    }
    RefreshEditors();
    if (failure)
        std::rethrow_exception(failure);
}

void TSyntaxEditorParser::LoadFromStream(QIODevice &stream)
{
    BeginLoading();
    try {
        ReadParserData(stream);
    } catch (...) {
        // The flag is cleared directly: going through Loaded could compile the script and would
        // refresh the editors after a failed read.
        FLoading = false;
        throw;
    }
    Loaded();
}

void TSyntaxEditorParser::ReadParserData(QIODevice &stream)
{
    TParserDataContext context;
    context.Name = objectName();
    context.Loading = FLoading;
    context.Sender = this;
    context.OnParserVersionError = OnParserVersionError;
    context.ShowInformation = ShowVersionError;
    ::ReadParserData(stream, FTokenizer.Tables, *FSettings, context);
}

void TSyntaxEditorParser::WriteParserData(QIODevice &stream)
{
    ::WriteParserData(stream, FTokenizer.Tables, *FSettings, objectName());
}

void TSyntaxEditorParser::AttachEditor(TCustomSyntaxEditor *editor)
{
    // An editor attached to settings directly paints with those, not with the scheme's.
    if (!editor || HasEditor(editor) || editor->AttachedSettings())
        return;
    TAttachment entry;
    entry.Editor = editor;
    // All three pointers are converted now, because destroyed is emitted from the QObject
    // destructor, when the editor's own part no longer exists.
    entry.Object = editor;
    entry.Attached = editor;
    FSettings->AttachEditor(entry.Attached);
    // Always asked for: the editor may go before the scheme whatever owns either.
    entry.Notice = connect(editor, &QObject::destroyed, this,
                           [this](QObject *gone) { Notification(gone, opRemove); });
    FEditors.push_back(entry);
}

void TSyntaxEditorParser::DetachEditor(TCustomSyntaxEditor *editor)
{
    for (size_t n = 0; n < FEditors.size(); ++n) {
        if (FEditors[n].Editor == editor) {
            removeEntry(n);
            return;
        }
    }
}

void TSyntaxEditorParser::Notification(QObject *component, TOperation operation)
{
    if (FDestroying || operation != opRemove || !component)
        return;
    for (size_t n = 0; n < FEditors.size(); ++n) {
        if (FEditors[n].Object == component) {
            removeEntry(n);
            return;
        }
    }
}

void TSyntaxEditorParser::removeEntry(size_t index)
{
    // A copy, since erase invalidates the element while its connection and pointer are still
    // needed below.
    const TAttachment entry = FEditors[index];
    FEditors.erase(FEditors.begin() + std::ptrdiff_t(index));
    QObject::disconnect(entry.Notice);
    FSettings->DetachMemo(entry.Attached);
}

void TSyntaxEditorParser::RefreshEditors()
{
    if (FLoading || FEditors.empty())
        return;
    SchemeApplied = 1;
    // A snapshot: a refresh that attaches or detaches would invalidate iterators into FEditors.
    std::vector<TCustomSyntaxEditor *> editors;
    for (const TAttachment &entry : FEditors)
        editors.push_back(entry.Editor);
    for (TCustomSyntaxEditor *editor : editors) {
        // A refresh may detach another editor of the list.
        if (!HasEditor(editor))
            continue;
        try {
            editor->SetActiveParser(editor->ActiveParser());
        } catch (...) {
            SchemeApplied = 0;
        }
    }
}

void TSyntaxEditorParser::Compile(QIODevice &stream)
{
    TSchemeCompiler compiler(FTokenizer.Tables, *FSettings);
    compiler.Script = FScript;
    compiler.Compile(stream);
}

bool TSyntaxEditorParser::CompileScriptFile()
{
    TSchemeCompiler compiler(FTokenizer.Tables, *FSettings);
    compiler.Script = FScript;
    if (!compiler.CompileScriptFile())
        return false;
    RefreshEditors();
    return true;
}

bool TSyntaxEditorParser::ShowOptionsDialog(int pages)
{
    // The handler stands in for the whole sequence: no refresh and no registry copy follow it, and
    // the result is false whatever it did.
    if (OnModifyProperties) {
        OnModifyProperties(this);
        return false;
    }
    const bool confirmed = OptionsDialogExecute && OptionsDialogExecute(*this, pages);
    if (!confirmed)
        return false;
    RefreshEditors();
    // Tests the two conditions whose absence SaveToRegistry answers with an error, so a scheme
    // without registry use is confirmed quietly.
    if (UseRegistry && !RegistryKey.isEmpty())
        SaveToRegistry();
    return true;
}

int TSyntaxEditorParser::NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TCustomEdStream &stream,
                                   qint64 &length)
{
    return FTokenizer.NextToken(scan, editor, stream, length);
}
