// One wizard call and the wizard dialogs' common behaviour.
#include "wizards/wizard_call.h"

#include "platform/font_names.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/translate_window.h"
#include "platform/window_placement.h"
#include "platform/wizard_exchange.h"
#include "platform/x11_windows.h"
#include "wizards/wizard_routines.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QWindow>

#include <exception>
#include <memory>

namespace orv {

namespace {

QString argument(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The dialog centred on the screen that holds the program's window, and wholly
// on it: over the window itself it could hang off the screen's edge.
void centre(QWidget &dialog, QWidget *owner)
{
    dialog.adjustSize();
    CentreOnScreen(dialog, owner ? owner->window() : nullptr);
}

bool prepareWizard(const TWizardArguments &arguments, const TWizardKind &kind, TWizardDialog &dialog)
{
    TWizardCall &call = dialog.Call;
    call.IniFileName = argument(arguments.IniFileName);
    // No dictionary file, or an unreadable one: the English texts.
    dialog.Dictionary.LoadFromFile(ProgramDictionaryFile());
    dialog.Dictionary.SetLanguage(ReadUiLanguage(call.IniFileName));
    SetActiveDictionary(&dialog.Dictionary);
    TranslateWindow(&dialog);
    call.FolderPath = argument(arguments.FolderPath);
    call.ExchangeFileName = argument(arguments.ExchangeFileName);
    if (kind.StoresSelectedText)
        call.SelectedText = argument(arguments.SelectedText);
    call.DocumentFileName = argument(arguments.DocumentFileName);
    call.Result = -1;
    if (!kind.ReadsExchangeFile)
        return true;
    const QFileInfo info(call.ExchangeFileName);
    call.IsNewTag = !info.exists();
    if (call.IsNewTag)
        return true;
    QString reason;
    if (!LoadExchangeFile(call.ExchangeFileName, call.ExchangeText, reason)) {
        ShowMessageDlg(TranslateFormat(QStringLiteral("The exchange file %s could not be read: %s"),
                                       {QDir::toNativeSeparators(call.ExchangeFileName), reason}),
                       mtError, mbOK);
        return false;
    }
    return true;
}

// Nothing of the call outlives it: the dictionary and the help handler point
// into the dialog, and the font cache would hold this call's answers.
void releaseWizard()
{
    SetMessageDlgHelpHandler(nullptr);
    SetActiveDictionary(nullptr);
    ForgetResolvedFonts();
}

} // namespace

TWizardDialog::TWizardDialog(QWidget *owner, int helpContext)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowModality(Qt::ApplicationModal);
    if (helpContext != 0)
        setProperty("helpContext", helpContext);
}

TWizardDialog::~TWizardDialog()
{
    if (FArrowShown)
        QGuiApplication::restoreOverrideCursor();
}

bool TWizardDialog::WriteOutput(const QString &output, int splitPosition)
{
    QString reason;
    if (!WriteExchangeFile(Call.ExchangeFileName, output, reason)) {
        Call.Result = -1;
        ShowMessageDlg(TranslateFormat(QStringLiteral("The exchange file %s could not be written: %s"),
                                       {QDir::toNativeSeparators(Call.ExchangeFileName), reason}),
                       mtError, mbOK);
        return false;
    }
    Call.Result = splitPosition;
    return true;
}

bool TWizardDialog::WriteSettings(const std::function<void(TIniFile &)> &write)
{
    try {
        TIniFile ini(Call.IniFileName);
        write(ini);
        return true;
    } catch (const EIniFileError &e) {
        ShowMessageDlg(e.text, mtError, mbOK);
        return false;
    }
}

void TWizardDialog::Help()
{
    const QVariant context = property("helpContext");
    ShowHelpTopic(1, context.isValid() ? context.toInt() : 0, Call.IniFileName);
}

void TWizardDialog::showEvent(QShowEvent *event)
{
    // The program shows the hourglass over the call; the open dialog shows the arrow.
    if (!FArrowShown) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        FArrowShown = true;
    }
    const QString iniFileName = Call.IniFileName;
    SetMessageDlgHelpHandler([iniFileName](int context) { ShowHelpTopic(1, context, iniFileName); });
    // Before the window is mapped, where the manager reads its type.
    if (QWindow *window = windowHandle())
        TX11Windows::MarkToolWindow(std::uint32_t(window->winId()));
    QDialog::showEvent(event);
}

void TWizardDialog::hideEvent(QHideEvent *event)
{
    if (FArrowShown) {
        QGuiApplication::restoreOverrideCursor();
        FArrowShown = false;
    }
    QDialog::hideEvent(event);
}

void TWizardDialog::keyPressEvent(QKeyEvent *event)
{
    // Inside the program its own filter takes F1 first and opens the same page.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Help();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int32_t RunWizard(const TWizardArguments &arguments, const TWizardKind &kind)
{
    int32_t result = -1;
    try {
        std::unique_ptr<TWizardDialog> dialog;
        const TScopeExit release([&dialog] {
            dialog.reset();
            releaseWizard();
        });
        try {
            auto *owner = static_cast<QWidget *>(arguments.AppWindow);
            dialog.reset(kind.Create(owner));
            if (!prepareWizard(arguments, kind, *dialog))
                return -1;
            if (kind.Step)
                kind.Step(*dialog, arguments);
            // Centred unless the entry point placed it.
            if (!dialog->testAttribute(Qt::WA_Moved))
                centre(*dialog, owner);
            dialog->exec();
            result = dialog->Call.Result;
        } catch (const std::exception &e) {
            result = -1;
            ShowMessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        } catch (...) {
            result = -1;
            ShowMessageDlg(Translate(QStringLiteral("The wizard failed.")), mtError, mbOK);
        }
    } catch (...) {
        // Nothing crosses the library's C boundary.
        result = -1;
    }
    return result;
}

void TWizardDialog::ShowStackedPage(QStackedWidget *pages, const QString &page)
{
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == page)
            pages->setCurrentIndex(i);
    for (int i = 0; i < pages->count(); ++i)
        pages->widget(i)->setSizePolicy(i == pages->currentIndex()
                                            ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                            : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
}

void SelectWizardPage(TWizardDialog &dialog, const QString &page, const QString &caption)
{
    dialog.SelectPage(page);
    dialog.setWindowTitle(DictTranslate(dialog.Dictionary, caption));
    dialog.pcChange();
}

} // namespace orv
