// A wizard module of the tests' own on the library's core: the call runs as
// the library's entry points run it, with a small dialog that shows what it
// was handed and writes what the test asks for.
//   HARNESS       reads the exchange file, as the tag-editing wizards do
//   HARNESSPLAIN  never opens it
// The dialog "THarnessWizard" keeps what it read in properties (exchangeText,
// isNewTag, attributes, sizeAttribute, elementText, selectedText) and on OK writes
// <B TITLE=value> + line break + </B>, split after the opening tag, and puts
// LinkCombo's text first in [LastLinks].
#include "platform/attribute_quotes.h"
#include "platform/ini_file.h"
#include "platform/wizard_abi.h"
#include "wizards/wizard_call.h"
#include "wizards/wizard_routines.h"
#include "wizards/wizard_widgets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {
namespace {

const QString kLinks = QStringLiteral("LastLinks");

class THarnessWizard : public TWizardDialog {
public:
    explicit THarnessWizard(QWidget *owner) : TWizardDialog(owner, kWizardHelpContext)
    {
        setObjectName(QStringLiteral("THarnessWizard"));
        auto *layout = new QVBoxLayout(this);
        FValue = new QLineEdit(this);
        FValue->setObjectName(QStringLiteral("ValueEdit"));
        layout->addWidget(FValue);
        FBreak = new QComboBox(this);
        FBreak->setObjectName(QStringLiteral("BreakCombo"));
        FBreak->setProperty("orvNoTranslate", true);
        for (const char *lineBreak : {"", "\r", "\r\n", "\n"})
            FBreak->addItem(QString::fromLatin1(lineBreak).toUtf8().toHex(), QString::fromLatin1(lineBreak));
        layout->addWidget(FBreak);
        FLinks = new QComboBox(this);
        FLinks->setObjectName(QStringLiteral("LinkCombo"));
        MakeEditableCombo(*FLinks);
        layout->addWidget(FLinks);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBtn"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkBtnClick(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // What the call handed over, taken apart as the tag wizards take it.
    void Show()
    {
        setWindowTitle(DictTranslate(Dictionary, QStringLiteral("Harness")));
        TAttributeList attributes;
        SplitTagAttributes(Call.ExchangeText, attributes);
        setProperty("exchangeText", Call.ExchangeText);
        setProperty("isNewTag", Call.IsNewTag);
        setProperty("attributes", attributes.Entries());
        setProperty("sizeAttribute", TakeAttribute(attributes, QStringLiteral("size")));
        setProperty("elementText", GetElementText(Call.ExchangeText));
        setProperty("selectedText", Call.SelectedText);
        SetComboEntries(*FLinks, ReadRecentList(Call.IniFileName, kLinks));
    }

private:
    void OkBtnClick()
    {
        const QString opening = QStringLiteral("<B TITLE=") + QuotedAttributeValue(FValue->text()) + u'>';
        const QString output = opening + FBreak->currentData().toString() + QStringLiteral("</B>");
        PromoteComboEntry(*FLinks, 0, Qt::CaseSensitive);
        // A refused settings write is shown; the output is still written.
        WriteSettings([this](TIniFile &ini) { WriteRecentList(ini.FileName(), kLinks, ComboEntries(*FLinks)); });
        if (WriteOutput(output, int(opening.size())))
            accept();
    }

    QLineEdit *FValue;
    QComboBox *FBreak, *FLinks;
};

int32_t run(bool readsExchangeFile, const TWizardArguments &arguments)
{
    TWizardKind kind;
    kind.ReadsExchangeFile = readsExchangeFile;
    kind.Create = [](QWidget *owner) -> TWizardDialog * { return new THarnessWizard(owner); };
    kind.Step = [](TWizardDialog &dialog, const TWizardArguments &) { static_cast<THarnessWizard &>(dialog).Show(); };
    return RunWizard(arguments, kind);
}

} // namespace
} // namespace orv

extern "C" __attribute__((visibility("default"))) int32_t HARNESS(void *appWindow, const char *iniFileName,
                                                                  const char *exchangeFileName, const char *folderPath,
                                                                  const char *selectedText,
                                                                  const char *documentFileName, int32_t mouseX,
                                                                  int32_t mouseY)
{
    return orv::run(true, {appWindow, iniFileName, exchangeFileName, folderPath, selectedText, documentFileName,
                           mouseX, mouseY});
}

extern "C" __attribute__((visibility("default"))) int32_t HARNESSPLAIN(void *appWindow, const char *iniFileName,
                                                                       const char *exchangeFileName,
                                                                       const char *folderPath, const char *selectedText,
                                                                       const char *documentFileName, int32_t mouseX,
                                                                       int32_t mouseY)
{
    return orv::run(false, {appWindow, iniFileName, exchangeFileName, folderPath, selectedText, documentFileName,
                            mouseX, mouseY});
}

static_assert(std::is_same_v<decltype(&HARNESS), TWizardEntry>);
