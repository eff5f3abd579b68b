#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "tests/ftp_test_server.h"
#include "platform/message_dlg.h"
#include "tools/publish/publish_window.h"
#include "tools/site_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace orv;
using namespace orv::testing;

namespace {

using PublishClose = MainWindowFixture;

TPublishform *publishWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TPublishform *>(widget))
            return form;
    return nullptr;
}

// Matches a whole line, not a part of one, so the caller must give the text exactly as the list
// shows it.
bool traceHas(const QListWidget &list, const QString &line)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == line)
            return true;
    return false;
}

// Closing the main window during an upload disconnects it first; the program
// then closes, and nothing of the run outlives its window.
TEST_F(PublishClose, ClosingTheMainWindowDisconnectsAnUploadFirst)
{
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    // The redirection has to outlast the form, so the old value is put back only after
    // form.reset().
    qputenv("XDG_CONFIG_HOME", docs.path().toLocal8Bit());
    QTemporaryDir root;
    TFtpServerOptions slow;
    slow.ReadLimit = 100 * 1024;
    TFtpTestServer server(root.path(), slow);
    ASSERT_GT(server.Port(), 0);
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    ASSERT_TRUE(open(put(QStringLiteral("page.htm"), "<p>x</p>")));
    form->ExecuteCommand(351);
    // The QPointer turns null if the window is destroyed, which is why the wait and the later
    // assertion test it before use.
    QPointer<TPublishform> w = publishWindow();
    ASSERT_TRUE(w);
    w->AddPublishFile(put(QStringLiteral("big.bin"), QByteArray(4 * 1024 * 1024, 'b')));
    w->FTPServer->setText(QStringLiteral("127.0.0.1"));
    w->Port->setText(QString::number(server.Port()));
    w->Username->setText(QStringLiteral("user"));
    w->Password->setText(QStringLiteral("secret"));
    w->noconfirm->setChecked(true);
    // The server offers no TLS: publishing unencrypted is agreed to.
    TModalAnswer<QMessageBox> plain([](QMessageBox &box) {
        for (QAbstractButton *button : box.buttons())
            if (button->property("orvModalResult").toInt() == mrYes)
                button->click();
    });
    w->Start->click();
    // Closing before STOR appears would not catch an upload in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w && traceHas(*w->Memo1, QStringLiteral("< STOR big.bin")); }, 60000));

    form->close();
    EXPECT_TRUE(form->isVisible()) << "the close waits for the disconnect";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 60000));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Run().Running());
    EXPECT_FALSE(w->Ftp.Connected());
    EXPECT_TRUE(traceHas(*w->Memo2, QStringLiteral("Logged out.")));
    // Without the success line, the upload was cut off and did not simply finish before the close.
    EXPECT_FALSE(traceHas(*w->Memo2, QStringLiteral("\"/big.bin\" successfully published.")));
    form.reset();
    qputenv("XDG_CONFIG_HOME", oldHome);
}

} // namespace
