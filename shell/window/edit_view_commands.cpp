// The Edit and View menus' commands beyond the clipboard: indent, read only,
// strip tag, letter case, insert from files, word wrap, the folder tree refresh,
// previews and redirection, window layouts, the browser buttons, the non-breaking
// space and tab switching.
#include "shell/window/main_form.h"

#include "editor/control/editor_messages.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/edit_core.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/editor_events.h"
#include "shell/common/file_types.h"
#include "shell/window/pane_splitter.h"
#include "shell/common/tag_text.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTreeView>

#include <array>

namespace orv {

namespace {

// The ActiveParser value by which toggleWordWrap tells Perl documents from the others.
constexpr int kPerlSlot = 5;
const QString kGeneral = QStringLiteral("General");

// Each line of the text followed by CR LF, the last one too.
QString withLineBreaks(const QString &text)
{
    // CR, LF and CR LF each end a line, so "a\nb" becomes "a\r\nb\r\n". A text that already ends
    // in a break gains no second one, blank lines stay, and an empty text stays empty.
    QString joined;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        joined += QStringView(text).mid(start, end - start);
        joined += QStringLiteral("\r\n");
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return joined;
}

} // namespace

// Tells whether n is one of this method's commands, not whether anything was done: without a
// document, or with a read-only one, the case still returns true. Only an unknown number gives
// false.
bool TMainForm::runEditViewCommand(int n, TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    // What changes the text leaves a read-only document alone, as its own keys do.
    const bool writable = editor && !editor->ReadOnly;
    switch (n) {
    case 27: case 28:
        if (writable)
            blockIndent(*editor, n == 27);
        return true;
    case 29:
        if (entry)
            toggleReadOnly(*entry);
        return true;
    case 30:
        if (writable)
            stripTag(*editor);
        return true;
    case 31: case 32: case 33:
        if (writable)
            changeCase(*editor, n);
        return true;
    case 35:
        if (writable) {
            // The call gets the two members as well as the strings to wrap with. The copies keep
            // those strings unchanged even if the members are written during the call.
            const QString before = LastWrapBefore, after = LastWrapAfter;
            WrapSelection(*editor, before, after, LastWrapBefore, LastWrapAfter);
        }
        return true;
    case 36:
        if (writable)
            insertFromFiles(*editor);
        return true;
    case 40:
        if (editor)
            toggleWordWrap(*editor);
        return true;
    case 41:
        refreshDirTree();
        return true;
    // 42 and 44 have calls of their own, while 43 and 45 share one and differ only in the browser
    // name they pass. A read-only document can be previewed too, so entry is tested here and not
    // writable.
    case 42: case 43: case 44: case 45:
        if (entry) {
            const QString name = entry->FileName;
            if (n == 42)
                ShowInInternalBrowser(name, false);
            else if (n == 44)
                ShowInInternetExplorer(name, false);
            else
                ShowInDdeBrowser(name, n == 43 ? QStringLiteral("Netscape") : QStringLiteral("Opera"), false);
        }
        return true;
    case 46:
        toggleRedirection();
        return true;
    case 60:
        saveLayoutCommand();
        return true;
    // The first flag is for the left pane, the second for the lower one: 66 maximizes both, 67
    // only the lower, 68 only the left, and 69 restores both.
    case 66: setPaneLayout(true, true); return true;
    case 67: setPaneLayout(false, true); return true;
    case 68: setPaneLayout(true, false); return true;
    case 69: setPaneLayout(false, false); return true;
    case 400: case 401: case 402: case 403:
        browserCommand(n);
        return true;
    case 500:
        // The text goes in only while the editor has the focus. Otherwise the command counts as
        // handled and changes nothing.
        if (writable && IsEditorFocused())
            editor->SetSelText(u"&nbsp;");
        return true;
    case 501: case 505:
        switchTab(-1);
        return true;
    case 502: case 506:
        switchTab(1);
        return true;
    case 503:
        ExecuteCommand(22);
        return true;
    case 504:
        ExecuteCommand(23);
        return true;
    default:
        return false;
    }
}

// Indents or unindents the selected lines, or the caret's line when nothing is selected. The scope
// exit covers both ways out, and as it is declared after the undo group, EndUpdate runs while the
// group is still open.
void TMainForm::blockIndent(TSyntaxEditor &editor, bool indent)
{
    TUndoGroupScope group(editor.Core(), ShellUndoGroup);
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    const quint32 message = indent ? SEM_INDENTBLOCK : SEM_UNINDENTBLOCK;
    if (editor.SelLength() != 0) {
        editor.PerformMessage(message, 0, 0);
        return;
    }
    // The caret's line: one character stands for it, and the caret moves on with the text.
    editor.SetSelLength(1);
    editor.PerformMessage(message, 0, 0);
    // SelStart is read again after the message, so the step of one counts from where the changed
    // line has left the selection.
    editor.SetSelStart(editor.SelStart() + 1);
}

// Turns the file's write permission first and the editor's flag only once that has worked, so the
// two don't part when the file system refuses. Untitled documents and files that no longer exist
// are left as they are.
void TMainForm::toggleReadOnly(TEditorEntry &entry)
{
    TSyntaxEditor *editor = entry.Memo.data();
    if (!editor || IsUntitled(*this, entry.FileName) || !QFileInfo::exists(entry.FileName))
        return;
    // Only the owner's write bit turns; the user bits are derived from the others.
    QFileDevice::Permissions permissions = QFile::permissions(entry.FileName)
                                           & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // The flag still holds the old state here: a read-only document is about to become writable
    // and gains the bit, any other loses it. A file with rw-r--r-- thus becomes r--r--r--.
    if (editor->ReadOnly)
        permissions |= QFileDevice::WriteOwner;
    else
        permissions &= ~QFileDevice::WriteOwner;
    // OnSetPermissions, when set, takes the place of the file system call, and its result counts
    // in the same way.
    const bool written = OnSetPermissions ? OnSetPermissions(entry.FileName, permissions)
                                          : QFile::setPermissions(entry.FileName, permissions);
    if (!written)
        return;
    editor->ReadOnly = !editor->ReadOnly;
    RepaintTabs();
    UpdateMainCaption();
}

// Removes the tag around the caret. A comment loses only its delimiters and is dealt with here;
// other tags, "<!--#" directives among them, go to JumpToMatchingTag.
void TMainForm::stripTag(TSyntaxEditor &editor)
{
    QPoint caretPos;
    editor.GetCaretPos(caretPos);
    editor.Lines().BeginUpdate();
    TUndoGroupScope group(editor.Core(), ShellUndoGroup);
    // Runs on each return below, also when nothing was stripped, so BeginUpdate is matched by one
    // EndUpdate. It is declared after the undo group and therefore runs before the group closes.
    const TScopeExit restore([&editor, caretPos] {
        editor.SetCaretPos(caretPos);
        editor.Lines().EndUpdate();
    });
    const qint64 caret = editor.Core().SelCaret();
    qint64 start = 0;
    // The tag is looked up from the character before the caret. At the start of the text there is
    // none, and the empty tag ends the command.
    const QString tag = caret > 0 ? GetTagAt(editor, caret - 1, start) : QString();
    if (tag.isEmpty())
        return;
    // start and caret are the editor's own offsets, so the tag's length is converted from string
    // characters before it is added to them.
    const qint64 length = editor.TextPosToSelStart(tag, tag.size());
    // A caret right behind the tag is outside it. For "<b>" at 10 the length is 3: a caret at 13
    // returns, one at 11 or 12 goes on.
    if (caret == start + length)
        return;
    if (tag.startsWith(QLatin1String("<!--")) && !tag.startsWith(QLatin1String("<!--#"))) {
        // A comment keeps its content as plain text.
        if (tag.endsWith(QLatin1String("-->"))) {
            // The end goes first, since removing the opening would shift the offsets behind it.
            // For "<!-- x -->" at 20, 27 to 30 is removed and then 20 to 24, which leaves " x ". A
            // comment without "-->" loses only its opening.
            editor.SetSelection(start + length - 3, start + length);
            editor.SetSelText(u"");
        }
        editor.SetSelection(start, start + 4);
        editor.SetSelText(u"");
        return;
    }
    // The call works on a copy of the caret, and what it leaves there is not used: the scope exit
    // puts back the position taken at the start.
    qint64 jumpCaret = caret;
    JumpToMatchingTag(editor, *this, jumpCaret, tag, start, true);
}

// Replaces the selected text with its upper (31), lower (32) or proper case (33) form and selects
// it again. The selection is read into a pair beforehand because SetSelText replaces the text it
// covers.
void TMainForm::changeCase(TSyntaxEditor &editor, int n)
{
    TSelectionPair selection;
    editor.PerformMessage(SEM_SELECTION, 0, qintptr(&selection));
    QString text = editor.GetSelText();
    if (text.isEmpty())
        return;
    // One character for one, so the selection still spans the same text.
    if (n == 33) {
        text = ProperCase(text);
    } else {
        // QChar maps one character to one, where QString::toUpper may lengthen the text: "ß" stays
        // "ß" here and doesn't become "SS", which would leave the saved selection too short.
        for (QChar &c : text)
            c = n == 31 ? c.toUpper() : c.toLower();
    }
    TUndoGroupScope group(editor.Core(), ShellUndoGroup);
    editor.SetSelText(text);
    editor.PerformMessage(SEM_SELECTION, semSet, qintptr(&selection));
}

// Returns false when the user cancels. OnOpenDialog, when set, replaces the dialog; title and
// several then play no part, and files is filled whatever the hook returns. A cancelled dialog
// leaves files as it was.
bool TMainForm::chooseFiles(const QString &title, bool several, QStringList &files)
{
    if (OnOpenDialog) {
        TOpenDialogResult chosen;
        const bool ok = OnOpenDialog(chosen);
        files = chosen.Files;
        return ok;
    }
    QFileDialog dialog(this, title, CurrentDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Ini->ReadString(kGeneral, QStringLiteral("DefExt"), QStringLiteral("htm")));
    const QStringList filters = BuildQtFileFilters(*Ini);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    files = dialog.selectedFiles();
    return true;
}

// Reads all the chosen files before it touches the document, so an error in a later file leaves
// the text unchanged and the whole choice is one insertion in one undo group.
void TMainForm::insertFromFiles(TSyntaxEditor &editor)
{
    QStringList files;
    if (!chooseFiles(Translate(QStringLiteral("Insert from file(s)...")), true, files))
        return;
    QString joined;
    for (const QString &name : std::as_const(files)) {
        // A name that doesn't exist is passed over without a message, while a file that exists but
        // can't be read ends the whole command.
        if (!QFileInfo::exists(name))
            continue;
        const TWholeFile file = ReadWholeFile(name, kDocumentReadLimit);
        if (!file.ok()) {
            // Half of a choice is no insertion: the user picks again.
            MessageDlg(TranslateFormat(QStringLiteral("Could not read %s: %s"), {name, file.Error}), mtError, mbOK);
            return;
        }
        // Each file's text ends in a line break, so the next file starts on a line of its own: "a"
        // and "b" join as "a\r\nb\r\n".
        joined += withLineBreaks(DecodeText(file.Bytes).text);
    }
    if (joined.isEmpty())
        return;
    TUndoGroupScope group(editor.Core(), ShellUndoGroup);
    // The selection is collapsed to its start first, so the files go in before the selected text
    // and don't replace it.
    editor.SetSelStart(editor.SelStart());
    editor.SetSelLength(0);
    editor.SetSelText(joined);
}

// The new state is taken from this editor alone and given to its whole group, not toggled in each.
// With tabs on, off, off, toggling the first turns all three off.
void TMainForm::toggleWordWrap(TSyntaxEditor &editor)
{
    // Perl documents wrap together, and so do all the others.
    const bool wrap = !editor.WordWrap();
    const bool perl = editor.ActiveParser() == kPerlSlot;
    for (int i = 0; i < TabCount(); ++i) {
        // A tab may be without an editor; it is skipped.
        TSyntaxEditor *other = TabEntry(i)->Memo.data();
        if (other && (other->ActiveParser() == kPerlSlot) == perl)
            other->SetWordWrap(wrap);
    }
    UpdateMainCaption();
}

// Makes the tree read its folders again, then selects the same folder and gives it back its
// expanded state. Without a current item, CurrentDir is selected.
void TMainForm::refreshDirTree()
{
    const QModelIndex current = DirTree->currentIndex();
    // The folder is kept as a path because a model index may not outlive a change of the model;
    // the index is looked up again below.
    const QString folder = current.isValid() ? DirModel->filePath(current) : CurrentDir;
    const bool expanded = current.isValid() && DirTree->isExpanded(current);
    // A changed filter makes the model read the folders it holds again.
    const QDir::Filters filter = DirModel->filter();
    DirModel->setFilter(filter | QDir::Hidden);
    DirModel->setFilter(filter);
    selectDirTreeFolder(folder);
    const QModelIndex again = DirModel->index(folder);
    if (again.isValid())
        DirTree->setExpanded(again, expanded);
}

// An empty RedirectFile means redirection is off. Switching it on needs a chosen file that exists:
// cancelling or picking a folder leaves it off.
void TMainForm::toggleRedirection()
{
    if (!RedirectFile.isEmpty()) {
        RedirectFile.clear();
    } else {
        QStringList files;
        if (chooseFiles(Translate(QStringLiteral("Select file for browser redirection")), false, files)
            && !files.isEmpty() && QFileInfo(files.constFirst()).isFile())
            RedirectFile = files.constFirst();
    }
    // A checkable action flips its own mark when clicked, so the mark is set from RedirectFile;
    // after a cancelled choice it would otherwise stay checked.
    if (QAction *item = MenuItemOf(46))
        item->setChecked(!RedirectFile.isEmpty());
    RepaintTabs();
}

// Asks until the answer is a whole number from 1 to 5 or the user cancels. Blanks around the
// number are accepted, so " 3 " saves layout 3, while "0", "6" or "two" bring the question back
// with an empty field.
void TMainForm::saveLayoutCommand()
{
    const QString caption = Translate(QStringLiteral("Save window layout as..."));
    const QString prompt = Translate(QStringLiteral("Please enter a number between 1 and 5"));
    for (;;) {
        QString answer;
        if (!inputQuery(caption, prompt, answer))
            return;
        bool ok = false;
        const int k = answer.trimmed().toInt(&ok);
        if (ok && k >= 1 && k <= 5) {
            SaveWindowLayout(k);
            return;
        }
    }
}

// The flags are the wanted state of each pane, not a toggle. With both panes maximized, (false,
// true) restores the left one and doesn't touch the lower.
void TMainForm::setPaneLayout(bool leftMaximized, bool lowerMaximized)
{
    // Only a change: a restore gives the pane back the size it had before.
    if (Splitvert->Maximized() != leftMaximized) {
        if (leftMaximized)
            SplitvertMaximize();
        else
            SplitvertRestore();
    }
    if (SplitHor->Maximized() != lowerMaximized) {
        if (lowerMaximized)
            SplitHorMaximize();
        else
            SplitHorRestore();
    }
}

// n must be 400 to 403, for it indexes the table directly: 402 gives entry 2, "reload". The method
// is looked up by name at run time and the result is ignored.
void TMainForm::browserCommand(int n)
{
    static constexpr std::array<const char *, 4> kMethods = {"back", "forward", "reload", "stop"};
    if (!OleContainer)
        return;
    // Nothing loaded or a view without the method: the button does nothing.
    try {
        QMetaObject::invokeMethod(OleContainer.data(), kMethods[size_t(n - 400)]);
    } catch (...) {
    }
}

// Moves step tabs on and wraps at both ends. Adding count keeps the sum from going negative: with
// 4 tabs, step -1 from 0 gives 3 % 4 = 3, and step 1 from 3 gives 8 % 4 = 0. Without a current tab
// it counts from 0.
void TMainForm::switchTab(int step)
{
    const int count = TabCount();
    if (count == 0)
        return;
    const int old = TabIndex();
    // The tab being left is tagged before the index changes, and UpperPCChange follows once the
    // new index is set. switchBackTo keeps the same order.
    SetTabTag(old);
    SetTabIndex(((old < 0 ? 0 : old) + step + count) % count);
    UpperPCChange();
}

// Sets the marks of this menu's own checkable items, without going into submenus. Where
// GetCommandState returns false the mark stays as it is, and the disabled state it reports is not
// used.
void TMainForm::updateCheckMarks(QMenu *menu)
{
    for (QAction *item : menu->actions()) {
        if (!item->isCheckable())
            continue;
        bool checked = false, disabled = false;
        if (GetCommandState(MenuItemTag(item), checked, disabled, false))
            item->setChecked(checked);
    }
}

} // namespace orv
