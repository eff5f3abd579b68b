// The settings module as the program calls it: loaded, its dialog worked by the
// test, and what it wrote to the settings file and the command definitions.
#include "platform/general_settings.h"
#include "platform/ini_file.h"
#include "platform/secret_store.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <dlfcn.h>
#include <functional>

namespace orv {
namespace {

// The tests compare this byte for byte, so the CRLF ends, the blank lines and the key order all
// count. The three ids under panel2 are the rows the button table is expected to show.
const QByteArray kSettings = "[General]\r\n"
                             "ButtonTabs=Common,Font\r\n"
                             "VarHomeDir=1\r\n"
                             "\r\n"
                             "[Filters]\r\n"
                             "Current=2\r\n"
                             "num=2\r\n"
                             "1=*.htm;\r\n"
                             "2=*.*;\r\n"
                             "\r\n"
                             "[panel2]\r\n"
                             "num=3\r\n"
                             "id0=90\r\n"
                             "id1=91\r\n"
                             "id2=92\r\n";
// Sections 90 and 91 are the two rows of the command table, and 100000 is the user function. Id 92
// of the panel has no section here. The tildes enclose a stored text, so that blanks at its ends
// stay visible.
const QByteArray kFunctions = "[90]\r\ncaption=B\r\nhint=Bold\r\nglyphid=12\r\n[91]\r\ncaption=I\r\n"
                              "[100000]\r\ntype=0\r\npretext=~<b>~\r\nposttext=~</b>~\r\n";

// A file that cannot be opened gives an empty array, which fails a comparison with either
// non-empty text above.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own object, so it starts with a new folder and freshly written files. A test
// body passes run() the steps to do in the dialog and afterwards looks at the result and at the
// files on disk.
class SettingsDialogModule : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void *handle = nullptr;
    TGeneralSettingsProc proc = nullptr;
    QString ini, functions;

