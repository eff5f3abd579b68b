// The commands that function.dat defines: the special characters, which insert
// the character of their caption, and the user functions, which insert texts,
// search, run a list of commands, start a program or play a macro.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/entity_names.h"
#include "platform/macro_recorder.h"
#include "platform/message_dlg.h"
#include "platform/process_runner.h"
#include "platform/scope_exit.h"
#include "shell/common/editor_entry.h"
#include "shell/common/tag_commands.h"
#include "shell/common/tag_text.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace orv {

namespace {

constexpr Qt::KeyboardModifiers kHeldModifiers = Qt::ControlModifier | Qt::AltModifier;

// Ends the loop once neither Ctrl nor Alt is held: looked at on every key
// release, and now and then for a release that went to another program.
class TModifierRelease : public QObject {
public:
    explicit TModifierRelease(QEventLoop &loop) : FLoop(loop)
    {
        FCheck.setInterval(100);
        connect(&FCheck, &QTimer::timeout, this, [this] { check(QGuiApplication::queryKeyboardModifiers()); });
        FCheck.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            Qt::KeyboardModifiers held = key->modifiers();
            if (key->key() == Qt::Key_Control)
                held &= ~Qt::ControlModifier;
            if (key->key() == Qt::Key_Alt)
                held &= ~Qt::AltModifier;
            check(held);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check(Qt::KeyboardModifiers held)
    {
        if (!(held & kHeldModifiers))
            FLoop.quit();
    }
    QEventLoop &FLoop;
    QTimer FCheck;
};

// The short-cut that started a function must not reach the macro it plays.
void waitForModifiersUp()
{
    if (!(QGuiApplication::queryKeyboardModifiers() & kHeldModifiers))
        return;
    QEventLoop loop;
    TModifierRelease watch(loop);
    // A state that never clears (a release the system lost) must not hold the program.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    qApp->installEventFilter(&watch);
    loop.exec();
    qApp->removeEventFilter(&watch);
}

} // namespace

void TMainForm::insertSpecialChar(int n)
{
    const TIniFile functionDat(ConfigDir + QStringLiteral("settings/function.dat"));
    const QString caption = GetButtonCaption(n, functionDat);
    TSyntaxEditor *editor = CurrentEditor();
    if (caption.isEmpty() || !editor)
        return;
    const QString entity = EntityOfChar(caption[0].unicode());
    WrapSelection(*editor, entity.isEmpty() ? caption : entity + u';', QString(), LastWrapBefore, LastWrapAfter);
}

void TMainForm::runUserFunction(int n, TEditorEntry *entry)
{
    const TIniFile functionDat(ConfigDir + QStringLiteral("settings/function.dat"));
    const TUserFunction function = ReadUserFunction(n, functionDat);
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    switch (function.Type) {
    case ufInsertText:
        if (editor)
            WrapSelection(*editor, function.PreText, function.PostText, LastWrapBefore, LastWrapAfter);
        return;
    case ufSearch: {
        if (!editor || function.SearchText.isEmpty())
            return;
        const bool backwards = !function.Forward;
        if (backwards) {
            const qint64 start = editor->SelStart();
            editor->SetSelLength(0);
            if (function.RegExp)
                editor->SetSelStart(std::max<qint64>(0, start - 1));
            if (function.FromTop)
                editor->SetSelStart(editor->GetTextLength());
        } else {
            editor->SetSelStart(function.FromTop ? 0 : editor->SelEnd());
        }
        searchFromSelection(*editor, function.SearchText,
                            SearchFlags(function.RegExp, function.MatchCase, function.WholeWords, backwards));
        return;
    }
    case ufCommandSequence:
        runCommandSequence(n, function.Commands, functionDat);
        return;
    case ufRunProgram:
        startUserProgram(function, entry);
        return;
    case ufPlayMacro:
        playUserMacro(function);
        return;
    default:
        MessageDlg(Translate(QStringLiteral("The required function could not be found.")), mtError, mbOK);
        return;
    }
}

void TMainForm::runCommandSequence(int n, const QString &commands, const TIniFile &functionDat)
{
    // A list that reaches itself would run until the stack gives out; so would
    // one that a macro of its own starts again.
    const int loop = FRunningSequences.contains(n) ? n : SelfReachingSequence(n, functionDat);
    if (loop != 0) {
        MessageDlg(TranslateFormat(QStringLiteral("The command sequence %s calls itself and was not run."),
                                   {QString::number(loop)}),
                   mtError, mbOK);
        return;
    }
    FRunningSequences << n;
    const TScopeExit done([this] { FRunningSequences.removeLast(); });
    for (const TCommandStep &step : SplitCommandSequence(commands)) {
        if (!step.Ok) {
            MessageDlg(TranslateFormat(QStringLiteral("'%s' is not a valid command number."), {step.Text}), mtError,
                       mbOK);
            return;
        }
        ExecuteCommand(step.Command);
    }
}

void TMainForm::startUserProgram(const TUserFunction &function, TEditorEntry *entry)
{
    const QString document = entry ? entry->FileName : QString();
    QString target = function.FileName;
    target.replace(QLatin1String("%1"), document);
    const auto cannotStart = [this, &target] {
        MessageDlg(TranslateFormat(QStringLiteral("The program %s could not be started."), {target}), mtError, mbOK);
    };
    if (target.isEmpty()) {
        cannotStart();
        return;
    }
    // Never through a shell: each parameter word reaches the program as it is.
    // A bare name is looked up in PATH's absolute folders only, never in the
    // working folder.
    QString program;
    if (!target.contains(u'/'))
        program = FindOnPath(target);
    else if (const QFileInfo info(target); info.isAbsolute() && info.isFile() && info.isExecutable())
        program = target;
    if (!program.isEmpty()) {
        if (!QProcess::startDetached(program, UserProgramArguments(function.Params, document)))
            cannotStart();
        return;
    }
    if (QFileInfo::exists(target)) {
        if (!openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())))
            cannotStart();
        return;
    }
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1) {
        if (!openUrl(url))
            cannotStart();
        return;
    }
    cannotStart();
}

void TMainForm::playUserMacro(const TUserFunction &function)
{
    const QString path = MacroFolder() + function.MacroName;
    if (function.MacroName.isEmpty() || !QFileInfo(path).isFile()) {
        MessageDlg(Translate(QStringLiteral("\"%1\" not found.")).arg(path), mtError, mbOK);
        return;
    }
    const QString remembered = MacroFile;
    if (!loadMacro(path))
        return;
    waitForModifiersUp();
    PlayMacroRepeated(function.MacroCount);
    if (!remembered.isEmpty() && remembered != path && QFileInfo(remembered).isFile())
        loadMacro(remembered);
}

} // namespace orv
