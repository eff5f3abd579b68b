// Command 12: the general settings dialog of the settings module beside the program.
#include "shell/window/main_form.h"
#include "platform/general_settings.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/wait_cursor.h"
#include "platform/help_map.h"
#include "shell/common/program_paths.h"
#include "shell/common/scope_guards.h"
#include "shell/common/version_check.h"
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <cstdio>
#include <optional>
#include <cstring>
#include <dlfcn.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cstring>
#include <dlfcn.h>

namespace orv {

namespace {

// Runs the general settings dialog out of a shared library in the program folder and takes over
// what it returns. callsettings saves the window's state first, then passes the library's entry
// point the window, a result number and a buffer holding the settings file name. The buffer may
// come back with another name, which replaces Ini, while the result number decides whether the
// settings are loaded again. Ini is replaced before that reload, so the reload reads the new file.
const char *const kSettingsLibrary = "libSETTINGS.so";

} // namespace

void TMainForm::callsettings(QObject *item)
{
    Q_UNUSED(item);
    // The dialog reads what the window holds now.
    SaveSettings();

    const QString library = FProgramDir + u'/' + QLatin1String(kSettingsLibrary);
    void *handle = nullptr;
    // A missing library gives the message box alone; one that is there but fails to load also
    // writes the loader's reason to stderr.
    if (QFileInfo(library).isFile()) {
        // RTLD_NOW makes an unresolved symbol fail here instead of in the open dialog.
        // RTLD_NODELETE keeps the code mapped after dlclose, so pointers into it that outlive the
        // call stay valid.
        handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NODELETE);
        if (!handle)
            std::fprintf(stderr, "%s\n", dlerror());
    }
    if (!handle) {
        MessageDlg(TranslateFormat(QStringLiteral("%s not found."), {QString::fromLatin1(kSettingsLibrary)}),
                   mtError, mbOK);
        return;
    }
    // Covers each return below, including the early ones.
    const TScopeExit unload([handle] { dlclose(handle); });
    auto proc = reinterpret_cast<TGeneralSettingsProc>(dlsym(handle, "GeneralSettings"));
    // A module without the entry point changes nothing and says nothing.
    if (!proc)
        return;

    // Made absolute and cleaned, so that the later comparison with the returned name is not misled
    // by two spellings of one path.
    const QString oldName = QDir::cleanPath(QFileInfo(Ini->FileName()).absoluteFilePath());
    const QByteArray current = oldName.toUtf8();
    QByteArray buffer(kSettingsNameBufferSize, '\0');
    // An equal size is refused too, because the terminating zero needs the last byte. The buffer
    // starts zero-filled, so the copied name is already terminated.
    if (current.size() >= buffer.size()) {
        MessageDlg(TranslateFormat(QStringLiteral("The settings file name %s is too long for the settings dialog."),
                                   {oldName}),
                   mtError, mbOK);
        return;
    }
    std::memcpy(buffer.data(), current.constData(), size_t(current.size()));
    int result = 0;
    // The window may be destroyed while the dialog is open; the guarded pointer then turns null
    // and no member is touched afterwards.
    const QPointer<TMainForm> self(this);
    proc(static_cast<QWidget *>(this), &result, buffer.data(), int(buffer.size()));
    if (!self)
        return;
    // Forces an end inside the buffer, even when the library filled it to the last byte.
    buffer[buffer.size() - 1] = '\0';
    const QString returned = QString::fromUtf8(buffer.constData());

    // Another name: every reader takes the new file from now on; the old one stays when the new one cannot be.
    if (returned.isEmpty()) {
        MessageDlg(TranslateFormat(QStringLiteral("The settings dialog gave no settings file name. "
                                                  "The settings stay in %s."),
                                   {oldName}),
                   mtWarning, mbOK);
    } else {
        // A relative name is resolved against the old file's folder, not the working directory:
        // with /a/b/x.ini in use, ../y.ini becomes /a/y.ini. An absolute name stays as it is.
        const QString newName = QDir::cleanPath(QDir(QFileInfo(oldName).absolutePath()).absoluteFilePath(returned));
        if (newName != oldName) {
            // Only the folder has to exist; the file itself is not tested.
            if (!QFileInfo(QFileInfo(newName).absolutePath()).isDir())
                MessageDlg(TranslateFormat(QStringLiteral("The folder of the settings file %s does not exist. "
                                                          "The settings stay in %s."),
                                           {newName, oldName}),
                           mtWarning, mbOK);
            else
                Ini = std::make_unique<TIniFile>(newName);
        }
    }

    // Tested apart from the name, so a reload also happens when the file stayed the same.
    if (result == 1) {
        const TWaitCursor wait;
        LoadSettings();
        UpdateMainCaption();
        // The large bar takes its new button count; the small ones are drawn again.
        ButtontabChange();
        BtnPanel->Refresh();
        BtnPanel1->Refresh();
        BtnPanel2->Refresh();
    }
}

} // namespace orv
