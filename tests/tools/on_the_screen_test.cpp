// The tool windows on the real main window under a real window manager on an
// 800 x 600 screen: the test program runs its ToolsOnTheScreen tests again on
// a display of its own, where which window has the keys, how the windows
// stack and where they lie are read from the manager, and keys go to whatever
// has the focus there; the tests set no focus.
#include "../shell/modal_answer.h"
#include "platform/ini_file.h"
#include "shell/window/main_form.h"
#include "tests/managed_windows.h"
#include "tests/picture_files.h"
#include "tests/test_files.h"
#include "tests/virtual_screen.h"
#include "tools/imageview/thumb_form.h"
#include "tools/site_tools.h"
#include "tools/todo/todo_form.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;
using namespace orv::testing;

namespace {

const char kOnTheScreen[] = "ORV_TOOLS_ON_THE_SCREEN";

QWidget *focused()
{
    (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 10000);
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

QString frameText(const QWidget &window)
{
    const QRect f = window.frameGeometry();
    return QStringLiteral("%1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
}

class ToolsOnTheScreen : public ::testing::Test {
protected:
    QTemporaryDir programDir, docs;
    QStringList errors;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kOnTheScreen))
            GTEST_SKIP() << "run by ToolWindows on a screen of its own";
    }
    void TearDown() override { form.reset(); }
    QString configDir() const { return programDir.path() + QStringLiteral("/configs/config1/"); }
    void preset(const QString &section, const QList<QPair<QString, QString>> &values)
    {
        createForm({}).reset();
        TIniFile ini(configDir() + QStringLiteral("settings/ORVHTML.ini"));
        ini.WriteValues(section, values);
    }
    std::unique_ptr<TMainForm> createForm(const QStringList &params)
    {
        TMainFormSetup setup;
        setup.ProgramDir = programDir.path();
        setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
        setup.Params = params;
        setup.ReportError = [this](const QString &message) { errors << message; };
        auto made = std::make_unique<TMainForm>(setup);
        made->SetServices(nullptr, std::make_unique<TSiteTools>(*made));
        return made;
    }
    void start(const QStringList &params = {})
    {
        form = createForm(params);
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(*form) && form->windowHandle()->isExposed(); }, 20000));
    }
    Ttodoform *todoList() const { return qobject_cast<Ttodoform *>(form->TodoForm.data()); }
    // The list came, the manager framed it, and it has the keys.
    bool listActive() const
    {
        Ttodoform *list = todoList();
        return list && Framed(*list) && QApplication::activeWindow() == list;
    }
};

} // namespace

TEST(ToolWindows, UnderAWindowManager)
{
    RunOnAScreenOfItsOwn(QStringLiteral("800x600x24"), kOnTheScreen, QStringLiteral("ToolsOnTheScreen.*"));
}

// Tools > To-do list... gives the list the keys, so Escape at once closes it;
// stored partly off the screen, it comes back wholly on it, its buttons too.
TEST_F(ToolsOnTheScreen, TheToDoListTakesTheKeysAndLiesOnTheScreen)
{
    preset(QStringLiteral("todoform"), {{QStringLiteral("Left"), QStringLiteral("321")},
                                        {QStringLiteral("Top"), QStringLiteral("253")},
                                        {QStringLiteral("Width"), QStringLiteral("640")},
                                        {QStringLiteral("Height"), QStringLiteral("420")},
                                        {QStringLiteral("State"), QStringLiteral("0")}});
    start();
    form->ExecuteCommand(242);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listActive(); }, 20000))
        << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    Ttodoform *list = todoList();
    const QRect screen = list->screen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(list->frameGeometry()); }, 20000))
        << frameText(*list).toStdString();
    for (QPushButton *button : {list->Button1, list->Button2})
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            << button->text().toStdString();
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TodoFormOpen; }, 20000));
}

// After a message of the list's own the list has the keys again.
TEST_F(ToolsOnTheScreen, AfterItsMessageTheToDoListHasTheKeys)
{
    preset(QStringLiteral("todoform"), {{QStringLiteral("RadioGroup1.ItemIndex"), QStringLiteral("3")},
                                        {QStringLiteral("DirectoryEdit1.Text"), docs.filePath(QStringLiteral("gone"))}});
    start();
    QString text;
    TModalAnswer<QMessageBox> answer([&](QMessageBox &box) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Framed(box) && QApplication::activeWindow() == &box; }, 20000));
        text = box.text();
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    form->ExecuteCommand(242);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.Count == 1 && !QApplication::activeModalWidget(); }, 20000));
    EXPECT_EQ(text, QStringLiteral("The selected directory does not exist."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listActive(); }, 20000))
        << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->TodoFormOpen; }, 20000));
}

// A page and a picture on the command line: the picture's preview stands in
// front of the main window, wholly on the screen.
TEST_F(ToolsOnTheScreen, ThePictureOfTheCommandLineIsPreviewedInFront)
{
    const QString page = docs.filePath(QStringLiteral("page.htm"));
    const QString picture = docs.filePath(QStringLiteral("pic.jpg"));
    WriteFile(page, "<p>page</p>");
    ASSERT_TRUE(test_pictures::WriteJpeg(picture, 30, 20, test_pictures::TJpegInk::Rgb,
                                         [](int, int) { return qRgb(0, 128, 0); }));
    form = createForm({page, picture});
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->findChild<TThumbForm *>() != nullptr; }, 20000));
    auto *preview = form->findChild<TThumbForm *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(*form) && Framed(*preview); }, 20000));
    const auto inFront = [&] {
        const int main = StackIndex(*form), shown = StackIndex(*preview);
        return main >= 0 && shown > main;
    };
    EXPECT_TRUE(QTest::qWaitFor(inFront, 10000))
        << "stacked " << StackIndex(*preview) << " over " << StackIndex(*form);
    // Its default size is taller than the screen: it is fitted onto it.
    const QRect screen = preview->screen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(preview->frameGeometry()); }, 20000))
        << frameText(*preview).toStdString();
    EXPECT_EQ(form->TabCount(), 1);
}
