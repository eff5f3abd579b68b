// The document tabs of the main window: making, switching, colouring, saving and
// closing them, and the caption of the selected one.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/text/text_file_io.h"
#include "editor/text/undo_log.h"
#include "platform/file_open_error.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/win_colors.h"
#include "shell/common/backups.h"
#include "shell/common/bookmark_store.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "platform/file_names.h"
#include "shell/common/file_types.h"
#include "shell/common/scope_guards.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>

namespace orv {

namespace {

// The undo log stays out of the save, which would empty it, and comes back
// afterwards on every path, so undo reaches back past the save.
class TKeptUndoLog {
public:
    // With keep set, an empty stack is swapped in and the previous one is held in FKept. Without
    // it FKept stays null and the destructor has nothing to put back.
    TKeptUndoLog(TSyntaxEditor &editor, bool keep) : FEditor(&editor)
    {
        if (keep)
            FKept = editor.Core().SetUndoStack(std::make_unique<TUndoStack>());
    }
    ~TKeptUndoLog()
    {
        // FEditor turns null when the editor is destroyed in the meantime, for instance while a
        // message box runs events. The kept log is then freed with this object instead of being
        // put back.
        if (FKept && FEditor)
            FEditor->Core().SetUndoStack(std::move(FKept));
    }
    TKeptUndoLog(const TKeptUndoLog &) = delete;
    TKeptUndoLog &operator=(const TKeptUndoLog &) = delete;

private:
    QPointer<TSyntaxEditor> FEditor;
    std::unique_ptr<TUndoStack> FKept;
};

} // namespace

// ---------------------------------------------------------------------------
// The tab row

int TMainForm::TabCount() const
{
    return int(FTabs.size());
}

// An index outside the row gives null, so callers may pass TabIndex() unchecked even when it is
// -1.
TEditorEntry *TMainForm::TabEntry(int index) const
{
    return index >= 0 && index < TabCount() ? FTabs[size_t(index)].get() : nullptr;
}

int TMainForm::TabIndex() const
{
    return FTabs.empty() ? -1 : UpperPC->currentIndex();
}

void TMainForm::SetTabIndex(int index)
{
    if (index < 0 || index >= TabCount())
        return;
    // While the count is up, upperPCCurrentChanged ignores the tab bar's signal. Selecting a tab
    // here therefore does not show its editor; the caller has to follow with UpperPCChange or
    // showCurrentEditor.
    TScopedCount changing(FTabRowChanging);
    UpperPC->setCurrentIndex(index);
}

// The tag holds the index of the tab being left. UpperPCChange does nothing when it equals the
// selected index, so code that switches tabs sets it beforehand, and -1 forces the full switch.
int TMainForm::TabTag() const
{
    return UpperPC->property("Tag").toInt();
}

void TMainForm::SetTabTag(int index)
{
    UpperPC->setProperty("Tag", index);
}

void TMainForm::SetTabCaption(int index, const QString &caption)
{
    if (index >= 0 && index < TabCount())
        UpperPC->setTabText(index, caption);
}

// Compares addresses without reading through the pointer, so it may be asked about an entry that
// has already been freed.
int TMainForm::indexOfEntry(const TEditorEntry *entry) const
{
    for (int i = 0; i < TabCount(); ++i)
        if (FTabs[size_t(i)].get() == entry)
            return i;
    return -1;
}

TEditorEntry *TMainForm::CurrentEntry() const
{
    return TabEntry(TabIndex());
}

TEditorEntry *TMainForm::EntryOf(const TCustomSyntaxEditor &editor) const
{
    // The selected tab is tried first as a shortcut; the loop then covers events from editors in
    // the background.
    TEditorEntry *current = CurrentEntry();
    if (current && current->Memo.data() == &editor)
        return current;
    for (int i = 0; i < TabCount(); ++i)
        if (TabEntry(i)->Memo.data() == &editor)
            return TabEntry(i);
    return nullptr;
}

TSyntaxEditor *TMainForm::CurrentEditor() const
{
    const TEditorEntry *entry = CurrentEntry();
    return entry ? entry->Memo.data() : nullptr;
}

QString TMainForm::NewUntitledName()
{
    // The counter only goes up, so a number is not used again after its tab closes. With the
    // counter at 2 the untranslated name is <Untitled3>.
    return Translate(QStringLiteral("<Untitled")) + QString::number(++FUntitledCounter) + u'>';
}

QString TMainForm::UpperPCGetHint(int index) const
{
    const TEditorEntry *entry = TabEntry(index);
    if (!entry)
        return QString();
    if (!IsUntitled(*this, entry->FileName))
        return entry->FileName;
    return entry->FileName + Translate(QStringLiteral(" (virtually in ")) + AddSlash(entry->VirtualFolder)
           + QLatin1Char(')');
}

void TMainForm::RepaintTabs()
{
    const QPalette palette = UpperPC->palette();
    for (int i = 0; i < TabCount(); ++i) {
        const TEditorEntry *entry = TabEntry(i);
        const bool readOnly = entry->Memo && entry->Memo->ReadOnly;
        // A writable, unmodified document keeps this invalid colour, which makes the tab bar fall
        // back to its normal text colour and so also clears a colour set earlier.
        QColor color;
        if (readOnly)
            color = ColorToQColor(entry->Modified ? TColor(0x4080FF) : clBtnShadow, palette);
        else if (entry->Modified)
            color = ColorToQColor(TColor(0x2025DF), palette);
        UpperPC->setTabTextColor(i, color);
        UpperPC->setTabToolTip(i, UpperPCGetHint(i));
        // The row cannot paint one tab's ground; the page of the redirect target says it instead.
        const bool redirect = !RedirectFile.isEmpty() && RedirectFile == entry->FileName;
        UpperPC->setTabData(i, redirect);
    }
    UpperPC->update();
}

void TMainForm::upperPCCurrentChanged(int index)
{
    // The tab bar reports -1 when its last tab goes, and there is no document to switch to then.
    if (FTabRowChanging > 0 || index < 0)
        return;
    // A switch the user made: the row remembers the tab it left.
    SetTabTag(FShownTab);
    // This runs as a slot, and Qt does not support exceptions passing through its event loop, so
    // they are reported here.
    try {
        UpperPCChange();
    } catch (const std::exception &e) {
        ReportError(QString::fromUtf8(e.what()));
    }
}

void TMainForm::showCurrentEditor()
{
    TSyntaxEditor *editor = CurrentEditor();
    if (editor && DocumentStack->currentWidget() != editor)
        DocumentStack->setCurrentWidget(editor);
    // Kept in step with the selection even when the entry has no editor. The next switch by the
    // user reads it as the tab that was left, since by then the tab bar already gives the new
    // index.
    FShownTab = TabIndex();
}

// Completes a switch after the tab bar's selection has moved: parser, visible page, focus, file
// check, status and caption. It relies on the tag holding the old index.
void TMainForm::UpperPCChange()
{
    TEditorEntry *entry = CurrentEntry();
    if (!entry || TabIndex() == TabTag())
        return;
    // The popup belongs to the document it opened in; a pending wrap goes with it.
    Aids().hidecq();
    // Parser 6 is what CreateDocumentTab sets for a deferred scheme; the real one is chosen when
    // the tab is first shown. File types double as parser numbers, and a type other than
    // Javascript or Perl becomes Html, so the document does not stay at 6.
    if (entry->Memo && entry->Memo->ActiveParser() == 6) {
        const int type = GetFileType(*Ini, entry->FileName);
        entry->Memo->SetActiveParser(type == FileTypeJavascript || type == FileTypePerl ? type : FileTypeHtml);
        // Reads back the parser set on the line above, so the two must stay in this order.
        entry->Memo->SetLiveSpelling(entry->Memo->ActiveParser() == FileTypeHtml && LiveSpellAll);
    }
    showCurrentEditor();
    if (entry->Memo) {
        EditorChange(*entry->Memo);
        entry->Memo->setFocus();
    }
    CheckFileChanged(*this);
    UpdateStatusPosition();
    UpdateMainCaption();
}

void TMainForm::bindEditorEvents(TSyntaxEditor &editor)
{
    editor.OnChange = [this](TCustomSyntaxEditor &sender) { EditorChange(sender); };
    editor.OnTextChange = [this](TCustomSyntaxEditor &sender, qint64 start, qint64 extent) {
        EditorTextChange(sender, start, extent);
    };
    editor.OnDrawMark = [this](TCustomSyntaxEditor &sender, QPainter *painter, QRect *rect, int mark) {
        EditorDrawMark(sender, painter, rect, mark);
    };
    editor.OnKeyDown = [this](TCustomSyntaxEditor &sender, quint16 &key, TShiftState shift) {
        // The handler takes an int, so the key travels in a copy that is written back afterwards;
        // a key the handler changed or set to zero thus reaches the editor.
        int code = key;
        EditorKeyDown(sender, code, QtModifiers(shift));
        key = static_cast<quint16>(code);
    };
    editor.OnKeyPress = [this](TCustomSyntaxEditor &sender, QString &key) {
        // Composed text of several characters is typed as it came.
        if (key.size() != 1)
            return;
        QChar c = key[0];
        EditorKeyPress(sender, c);
        // A handler swallows a character by setting it to null, which empties the string.
        // Otherwise the editor keeps its own text untouched.
        if (c.isNull())
            key.clear();
    };
    // A project file node dropped here leaves the project; the editor never sees the drag.
    InstallProjectDragSink(&editor);
    editor.OnDataDrop = [this](TCustomSyntaxEditor &sender, int &sourceTypes) { EditorDataDrop(sender, sourceTypes); };
    editor.OnFilesDropped = [this](TCustomSyntaxEditor &sender, const QStringList &files, QPoint at) {
        EditorFilesDropped(sender, files, at);
    };
    editor.OnGutterClick = [this](TCustomSyntaxEditor &sender, int lineNo) { EditorGutterClick(sender, lineNo); };
    editor.OnTripleClick = [this](TCustomSyntaxEditor &sender, QPoint at, qint64 offset) {
        EditorTripleClick(sender, at, offset);
    };
    editor.OnMouseUp = [this](TCustomSyntaxEditor &sender, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            EditorClick(sender);
    };
    editor.fn_CharIsInWord = &TMainForm::Editorfn_CharIsInWord;
    editor.fn_CharStartsWord = &TMainForm::Editorfn_CharStartsWord;
    editor.setContextMenuPolicy(Qt::CustomContextMenu);
    // The point of this signal is relative to the viewport in a scroll area, so it is mapped from
    // there and not from the editor's frame. The captured pointer stays valid because the
    // connection ends with the editor.
    connect(&editor, &QWidget::customContextMenuRequested, this, [this, target = &editor](const QPoint &at) {
        EPopup->popup(target->viewport()->mapToGlobal(at));
    });
}

// Builds, binds and loads the document while a local pointer still owns it, and hands it to FTabs
// only after the load succeeded. Null means that the load failed or that the tab was gone again by
// the end. A background tab is inserted without being selected.
TEditorEntry *TMainForm::CreateDocumentTab(const QString &fileName, const QString &sourceFile, int fileType,
                                           bool deferScheme, bool background)
{
    TEditorEntry *made = nullptr;
    {
        TWindowUpdateLock lock(this);
        UpperPC->setVisible(true);
        // Taken before anything is inserted, because the new tab goes right behind the selected
        // one: with tab 2 selected it becomes tab 3, and in an empty row -1 leads to 0.
        const int current = TabIndex();
        const bool untitled = IsUntitled(*this, fileName);

        auto owned = std::make_unique<TEditorEntry>(DocumentStack, fileName, Addict.get());
        TEditorEntry &entry = *owned;
        TSyntaxEditor &editor = *entry.Memo;
        editor.SetParser(1, &HTMLParser.Scheme());
        editor.SetParser(4, &JavascriptParser.Scheme());
        editor.SetParser(5, &PerlParser.Scheme());
        const bool knownType = fileType == FileTypeHtml || fileType == FileTypeJavascript || fileType == FileTypePerl;
        editor.SetActiveParser(deferScheme ? 6 : knownType ? fileType : FileTypeHtml);
        editor.WantTab = true;
        editor.GutterFont().SetName(QStringLiteral("Courier New"));
        editor.GutterFont().SetSize(7);
        bindEditorEvents(editor);
        entry.VirtualFolder = untitled ? CurrentDir : QString();

        // Loaded before the tab exists: a file that cannot be read leaves no tab behind.
        const QString loadName = untitled ? sourceFile : (sourceFile.isEmpty() ? fileName : sourceFile);
        try {
            // A document with no text to follow gets LF, as a text without line ends does.
            entry.UnixMode = true;
            // A missing template, or a folder, gives an empty document; a pipe or device is refused.
            const QFileInfo source(loadName);
            if (untitled && !loadName.isEmpty() && source.exists() && !source.isFile() && !source.isDir())
                throw EFOpenError(loadName, Translate(QStringLiteral("It is not a file that can be read.")));
            // A named document skips the isFile test, so a failure to read it raises an error that
            // ends in the catch below instead of passing for an empty document.
            if (!loadName.isEmpty() && (!untitled || source.isFile())) {
                editor.LoadFromFile(loadName);
                TakeLoadedLineEnds(entry);
                entry.FileAge = FileAgeOf(loadName);
                // SaveToFile compares this identity before overwriting the document's own path. An
                // untitled document gets none, since the file it read is just its template.
                if (!untitled)
                    entry.Identity = FileIdentityOf(loadName);
            }
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            // The message is copied and the entry freed before the box opens, because the box runs
            // events and should not find a half-made document. The references entry and editor are
            // dead from here on.
            owned.reset();
            MessageDlg(message, mtError, mbOK);
            return nullptr;
        }

        const int at = current < 0 ? 0 : current + 1;
        {
            // FTabs and the tab bar must grow together, so the signal of insertTab is ignored
            // until both have the tab. Inserting behind the selected tab leaves the indexes of
            // that tab and those before it as they were.
            TScopedCount changing(FTabRowChanging);
            FTabs.insert(FTabs.begin() + at, std::move(owned));
            UpperPC->insertTab(at, FileNamePart(fileName));
        }
        if (!background) {
            SetTabIndex(at);
            showCurrentEditor();
        }
        RepaintTabs();

        if (!background && !loadName.isEmpty()) {
            const TBookmarkStore store{ConfigDir, KeepBookmarks};
            store.LoadBookmarks(editor, store.NumberOf(loadName));
        }
        // From the insertion on EntryOf finds this entry, so a text change raised by the steps
        // above could have marked it. Clearing the flag after them lets the document start
        // unmodified.
        entry.Modified = false;
        if (LiveSpellAll && editor.ActiveParser() == FileTypeHtml && !background)
            editor.SetLiveSpelling(true);
        made = &entry;
    }
    // The lock ran pending events: a close of the window may have freed the tab.
    if (std::none_of(FTabs.begin(), FTabs.end(), [made](const auto &tab) { return tab.get() == made; }))
        return nullptr;
    if (!deferScheme && !background) {
        if (TSyntaxEditor *editor = CurrentEditor())
            EditorChange(*editor);
        UpdateMainCaption();
    }
    return made;
}

// Returns mrCancel when the tab stays open. A bad index and the closing of the last tab give mrYes
// whatever was answered; otherwise the answer comes back, which for an unmodified document is
// presetAnswer. The presets mrYesToAll and mrNoToAll suppress the question.
int TMainForm::CloseTab(int index, int presetAnswer, bool newWhenLastCloses, bool closingAll, bool severalModified)
{
    // Runs on every way out, a cancelled close included.
    const TScopeExit refreshTodo([this] { RefreshTodoList(); });
    TEditorEntry *entry = TabEntry(index);
    if (!entry)
        return mrYes;
    const int remembered = TabIndex();
    int answer = presetAnswer;

    if (entry->Modified) {
        if (presetAnswer != mrYesToAll && presetAnswer != mrNoToAll) {
            // The document in question is brought to the front so the user sees what the prompt is
            // about. The tag gets the old index first, or UpperPCChange might take the switch as
            // already done.
            if (index != TabIndex()) {
                SetTabTag(TabIndex());
                SetTabIndex(index);
                UpperPCChange();
            }
            UpdateMainCaption();
            const int buttons = mbYesNoCancel | (severalModified ? mbNoToAll | mbYesToAll : 0);
            answer = MessageDlg(
                TranslateFormat(QStringLiteral("File \"%s\" has changed. Do you wish to save the changes?"),
                                {entry->FileName}),
                mtConfirmation, buttons);
        }
        // Any result that is not one of the four known answers counts as Cancel, so an unexpected
        // one does not discard edits.
        if (answer == mrCancel || (answer != mrYes && answer != mrYesToAll && answer != mrNo && answer != mrNoToAll))
            return mrCancel;
        if (answer == mrYes || answer == mrYesToAll) {
            // A document whose save did not write stays open with its edits.
            if (SaveDocument(*this, *entry, false) != mrYes)
                return mrCancel;
            // The prompts may run events: the record is looked up again by its address.
            index = indexOfEntry(entry);
            if (index < 0)
                return answer;
        }
    }

    // Close: the record, with its editor, goes with its tab.
    {
        TScopedCount changing(FTabRowChanging);
        if (entry->Memo)
            entry->Memo->ClearTracks();
        // The entry is moved out first and destroyed last, so that FTabs and the tab bar have both
        // dropped the tab by the time the editor's destruction has its effects.
        std::unique_ptr<TEditorEntry> closing = std::move(FTabs[size_t(index)]);
        FTabs.erase(FTabs.begin() + index);
        UpperPC->removeTab(index);
        closing.reset();
    }
    // Indexes behind the closed tab move down by one: in a row of five with tab 3 shown, closing
    // tab 1 makes it 2. When the shown tab itself went, or its index is now past the end, -1 makes
    // the check further down refresh the page.
    if (FShownTab >= TabCount() || FShownTab == index)
        FShownTab = -1;
    else if (FShownTab > index)
        --FShownTab;

    // Keeping the index lets the tab behind a closed one take its place. If the last of three was
    // closed, 2 is past the end and becomes 1.
    int position = remembered;
    if (position >= TabCount()) {
        if (TabCount() == 0) {
            SetTabTag(-1);
            if (newWhenLastCloses)
                ExecuteCommand(1);
            else
                UpdateMainCaption();
            return mrYes;
        }
        position = TabCount() - 1;
    }
    if (TSyntaxEditor *editor = CurrentEditor())
        EditorChange(*editor);
    if (closingAll) {
        // When everything is being closed, the nearest modified document at or before this
        // position is selected, or tab 0 if there is none. With tabs 0 and 2 modified and position
        // 3, tab 2 is chosen.
        int modified = -1;
        for (int i = position; i >= 0 && modified < 0; --i)
            if (TabEntry(i)->Modified)
                modified = i;
        position = modified >= 0 ? modified : 0;
    }
    if (position != TabIndex()) {
        SetTabTag(TabIndex());
        SetTabIndex(position);
        UpperPCChange();
    }
    // The row may have moved its selection by itself when the tab went.
    if (TabIndex() != FShownTab) {
        SetTabTag(-1);
        UpperPCChange();
    }
    showCurrentEditor();
    if (!closingAll)
        UpdateMainCaption();
    return answer;
}

// Tries the document's own encoding first and turns to UTF-8 only with the user's consent. A
// refusal throws instead of returning, so SaveToFile does not go on to mark the document as saved.
void TMainForm::saveWithEncodingCheck(TSyntaxEditor &editor, const QString &fileName)
{
    try {
        editor.SaveToFile(fileName);
    } catch (const EUnencodableText &e) {
        const int answer = MessageDlg(
            TranslateFormat(QStringLiteral("The file \"%s\" holds characters its encoding cannot store. "
                                           "Save it as UTF-8?"),
                            {fileName}),
            mtConfirmation, mbYesNo);
        if (answer != mrYes)
            throw EFileSaveError(TranslateFormat(QStringLiteral("The file \"%s\" was not saved."), {fileName}));
        // The choice stays with the editor, so later saves write UTF-8 without a byte order mark
        // and without asking again.
        editor.FileIO().Encoding = TextEncoding::Utf8;
        editor.FileIO().Bom = false;
        editor.SaveToFile(fileName);
    }
}

// Returns false when the user declines, the read-only flag cannot be changed or the editor is
// gone; a failed write leaves as an exception. The questions all come before the backup and the
// write, so declining leaves the file as it was.
bool TMainForm::SaveToFile(TEditorEntry &entry, const QString &fileName)
{
    const QString target = fileName.isEmpty() ? entry.FileName : fileName;
    if (!entry.Memo)
        return false;
    TSyntaxEditor &editor = *entry.Memo;
    // Runs on every exit, exceptions included. The selection style is copied now, and the editor
    // is held weakly because the prompts below run events that may destroy it.
    const TScopeExit restore([this, memo = QPointer<TSyntaxEditor>(entry.Memo), style = editor.SelLineStyle()] {
        if (memo) {
            memo->SetSaveFormat(sfTEXT);
            memo->SetSelLineStyle(style);
        }
        RepaintTabs();
    });

    // Someone may have put another file, or a link to one, at the document's
    // path since it was opened: writing through it would change that file.
    if (target == entry.FileName && NamesOtherFile(entry.Identity, target)) {
        const int answer = MessageDlg(
            TranslateFormat(QStringLiteral("%s has been replaced by another file since it was opened. Save anyway?"),
                            {target}),
            mtWarning, mbYesNo);
        if (answer != mrYes)
            return false;
    }

    const QFileInfo info(target);
    // A file without its write bit counts as read-only also for a user who may write anyway.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        const int answer = MessageDlg(
            TranslateFormat(QStringLiteral("The file \"%s\" is a read only file. Would you like to change this and "
                                           "save the file?"),
                            {target}),
            mtWarning, mbYesNo);
        if (answer != mrYes)
            return false;
        QFile file(target);
        // The present permissions are combined with the write bits, so the file's other
        // permissions are kept.
        if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser)) {
            MessageDlg(Translate(QStringLiteral("Changing the read-only flag failed.")), mtError, mbOK);
            return false;
        }
        editor.ReadOnly = false;
        RepaintTabs();
        UpdateMainCaption();
    }

    // Has to come before the write, while the target still holds the previous contents.
    Makebackup(*Ini, ConfigDir, BackupsEnabled, target);
    compileEsiOnSave(entry, target);
    // The compile step can switch tabs, so the editor is checked again before the reference to it
    // is used.
    if (!entry.Memo)
        return false;

    ApplySaveLineEnds(entry, editor);
    {
        // The block ends the undo holder's life right after the write, or while an exception
        // passes through, so the log is back before the entry is updated.
        const TKeptUndoLog undo(editor, Ini->ReadBool(QStringLiteral("General"), QStringLiteral("UndoAfterSave"), true));
        if (!IsUntitled(*this, entry.FileName))
            TBookmarkStore{ConfigDir, KeepBookmarks}.SaveBookmarks(entry);
        saveWithEncodingCheck(editor, target);
    }
    // Age and identity are read again from the file just written. With the old values, the next
    // save could take the program's own new file for a replacement by someone else.
    entry.FileAge = FileAgeOf(target);
    entry.Identity = FileIdentityOf(target);
    addRecentFile(target);
    // Reached only when the write did not throw, so a failed save keeps the edits marked. The
    // guard repaints the tabs after this and so shows the cleared flag.
    entry.Modified = false;
    return true;
}

