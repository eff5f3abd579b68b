#include "../../shell/fake_shell_context.h"
#include "../../shell/modal_answer.h"
#include "shell/common/project_tree.h"
#include "tools/publish/publish_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

class PublishWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        page = context.Put(QStringLiteral("page.htm"), "<img src=\"a.gif\"><a href=\"b.htm\">b</a>\r\n");
        context.Put(QStringLiteral("a.gif"), "GIF89a");
        context.Put(QStringLiteral("b.htm"), "<p>b</p>\n");
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", FOldConfig); }
    TPublishform &window()
    {
        if (!tools.Window())
            tools.ShowPublishWindow(1);
        return *tools.Window();
    }
    QStringList fileNodes()
    {
        QStringList files;
        for (int i = 0; i < window().TreeView1->topLevelItemCount(); ++i)
            files << QFileInfo(window().TreeView1->topLevelItem(i)->text(0)).fileName();
        return files;
    }
    QString sessions() { return context.ConfigDir() + QStringLiteral("sessions/"); }

    QTemporaryDir home;
    TFakeShellContext context;
    TPublishTools tools{context};
    QString page;

private:
    QByteArray FOldConfig;
};

TEST_F(PublishWindow, WithoutSessionsClosingWritesSessionOne)
{
    window();
    EXPECT_TRUE(context.PublishFormOpen());
    EXPECT_EQ(window().Session->count(), 1);
    EXPECT_EQ(window().Session->currentText(), QStringLiteral("Session1"));
    EXPECT_EQ(window().Port->text(), QStringLiteral("21"));
    window().FTPServer->setText(QStringLiteral("ftp.example.org"));
    window().Password->setText(QStringLiteral("open sesame"));
    window().close();
    EXPECT_TRUE(context.PublishFormOpen()) << "the close box only hides";
    QFile f(sessions() + QStringLiteral("Session1.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("ftpserver=ftp.example.org"));
    EXPECT_FALSE(bytes.contains("open sesame"));
    EXPECT_EQ(context.Ini().ReadString(QStringLiteral("publish"), QStringLiteral("lastsession"), QString()),
              QStringLiteral("Session1"));
    EXPECT_TRUE(context.Ini().SectionExists(QStringLiteral("PublishPlacement")));

    // Shown again: the session comes back, password included.
    tools.ShowPublishWindow(1);
    EXPECT_EQ(window().FTPServer->text(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(window().Password->text(), QStringLiteral("open sesame"));
    window().Button1->click();
    EXPECT_FALSE(context.PublishFormOpen());
}

TEST_F(PublishWindow, AnUnknownLastSessionSelectsNothingAndUsesDotIni)
{
    context.Ini().WriteString(QStringLiteral("publish"), QStringLiteral("lastsession"), QStringLiteral("Nope"));
    window();
    EXPECT_EQ(window().Session->currentIndex(), -1);
    window().close();
    EXPECT_TRUE(QFileInfo::exists(sessions() + QStringLiteral(".ini")));
}

TEST_F(PublishWindow, LoadingASessionRunsNoHandlers)
{
    QDir().mkpath(sessions());
    QFile f(sessions() + QStringLiteral("Flat.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[main]\noverwrite=0\ndonodirs=1\npassword=sodium:AAAAAAAA\n");
    f.close();
    context.Ini().WriteString(QStringLiteral("publish"), QStringLiteral("lastsession"), QStringLiteral("Flat"));
    window();
    EXPECT_TRUE(window().dirlist->isChecked());
    EXPECT_EQ(window().Password->text(), QString());
    ASSERT_FALSE(context.Status.isEmpty());
    EXPECT_TRUE(context.Status.last().contains(QStringLiteral("password")));
    // The user's choice other than "Overwrite" unchecks it.
    window().Overwrite->button(2)->click();
    EXPECT_FALSE(window().dirlist->isChecked());
}

TEST_F(PublishWindow, NewRefusesNamesThatLeaveTheFolder)
{
    window();
    QStringList answers{QStringLiteral("a/b"), QStringLiteral(".."), QString(), QStringLiteral("Session1"),
                        QStringLiteral("Site")};
    TModalAnswer<QInputDialog> answer([&](QInputDialog &dialog) {
        dialog.setTextValue(answers.takeFirst());
        dialog.accept();
    });
    window().NewButton->click();
    EXPECT_EQ(answer.Count, 5);
    ASSERT_EQ(context.Dialogs.size(), 4);
    EXPECT_EQ(context.Dialogs.last(), QStringLiteral("A session with this name already exists."));
    EXPECT_EQ(window().Session->currentText(), QStringLiteral("Site"));
    EXPECT_TRUE(QFileInfo::exists(sessions() + QStringLiteral("Site.ini")));
    EXPECT_TRUE(QFileInfo::exists(sessions() + QStringLiteral("Session1.ini")));
    const QStringList made = QDir(context.ConfigDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(made, QStringList{QStringLiteral("sessions")});

    // Switching away and back keeps each session's settings.
    window().FTPServer->setText(QStringLiteral("site.example"));
    window().Session->setCurrentIndex(window().Session->findText(QStringLiteral("Session1")));
    emit window().Session->activated(window().Session->currentIndex());
    EXPECT_EQ(window().FTPServer->text(), QString());
    window().Session->setCurrentIndex(window().Session->findText(QStringLiteral("Site")));
    emit window().Session->activated(window().Session->currentIndex());
    EXPECT_EQ(window().FTPServer->text(), QStringLiteral("site.example"));
}

TEST_F(PublishWindow, FilesAreAddedOnceWithTheirLinksByLevel)
{
    TPublishform &w = window();
    EXPECT_TRUE(fileNodes().isEmpty()) << "no document open for the command to add";
    w.AddPublishFile(context.File(QStringLiteral("missing.htm")));
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    w.AddPublishFile(page);
    w.AddPublishFile(context.FDir.path() + QStringLiteral("/./page.htm"));
    EXPECT_EQ(fileNodes(), QStringList{QStringLiteral("page.htm")});
    w.Level->setValue(1);
    w.AddPublishFile(page);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("b.htm"), QStringLiteral("page.htm")}));
    w.images->setChecked(true);
    w.AddPublishFile(page);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm"), QStringLiteral("page.htm")}));
    // Two names that differ in case are two files here.
    const QString upper = context.Put(QStringLiteral("Page.htm"), "x");
    w.AddPublishFile(upper);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 4);
}

TEST_F(PublishWindow, NodesShowStateRemotePathAndTransferMode)
{
    TPublishform &w = window();
    w.TreeView1->clear();
    w.Localroot->setText(context.FDir.path());
    w.Remoteroot->setText(QStringLiteral("/www"));
    w.Level->setValue(1);
    w.images->setChecked(true);
    w.AddPublishFile(page);
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 3);
    const struct {
        const char *name, *remote;
        int mode;
    } expected[] = {{"a.gif", "\\www\\a.gif", 2}, {"b.htm", "\\www\\b.htm", 2}, {"page.htm", "\\www\\page.htm", 1}};
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *node = w.TreeView1->topLevelItem(i);
        EXPECT_EQ(node->data(0, kPublishStateRole).toInt(), kPublishFileFound);
        ASSERT_EQ(node->childCount(), 1);
        EXPECT_EQ(node->child(0)->text(0), QString::fromUtf8(expected[i].remote));
        EXPECT_EQ(node->child(0)->data(0, kPublishStateRole).toInt(), expected[i].mode) << expected[i].name;
        EXPECT_TRUE(node->isExpanded());
    }
    // A double-click switches the mode; "Refresh" computes it anew.
    emit w.TreeView1->itemDoubleClicked(w.TreeView1->topLevelItem(2)->child(0), 0);
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->child(0)->data(0, kPublishStateRole).toInt(), 2);
    QFile::remove(context.File(QStringLiteral("b.htm")));
    EXPECT_FALSE(w.Button3->isEnabled());
    w.dirlist->click();
    EXPECT_TRUE(w.Button3->isEnabled());
    w.Button3->click();
    EXPECT_FALSE(w.Button3->isEnabled());
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->data(0, kPublishStateRole).toInt(), kPublishFileMissing);
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->child(0)->text(0), QStringLiteral("page.htm"));
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->child(0)->data(0, kPublishStateRole).toInt(), 1);

    // The guess of the local root from the list.
    w.Localroot->setText(QString());
    w.LocalrootButton->click();
    EXPECT_EQ(w.Localroot->text(), context.FDir.path() + u'/');

    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(2)->child(0));
    w.Button6->click();
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm")}));
    EXPECT_EQ(w.TreeView1->currentItem(), w.TreeView1->topLevelItem(1));
}

