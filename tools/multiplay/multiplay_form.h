// The multiplay dialog, which picks a macro and how often to play it, and the
// module that opens it.
#pragma once

#include "shell/common/service_defaults.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace orv {

class TShellContext;

class Tmultiplayform : public QDialog {
    Q_OBJECT
public:
    explicit Tmultiplayform(TShellContext &mainForm, QWidget *parent = nullptr);

    // 0 cancelled, -1 to the end of the document, else the number of runs.
    int Tag = 0;
    QComboBox *macrocb = nullptr;
    QRadioButton *timesRB = nullptr, *eofRB = nullptr;
    QSpinBox *times = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    void Button1Click();
    void Button2Click();

private:
    void FormCreate();
    void FormShow();

    TShellContext &MainForm;
};

class TMultiplayTools : public TDefaultSiteTools {
public:
    explicit TMultiplayTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}
    TMultiplayResult ShowMultiplayDialog() override;

private:
    TShellContext &FMainForm;
};

} // namespace orv
