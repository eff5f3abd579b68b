#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "../../test_files.h"
#include "platform/ini_file.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "tools/projects/template_form.h"
#include "tools/site_tools.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

using namespace orv;
using namespace orv::testing;

namespace {

class Choosers : public MainWindowFixture {
protected:
    QString templates, projects;
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
        templates = configDir() + QStringLiteral("template/");
        projects = configDir() + QStringLiteral("projects/");
        for (const QString &folder : {templates, projects}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
    }
    QStringList column(const QTreeWidget &view, int c) const
    {
        QStringList texts;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            texts << view.topLevelItem(i)->text(c);
        return texts;
    }
    QStringList lines(const QListWidget &list) const
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
    QString marked(const QTreeWidget &view) const
    {
        QString names;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            if (view.topLevelItem(i)->data(0, kDefaultTemplateRole).toBool())
                names += view.topLevelItem(i)->text(0);
        return names;
    }
    // Makes the project active as a start would.
    void activate(const QString &name)
    {
        form->Ini->WriteString(QStringLiteral("General"), QStringLiteral("Lastproject"), name);
        ASSERT_TRUE(LoadProjectFile(*form->projecttree, projects + name + QStringLiteral(".dat"), {}));
        form->InitProjectTree();
    }
    // Chooses the project in a new chooser and clicks Ok, opening none of its files.
    void switchTo(const QString &name)
    {
        Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
        window.FormShow();
        window.templates->clearSelection();
        const QStringList names = column(*window.templates, 0);
        ASSERT_TRUE(names.contains(name));
        window.templates->topLevelItem(int(names.indexOf(name)))->setSelected(true);
        prompts.clear();
        answers = {mrNo, mrNo};
        window.Button1Click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    QString lastProject() const
    {
        return form->Ini->ReadString(QStringLiteral("General"), QStringLiteral("Lastproject"), QString());
    }
    QString defaultTemplate() const
    {
        return form->Ini->ReadString(QStringLiteral("Templates"), QStringLiteral("0"), QString());
    }
};

// Which files are templates, their sizes, the default marker and the deletes.
TEST_F(Choosers, TemplatesListTheEditedTypesAndKeepOneDefault)
{
    WriteFile(templates + QStringLiteral("page.HTM"), QByteArray(1024, 'x'));
    WriteFile(templates + QStringLiteral("README"), "text");
    WriteFile(templates + QStringLiteral("a.css"), "");
    WriteFile(templates + QStringLiteral("x.tm"), "not listed: no type ends in .tm");
    QDir().mkpath(templates + QStringLiteral("folder.htm"));
    form->Ini->WriteString(QStringLiteral("Templates"), QStringLiteral("0"), templates + QStringLiteral("page.HTM"));

    Ttemplateform window(*form, Ttemplateform::TagTemplates, form.get());
    window.FormShow();
    EXPECT_EQ(column(*window.templates, 0), (QStringList{"a.css", "page.HTM"}));
    EXPECT_EQ(column(*window.templates, 1), (QStringList{"1 KB", "2 KB"}));
    EXPECT_TRUE(window.templates->topLevelItem(0)->text(2).endsWith(" 00:00:00"));
    EXPECT_EQ(marked(*window.templates), QStringLiteral("page.HTM"));
    // The first is selected, and an empty file shows no lines.
    EXPECT_TRUE(window.templates->topLevelItem(0)->isSelected());
    EXPECT_TRUE(window.Button3->isEnabled());
    EXPECT_TRUE(lines(*window.ListBox1).isEmpty());

    // Deleting the default makes the other one the default.
    window.templates->clearSelection();
    window.templates->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(window.ListBox1->count(), 1);
    answers = {mrYes};
    window.Button4Click();
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("page.HTM")));
    EXPECT_EQ(column(*window.templates, 0), QStringList{"a.css"});
    EXPECT_EQ(marked(*window.templates), QStringLiteral("a.css"));
    EXPECT_EQ(defaultTemplate(), templates + QStringLiteral("a.css"));

