// Stand-ins for the wizard dialogs that are not built yet.
#include "wizards/stub_wizards.h"

#include "platform/translation.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TStubWizard::TStubWizard(QWidget *owner, const QString &className, const QString &caption, const QString &entryName,
                         int helpContext)
    : TWizardDialog(owner, helpContext)
{
    setObjectName(className);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    // The entry's name is no text to translate: the label is filled after the translation pass.
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("NotAvailableLabel"));
    text->setProperty("orvNoTranslate", true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FEntryName = entryName;
}

void TStubWizard::ShowNotAvailable()
{
    if (auto *text = findChild<QLabel *>(QStringLiteral("NotAvailableLabel")))
        text->setText(Translate(QStringLiteral("Not available yet: %1")).arg(FEntryName));
    adjustSize();
}

} // namespace orv
