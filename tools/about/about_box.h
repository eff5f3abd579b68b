// The About box: the program's picture, name, version and notice on a dark
// frameless panel, and the button that starts the main window's version check.
#pragma once

#include "shell/common/service_defaults.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv {

class TShellContext;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(TShellContext &mainForm, QWidget *parent);

    // "Check for update": the box steps aside to the corner while the check asks.
    void Button1Click();

    QLabel *Image1 = nullptr, *ProductName = nullptr, *Version = nullptr, *Copyright = nullptr;
    QPushButton *Button1 = nullptr, *OKButton = nullptr;

private:
    TShellContext &MainForm;
};

class TAboutTools : public TDefaultSiteTools {
public:
    explicit TAboutTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}
    void ShowAboutBox() override;

private:
    TShellContext &FMainForm;
};

// The product name and version the box shows, from the build.
QString ProgramVersionText();

} // namespace orv
