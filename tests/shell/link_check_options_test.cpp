/*
 * Opens the options form through ShowLinkCheckOptions and follows the settings from the ini file
 * into the form, and from there into TLinkCheckOptions and back to the file. The call returns only
 * when the form is closed, so each test first sets up a TModalAnswer, whose callback notes the
 * form's state in seen, changes it and closes it. The bool argument chooses the form's texts and
 * its section: false for linkcheck, true for dependencies.
 */
#include "../test_files.h"
#include "modal_answer.h"
#include "shell/common/link_check_options.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::testing;

namespace {

// Each test has a folder of its own, so there is no settings file until the test writes one.
class LinkCheckOptions : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString iniName() const { return dir.filePath(QStringLiteral("settings.ini")); }
};

TEST_F(LinkCheckOptions, TheLinkCheckFormShowsItsSectionAndTheCloseBoxStoresAllButTheDefaultName)
{
    // other is left out and must show as checked, its default. The images=1 belongs to the other
    // section and must not show here, where images is 0.
    WriteFile(iniName(), "[linkcheck]\r\nimages=0\r\nreclevel=2\r\ndefname=home.htm\r\n[dependencies]\r\nimages=1\r\n");
    TIniFile ini(iniName());
    QStringList seen;
    TModalAnswer<Tcheckoptionsform> answer([&seen](Tcheckoptionsform &form) {
        // isVisibleTo tells whether the box would show along with the form, whatever the state of
        // the form itself.
        seen << form.external->text() << form.images->text() << form.other->text() << form.unused->text()
             << QString::number(form.external->isVisibleTo(&form)) << QString::number(form.images->isChecked())
             << QString::number(form.other->isChecked()) << QString::number(form.RecLevel->value())
             << form.defaultname->text() << QString::number(form.HelpContext);
        form.external->setChecked(true);
        form.other->setChecked(false);
        form.RecLevel->setValue(3);
        form.defaultname->setText(QStringLiteral("start.htm"));
        form.close(); // the close box
    });
    TLinkCheckOptions options;
    ShowLinkCheckOptions(ini, false, options, nullptr);
    // Exactly one form was answered; without this check an empty seen would be harder to explain.
    ASSERT_EQ(answer.Count, 1);
    EXPECT_EQ(seen, (QStringList{"Check &external links", "Check &images", "Check &other linked files",
                                 "Check for &unused files in touched directories", "1", "0", "1", "2", "home.htm",
                                 "28"}));
    EXPECT_TRUE(options.External);
    EXPECT_FALSE(options.Images);
    EXPECT_FALSE(options.Other);
    EXPECT_FALSE(options.Unused);
    EXPECT_EQ(options.RecLevel, 3);
    // The typed name reaches the caller, while the file keeps home.htm, as checked below: the name
    // holds for this run only.
    EXPECT_EQ(options.DefaultName, QStringLiteral("start.htm"));
    const QString linkcheck = QStringLiteral("linkcheck");
    EXPECT_EQ(ini.ReadString(linkcheck, QStringLiteral("external"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(linkcheck, QStringLiteral("images"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(linkcheck, QStringLiteral("other"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(linkcheck, QStringLiteral("unused"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(linkcheck, QStringLiteral("reclevel"), {}), QStringLiteral("3"));
    EXPECT_EQ(ini.ReadString(linkcheck, QStringLiteral("defname"), {}), QStringLiteral("home.htm"));
    // Still just the one key, so nothing was written to the section of the other form.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("dependencies")), QStringList{QStringLiteral("images")});
}

TEST_F(LinkCheckOptions, TheDependenciesFormHasItsOwnTextsAndSectionAndEscapeAccepts)
{
    // No file was written, so what the form shows are the defaults, such as index.htm.
    TIniFile ini(iniName());
    QStringList seen;
    TModalAnswer<Tcheckoptionsform> answer([&seen](Tcheckoptionsform &form) {
        seen << form.windowTitle() << form.images->text() << form.other->text() << form.unused->text()
             << QString::number(form.external->isVisibleTo(&form)) << QString::number(form.HelpContext)
             << form.defaultname->text() << QString::number(form.RecLevel->maximum());
        form.unused->setChecked(true);
        // Escape does not cancel here: the box ticked just before must reach both options and the
        // file.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    TLinkCheckOptions options;
    ShowLinkCheckOptions(ini, true, options, nullptr);
    ASSERT_EQ(answer.Count, 1);
    EXPECT_EQ(seen, (QStringList{"File information/dependencies", "Get &image files", "Get &other linked files",
                                 "Get &all files in touched directories", "0", "10", "index.htm", "99"}));
    EXPECT_TRUE(options.Unused);
    EXPECT_TRUE(options.Images);
    EXPECT_EQ(ini.ReadString(QStringLiteral("dependencies"), QStringLiteral("unused"), {}), QStringLiteral("1"));
    // The fallback "none" comes back, which shows that defname was not written.
    EXPECT_EQ(ini.ReadString(QStringLiteral("dependencies"), QStringLiteral("defname"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("linkcheck")).isEmpty());
}

} // namespace