    // The last one stays.
    prompts.clear();
    window.Button4Click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("There has to be at least one template."));
    EXPECT_TRUE(QFileInfo::exists(templates + QStringLiteral("a.css")));
}

// The default is a path compared as written; Ok opens an untitled document with
// the template's text; command 13 shows the chooser.
TEST_F(Choosers, ATemplateBecomesTheDefaultOrANewDocument)
{
    WriteFile(templates + QStringLiteral("one.htm"), "<p>one</p>");
    WriteFile(templates + QStringLiteral("two.htm"), "<p>two</p>");
    form->Ini->WriteString(QStringLiteral("Templates"), QStringLiteral("0"), templates + QStringLiteral("ONE.htm"));
    Ttemplateform window(*form, Ttemplateform::TagTemplates, form.get());
    window.FormShow();
    EXPECT_EQ(marked(*window.templates), QString());
    window.templates->clearSelection();
    window.templates->topLevelItem(1)->setSelected(true);
    window.Button3Click();
    EXPECT_EQ(marked(*window.templates), QStringLiteral("two.htm"));
    EXPECT_EQ(defaultTemplate(), templates + QStringLiteral("two.htm"));

    const int tabs = form->TabCount();
    window.Button1Click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    ASSERT_EQ(form->TabCount(), tabs + 1);
    TEditorEntry *entry = form->CurrentEntry();
    ASSERT_TRUE(entry);
    EXPECT_TRUE(IsUntitled(*form, entry->FileName));
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("<p>two</p>"));

    TModalAnswer<Ttemplateform> chooser([](Ttemplateform &shown) {
        EXPECT_EQ(shown.templates->topLevelItemCount(), 2);
        shown.reject();
    });
    form->ExecuteCommand(13);
    EXPECT_EQ(chooser.Count, 1);
}

// A template that cannot be read (a FIFO, or one gone since it was listed)
// is reported, opens nothing, takes no untitled number and leaves the chooser
// open; nor does it become the default.
TEST_F(Choosers, ATemplateThatCannotBeReadOpensNothing)
{
    WriteFile(templates + QStringLiteral("gone.htm"), "<p>gone</p>");
    WriteFile(templates + QStringLiteral("good.htm"), "<p>good</p>");
    ASSERT_EQ(::mkfifo(QFile::encodeName(templates + QStringLiteral("pipe.htm")).constData(), 0600), 0);
    form->Ini->WriteString(QStringLiteral("Templates"), QStringLiteral("0"), templates + QStringLiteral("good.htm"));
    const int tabs = form->TabCount();
    const QString before = form->NewUntitledName();
    TModalAnswer<Ttemplateform> chooser([&](Ttemplateform &window) {
        ASSERT_EQ(column(*window.templates, 0), (QStringList{"gone.htm", "good.htm", "pipe.htm"}));
        ASSERT_TRUE(QFile::remove(templates + QStringLiteral("gone.htm")));
        for (int row : {0, 2}) {
            const QString name = window.templates->topLevelItem(row)->text(0);
            SCOPED_TRACE(name.toStdString());
            window.templates->clearSelection();
            window.templates->topLevelItem(row)->setSelected(true);
            prompts.clear();
            window.Button1->click();
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(form->TabCount(), tabs);
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0].Type, mtError);
            EXPECT_TRUE(prompts[0].Text.contains(templates + name)) << prompts[0].Text.toStdString();
        }
        prompts.clear();
        window.Button3->click();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].Text.contains(templates + QStringLiteral("pipe.htm"))) << prompts[0].Text.toStdString();
        EXPECT_EQ(marked(*window.templates), QStringLiteral("good.htm"));
        window.reject();
    });
    form->ExecuteCommand(13);
    EXPECT_EQ(chooser.Count, 1);
    EXPECT_EQ(defaultTemplate(), templates + QStringLiteral("good.htm"));
    // The next untitled document takes the number after the one taken before.
    const QString expected = QStringLiteral("<Untitled%1>").arg(before.mid(9, before.size() - 10).toInt() + 1);
    EXPECT_EQ(form->NewUntitledName(), expected);
}

