// The tool, help and Perl commands: the snippet library, the to-do list and its
// items, the project timer's setting, the jump to the matching tag, the maker's
// web page, the project chooser, help, and running Perl scripts.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/text/edit_core.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "shell/common/editor_edits.h"
#include "shell/common/editor_entry.h"
#include "shell/common/tag_text.h"
#include "shell/common/tool_and_style_texts.h"

#include <QApplication>
#include <QFileInfo>

namespace orv {

namespace {

constexpr int kNetscape = 1, kInternetExplorer = 2, kOpera = 3;

// Selects the partner of the tag around the character before the caret; the
// caret goes back where it was when there is none.
void jumpToMatchingTag(TSyntaxEditor &editor, TDocumentHost &host)
{
    QPoint caretPos;
    editor.GetCaretPos(caretPos);
    bool matched = false;
    {
        editor.Lines().BeginUpdate();
        const TScopeExit resume([&editor] { editor.Lines().EndUpdate(); });
        const TUndoGroupScope group(editor.Core(), ShellUndoGroup);
        // The selection's start stands for the caret, so that a tag the last jump selected is found again.
        const qint64 caret = editor.SelStart();
        qint64 start = 0;
        const QString tag = caret > 0 ? GetTagAt(editor, caret - 1, start) : QString();
        const qint64 length = editor.TextPosToSelStart(tag, tag.size());
        // Right behind a tag the user has not selected there is nothing to jump from.
        if (!tag.isEmpty() && caret == start + length && editor.SelLength() != length)
            return;
        qint64 jumpCaret = caret;
        matched = JumpToMatchingTag(editor, host, jumpCaret, tag, start, false);
        if (!matched)
            editor.SetCaretPos(caretPos);
    }
    if (matched)
        EditorMsg::ScrollCaret(editor);
}

} // namespace

void TMainForm::setProjectTimer()
{
    const QString caption = Translate(QStringLiteral("Setting the project timer"));
    const QString prompt = Translate(QStringLiteral("Enter number of minutes or format HH:MM"));
    for (;;) {
        QString answer = ProjectTimerAnswer(ProjectTimerTicks);
        if (!inputQuery(caption, prompt, answer))
            return;
        if (const std::optional<quint32> ticks = ParseProjectTimerAnswer(answer)) {
            ProjectTimerTicks = *ticks;
            WorkTimerTimer(nullptr);
            return;
        }
        Beep();
    }
}

void TMainForm::showMakerPage()
{
    if (MakerPageAddress.isEmpty()) {
        MessageDlg(Translate(QStringLiteral("This copy of Orvane HTML has no web page to show.")), mtInformation,
                   mbOK);
        return;
    }
    int browser = Ini->ReadInteger(QStringLiteral("help"), QStringLiteral("browser"), -1);
    // A value that names none of the three is chosen again, as an unset one.
    if (browser != kNetscape && browser != kInternetExplorer && browser != kOpera)
        browser = Aids().ChooseHelpBrowser();
    switch (browser) {
    case kNetscape: ShowInDdeBrowser(MakerPageAddress, QStringLiteral("Netscape"), true); break;
    case kInternetExplorer: ShowInInternetExplorer(MakerPageAddress, true); break;
    case kOpera: ShowInDdeBrowser(MakerPageAddress, QStringLiteral("Opera"), true); break;
    default: break;
    }
}

void TMainForm::showTodoList()
{
    // Each time it is asked for, the list takes the keys: Escape then closes it.
    const auto activate = [](QWidget &window) {
        window.show();
        window.raise();
        window.activateWindow();
    };
    if (TodoFormOpen) {
        if (TodoForm)
            activate(*TodoForm);
        return;
    }
    QWidget *window = Tools().CreateTodoList();
    if (!window)
        return;
    TodoForm = window;
    TodoFormOpen = true;
    connect(window, &QObject::destroyed, this, [this] { TodoFormOpen = false; });
    activate(*window);
    QCoreApplication::processEvents();
    if (TodoForm)
        Tools().RefreshTodoList();
}

bool TMainForm::runToolCommand(int n, TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    switch (n) {
    case 241:
        Aids().ShowSnippetLibrary();
        return true;
    case 242:
        showTodoList();
        return true;
    case 243: {
        // The item becomes a comment in the document: without one there is nowhere to put it.
        if (!editor)
            return true;
        // Said before the dialog opens, so that nothing is typed that could not go in.
        if (editor->ReadOnly) {
            MessageDlg(TranslateFormat(QStringLiteral("\"%s\" is read-only: nothing was inserted."),
                                       {entry->FileName}),
                       mtError, mbOK);
            return true;
        }
        TTodoItem item;
        if (Tools().EditTodoItem(Translate(QStringLiteral("Add to-do item")), item))
            WrapSelection(*editor, TodoComment(item), QString(), LastWrapBefore, LastWrapAfter);
        return true;
    }
    case 250:
        setProjectTimer();
        return true;
    case 251: case 252:
        if (editor)
            jumpToMatchingTag(*editor, *this);
        return true;
    case 253:
        showMakerPage();
        return true;
    case 650: {
        TProjectChooserSetup setup;
        setup.Caption = Translate(QStringLiteral("Change active project"));
        setup.Label = Translate(QStringLiteral("Available projects"));
        setup.LoadButton = Translate(QStringLiteral("Load"));
        setup.CloseButton = Translate(QStringLiteral("Close"));
        setup.NewProjectButton = Translate(QStringLiteral("New project"));
        setup.CountColumn = Translate(QStringLiteral("Count"));
        setup.EditTimeColumn = Translate(QStringLiteral("Edit time"));
        Tools().ShowProjectChooser(setup);
        return true;
    }
    case 651: {
        bool callHelp = true;
        Help(0, 0, callHelp);
        return true;
    }
    case 652: case 653:
        Aids().ShowTagHelp(n - 651);
        return true;
    case 655: case 656: case 657: case 658:
        runStyleCommand(n, entry);
        return true;
    case 701:
        if (Aids().ShowPerlDialog(true).Accepted)
            Aids().RunPerl();
        return true;
    case 702: {
        const TPerlDialogResult stored = Aids().ShowPerlDialog(false);
        if (!stored.PerlPath.isEmpty() && QFileInfo(stored.PerlPath).isFile())
            Aids().RunPerl();
        else
            ExecuteCommand(701);
        return true;
    }
    default:
        return false;
    }
}

} // namespace orv
