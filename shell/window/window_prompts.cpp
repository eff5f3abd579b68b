// The window's prompts (message boxes and the save dialog), its beep, and the
// document routines' calls it passes on to the aids and the tools.
#include "shell/window/main_form.h"

#include "platform/message_dlg.h"
#include "shell/common/file_types.h"

#include <QApplication>
#include <QFileDialog>

namespace orv {

void PrepareSaveDialog(QFileDialog &dialog, const TSaveDialogSetup &setup, const QStringList &nameFilters)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.DefaultExt);
    dialog.setDirectory(setup.InitialFolder);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        const int match = MatchingFileFilter(nameFilters, setup.ProposedName);
        if (match >= 0)
            dialog.selectNameFilter(nameFilters[match]);
    }
    // Last: choosing a filter puts that filter's extension on the name in the box.
    dialog.selectFile(setup.ProposedName);
}

void TMainForm::Beep()
{
    QApplication::beep();
}

void TMainForm::StopCodeQuickTimer()
{
    Aids().StopCodeQuickTimer();
}

void TMainForm::RefreshTodoList()
{
    Tools().RefreshTodoList();
}

void TMainForm::ShowImagePreview(const QString &fileName)
{
    Tools().ShowImagePreview(fileName);
}

int TMainForm::MessageDlg(const QString &text, int dialogType, int buttons)
{
    if (OnMessageDlg)
        return OnMessageDlg(text, dialogType, buttons);
    return ShowMessageDlg(text, dialogType, buttons);
}

QString TMainForm::ExecuteSaveDialog(const TSaveDialogSetup &setup)
{
    if (OnSaveDialog)
        return OnSaveDialog(setup);
    QFileDialog dialog(this);
    PrepareSaveDialog(dialog, setup, BuildQtFileFilters(*Ini));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace orv