// Counts and working times as the project files hold them (a first line whose
// text before ";" is no number is a bare name); a file that cannot be read gets
// an empty row and one message, and the others are still listed.
TEST_F(Choosers, ProjectsShowTheirFileCountsAndWorkingTimes)
{
    WriteFile(projects + QStringLiteral("p.dat"),
              "4000;p\r\n Group\r\n  /d/a.htm\r\n  /d/a.htm\r\n\t\t/d/b.htm\r\n\r\n  \r\n");
    WriteFile(projects + QStringLiteral("bare.dat"), "bare\r\n");
    WriteFile(projects + QStringLiteral("semi.dat"), "x;p\r\n G\r\n  /d/c.htm\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(projects + QStringLiteral("bad.dat")).constData(), 0600), 0);
    WriteFile(projects + QStringLiteral("live.dat"), "30;live\r\n");
    form->Ini->WriteString(QStringLiteral("General"), QStringLiteral("Lastproject"), QStringLiteral("live"));
    form->ProjectTimerTicks = 3;

    Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
    window.FormShow();
    EXPECT_EQ(column(*window.templates, 0), (QStringList{"bad", "bare", "live", "p", "semi"}));
    EXPECT_EQ(column(*window.templates, 1), (QStringList{"", "0", "0", "2", "1"}));
    EXPECT_EQ(column(*window.templates, 3), (QStringList{"", "0:00 h", "0:00 h", "11:06 h", "0:00 h"}));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("bad.dat"))) << prompts[0].Text.toStdString();
    EXPECT_TRUE(window.templates->topLevelItem(2)->isSelected());

    window.templates->clearSelection();
    window.templates->topLevelItem(3)->setSelected(true);
    EXPECT_EQ(lines(*window.ListBox1), (QStringList{"/d/a.htm", "/d/b.htm"}));
}

// Switching saves the current project with its working time, loads the chosen
// one and opens its files of the edited types; the active one changes nothing; a
// vanished one leaves the current project as it was.
TEST_F(Choosers, SwitchingProjectsSavesTheOldAndLoadsTheNew)
{
    const QString page = put(QStringLiteral("page.htm"), "<p>page</p>");
    const QString script = put(QStringLiteral("code.js"), "var a;");
    const QString picture = put(QStringLiteral("pic.gif"), "GIF89a");
    WriteFile(projects + QStringLiteral("old.dat"), "old\r\n");
    WriteFile(projects + QStringLiteral("new.dat"),
              ("20;new\r\n Files\r\n  " + page + "\r\n  " + script + "\r\n  " + picture + "\r\n").toUtf8());
    form->Ini->WriteString(QStringLiteral("General"), QStringLiteral("Lastproject"), QStringLiteral("old"));
    ASSERT_TRUE(LoadProjectFile(*form->projecttree, projects + QStringLiteral("old.dat"), {}));
    form->InitProjectTree();
    form->ProjectTimerTicks = 99;

    {
        Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
        window.FormShow();
        // The active project: nothing is saved or loaded.
        window.Button1Click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(ReadFile(projects + QStringLiteral("old.dat")), QByteArray("old\r\n"));
    }
    {
        Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
        window.FormShow();
        window.templates->clearSelection();
        window.templates->topLevelItem(0)->setSelected(true);
        ASSERT_EQ(window.templates->topLevelItem(0)->text(0), QStringLiteral("new"));
        answers = {mrYes};
        window.Button1Click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ReadFile(projects + QStringLiteral("old.dat")), QByteArray("99;old\r\n"));
    EXPECT_EQ(form->projecttree->topLevelItem(0)->text(0), QStringLiteral("new"));
    EXPECT_EQ(form->ProjectTimerTicks, 20u);
    EXPECT_EQ(form->Ini->ReadString(QStringLiteral("General"), QStringLiteral("Lastproject"), QString()),
              QStringLiteral("new"));
    QStringList open;
    for (int i = 0; i < form->TabCount(); ++i)
        open << form->TabEntry(i)->FileName;
    EXPECT_TRUE(open.contains(page));
    EXPECT_TRUE(open.contains(script));
    EXPECT_FALSE(open.contains(picture));

    // The chosen file goes between listing and Ok.
    {
        Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
        window.FormShow();
        window.templates->clearSelection();
        window.templates->topLevelItem(1)->setSelected(true);
        ASSERT_TRUE(QFile::remove(projects + QStringLiteral("old.dat")));
        window.ListBox1->clear();
        prompts.clear();
        answers = {mrNo};
        window.Button1Click();
    }
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().Text.contains(QStringLiteral("no longer exists"))) << prompts.last().Text.toStdString();
    EXPECT_EQ(form->projecttree->topLevelItem(0)->text(0), QStringLiteral("new"));
    EXPECT_TRUE(ReadFile(projects + QStringLiteral("new.dat")).contains(";new\r\n"));
}