void TMainForm::compileEsiOnSave(TEditorEntry &entry, const QString &fileName)
{
    // A save made while a session is running does not start a second one inside it.
    if (!ESIAutocompile || !ESIAutocompile->isChecked() || Aids().ESISessionRunning())
        return;
    const int index = FindOpenDocument(*this, entry.FileName);
    if (index >= 0 && index != TabIndex()) {
        SetTabTag(TabIndex());
        SetTabIndex(index);
        UpperPCChange();
    }
    Aids().BeginESISession();
    // Ends the session on an exception too; otherwise the test above could keep blocking later
    // compiles.
    const TScopeExit end([this] { Aids().EndESISession(); });
    Aids().CompileESIFile(fileName, false);
}

// Removing the name before putting it in front keeps it from appearing twice. Saving an eleventh
// file drops the oldest name, while saving a listed one only moves it up.
void TMainForm::addRecentFile(const QString &fileName)
{
    RecentFiles.removeAll(fileName);
    RecentFiles.prepend(fileName);
    while (RecentFiles.size() > 10)
        RecentFiles.removeLast();
}

// ---------------------------------------------------------------------------
// The caption

void TMainForm::UpdateMainCaption()
{
    const TEditorEntry *entry = CurrentEntry();
    // Without a document the title and the button panels stay as they were.
    if (!entry)
        return;
    for (TBtnPanel *panel : {BtnPanel1, BtnPanel2, BtnPanel})
        RefreshPanelButtons(panel);
    QString caption = QString::fromLatin1(kCaptionPrefix) + entry->FileName;
    if (IsUntitled(*this, entry->FileName))
        caption += Translate(QStringLiteral(" (virtually in ")) + AddSlash(entry->VirtualFolder) + QLatin1Char(')');
    // States 1 and 2 add a suffix; any other leaves the caption with the document name alone.
    if (MacroState == 1)
        caption += TranslateFormat(QStringLiteral(" - [Macro %s playing]"), {FileNamePart(MacroFile)});
    else if (MacroState == 2)
        caption += TranslateFormat(QStringLiteral(" - [Macro %s recording; Press PAUSE key to STOP]"),
                                   {FileNamePart(MacroFile)});
    setWindowTitle(caption);
}
} // namespace orv
