// The options dialog of a Perl run: interpreter, the way the parameters go,
// the CGI variables or the command line, and where the output goes.
#pragma once

#include "aids/perl/perl_run.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orv {

class TShellContext;

class Tperlform : public QDialog {
    Q_OBJECT
public:
    explicit Tperlform(TShellContext &mainForm);

    // The options the controls hold now.
    TPerlOptions Options() const;

    QLineEdit *PerlPath = nullptr;
    QButtonGroup *PassedThrough = nullptr;
    QButtonGroup *RedirectTo = nullptr;
    QGroupBox *PassedThroughBox = nullptr, *RedirectToBox = nullptr;
    QCheckBox *AbortRedirect = nullptr;
    QGroupBox *GroupBox1 = nullptr;  // the environment way
    QGroupBox *CmdLineBox = nullptr; // the command-line way
    QComboBox *QUERY_STRING = nullptr;
    QListWidget *VarNameLB = nullptr;
    QComboBox *VarValue = nullptr;
    QLineEdit *CMDLine = nullptr;
    QCheckBox *SSwitch = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;

    void PassedThroughClick();
    void VarNameLBClick();
    void VarValueExit();

    void done(int result) override;

private:
    // The checks of OK; false keeps the dialog open with the field focused.
    bool validate();
    void store();
    TShellContext &MainForm;
    QString FShownVariable;
};

} // namespace orv