// A project copied by hand shares its original's first line: each is saved to
// the file it was loaded from, and the copy's root shows the copy's name.
TEST_F(Choosers, ACopiedProjectIsSavedToItsOwnFile)
{
    const QByteArray alpha("5;alpha\r\n Pages\r\n  /site/a.htm\r\n  /site/b.htm\r\n");
    WriteFile(projects + QStringLiteral("alpha.dat"), alpha);
    WriteFile(projects + QStringLiteral("alpha2.dat"), alpha);
    WriteFile(projects + QStringLiteral("other.dat"), "other\r\n");
    activate(QStringLiteral("other"));

    switchTo(QStringLiteral("alpha2"));
    QTreeWidgetItem *root = form->projecttree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("alpha2"));
    ASSERT_EQ(root->childCount(), 1);
    root->child(0)->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("/site/c.htm")}));

    switchTo(QStringLiteral("other"));
    EXPECT_EQ(ReadFile(projects + QStringLiteral("alpha.dat")), alpha);
    const QByteArray copy = ReadFile(projects + QStringLiteral("alpha2.dat"));
    EXPECT_TRUE(copy.endsWith(";alpha2\r\n Pages\r\n  /site/a.htm\r\n  /site/b.htm\r\n  /site/c.htm\r\n"))
        << copy.toStdString();
    EXPECT_EQ(lastProject(), QStringLiteral("other"));
}

// A file that is no project (random bytes, as a damaged disk leaves them) is
// refused with a message and a copy; the current project stays active and
// saves to its own file, so the next switch works.
TEST_F(Choosers, ADamagedProjectFileLeavesTheCurrentProjectActive)
{
    std::mt19937 random(103);
    QByteArray junk(5000, Qt::Uninitialized);
    for (char &c : junk)
        c = char(random() & 0xFF);
    WriteFile(projects + QStringLiteral("binary.dat"), junk);
    WriteFile(projects + QStringLiteral("good.dat"), "3;good\r\n G\r\n  /site/g.htm\r\n");
    WriteFile(projects + QStringLiteral("next.dat"), "next\r\n");
    activate(QStringLiteral("good"));

    switchTo(QStringLiteral("binary"));
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().Text.contains(projects + QStringLiteral("binary.dat"))) << prompts.last().Text.toStdString();
    EXPECT_TRUE(prompts.last().Text.contains(QStringLiteral("was not loaded"))) << prompts.last().Text.toStdString();
    EXPECT_EQ(lastProject(), QStringLiteral("good"));
    EXPECT_EQ(form->projecttree->SaveToStrings(), (QStringList{"good", " G", "  /site/g.htm"}));
    EXPECT_EQ(ReadFile(projects + QStringLiteral("binary.dat")), junk);
    EXPECT_EQ(ReadFile(projects + QStringLiteral("binary.dat.bad")), junk);

    switchTo(QStringLiteral("next"));
    EXPECT_TRUE(ReadFile(projects + QStringLiteral("good.dat")).endsWith(";good\r\n G\r\n  /site/g.htm\r\n"));
    EXPECT_EQ(lastProject(), QStringLiteral("next"));
    EXPECT_EQ(form->projecttree->SaveToStrings(), QStringList{"next"});
}

