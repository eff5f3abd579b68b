// A wizard library for the tests: it exports the wizard entry points and
// answers from the [testwizard] section of the settings file it is given.
//   Text     what it writes to the exchange file (then CR LF)
//   Result   what it returns (default: the length of Text)
//   Write    0: leaves the exchange file alone
//   Set      "section|key|value": written to the settings file before returning
//   Dialog   1: asks in a small modal dialog over the application window
// It records in the same section the entry's name, its eight arguments, the
// selection's bytes in hex, whether the exchange file existed at the call and
// what it held then, texts escaped as test_wizard_text.h says. Links nothing
// of the program.
#include "platform/wizard_abi.h"
#include "tests/shell/test_wizard_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QStringList>
#include <QVBoxLayout>

#include <type_traits>
#include <utility>
#include <vector>

namespace {

using orv::testing::EscapeWizardText;
using orv::testing::UnescapeWizardText;

const QString kSection = QStringLiteral("testwizard");

// Just enough of an INI file: sections and keys without regard to case, order kept.
class SettingsFile {
public:
    explicit SettingsFile(const QString &fileName) : FFileName(fileName)
    {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            FLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (QString &line : FLines)
            if (line.endsWith(u'\r'))
                line.chop(1);
        while (!FLines.isEmpty() && FLines.last().isEmpty())
            FLines.removeLast();
    }

    QString Read(const QString &section, const QString &key, const QString &def = QString()) const
    {
        const qsizetype at = find(section, key);
        if (at < 0)
            return def;
        return FLines[at].mid(FLines[at].indexOf(u'=') + 1).trimmed();
    }

    void Write(const QString &section, const QString &key, const QString &value)
    {
        const QString line = key + QLatin1Char('=') + value;
        const qsizetype at = find(section, key);
        if (at >= 0) {
            FLines[at] = line;
            return;
        }
        qsizetype head = sectionLine(section);
        if (head < 0) {
            FLines << QLatin1Char('[') + section + QLatin1Char(']');
            head = FLines.size() - 1;
        }
        qsizetype end = head + 1;
        while (end < FLines.size() && !FLines[end].trimmed().startsWith(u'['))
            ++end;
        FLines.insert(end, line);
    }

