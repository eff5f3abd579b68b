// The control's find and replace dialogs.
#include "editor/control/find_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the find dialog and, on top of it, the replace dialog, and turns button clicks into calls
// of the owner's handlers. A click goes through Press, which records the button's bit in FPressed
// and then runs OnFind or OnReplace; the handler reads the request back with Options, FindText and
// ReplaceText. The base constructor lays out the shared part and leaves FFields and FButtons for
// the replace constructor to extend. UpdateButtons keeps the action buttons off while the find
// text is empty.
TFindDialog::TFindDialog(QWidget *owner) : TFindDialog(owner, false) {}

TFindDialog::TFindDialog(QWidget *owner, bool replacing) : QDialog(owner)
{
    setWindowTitle(replacing ? tr("Replace") : tr("Find"));
    setModal(false);

    auto *fields = FFields = new QGridLayout;
    auto *findLabel = new QLabel(tr("Fi&nd what:"));
    FFindEdit = new QLineEdit;
    FFindEdit->setObjectName(QStringLiteral("findText"));
    findLabel->setBuddy(FFindEdit);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(FFindEdit, 0, 1);

    FWholeWord = new QCheckBox(tr("Match &whole word only"));
    FMatchCase = new QCheckBox(tr("Match &case"));
    auto *checks = new QVBoxLayout;
    checks->addWidget(FWholeWord);
    checks->addWidget(FMatchCase);

    auto *lower = new QHBoxLayout;
    lower->addLayout(checks);
    FUp = new QRadioButton(tr("&Up"));
    FDown = new QRadioButton(tr("&Down"));
    FDown->setChecked(true);
    // The replace dialog does not show the direction group. FDown is checked above, so its Options
    // still report frDown.
    if (!replacing) {
        auto *direction = new QGroupBox(tr("Direction"));
        auto *dirLayout = new QHBoxLayout(direction);
        dirLayout->addWidget(FUp);
        dirLayout->addWidget(FDown);
        lower->addWidget(direction);
    }

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(lower);
    left->addStretch();

    FFindNext = new QPushButton(tr("&Find Next"));
    FFindNext->setDefault(true);
    FCancel = new QPushButton(tr("Cancel"));
    auto *buttons = FButtons = new QVBoxLayout;
    buttons->addWidget(FFindNext);

    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    connect(FFindNext, &QPushButton::clicked, this, [this] { Press(frFindNext); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::hide);
    // UpdateButtons is virtual, so once construction is over this one connection also switches the
    // replace buttons.
    connect(FFindEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // When replacing, Cancel and the stretch wait for the derived constructor, which has to put
    // its own buttons above them.
    if (!replacing) {
        buttons->addWidget(FCancel);
        buttons->addStretch();
        UpdateButtons();
    }
}

quint32 TFindDialog::Options() const
{
    // Starts from the last press, 0 before the first one. Find Next with Down and Match case
    // checked gives 0x8 | 0x1 | 0x4 = 0xD.
    quint32 options = FPressed;
    if (FDown->isChecked())
        options |= frDown;
    if (FWholeWord->isChecked())
        options |= frWholeWord;
    if (FMatchCase->isChecked())
        options |= frMatchCase;
    return options;
}

void TFindDialog::SetOptions(quint32 options)
{
    FWholeWord->setChecked(options & frWholeWord);
    FMatchCase->setChecked(options & frMatchCase);
    (options & frDown ? FDown : FUp)->setChecked(true);
}

QString TFindDialog::FindText() const
{
    return FFindEdit->text();
}

void TFindDialog::SetFindText(const QString &text)
{
    FFindEdit->setText(text);
    // setText emits textChanged only when the text differs, so the button state is also refreshed
    // here.
    UpdateButtons();
}

void TFindDialog::Press(quint32 pressBit)
{
    // An empty find text has nothing to look for; the buttons are off then too.
    if (FFindEdit->text().isEmpty())
        return;
    // Must be set before the handler runs, because the handler learns from Options which button
    // was pressed.
    FPressed = pressBit;
    if (pressBit == frFindNext) {
        if (OnFind)
            OnFind();
    } else if (auto *replace = qobject_cast<TReplaceDialog *>(this); replace && replace->OnReplace) {
        replace->OnReplace();
    }
}

void TFindDialog::UpdateButtons()
{
    FFindNext->setEnabled(!FFindEdit->text().isEmpty());
}

TReplaceDialog::TReplaceDialog(QWidget *owner) : TFindDialog(owner, true)
{
    QGridLayout *fields = FFields;
    auto *replaceLabel = new QLabel(tr("Re&place with:"));
    FReplaceEdit = new QLineEdit;
    FReplaceEdit->setObjectName(QStringLiteral("replaceText"));
    replaceLabel->setBuddy(FReplaceEdit);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(FReplaceEdit, 1, 1);

    FReplace = new QPushButton(tr("&Replace"));
    FReplaceAll = new QPushButton(tr("Replace &All"));
    QVBoxLayout *buttons = FButtons;
    buttons->addWidget(FReplace);
    buttons->addWidget(FReplaceAll);
    buttons->addWidget(FCancel);
    buttons->addStretch();
    connect(FReplace, &QPushButton::clicked, this, [this] { Press(frReplace); });
    connect(FReplaceAll, &QPushButton::clicked, this, [this] { Press(frReplaceAll); });
    // Comes last: the override needs both replace buttons to exist before it can set their state.
    UpdateButtons();
}

QString TReplaceDialog::ReplaceText() const
{
    return FReplaceEdit->text();
}

void TReplaceDialog::SetReplaceText(const QString &text)
{
    FReplaceEdit->setText(text);
}

void TReplaceDialog::UpdateButtons()
{
    TFindDialog::UpdateButtons();
    // The button pointers stay null until the constructor body makes them; a call before that only
    // updates Find Next.
    if (!FReplace)
        return;
    const bool any = !FFindEdit->text().isEmpty();
    FReplace->setEnabled(any);
    FReplaceAll->setEnabled(any);
}