TEST_F(PublishWindow, DropsFromTheShellTheInfoListAndTheProjectTree)
{
    TPublishform &w = window();
    w.TreeView1->clear();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(context.File(QStringLiteral("a.gif"))),
                   QUrl::fromLocalFile(context.File(QStringLiteral("b.htm")))});
    w.TreeView1->OnDropped(files);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm")}));

    TProjectTreeView &project = context.projecttree();
    auto *root = new QTreeWidgetItem(&project, {QStringLiteral("0;Site")});
    auto *group = new QTreeWidgetItem(root, {QStringLiteral("Pages")});
    new QTreeWidgetItem(group, {page});
    project.setCurrentItem(group);
    QMimeData fromProject;
    fromProject.setData(QString::fromLatin1(kProjectFilesMimeType), EncodeProjectFiles({page}));
    w.TreeView1->OnDropped(fromProject);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm"), QStringLiteral("page.htm")}));

    const QString odd = context.Put(QStringLiteral("back\\slash.htm"), "x");
    QMimeData oddFile;
    oddFile.setUrls({QUrl::fromLocalFile(odd)});
    w.TreeView1->OnDropped(oddFile);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 3);
    ASSERT_FALSE(context.Dialogs.isEmpty());
    EXPECT_TRUE(context.Dialogs.last().contains(odd));
}

} // namespace