    void Save() const
    {
        QSaveFile file(FFileName);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(FLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
            file.commit();
        }
    }

private:
    qsizetype sectionLine(const QString &section) const
    {
        for (qsizetype i = 0; i < FLines.size(); ++i) {
            const QString t = FLines[i].trimmed();
            if (t.startsWith(u'[') && t.endsWith(u']')
                && t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    qsizetype find(const QString &section, const QString &key) const
    {
        const qsizetype head = sectionLine(section);
        if (head < 0)
            return -1;
        for (qsizetype i = head + 1; i < FLines.size(); ++i) {
            const QString t = FLines[i].trimmed();
            if (t.startsWith(u'['))
                break;
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QString FFileName;
    QStringList FLines;
};

// The text the user settles on; false when cancelled.
bool askInDialog(QWidget *owner, QString &text)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("TestWizardDialog"));
    dialog.setWindowTitle(QStringLiteral("Test wizard"));
    dialog.setModal(true);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("HTML to insert:"), &dialog));
    auto *edit = new QLineEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("TestWizardText"));
    edit->setMinimumWidth(320);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The host shows the hourglass around the call; the user sees the normal cursor.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = dialog.exec();
    QGuiApplication::restoreOverrideCursor();
    text = edit->text();
    return answer == QDialog::Accepted;
}

int32_t runWizard(const char *entryName, void *appWindow, const char *iniFileName, const char *exchangeFileName,
                  const char *folderPath, const char *selectedText, const char *documentFileName, int32_t mouseX,
                  int32_t mouseY)
{
    const QString ini = QString::fromUtf8(iniFileName);
    const QString exchange = QString::fromUtf8(exchangeFileName);
    SettingsFile settings(ini);

    QFile exchangeIn(exchange);
    const bool existed = exchangeIn.exists();
    QString before;
    if (existed && exchangeIn.open(QIODevice::ReadOnly))
        before = QString::fromUtf8(exchangeIn.readAll());

    const std::vector<std::pair<const char *, QString>> record = {
        {"Entry", QString::fromLatin1(entryName)},
        {"AppWindow", QString::number(quintptr(appWindow), 16)},
        {"IniFileName", ini},
        {"ExchangeFileName", exchange},
        {"FolderPath", QString::fromUtf8(folderPath)},
        {"SelectedText", QString::fromUtf8(selectedText)},
        {"SelectedHex", QString::fromLatin1(QByteArray(selectedText).toHex())},
        {"DocumentFileName", QString::fromUtf8(documentFileName)},
        {"MouseX", QString::number(mouseX)},
        {"MouseY", QString::number(mouseY)},
        {"ExchangeExisted", existed ? QStringLiteral("1") : QStringLiteral("0")},
        {"ExchangeText", before},
    };
    for (const auto &[key, value] : record)
        settings.Write(kSection, QString::fromLatin1(key), EscapeWizardText(value));
    settings.Write(kSection, QStringLiteral("Calls"),
                   QString::number(settings.Read(kSection, QStringLiteral("Calls")).toInt() + 1));

    QString text = UnescapeWizardText(settings.Read(kSection, QStringLiteral("Text")));
    const QString resultSetting = settings.Read(kSection, QStringLiteral("Result"));
    int32_t result = resultSetting.isEmpty() ? int32_t(text.size()) : int32_t(resultSetting.toInt());

    const bool dialog = qstrcmp(entryName, "DIALOG") == 0
                        || settings.Read(kSection, QStringLiteral("Dialog")) == QLatin1String("1");
    if (dialog) {
        // What the user typed is read back by the host later; keep the record first.
        settings.Save();
        if (!askInDialog(static_cast<QWidget *>(appWindow), text))
            return -1;
        settings = SettingsFile(ini);
        if (resultSetting.isEmpty())
            result = int32_t(text.size());
    }

    const QString set = settings.Read(kSection, QStringLiteral("Set"));
    if (!set.isEmpty()) {
        const QStringList parts = set.split(QLatin1Char('|'));
        if (parts.size() == 3)
            settings.Write(parts[0], parts[1], parts[2]);
    }
    settings.Save();

    if (result >= 0 && settings.Read(kSection, QStringLiteral("Write"), QStringLiteral("1")) != QLatin1String("0")) {
        QSaveFile out(exchange);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.toUtf8() + "\r\n");
            out.commit();
        }
    }
    return result;
}

} // namespace

#define ORV_TEST_WIZARD_ENTRY(name)                                                                           \
    extern "C" __attribute__((visibility("default"))) int32_t name(                                          \
        void *appWindow, const char *iniFileName, const char *exchangeFileName, const char *folderPath,       \
        const char *selectedText, const char *documentFileName, int32_t mouseX, int32_t mouseY)              \
    {                                                                                                         \
        return runWizard(#name, appWindow, iniFileName, exchangeFileName, folderPath, selectedText,          \
                         documentFileName, mouseX, mouseY);                                                   \
    }                                                                                                         \
    static_assert(std::is_same_v<decltype(&name), TWizardEntry>);

ORV_TEST_WIZARD_ENTRY(FONT)
ORV_TEST_WIZARD_ENTRY(BASEFONT)
ORV_TEST_WIZARD_ENTRY(ANCHOR)
ORV_TEST_WIZARD_ENTRY(COLOR)
ORV_TEST_WIZARD_ENTRY(EMAIL)
ORV_TEST_WIZARD_ENTRY(LINK)
ORV_TEST_WIZARD_ENTRY(BODY)
ORV_TEST_WIZARD_ENTRY(IMAGE)
ORV_TEST_WIZARD_ENTRY(TABLE)
ORV_TEST_WIZARD_ENTRY(QTABLE)
ORV_TEST_WIZARD_ENTRY(QLIST)
ORV_TEST_WIZARD_ENTRY(CHECKBOX)
ORV_TEST_WIZARD_ENTRY(RADIOBUTTON)
ORV_TEST_WIZARD_ENTRY(FORM)
ORV_TEST_WIZARD_ENTRY(TEXTINPUT)
ORV_TEST_WIZARD_ENTRY(TEXTAREA)
ORV_TEST_WIZARD_ENTRY(DROPDOWN)
ORV_TEST_WIZARD_ENTRY(FRAME)
// Always asks in its dialog: what a user tries by hand.
ORV_TEST_WIZARD_ENTRY(DIALOG)