    void SetUp() override
    {
        // RTLD_NOW resolves the module's functions at load, so a missing one fails here and not in
        // the middle of a test. RTLD_NODELETE keeps the library mapped after dlclose: pointers
        // into its code stay valid, and its static data lives on from one test to the next.
        handle = dlopen(ORV_SETTINGS_MODULE, RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(handle, nullptr) << dlerror();
        // The plain name is found only if the module exports it with C linkage. The cast is
        // unchecked, so the type in general_settings.h must match the module's function exactly.
        proc = reinterpret_cast<TGeneralSettingsProc>(dlsym(handle, "GeneralSettings"));
        ASSERT_NE(proc, nullptr);
        // run() passes only the path of the ini file. The module has to find function.dat by
        // itself, so both names and their common folder matter.
        ini = dir.filePath("ORVHTML.ini");
        functions = dir.filePath("function.dat");
        writeAll(ini, kSettings);
        writeAll(functions, kFunctions);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, when the handle may still
        // be null.
        if (handle)
            dlclose(handle);
    }
    // Returns nothing because ASSERT_TRUE needs a void function. A failure ends only this helper,
    // not the SetUp that called it.
    static void writeAll(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Runs the dialog; work gets it once it shows and ends it.
    int run(const std::function<void(QDialog &)> &work, QString *nameBack = nullptr)
    {
        bool worked = false;
        // The module's call blocks until the dialog closes, so the work is queued first and runs
        // from the event loop that the dialog itself turns. The references to locals hold because
        // run() is still waiting in that call.
        QTimer::singleShot(0, [&] {
            // The timer may fire before the dialog is up, hence the wait of up to ten seconds. If
            // it fails, the lambda ends early and worked stays false, which is reported after the
            // call.
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QDialog *>(QApplication::activeModalWidget()); },
                                        10000));
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            EXPECT_EQ(dialog->objectName(), "GeneralSettingsDialog");
            // An ASSERT that fails inside work leaves only work. The lines after it still run, and
            // the reject ends the modal loop so that the test does not hang.
            work(*dialog);
            worked = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        QWidget parent;
        int result = 0;
        // The buffer carries the name in and back out. Its zero fill terminates the copied path,
        // which must therefore be shorter than the buffer.
        QByteArray name(kSettingsNameBufferSize, '\0');
        const QByteArray given = ini.toUtf8();
        std::memcpy(name.data(), given.constData(), size_t(given.size()));
        proc(&parent, &result, name.data(), int(name.size()));
        EXPECT_TRUE(worked);
        // Reads up to the first zero byte, so the unused rest of the buffer does not count.
        if (nameBack)
            *nameBack = QString::fromUtf8(name.constData());
        return result;
    }
    // A real click on the button, not a call of accept(), so the dialog's own checks and saving
    // run as they do for a user.
    static void ok(QDialog &dialog)
    {
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>("Buttons")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }
    static void cancel(QDialog &dialog)
    {
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>("Buttons")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    }
};

TEST_F(SettingsDialogModule, OneChangeWritesThatKeyAloneAndReportsIt)
{
    QString name;
    const int result = run(
        [](QDialog &dialog) {
            // The input fields are found by object name, made of section and key, so renaming a
            // key breaks the lookup.
            QCheckBox *box = dialog.findChild<QCheckBox *>("General/UppercaseTags");
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isChecked());
            box->setChecked(true);
            ok(dialog);
        },
        &name);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(name, ini); // the name stays
    // The new key is expected as the last line of its section, before the blank line, with every
    // other byte unchanged. The box began unchecked since the key was absent.
    QByteArray expected = kSettings;
    expected.replace("VarHomeDir=1\r\n", "VarHomeDir=1\r\nUppercaseTags=1\r\n");
    EXPECT_EQ(readFile(ini), expected);
    EXPECT_EQ(readFile(functions), kFunctions);
}

TEST_F(SettingsDialogModule, TheProxyPasswordIsShownPlainAndStoredSealed)
{
    // The configuration home is moved to a temporary folder before the table below is built,
    // because its ProtectSecret calls run at that point.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // Three stored forms: sealed with the usual key and shown opened, never sealed and shown as it
    // is, and sealed with a different key file, which cannot be opened here and gives an empty
    // field.
    const struct {
        QString stored, shown;
    } cases[] = {
        {ProtectSecret(QStringLiteral("sealed pw")), QStringLiteral("sealed pw")},
        {QStringLiteral("plain pw"), QStringLiteral("plain pw")},
        {ProtectSecret(QStringLiteral("x"), nullptr, home.filePath(QStringLiteral("other.key"))), QString()},
    };
    for (const auto &c : cases) {
        TIniFile(ini).WriteString(QStringLiteral("proxy"), QStringLiteral("proxypw"), c.stored);
        run([&](QDialog &dialog) {
            auto *field = dialog.findChild<QLineEdit *>("proxy/proxypw");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), c.shown);
            // The field's text is the plain password, while the echo mode masks it on the screen.
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            field->setText(QStringLiteral("new secret"));
            ok(dialog);
        });
        // Read afresh from the disk after the dialog has closed. The three checks belong together:
        // the value is sealed, the plain text occurs nowhere in the file, and opening the value
        // gives back what was typed.
        const QString stored = TIniFile(ini).ReadString(QStringLiteral("proxy"), QStringLiteral("proxypw"), QString());
        EXPECT_TRUE(IsProtectedSecret(stored)) << stored.toStdString();
        EXPECT_FALSE(readFile(ini).contains("new secret"));
        EXPECT_EQ(UnprotectSecret(stored), QStringLiteral("new secret"));
    }
    qputenv("XDG_CONFIG_HOME", oldHome);
}

TEST_F(SettingsDialogModule, CancelAndAnUnchangedOkLeaveTheFilesByteForByte)
{
    // Two edits of different kinds, a box and a table cell, are both thrown away by Cancel.
    EXPECT_EQ(run([](QDialog &dialog) {
                  dialog.findChild<QCheckBox *>("General/VarHomeDir")->setChecked(false);
                  dialog.findChild<QTableWidget *>("Filters")->item(0, 0)->setText("*.x;");
                  cancel(dialog);
              }),
              0);
    // OK without a change reports 0 as well, so the result tells whether something was changed and
    // not which button was pressed.
    EXPECT_EQ(run([](QDialog &dialog) { ok(dialog); }), 0);
    EXPECT_EQ(readFile(ini), kSettings);
    EXPECT_EQ(readFile(functions), kFunctions);
}

// The tag set's caption names every set, the current standard's bit 8 too.
TEST_F(SettingsDialogModule, TheCodeQuickTagSetNamesEachSet)
{
    // Stays empty if no label begins with the expected words, and then each check below fails with
    // its own message.
    QString caption;
    run([&](QDialog &dialog) {
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            if (label->text().startsWith(QLatin1String("Code Quick tag set")))
                caption = label->text();
        cancel(dialog);
    });
    for (const char *set : {"0 every tag", "1 HTML 4.01 Strict", "2 Transitional", "4 Frameset",
                            "8 HTML, the current standard"})
        EXPECT_TRUE(caption.contains(QLatin1String(set))) << set << " in " << caption.toStdString();
}

