// The module's entry point: the dialog on the settings file it is given.
#include "platform/general_settings.h"

#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "settings_dialog/settings_dialog.h"

#include <QApplication>

#include <cstring>
#include <exception>

void GeneralSettings(void *parent, int *result, char *iniName, int iniNameSize)
{
    if (!result || !iniName || iniNameSize <= 0 || !qApp)
        return;
    // The name stays as it came; the dialog edits that file.
    const QString fileName = QString::fromUtf8(iniName, int(strnlen(iniName, size_t(iniNameSize))));
    try {
        orv::TSettingsDialog dialog(fileName, static_cast<QWidget *>(parent));
        if (dialog.exec() != QDialog::Accepted)
            return;
        try {
            if (dialog.Apply())
                *result = 1;
        } catch (...) {
            // What was written before the refusal stays: the program reloads it.
            *result = 1;
            throw;
        }
    } catch (const std::exception &e) {
        // Nothing is thrown across the module's C boundary.
        orv::ShowMessageDlg(QString::fromUtf8(e.what()), orv::mtError, orv::mbOK);
    }
}
