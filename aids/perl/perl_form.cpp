/*
 * Builds the options dialog of a run, fills it from the ini file and writes it back once OK has
 * passed its checks. The general choices go through ReadPerlOptions and WritePerlOptions and the
 * query string through its history list, while a CGI variable is written on its own as soon as its
 * value is picked or its field is left. FShownVariable ties the value field to its variable:
 * VarNameLBClick sets it and VarValueExit writes under it. OK runs the last variable write, the
 * checks and the store in that order, since Options takes the variables from the ini file and not
 * from the controls.
 */
#include "aids/perl/perl_form.h"

#include "platform/ini_file.h"
#include "platform/ini_lists.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/translation.h"
#include "shell/common/preview_address.h"
#include "shell/common/shell_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orv {

namespace {
// The one variable VarNameLBClick shows as a fixed choice instead of free text.
const QString kRequestMethod = QStringLiteral("REQUEST_METHOD");
} // namespace

// Creates the controls, translates them and only then loads the stored options. The widgets have
// Qt parents and are deleted with the dialog, so the public pointers must not be used after it.
Tperlform::Tperlform(TShellContext &mainForm) : QDialog(&mainForm.MainWindow()), MainForm(mainForm)
{
    setObjectName(QStringLiteral("perlform"));
    setWindowTitle(QStringLiteral("Execute perl script"));
    setProperty("helpContext", 64);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Path to Perl.exe:"), this));
    PerlPath = new QLineEdit(this);
    PerlPath->setObjectName(QStringLiteral("PerlPath"));
    layout->addWidget(PerlPath);

    PassedThroughBox = new QGroupBox(QStringLiteral("Parameters passed through..."), this);
    PassedThroughBox->setObjectName(QStringLiteral("PassedThrough"));
    // The button group only keeps the ids and the exclusive choice; the buttons themselves belong
    // to the box. Id 0 is the environment and id 1 the command line, the same numbers that
    // PassedThrough stores.
    PassedThrough = new QButtonGroup(this);
    auto *passedLayout = new QVBoxLayout(PassedThroughBox);
    const char *ways[] = {"ENV parameters", "command line parameters"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(ways[i]), PassedThroughBox);
        PassedThrough->addButton(button, i);
        passedLayout->addWidget(button);
    }
    layout->addWidget(PassedThroughBox);

    RedirectToBox = new QGroupBox(QStringLiteral("Redirect output to..."), this);
    RedirectToBox->setObjectName(QStringLiteral("RedirectTo"));
    RedirectToBox->setFocusPolicy(Qt::StrongFocus);
    RedirectTo = new QButtonGroup(this);
    auto *targets = new QGridLayout(RedirectToBox);
    // The index of a caption becomes its button id, which is stored as RedirectTo and compared
    // with the pt constants in validate. Reordering the captions would change the meaning of
    // stored settings.
    const char *captions[] = {"Message frame",      "New HTML document",  "Internal browser",
                              "Netscape Navigator", "Internet Explorer", "Opera"};
    for (int i = 0; i < 6; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(captions[i]), RedirectToBox);
        RedirectTo->addButton(button, i);
        // Fills the grid column by column with three rows each: id 4 lands in row 1, column 1.
        targets->addWidget(button, i % 3, i / 3);
    }
    layout->addWidget(RedirectToBox);

    AbortRedirect = new QCheckBox(QStringLiteral("Always redirect to message frame when execution aborted"), this);
    AbortRedirect->setObjectName(QStringLiteral("AbortRedirect"));
    layout->addWidget(AbortRedirect);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *env = new QGridLayout(GroupBox1);
    env->addWidget(new QLabel(QStringLiteral("QUERY_STRING"), GroupBox1), 0, 0, 1, 2);
    QUERY_STRING = new QComboBox(GroupBox1);
    QUERY_STRING->setObjectName(QStringLiteral("QUERY_STRING"));
    QUERY_STRING->setEditable(true);
    // Typed text does not enter the list by itself; store adds it through PushQueryString, which
    // keeps the order and the limit.
    QUERY_STRING->setInsertPolicy(QComboBox::NoInsert);
    env->addWidget(QUERY_STRING, 1, 0, 1, 2);
    env->addWidget(new QLabel(QStringLiteral("Other parameters"), GroupBox1), 2, 0, 1, 2);
    env->addWidget(new QLabel(QStringLiteral("Parameter name:"), GroupBox1), 3, 0);
    env->addWidget(new QLabel(QStringLiteral("Parameter value:"), GroupBox1), 3, 1);
    VarNameLB = new QListWidget(GroupBox1);
    VarNameLB->setObjectName(QStringLiteral("VarNameLB"));
    // The rows are the variable names themselves, used as ini keys by VarNameLBClick, so they must
    // stay as they are in each language.
    VarNameLB->setProperty("orvNoTranslate", true);
    VarNameLB->addItems(PerlCgiVariables());
    env->addWidget(VarNameLB, 4, 0, 2, 1);
    VarValue = new QComboBox(GroupBox1);
    VarValue->setObjectName(QStringLiteral("VarValue"));
    VarValue->setProperty("orvNoTranslate", true);
    env->addWidget(VarValue, 4, 1, Qt::AlignTop);
    // Emitted only when the user picks an entry, so refilling the box in code writes nothing.
    // Typed text is caught by the line edit connection in VarNameLBClick.
    connect(VarValue, &QComboBox::activated, this, &Tperlform::VarValueExit);
    layout->addWidget(GroupBox1);

    CmdLineBox = new QGroupBox(QStringLiteral("Command line parameters"), this);
    CmdLineBox->setObjectName(QStringLiteral("CmdLineBox"));
    auto *cmd = new QVBoxLayout(CmdLineBox);
    CMDLine = new QLineEdit(CmdLineBox);
    CMDLine->setObjectName(QStringLiteral("CMDLine"));
    cmd->addWidget(CMDLine);
    SSwitch = new QCheckBox(QStringLiteral("Use -s switch (turn off for scripts using CGI.pm)"), CmdLineBox);
    SSwitch->setObjectName(QStringLiteral("SSwitch"));
    cmd->addWidget(SSwitch);
    layout->addWidget(CmdLineBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after the last control is created and before the stored texts go in, so paths and
    // query strings are not yet in the fields.
    TranslateWindow(this);

    // The stored options.
    const TPerlOptions o = ReadPerlOptions(MainForm.Ini());
    PerlPath->setText(o.PerlPath);
    // ReadPerlOptions has already forced both numbers into range, so button() finds a button for
    // each id and does not return null here.
    PassedThrough->button(o.PassedThrough)->setChecked(true);
    RedirectTo->button(o.RedirectTo)->setChecked(true);
    AbortRedirect->setChecked(o.AbortRedirect);
    CMDLine->setText(o.CMDLine);
    SSwitch->setChecked(o.SSwitch);
    QStringList history;
    LoadStringList(history, MainForm.Ini(), kPerlSection, kPerlQueryHistory);
    QUERY_STRING->addItems(history);
    // Set after addItems, which would otherwise leave the box on its own first entry. With an
    // empty history this gives an empty field.
    QUERY_STRING->setCurrentText(o.QueryString);

    connect(PassedThrough, &QButtonGroup::idClicked, this, [this] { PassedThroughClick(); });
    connect(VarNameLB, &QListWidget::currentRowChanged, this, [this] { VarNameLBClick(); });
    // The connection above must already exist: this selection is what calls VarNameLBClick and
    // fills VarValue for the first time.
    VarNameLB->setCurrentRow(0);
    // idClicked reports clicks but not setChecked, so the group that fits the stored choice is
    // shown by a direct call. It also settles the size before the dialog is centred.
    PassedThroughClick();

    // Centred on the screen.
    if (const QScreen *screen = MainForm.MainWindow().screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Shows either the environment group or the command line group and shrinks or grows the dialog to
// fit. Anything but id 1, including -1 for no choice, counts as the environment way, as in
// Options.
void Tperlform::PassedThroughClick()
{
    const bool viaEnvironment = PassedThrough->checkedId() != 1;
    GroupBox1->setVisible(viaEnvironment);
    CmdLineBox->setVisible(!viaEnvironment);
    adjustSize();
}

// Loads the value of the newly selected variable from the ini file. A typed value of the previous
// one has been written by then, because the line edit finishes editing when the focus moves to the
// list.
void Tperlform::VarNameLBClick()
{
    const QListWidgetItem *item = VarNameLB->currentItem();
    // There is no current item while nothing is selected; the variable shown before then stays in
    // force.
    if (!item)
        return;
    FShownVariable = item->text();
    const QString value = MainForm.Ini().ReadString(kPerlSection, FShownVariable, QString());
    // Quiet while the box is refilled, so the old variable keeps its value.
    const QSignalBlocker quiet(VarValue);
    VarValue->clear();
    if (FShownVariable == kRequestMethod) {
        VarValue->setEditable(false);
        VarValue->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
        const bool post = value == QLatin1String("POST");
        const bool get = value.isEmpty() || value == QLatin1String("GET");
        // An unset method shows GET. A stored value outside the two, such as PUT, selects nothing
        // rather than passing for one of them.
        VarValue->setCurrentIndex(post ? 1 : get ? 0 : -1);
    } else {
        VarValue->setEditable(true);
        VarValue->setInsertPolicy(QComboBox::NoInsert);
        VarValue->setCurrentText(value);
        // The line edit exists only while the box is editable and is created anew after
        // REQUEST_METHOD, so the connection is made here. Going from one free-text variable to the
        // next keeps the same line edit, and UniqueConnection stops a second connection that would
        // write twice.
        connect(VarValue->lineEdit(), &QLineEdit::editingFinished, this, &Tperlform::VarValueExit,
                Qt::UniqueConnection);
    }
}

// Writes the value shown under the variable it was loaded for. A failed write is reported and not
// thrown on, as this runs as a slot and Qt does not carry exceptions through signals.
void Tperlform::VarValueExit()
{
    if (FShownVariable.isEmpty())
        return;
    try {
        MainForm.Ini().WriteString(kPerlSection, FShownVariable, VarValue->currentText());
    } catch (const std::exception &e) {
        MainForm.MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
    }
}

TPerlOptions Tperlform::Options() const
{
    // Starts from the stored options because the variables have no control of their own beyond the
    // one shown. A value still being edited is therefore missing until VarValueExit has run.
    TPerlOptions o = ReadPerlOptions(MainForm.Ini());
    o.PerlPath = PerlPath->text();
    o.PassedThrough = PassedThrough->checkedId() == 1 ? 1 : 0;
    // checkedId is -1 when no button is checked, which becomes 0, the first target.
    o.RedirectTo = qMax(0, RedirectTo->checkedId());
    o.AbortRedirect = AbortRedirect->isChecked();
    o.CMDLine = CMDLine->text();
    o.SSwitch = SSwitch->isChecked();
    o.QueryString = QUERY_STRING->currentText();
    return o;
}

bool Tperlform::validate()
{
    const QFileInfo perl(PerlPath->text());
    // QFileInfo does not search PATH, so a bare name is looked for in the current directory.
    if (PerlPath->text().isEmpty() || !perl.isFile() || !perl.isExecutable()) {
        MainForm.MessageDlg(TranslateFormat(QStringLiteral("Could not find Perl at \"%s\"."), {PerlPath->text()}),
                            mtError, mbOK);
        PerlPath->setFocus();
        return false;
    }
    const int target = RedirectTo->checkedId();
    // Only the external browsers need a program; the other targets pass without a check.
    if (target >= ptNetscape && target <= ptOpera) {
        const QString key = target == ptNetscape  ? QStringLiteral("Netscape")
                            : target == ptExplorer ? QStringLiteral("IExplorer")
                                                   : QStringLiteral("Opera");
        const QString browser = MainForm.Ini().ReadString(QStringLiteral("browse"), key, QString());
        bool viaDesktop = false;
        // An empty setting is accepted here. Only a browser that is set but resolves to no program
        // refuses the choice.
        if (!browser.trimmed().isEmpty() && ResolveBrowserProgram(browser, viaDesktop).isEmpty()) {
            MainForm.MessageDlg(
                TranslateFormat(QStringLiteral("Could not find %s. Please select another output target."), {key}),
                mtError, mbOK);
            RedirectToBox->setFocus();
            return false;
        }
    }
    return true;
}

// Saves the options first and the query string second, as WritePerlOptions does not cover the
// history. An ini error goes up to done, which keeps the dialog open.
void Tperlform::store()
{
    TIniFile &ini = MainForm.Ini();
    const TPerlOptions o = Options();
    WritePerlOptions(ini, o);
    if (!o.QueryString.isEmpty()) {
        QStringList history;
        LoadStringList(history, ini, kPerlSection, kPerlQueryHistory);
        history = PushQueryString(history, o.QueryString);
        SaveStringList(history, ini, kPerlSection, kPerlQueryHistory);
        // Clearing the box also drops its text, so it is put back from the copy in o, and the list
        // matches what was saved.
        QUERY_STRING->clear();
        QUERY_STRING->addItems(history);
        QUERY_STRING->setCurrentText(o.QueryString);
    }
}

// Both buttons end here, through accept and reject. Returning without the base call keeps the
// dialog open. Cancel skips the checks and the store, but variable values written earlier by
// VarValueExit remain.
void Tperlform::done(int result)
{
    if (result == QDialog::Accepted) {
        // Must precede store, whose Options call reads the variables back from the ini file.
        VarValueExit();
        if (!validate())
            return;
        try {
            store();
        } catch (const std::exception &e) {
            MainForm.MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
            return;
        }
    }
    QDialog::done(result);
}

} // namespace orv
