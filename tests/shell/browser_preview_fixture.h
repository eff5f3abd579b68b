// The main window with the settings a preview reads close at hand.
#pragma once

#include "main_form_fixture.h"
#include "platform/ini_file.h"

namespace orv::testing {

class BrowserPreviewFixture : public MainWindowFixture {
protected:
    TIniFile &ini() { return *form->Ini; }
    QString status() const { return form->StatusPanelText(5).trimmed(); }
    void mapping(bool use, const QString &dir, const QString &ip = QStringLiteral("127.0.0.1"))
    {
        const QString browse = QStringLiteral("browse");
        ini().WriteBool(browse, QStringLiteral("UseHttpd"), use);
        ini().WriteString(browse, QStringLiteral("HttpdDir"), dir);
        ini().WriteString(browse, QStringLiteral("HttpdIP"), ip);
    }
};

} // namespace orv::testing
