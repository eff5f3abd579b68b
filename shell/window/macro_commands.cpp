// The Macros menu: recording and playing keyboard macros, the macro files and the
// recent macros.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/macro_recorder.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "platform/file_names.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <optional>

namespace orv {

namespace {

// Opening and closing the undo group in PlayMacroRepeated must use this same number.
constexpr int kMacroGroup = 34;
constexpr int kRecordImage = 19, kStopImage = 29;
constexpr int kMaxRecentMacros = 10;
const QString kMacroFilter = QStringLiteral("Macros (*.mcr)|*.mcr");

} // namespace

// A null sender, or an object that is not a QAction, makes the cast yield null and so counts as
// disabled.
bool TMainForm::isEnabledItem(QObject *sender) const
{
    // The hidden item that runs commands by number counts as enabled: Qt
    // reports every hidden action disabled.
    if (sender && sender == MIdoactionnum)
        return true;
    const auto *item = qobject_cast<QAction *>(sender);
    return item && item->isEnabled();
}

// MacroFile equal to this path marks a recording the user has not yet saved under a name of their
// own; the menu text and the save question both rest on that comparison. ConfigDir is joined
// without a separator, so it must end with a slash.
QString TMainForm::TempMacroFile() const
{
    return ConfigDir + QStringLiteral("temp/temp.mcr");
}

QString TMainForm::MacroFolder() const
{
    return ConfigDir + QStringLiteral("macros/");
}

void TMainForm::createMacrosMenu(QMenuBar *bar)
{
    MacroMachine = new TMacroRecorder(this);
    MacroMachine->KeysOnly = true;
    MacroMachine->EnableModalRecording = true;
    // These four signals drive MacroState: 0 is idle, 1 playing, 2 recording. The menu and the
    // play guard read that state.
    connect(MacroMachine, &TMacroRecorder::StartPlayBack, this, &TMainForm::MacroMachineStartPlayBack);
    connect(MacroMachine, &TMacroRecorder::StopPlayBack, this, &TMainForm::MacroMachineStopPlayBack);
    connect(MacroMachine, &TMacroRecorder::StartRecord, this, &TMainForm::MacroMachineStartRecord);
    connect(MacroMachine, &TMacroRecorder::StopRecord, this, &TMainForm::MacroMachineStopRecord);

    Macros1 = bar->addMenu(QStringLiteral("Ma&cros"));
    Macros1->setObjectName(QStringLiteral("Macros1"));
    playmacro1 = addCommand(Macros1, 600, QStringLiteral("&Playback"));
    Multiplay1 = addCommand(Macros1, 601, QStringLiteral("&Multiplay..."));
    recordmacro1 = addCommand(Macros1, 602, QStringLiteral("&Record"));
    addCommand(Macros1, 604, QStringLiteral("&Load..."));
    Savemacro1 = addCommand(Macros1, 605, QStringLiteral("&Save..."));
    FMacroListSeparator = Macros1->addSeparator();
    connect(Macros1, &QMenu::aboutToShow, this, &TMainForm::Macros1Click);
    // Gives the items their first state before the menu is ever opened. It must come last, as it
    // uses the items and the separator created above.
    Macros1Click();
}

void TMainForm::rebuildRecentMacroItems()
{
    // Deleting an action also takes it out of the menu; the list is cleared next so that it keeps
    // no dangling pointers.
    for (QAction *item : std::as_const(FRecentMacroItems))
        delete item;
    FRecentMacroItems.clear();
    FMacroListSeparator->setVisible(!RecentMacros.isEmpty());
    for (int i = 0; i < RecentMacros.size(); ++i) {
        const QString name = RecentMacros[i];
        // The number is filled in first and the name last, so a "%1" inside a macro's name stays
        // as it is.
        QAction *item = Macros1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        connect(item, &QAction::triggered, this, [this, name] { MacroMRUManagerClick(name); });
        FRecentMacroItems << item;
    }
}

// Keeps the newest name in front and each name once. With ten names held, a new one makes eleven
// and the oldest drops off; a name already held just moves to the front. The menu shows the change
// at its next rebuild.
void TMainForm::addRecentMacro(const QString &name)
{
    RecentMacros.removeAll(name);
    RecentMacros.prepend(name);
    while (RecentMacros.size() > kMaxRecentMacros)
        RecentMacros.removeLast();
}

// Serves both the opening menu and the commands, which call it to refresh the items and then test
// whether they are enabled. Everything starts disabled: without a macro just Record comes back,
// idle with a macro all four do, while recording Record returns as Stop, and during playback they
// stay off.
void TMainForm::Macros1Click()
{
    // 1.
    rebuildRecentMacroItems();
    // 2.
    recordmacro1->setEnabled(false);
    // Text and icon are put back here because step 6 may have left them as Stop.
    recordmacro1->setText(Translate(QStringLiteral("&Record")));
    recordmacro1->setIcon(ImageList1.value(kRecordImage));
    Savemacro1->setEnabled(false);
    playmacro1->setEnabled(false);
    Multiplay1->setEnabled(false);
    // 3.
    if (MacroFile.isEmpty()) {
        recordmacro1->setEnabled(true);
        return;
    }
    // 4.
    if (MacroFile == TempMacroFile())
        playmacro1->setText(Translate(QStringLiteral("Playback temp. macro")));
    else
        playmacro1->setText(Translate(QStringLiteral("Playback")) + QLatin1Char(' ') + FileNamePart(MacroFile));
    // 5.
    if (MacroState == 0) {
        recordmacro1->setEnabled(true);
        Savemacro1->setEnabled(true);
        playmacro1->setEnabled(true);
        Multiplay1->setEnabled(true);
    }
    // 6.
    if (MacroState == 2) {
        recordmacro1->setEnabled(true);
        recordmacro1->setText(Translate(QStringLiteral("&Stop")));
        recordmacro1->setIcon(ImageList1.value(kStopImage));
    }
}

// MacroFile changes after a successful load, so a file that cannot be read leaves the current name
// standing.
bool TMainForm::loadMacro(const QString &fileName)
{
    try {
        MacroMachine->LoadFromFile(fileName);
    } catch (const EMacroFile &e) {
        MessageDlg(QString::fromStdString(e.what()), mtError, mbOK);
        return false;
    }
    MacroFile = fileName;
    return true;
}

// True means the caller may go on and replace the current macro: there was no unsaved recording,
// the user declined to save it, or it was saved.
bool TMainForm::offerToSaveTempMacro()
{
    if (MacroFile != TempMacroFile())
        return true;
    const int answer = MessageDlg(Translate(QStringLiteral("Do you want to save the previously recorded macro?")),
                                  mtConfirmation, mbYesNoCancel);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes) {
        SaveMacroCommand();
        // SaveMacroCommand reports no result, but it renames MacroFile on success. The temporary
        // name still being there means the dialog was cancelled or the write failed, so the
        // recording is kept.
        if (MacroFile == TempMacroFile())
            return false;
    }
    return true;
}