// New project names: the nine refused characters ask again with the name kept,
// an existing name asks again with an empty field; blanks and accents pass.
TEST_F(Choosers, NewProjectsRefuseBadAndTakenNames)
{
    WriteFile(projects + QStringLiteral("old.dat"), "old\r\n");
    Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
    window.FormShow();
    QStringList offered;
    QStringList typed{QStringLiteral("a/b"), QStringLiteral("old"), QStringLiteral("a b é")};
    window.OnAskName = [&](const QString &initial) -> std::optional<QString> {
        offered << initial;
        if (typed.isEmpty())
            return std::nullopt;
        return typed.takeFirst();
    };
    window.Button3Click();
    EXPECT_EQ(offered, (QStringList{"", "a/b", ""}));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].Text.startsWith(QStringLiteral("The following characters are not allowed")));
    EXPECT_TRUE(prompts[1].Text.startsWith(QStringLiteral("A project with this name already exists.")));
    EXPECT_EQ(ReadFile(projects + QStringLiteral("a b é.dat")), QByteArray("a b \xc3\xa9\r\n"));
    EXPECT_EQ(column(*window.templates, 0), (QStringList{"a b é", "old"}));
    EXPECT_TRUE(window.templates->topLevelItem(0)->isSelected());

    // Deleting takes the to-do file too.
    WriteFile(projects + QStringLiteral("old.tdo"), "");
    window.templates->clearSelection();
    window.templates->topLevelItem(1)->setSelected(true);
    answers = {mrYes};
    window.Button4Click();
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("old.dat")));
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("old.tdo")));
    EXPECT_EQ(column(*window.templates, 0), QStringList{"a b é"});
}

// Whatever New project writes, the chooser lists with its time and the switch
// loads: a name holding ";", one beginning with a blank, an empty one.
TEST_F(Choosers, EveryNewProjectIsListedAndLoads)
{
    WriteFile(projects + QStringLiteral("start.dat"), "5;start\r\n");
    activate(QStringLiteral("start"));
    const QStringList names{QStringLiteral("a;b"), QStringLiteral(" x"), QString()};
    {
        Ttemplateform window(*form, Ttemplateform::TagProjects, form.get());
        window.FormShow();
        QStringList typed = names;
        window.OnAskName = [&](const QString &) -> std::optional<QString> { return typed.takeFirst(); };
        for (qsizetype i = 0; i < names.size(); ++i)
            window.Button3Click();
        EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).Text.toStdString();
        EXPECT_EQ(column(*window.templates, 0), (QStringList{"", " x", "a;b", "start"}));
        EXPECT_EQ(column(*window.templates, 1), (QStringList{"0", "0", "0", "0"}));
        EXPECT_EQ(column(*window.templates, 3).mid(0, 3), (QStringList{"0:00 h", "0:00 h", "0:00 h"}));
    }
    for (const QString &name : names) {
        switchTo(name);
        EXPECT_TRUE(prompts.isEmpty()) << name.toStdString() << ": " << prompts.value(0).Text.toStdString();
        EXPECT_EQ(lastProject(), name);
        EXPECT_EQ(form->projecttree->SaveToStrings(), QStringList{name});
        EXPECT_FALSE(QFileInfo::exists(projects + name + QStringLiteral(".dat.bad"))) << name.toStdString();
    }
    // Saved by the next switch with its working time, each loads again.
    switchTo(QStringLiteral("start"));
    for (const QString &name : names) {
        switchTo(name);
        EXPECT_TRUE(prompts.isEmpty()) << name.toStdString();
        EXPECT_EQ(form->projecttree->SaveToStrings(), QStringList{name});
    }
}

} // namespace
