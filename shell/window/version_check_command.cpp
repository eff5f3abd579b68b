// The interactive check for a newer version of the program.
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

#include <QUrl>

namespace orv {

namespace {

// The program's four-part version, as the version service is asked with it.
QString ownVersion()
{
    // The macro must be a string literal, as QStringLiteral accepts nothing else.
    return FourPartVersion(QStringLiteral(ORV_PROGRAM_VERSION));
}

} // namespace

bool TMainForm::UpdateCheckRunning()
{
    return WebFileInfo1->Running();
}

// False means only that a check was already running. Every other ending gives true, failures
// included, so true does not say that a newer version exists. The starting callback runs just
// before the request, and not at all when no service address is set.
bool TMainForm::CheckForUpdate(const std::function<void()> &starting)
{
    if (WebFileInfo1->Running())
        return false;
    const QString version = ownVersion();
    if (VersionServiceAddress.isEmpty()) {
        MessageDlg(Translate(QStringLiteral("This copy of Orvane HTML has no version service to ask.")),
                   mtInformation, mbOK);
        return true;
    }
    if (starting)
        starting();
    // Lets pending events, such as repaints after the callback, be handled before the check
    // begins.
    QCoreApplication::processEvents();
    // The parameter is appended as it stands, so the address must end where a query parameter can
    // begin.
    const QString url = VersionServiceAddress + QStringLiteral("cv=") + version;
    // The window can be destroyed while the check waits. After that no member may be touched, not
    // even the timer, so the test of this pointer comes first.
    const QPointer<TMainForm> self(this);
    // Must be on before Check is called, since its handler is what ends a check that gets no
    // answer in time.
    timeouttimer->SetEnabled(true);
    TVersionAnswer answer;
    const bool ran = WebFileInfo1->Check(url, version, answer);
    if (!self)
        return true;
    timeouttimer->SetEnabled(false);
    // Here only the reason is used; the outcome counts only when the check ran.
    if (!ran) {
        MessageDlg(TranslateFormat(QStringLiteral("The version service could not be asked: %s."), {answer.Reason}),
                   mtError, mbOK);
        return true;
    }
    switch (answer.Outcome) {
    case TVersionAnswer::NoConnection:
        MessageDlg(TranslateFormat(QStringLiteral("The version service could not be reached: %s."), {answer.Reason}),
                   mtError, mbOK);
        break;
    case TVersionAnswer::NotValid:
        MessageDlg(TranslateFormat(QStringLiteral("The version service gave no valid answer: %s."), {answer.Reason}),
                   mtError, mbOK);
        break;
    case TVersionAnswer::NotNewer:
        MessageDlg(TranslateFormat(QStringLiteral("Orvane HTML %s is up to date (the latest version is %s)."),
                                   {version, answer.Version}),
                   mtInformation, mbOK);
        break;
    case TVersionAnswer::Newer: {
        // Nothing is downloaded or run here: the pages open in the browser, if the user wants them.
        const QString available = TranslateFormat(QStringLiteral("Version %s of Orvane HTML is available (you have %s)."),
                                                  {answer.Version, version});
        // With no page to offer, the news is a plain message instead of a question.
        if (answer.ReadMe.isEmpty() && answer.Download.isEmpty()) {
            MessageDlg(available, mtInformation, mbOK);
            break;
        }
        if (!answer.ReadMe.isEmpty()
            && MessageDlg(available + u' ' + Translate(QStringLiteral("Would you like to read about it?")),
                          mtConfirmation, mbYesNo)
                   == mrYes)
            openUrl(QUrl(answer.ReadMe));
        // The version sentence goes before the first question only: it is repeated here just when
        // there was no ReadMe question to carry it. Declining the first question does not suppress
        // this one.
        if (!answer.Download.isEmpty()
            && MessageDlg((answer.ReadMe.isEmpty() ? available + u' ' : QString())
                              + Translate(QStringLiteral("Would you like to open its download page?")),
                          mtConfirmation, mbYesNo)
                   == mrYes)
            openUrl(QUrl(answer.Download));
        break;
    }
    }
    return true;
}

// Works as a one-shot: the timer is switched off first, then a check still running is aborted with
// a reason that ends up in the user's message. The interval is in milliseconds, so 2500 reads as
// "2.5".
void TMainForm::timeouttimerTimer(TTimerEvent *sender)
{
    Q_UNUSED(sender);
    timeouttimer->SetEnabled(false);
    if (WebFileInfo1->Running())
        WebFileInfo1->Abort(TranslateFormat(QStringLiteral("no answer within %s seconds"),
                                            {QString::number(timeouttimer->Interval() / 1000.0)}));
}

} // namespace orv