QString TMainForm::macroFileDialog(bool save)
{
    TSaveDialogSetup setup;
    setup.DefaultExt = QStringLiteral("mcr");
    setup.InitialFolder = MacroFolder();
    setup.Filter = kMacroFilter;
    if (save)
        setup.ProposedName = FileNamePart(MacroFile);
    // A handler set here replaces the dialog and gets the same setup; the macro folder is then not
    // created by this method. An empty result means cancelled in either case.
    if (OnMacroFileDialog)
        return OnMacroFileDialog(save, setup);
    QDir().mkpath(setup.InitialFolder);
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(setup.InitialFolder);
    dialog.setNameFilter(Translate(QStringLiteral("Macros (*.mcr)")));
    dialog.setDefaultSuffix(setup.DefaultExt);
    dialog.setSizeGripEnabled(true);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(setup.ProposedName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TMainForm::SaveMacroCommand()
{
    // The command can run without the menu having been opened, so the item's state is refreshed
    // before it is tested.
    Macros1Click();
    if (!Savemacro1->isEnabled())
        return;
    const QString target = macroFileDialog(true);
    if (target.isEmpty())
        return;
    // The macro keeps its old name until it is on disk: a failed save must not
    // make an unsaved recording look saved.
    try {
        MacroMachine->SaveToFile(target);
    } catch (const EMacroFile &e) {
        MessageDlg(QString::fromStdString(e.what()), mtError, mbOK);
        return;
    }
    MacroFile = target;
    addRecentMacro(FileNamePart(target));
}

// True means the number belongs to this menu, even if the command was refused or cancelled; false
// is for numbers it does not know.
bool TMainForm::runMacroCommand(int n, QObject *sender)
{
    switch (n) {
    case 600:
        Macros1Click();
        if (isEnabledItem(sender) && playmacro1->isEnabled())
            PlayMacroRepeated(1);
        return true;
    case 601: {
        Macros1Click();
        if (!isEnabledItem(sender) || !Multiplay1->isEnabled())
            return true;
        const TMultiplayResult chosen = Tools().ShowMultiplayDialog();
        // Zero runs ends the command here. A negative number passes on and makes PlayMacroRepeated
        // repeat until a run brings no progress.
        if (chosen.Runs == 0)
            return true;
        if (chosen.Macro != Translate(QStringLiteral("Temporary macro"))) {
            if (!loadMacro(MacroFolder() + chosen.Macro))
                return true;
        } else {
            MacroFile = TempMacroFile();
        }
        PlayMacroRepeated(chosen.Runs);
        return true;
    }
    case 602:
        Macros1Click();
        if (!isEnabledItem(sender) || !recordmacro1->isEnabled())
            return true;
        // One command starts and stops: in state 2 it ends the recording, and
        // MacroMachineStopRecord then resets the state and writes the file.
        if (MacroState == 2) {
            MacroMachine->StopRecording();
            return true;
        }
        // Must be asked before recording starts, since the new recording is written over the same
        // temporary file.
        if (!offerToSaveTempMacro())
            return true;
        // Set before recording begins: with an empty MacroFile, Macros1Click returns early and
        // would not offer Stop.
        MacroFile = TempMacroFile();
        MacroMachine->StartRecording();
        return true;
    case 603:
        return true;
    case 604: {
        const QString chosen = macroFileDialog(false);
        if (!chosen.isEmpty())
            loadMacro(chosen);
        return true;
    }
    case 605:
        SaveMacroCommand();
        return true;
    default:
        return false;
    }
}

// Plays a recent macro through command 600 once it is loaded. A name whose file is gone is
// reported and dropped from the list, and the current macro stays as it was.
void TMainForm::MacroMRUManagerClick(const QString &name)
{
    if (!offerToSaveTempMacro())
        return;
    const QString path = MacroFolder() + name;
    if (QFileInfo(path).isFile()) {
        if (loadMacro(path))
            ExecuteCommand(600);
        return;
    }
    MessageDlg(Translate(QStringLiteral("\"%1\" not found.")).arg(name), mtError, mbOK);
    RecentMacros.removeAll(name);
    rebuildRecentMacroItems();
}

// A count of 1 or more plays that many runs, unless playback is cancelled. Below 1 it repeats
// while each run brings the selection start closer to the end of the text. With 100 characters and
// the start at 40, 60 remain; a run moving it to 50 leaves 50 and goes on, and a run that leaves
// 50 again stops.
void TMainForm::PlayMacroRepeated(int count)
{
    if (MacroState != 0 || MacroMachine->IsPlaying())
        return;
    // The runs form one undo group in the editor they started in, closed there
    // even when that tab has moved on or gone.
    QPointer<TSyntaxEditor> editor = CurrentEditor();
    if (editor)
        editor->Core().UndoGroupBegin(kMacroGroup);
    // Closes the group on every way out, exceptions included. The guarded pointer turns null if
    // the editor is destroyed meanwhile.
    const TScopeExit closeGroup([editor] {
        if (editor)
            editor->Core().UndoGroupEnd(kMacroGroup);
    });
    auto distanceToEnd = [&editor]() -> std::optional<qint64> {
        if (!editor)
            return std::nullopt;
        return editor->Store().CharCount() - editor->SelStart();
    };
    int runs = 0;
    for (;;) {
        const std::optional<qint64> before = distanceToEnd();
        QEventLoop loop;
        // Connected before Play so that the stop signal is not missed.
        connect(MacroMachine, &TMacroRecorder::StopPlayBack, &loop, &QEventLoop::quit);
        MacroState = 1;
        MacroMachine->Play();
        // Playback may already be over when Play returns. The quit then came before the loop ran,
        // and entering it would wait for a signal already sent.
        if (MacroMachine->IsPlaying())
            loop.exec();
        ++runs;
        // Pause ends the whole repetition, not just the run.
        if (MacroMachine->PlaybackCancelled())
            break;
        if (count >= 1) {
            if (runs >= count)
                break;
            continue;
        }
        // Measuring to the end rather than from the start means typing alone is no progress: ten
        // characters inserted before the caret lengthen the text by ten too. Without an editor
        // there is nothing to measure, so one run is made.
        const std::optional<qint64> after = distanceToEnd();
        if (!before || !after || *after >= *before)
            break;
    }
}

void TMainForm::MacroMachineStartPlayBack()
{
    // Remembered so that the stop handler releases the updates of this same editor. Hold and
    // release, like setting and restoring the cursor, must stay paired for each run.
    FMacroPlaybackEditor = CurrentEditor();
    if (FMacroPlaybackEditor)
        FMacroPlaybackEditor->Lines().BeginUpdate();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MacroState = 1;
    UpdateMainCaption();
}

void TMainForm::MacroMachineStopPlayBack()
{
    // The editor whose updates were held, wherever the focus went since.
    if (FMacroPlaybackEditor)
        FMacroPlaybackEditor->Lines().EndUpdate();
    // Forgotten once released, so a later stop cannot end the updates a second time.
    FMacroPlaybackEditor.clear();
    QGuiApplication::restoreOverrideCursor();
    MacroState = 0;
    UpdateMainCaption();
}

void TMainForm::MacroMachineStartRecord()
{
    // State 2 turns Record into Stop in the menu and makes PlayMacroRepeated refuse to play.
    MacroState = 2;
    UpdateMainCaption();
}

void TMainForm::MacroMachineStopRecord()
{
    // Reset before the file is written, so a failed save still leaves the program out of
    // recording.
    MacroState = 0;
    // The recording is kept on disk, so that a user function can put it back
    // after playing a macro of its own.
    try {
        QDir().mkpath(ConfigDir + QStringLiteral("temp"));
        MacroMachine->SaveToFile(TempMacroFile());
    } catch (const EMacroFile &e) {
        ReportError(QString::fromStdString(e.what()));
    }
    UpdateMainCaption();
}

} // namespace orv
