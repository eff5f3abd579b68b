/*
 * Runs a modal dialog for choosing a macro and how often to play it, and hands the choice back as
 * one result. The constructor builds the controls, fills the macro list and preselects the current
 * macro, so the window is complete before it is shown. The buttons store the outcome in Tag and
 * close the dialog. ShowMultiplayDialog reads Tag and the combo box after exec returns, while the
 * window still exists on its stack.
 */
#include "tools/multiplay/multiplay_form.h"

#include "platform/translation.h"
#include "shell/common/shell_context.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

Tmultiplayform::Tmultiplayform(TShellContext &mainForm, QWidget *parent) : QDialog(parent), MainForm(mainForm)
{
    setObjectName(QStringLiteral("multiplayform"));
    setWindowTitle(Translate(QStringLiteral("Multiplay macro")));
    setProperty("helpContext", 29);

    macrocb = new QComboBox(this);
    macrocb->setObjectName(QStringLiteral("macrocb"));
    macrocb->setEditable(false);
    auto *macroLabel = new QLabel(Translate(QStringLiteral("&Macro:")), this);
    macroLabel->setBuddy(macrocb);
    timesRB = new QRadioButton(Translate(QStringLiteral("&Specified number of times:")), this);
    timesRB->setChecked(true);
    times = new QSpinBox(this);
    times->setObjectName(QStringLiteral("times"));
    times->setRange(1, 1000);
    times->setValue(1);
    eofRB = new QRadioButton(Translate(QStringLiteral("&Repeat to end of file")), this);
    Button1 = new QPushButton(Translate(QStringLiteral("Ok")), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);

    auto *grid = new QGridLayout;
    grid->addWidget(macroLabel, 0, 0);
    grid->addWidget(macrocb, 0, 1);
    grid->addWidget(timesRB, 1, 0);
    grid->addWidget(times, 1, 1);
    grid->addWidget(eofRB, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Without a chosen macro there is nothing to play.
    connect(macrocb, &QComboBox::currentIndexChanged, this, [this](int index) { Button1->setEnabled(index >= 0); });
    // FormShow looks for the current macro among the items FormCreate adds, so the order of the
    // two calls matters.
    FormCreate();
    FormShow();
}

void Tmultiplayform::FormCreate()
{
    if (MainForm.MacroFile() == MainForm.TempMacroFile())
        macrocb->addItem(Translate(QStringLiteral("Temporary macro")));
    const QDir folder(MainForm.MacroFolder());
    const QFileInfoList entries =
        folder.entryInfoList({QStringLiteral("*.mcr")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        if (!entry.fileName().startsWith(u'.'))
            macrocb->addItem(entry.fileName());
}

void Tmultiplayform::FormShow()
{
    const QString current = MainForm.MacroFile() == MainForm.TempMacroFile()
                                ? Translate(QStringLiteral("Temporary macro"))
                                : QFileInfo(MainForm.MacroFile()).fileName();
    // findText gives -1 for a macro that is not in the list, which leaves nothing selected.
    macrocb->setCurrentIndex(current.isEmpty() ? -1 : macrocb->findText(current, Qt::MatchExactly));
    // The combo box sends no signal when its index stays the same, for instance -1 in an empty
    // list, so the button is set here as well.
    Button1->setEnabled(macrocb->currentIndex() >= 0);
}

void Tmultiplayform::Button1Click()
{
    if (macrocb->currentIndex() < 0)
        return;
    // The spin box starts at 1, so a count cannot be mistaken for the 0 of a cancel: 5 runs give
    // 5, and repeating to the end gives -1.
    Tag = timesRB->isChecked() ? times->value() : -1;
    accept();
}

void Tmultiplayform::Button2Click()
{
    Tag = 0;
    reject();
}

TMultiplayResult TMultiplayTools::ShowMultiplayDialog()
{
    Tmultiplayform window(FMainForm, &FMainForm.MainWindow());
    window.exec();
    // Closing with Escape leaves Tag at its initial 0 and so counts as a cancel. The temporary
    // macro is returned under its translated label, not a file name.
    return {window.Tag, window.Tag != 0 ? window.macrocb->currentText() : QString()};
}

} // namespace orv
