// The main window under a real window manager on an 800 x 600 screen: the test
// program runs its ShellOnTheScreen tests again on a display of its own, where
// what the user sees is read from the manager (what it maps, how it stacks),
// and keys go to whatever has the focus there; the tests set no focus.
#include "fake_services.h"

#include "platform/ini_file.h"
#include "shell/common/project_tree_view.h"
#include "shell/window/main_form.h"
#include "tests/managed_windows.h"
#include "tests/test_files.h"
#include "tests/virtual_screen.h"
#include "modal_answer.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;
using namespace orv::testing;

namespace {

const char kOnTheScreen[] = "ORV_SHELL_ON_THE_SCREEN";

// Keys as the user types them: to the widget that has the focus.
QWidget *focused()
{
    (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 10000);
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

class ShellOnTheScreen : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QStringList errors;

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kOnTheScreen))
            GTEST_SKIP() << "run by ShellWindows on a screen of its own";
    }
    QString configDir() const { return programDir.path() + QStringLiteral("/configs/config1/"); }
    QString projects() const { return configDir() + QStringLiteral("projects/"); }
    // reportErrors: as the program reports a start's errors, in a box; else into errors.
    std::unique_ptr<TMainForm> create(bool reportErrors = false)
    {
        TMainFormSetup setup;
        setup.ProgramDir = programDir.path();
        setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
        if (!reportErrors)
            setup.ReportError = [this](const QString &message) { errors << message; };
        return std::make_unique<TMainForm>(setup);
    }
    static bool shown(TMainForm &form)
    {
        form.show();
        return QTest::qWaitFor([&] { return Framed(form) && form.windowHandle()->isExposed(); }, 20000);
    }
};

} // namespace

TEST(ShellWindows, UnderAWindowManager)
{
    RunOnAScreenOfItsOwn(QStringLiteral("800x600x24"), kOnTheScreen, QStringLiteral("ShellOnTheScreen.*"));
}

// The box of a damaged project comes once the main window is up: the manager
// has mapped the window and stacks the box above it. The box goes by Enter.
TEST_F(ShellOnTheScreen, ADamagedProjectIsReportedOverTheMainWindow)
{
    ASSERT_TRUE(QDir().mkpath(projects()));
    WriteFile(projects() + QStringLiteral("project1.dat"), "12;site\r\n pages\r\n  /a.htm\r\n    /lost.htm\r\n");
    QString text;
    bool mainMapped = false;
    int mainAt = -1, boxAt = -1;
    std::unique_ptr<TMainForm> form;
    TModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
        // Keys go to the focused widget: the box must be active first.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Framed(box) && StackIndex(box) >= 0 && QApplication::activeWindow() == &box; }, 20000));
        text = box.text();
        mainMapped = form && Viewable(*form);
        mainAt = form ? StackIndex(*form) : -1;
        boxAt = StackIndex(box);
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    form = create(true);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.Count == 1 && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_TRUE(text.contains(QStringLiteral("is damaged in line"))) << text.toStdString();
    EXPECT_TRUE(mainMapped) << "the main window was not on the screen behind the box";
    EXPECT_GE(mainAt, 0);
    EXPECT_GT(boxAt, mainAt) << "stacked " << boxAt << " over " << mainAt;
}

// The project renamed in the pane to a name with a leading blank is the one
// project after a restart, its to-do items with it; the window stored larger
// than the screen comes back wholly on it.
TEST_F(ShellOnTheScreen, AProjectRenamedInThePaneIsOneProjectAfterARestart)
{
    create().reset();
    {
        TIniFile ini(configDir() + QStringLiteral("settings/ORVHTML.ini"));
        ini.WriteValues(QStringLiteral("placement"), {{QStringLiteral("Left"), QStringLiteral("0")},
                                                      {QStringLiteral("Top"), QStringLiteral("0")},
                                                      {QStringLiteral("Width"), QStringLiteral("1152")},
                                                      {QStringLiteral("Height"), QStringLiteral("810")},
                                                      {QStringLiteral("State"), QStringLiteral("0")}});
    }
    const QByteArray items("<!-- TODO : write the index -->\r\n");
    WriteFile(projects() + QStringLiteral("project1.tdo"), items);
    {
        auto form = create();
        ASSERT_TRUE(shown(*form));
        const QRect screen = form->screen()->geometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(form->frameGeometry()); }, 20000))
            << form->frameGeometry().x() << ',' << form->frameGeometry().y() << ' ' << form->frameGeometry().width()
            << 'x' << form->frameGeometry().height();
        form->LowerPC->setCurrentIndex(0);
        form->LowerPCChange();
        TProjectTreeView &tree = *form->projecttree;
        tree.setCurrentItem(tree.topLevelItem(0));
        form->Rename1Click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }, 10000));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), QStringLiteral(" ren2"));
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.findChild<QLineEdit *>(); }, 10000));
        EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral(" ren2"));
        EXPECT_TRUE(form->close());
    }
    auto form = create();
    ASSERT_TRUE(shown(*form));
    EXPECT_EQ(form->projecttree->topLevelItem(0)->text(0), QStringLiteral(" ren2"));
    EXPECT_TRUE(form->close());
    // Beside it only the first project, which every start puts back when it is missing.
    EXPECT_EQ(QDir(projects()).entryList({QStringLiteral("*.dat")}, QDir::Files),
              (QStringList{" ren2.dat", "project1.dat"}));
    EXPECT_TRUE(ReadFile(projects() + QStringLiteral(" ren2.dat")).contains("; ren2"))
        << ReadFile(projects() + QStringLiteral(" ren2.dat")).toStdString();
    EXPECT_EQ(ReadFile(projects() + QStringLiteral(" ren2.tdo")), items);
    EXPECT_EQ(QDir(projects()).entryList({QStringLiteral("*.tdo")}, QDir::Files), QStringList{" ren2.tdo"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Add To-Do item on a page the user may not change says so before any dialog
// opens; the box goes by Enter.
TEST_F(ShellOnTheScreen, AddingAToDoItemToALockedPageIsRefusedFirst)
{
    QStringList log;
    auto form = create();
    form->SetServices(nullptr, std::make_unique<FakeTools>(log));
    ASSERT_TRUE(shown(*form));
    QTemporaryDir docs;
    const QString page = docs.filePath(QStringLiteral("locked.htm"));
    WriteFile(page, "<p>kept</p>");
    ASSERT_TRUE(QFile::setPermissions(page, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(form->OpenFile(page, false, false, false));
    ASSERT_TRUE(form->CurrentEditor() && form->CurrentEditor()->ReadOnly);
    QString text;
    TModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Framed(box) && QApplication::activeWindow() == &box; }, 20000));
        text = box.text();
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    log.clear();
    form->ExecuteCommand(243);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.Count == 1 && !QApplication::activeModalWidget(); }, 20000));
    EXPECT_EQ(text, QStringLiteral("\"") + page + QStringLiteral("\" is read-only: nothing was inserted."));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("EditTodoItem"))) << log.join(u'\n').toStdString();
    EXPECT_EQ(form->CurrentEditor()->Core().Text(), QStringLiteral("<p>kept</p>"));
    form->close();
}