TEST_F(SettingsDialogModule, TheTableEditorsWriteTheirSections)
{
    const int result = run([](QDialog &dialog) {
        // The first tab's bar: another command on its second button, and one more button.
        auto *chooser = dialog.findChild<QComboBox *>("PanelChooser");
        ASSERT_EQ(chooser->count(), 4); // two small bars, two tabs
        // The two small bars come first, so index 2 is the first tab, whose buttons stand in
        // panel2.
        chooser->setCurrentIndex(2);
        auto *buttons = dialog.findChild<QTableWidget *>("PanelButtons");
        ASSERT_EQ(buttons->rowCount(), 3);
        EXPECT_EQ(buttons->item(0, 1)->text(), "B");
        // Column 0 holds the command id and column 1 its caption. Row 1 was 91 with "I"; typing 90
        // must change the caption to "B" at once, before anything is saved.
        buttons->item(1, 0)->setText("90");
        EXPECT_EQ(buttons->item(1, 1)->text(), "B");
        QTest::mouseClick(dialog.findChild<QPushButton *>("PanelButtonsAdd"), Qt::LeftButton);
        // The added button is row 3, after the three from the file, and it takes the id of the
        // user function.
        buttons->item(3, 0)->setText("100000");
        // A filter's description, a short-cut and a wizard row.
        dialog.findChild<QTableWidget *>("Filters")->item(1, 1)->setText("All files");
        auto *commands = dialog.findChild<QTableWidget *>("Commands");
        // Of the three sections in function.dat only 90 and 91 are listed; the user function has a
        // table of its own.
        ASSERT_EQ(commands->rowCount(), 2);
        commands->item(1, 4)->setText("Ctrl+I");
        QTest::mouseClick(dialog.findChild<QPushButton *>("PluginsAdd"), Qt::LeftButton);
        auto *plugins = dialog.findChild<QTableWidget *>("Plugins");
        plugins->item(0, 1)->setText("libPelkor.so");
        // A user function's text after the selection.
        dialog.findChild<QTableWidget *>("UserFunctions")->item(0, 5)->setText(" </b> ");
        ok(dialog);
    });
    EXPECT_EQ(result, 1);
    // Opened only after the dialog has closed, so they read what it left on the disk.
    const TIniFile settings(ini), definitions(functions);
    // Panel ids count from 0, so row 1 is id1 and row 3 is id3, and num rises from 3 to 4. Filters
    // and plugins count from 1: row 1 of the filters is key 2, and row 0 of the plugins is Dll1.
    EXPECT_EQ(settings.ReadInteger("panel2", "num", 0), 4);
    EXPECT_EQ(settings.ReadInteger("panel2", "id1", 0), 90);
    EXPECT_EQ(settings.ReadInteger("panel2", "id3", 0), 100000);
    EXPECT_EQ(settings.ReadString("FiltersDesc", "2", ""), "All files");
    EXPECT_EQ(settings.ReadInteger("Filters", "Current", 0), 2);
    EXPECT_EQ(settings.ReadInteger("Plugins", "ExpertCount", 0), 1);
    EXPECT_EQ(settings.ReadString("Plugins", "Dll1", ""), "libPelkor.so");
    // The test typed no id for the plugin; the dialog supplied this one itself.
    EXPECT_EQ(settings.ReadInteger("Plugins", "ID1", 0), 5000);
    // The typed "Ctrl+I" is stored as one number, the Ctrl bit together with the letter's code:
    // 0x4000 | 0x49 = 0x4049.
    EXPECT_EQ(definitions.ReadInteger("91", "scut", 0), 0x4000 | 'I');
    // The blanks at both ends survive, enclosed by tildes that the test did not type. The text
    // before the selection was not edited and keeps its single pair.
    EXPECT_EQ(definitions.ReadString("100000", "posttext", ""), "~ </b> ~");
    EXPECT_EQ(definitions.ReadString("100000", "pretext", ""), "~<b>~");
}

TEST_F(SettingsDialogModule, AnEntryThatCannotBeStoredKeepsTheDialogOpen)
{
    const int result = run([](QDialog &dialog) {
        dialog.findChild<QTableWidget *>("Commands")->item(0, 4)->setText("Ctrl+Nonsense");
        // The message box that says why; closed at once.
        QTimer::singleShot(0, [] {
            // Queued before the click on OK, because the message box blocks inside that click and
            // only a timer can reach it there.
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Escape);
        });
        ok(dialog);
        // Checked after the message has gone: the refused OK must leave the dialog open, and the
        // Cancel that follows then gives the result 0.
        EXPECT_TRUE(dialog.isVisible());
        cancel(dialog);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(functions), kFunctions);
}

} // namespace
} // namespace orv
