// The key assignment dialog and its key field.
#include "editor/control/key_assign_dialog.h"

#include "editor/control/modifier_keys.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using namespace orv;

namespace {

const int kInfoWidth = 225;

} // namespace

TShortCut HotKeyFromEvent(int qtKey, Qt::KeyboardModifiers modifiers, bool altByDefault)
{
    if (IsModifierKey(qtKey))
        return 0;
    const TVirtualKey vk = VirtualKeyFromQt(qtKey, modifiers);
    // Only codes from 1 to 0xFF are taken as the key part; anything else counts as no shortcut.
    if (vk.Key == 0 || vk.Key > 0xFF)
        return 0;
    TShiftState shift = vk.Shift;
    // Alt replaces the whole shift state: F and Shift+F both become Alt+F, while Ctrl+F is left as
    // it is.
    if (altByDefault && (shift & (ssCtrl | ssAlt)) == 0)
        shift = ssAlt;
    return ShortCut(vk.Key, shift);
}

// ---- TSM_HotKey ------------------------------------------------------------------

TSM_HotKey::TSM_HotKey(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

// Stores the value, shows its text and emits HotKeyChanged even when nothing changed. A value of 0
// is how the Clear buttons reset the field.
void TSM_HotKey::SetHotKey(TShortCut value)
{
    FHotKey = value;
    const QString text = ShortCutToText(value);
    if (text != this->text())
        setText(text);
    emit HotKeyChanged();
}

bool TSM_HotKey::event(QEvent *event)
{
    // Every key is ours: Tab does not move the focus and no shortcut of the window fires.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Called directly because QWidget's own event handling would use Tab and Backtab to move
        // the focus before keyPressEvent saw them.
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void TSM_HotKey::keyPressEvent(QKeyEvent *event)
{
    // Accepted even when the key gives no shortcut, so that Return or Escape does not travel on to
    // the dialog and act on it.
    event->accept();
    const TShortCut shortCut = HotKeyFromEvent(event->key(), event->modifiers(), AltByDefault);
    // A modifier alone or an unusable key leaves the shortcut captured before in place.
    if (shortCut == 0)
        return;
    SetHotKey(shortCut);
}

// ---- TKeyAssignDialog --------------------------------------------------------------

TKeyAssignDialog::TKeyAssignDialog(QWidget *parent) : QDialog(parent)
{
    FPanels = new QStackedWidget(this);
    // Builds one step's page and stores its widgets in the members passed by reference, so both
    // pages share one layout and one set of connections.
    auto makePanel = [this](int number, QLabel *&stepLabel, QLabel *&info, TSM_HotKey *&field,
                            QPushButton *&clear) {
        auto *panel = new QWidget(FPanels);
        auto *grid = new QGridLayout(panel);
        stepLabel = new QLabel(QStringLiteral("Step %1").arg(number), panel);
        QFont bold = stepLabel->font();
        bold.setBold(true);
        stepLabel->setFont(bold);
        info = new QLabel(panel);
        info->setWordWrap(true);
        info->setFixedWidth(kInfoWidth);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        field = new TSM_HotKey(panel);
        field->setMinimumWidth(150);
        clear = new QPushButton(QStringLiteral("Clear"), panel);
        grid->addWidget(stepLabel, 0, 0, 1, 2);
        grid->addWidget(info, 1, 0, 3, 1);
        grid->setHorizontalSpacing(15);
        grid->addWidget(field, 1, 1, Qt::AlignTop);
        grid->addWidget(clear, 2, 1, Qt::AlignRight | Qt::AlignTop);
        grid->setVerticalSpacing(6);
        grid->setRowStretch(3, 1);
        FPanels->addWidget(panel);
        connect(field, &TSM_HotKey::HotKeyChanged, this, &TKeyAssignDialog::updateButtons);
        connect(field, &QLineEdit::textChanged, this, &TKeyAssignDialog::updateButtons);
        // Captures the pointer's value, so the lambda stays valid after makePanel has returned.
        connect(clear, &QPushButton::clicked, this, [field] {
            field->SetHotKey(0);
            // The click took the focus; giving it back lets the next key press be captured.
            field->setFocus();
        });
    };
    // The order fixes the page index: step 1 is page 0 and step 2 is page 1, as showStep expects.
    makePanel(1, Step1Label, Info1Label, Key1Field, Clear1Button);
    makePanel(2, Step2Label, Info2Label, Key2Field, Clear2Button);

    BackButton = new QPushButton(QStringLiteral("< Back"), this);
    NextButton = new QPushButton(QStringLiteral("Next >"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // The key fields take Return; no button is pressed by it.
    for (QPushButton *button : {BackButton, NextButton, CancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(BackButton, &QPushButton::clicked, this, &TKeyAssignDialog::BackClick);
    connect(NextButton, &QPushButton::clicked, this, &TKeyAssignDialog::NextClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->setSpacing(8);
    bottom->addWidget(BackButton);
    bottom->addWidget(NextButton);
    bottom->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FPanels, 1);
    layout->addLayout(bottom);
    // Comes last, since it sets the state of buttons and fields that must exist by then.
    showStep(1);
}

void TKeyAssignDialog::showStep(int step)
{
    FStep = step;
    FPanels->setCurrentIndex(step - 1);
    (step == 1 ? Key1Field : Key2Field)->setFocus();
    updateButtons();
}

void TKeyAssignDialog::updateButtons()
{
    NextButton->setText(FStep == 2 ? QStringLiteral("Finish") : QStringLiteral("Next >"));
    // The first key is required on both steps, the second is optional: Finish works with an empty
    // second field.
    NextButton->setEnabled(!Key1Field->text().isEmpty());
    BackButton->setEnabled(FStep == 2);
    Clear1Button->setEnabled(NextButton->isEnabled());
    Clear2Button->setEnabled(!Key2Field->text().isEmpty());
}

void TKeyAssignDialog::NextClick()
{
    // The caption set by updateButtons decides here, so the two texts must stay the same.
    if (NextButton->text() == QLatin1String("Finish")) {
        accept();
        return;
    }
    showStep(FStep + 1);
}

void TKeyAssignDialog::BackClick()
{
    if (FStep > 1)
        showStep(FStep - 1);
}

// Runs the dialog modally on the caller's key pair. Both keys are overwritten on Cancel too, so a
// caller that wants to keep the old pair must look at the result.
bool TKeyAssignDialog::Execute(TShortCut &Key1, TShortCut &Key2, int Mode, const QString &Step2Info,
                               const QString &Step1Info, const QString &CommandName)
{
    const QString prefix = Mode == 0 ? QStringLiteral("Edit ") : Mode == 1 ? QStringLiteral("Add new ") : QString();
    setWindowTitle(prefix + QStringLiteral("key pair for: ") + CommandName);
    Info1Label->setText(Step1Info);
    Info2Label->setText(Step2Info);
    // Mode 1 starts with empty fields whatever the caller passes in the keys; other modes show the
    // given pair.
    Key1Field->SetHotKey(Mode == 1 ? 0 : Key1);
    Key2Field->SetHotKey(Mode == 1 ? 0 : Key2);
    showStep(1);
    const bool ok = exec() == QDialog::Accepted;
    // Read back from the text shown and not from HotKey(), so the shortcut texts have to convert
    // both ways.
    Key1 = TextToShortCut(Key1Field->text());
    Key2 = TextToShortCut(Key2Field->text());
    return ok;
}
