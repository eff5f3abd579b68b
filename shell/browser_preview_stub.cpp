// Stand-ins for the previews until the browser preview is built: they say so.
#include "shell/main_form.h"

namespace orv {

void TMainForm::ShowInInternalBrowser(const QString &, bool)
{
    ShowStatusMessage(Translate(QStringLiteral("Not available yet: %1")).arg(Translate(QStringLiteral("Internal browser"))));
}

void TMainForm::ShowInDdeBrowser(const QString &, const QString &browser, bool)
{
    ShowStatusMessage(Translate(QStringLiteral("Not available yet: %1")).arg(browser));
}

void TMainForm::ShowInInternetExplorer(const QString &, bool)
{
    ShowStatusMessage(Translate(QStringLiteral("Not available yet: %1")).arg(QStringLiteral("Internet Explorer")));
}

} // namespace orv
