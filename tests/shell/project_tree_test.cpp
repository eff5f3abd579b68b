/*
 * Checks how a project is held as indented text, one leading blank per level, and shown as a tree
 * of root, groups and files. The first tests run small text helpers over tables of cases. The
 * fixture tests then work on real files in a temporary folder, since collecting and marking depend
 * on what exists on disk. The loading tests write raw bytes, load them and compare the saved
 * lines, the messages and the copies of damaged files. The last ones start the main form twice on
 * one program folder and check the sort orders over all triples of nodes.
 */
#include "shell/common/project_tree.h"

#include "../test_files.h"
#include "shell/window/main_form.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace orv;

namespace {

// Creates an empty file, or empties one that exists. A failed ASSERT_TRUE leaves only this helper
// and not the calling test, which goes on with the failure recorded.
void touch(const QString &name)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ProjectTree, RootTextHoldsTheWorkingTimeBeforeTheName)
{
    struct Case {
        const char *stored;
        quint32 ticks;
        const char *name;
    };
    // 4294967295 is the largest value a quint32 holds, so it is the last count taken as it stands;
    // 99999999999 is above it and yields 0, with the name still split off.
    const Case cases[] = {
        {"1234;site", 1234, "site"},
        {"site", 0, "site"},
        {";site", 0, "site"},          // no number before the ";": the count starts at 0
        {"abc;site;two", 0, "site;two"}, // only the first ";" splits
        {"99999999999;big", 0, "big"}, // a count beyond 32 bits is damage, not a wrap-around
        {"4294967295;max", 4294967295u, "max"},
    };
    for (const Case &c : cases) {
        const TProjectRootText split = SplitProjectRootText(QString::fromLatin1(c.stored));
        EXPECT_EQ(split.Ticks, c.ticks) << c.stored;
        EXPECT_EQ(split.Name, QLatin1String(c.name)) << c.stored;
    }
    // The count is written in front even though the name may hold a ";" itself: "0;a;b" splits at
    // its first ";" into 0 and "a;b" again.
    EXPECT_EQ(JoinProjectRootText(7, QStringLiteral("site")), QStringLiteral("7;site"));
}

TEST(ProjectTree, EsiPriorityIsTheNumberOfTheFirstPriorityTag)
{
    struct Case {
        const char *text;
        int priority;
    };
    const Case cases[] = {
        {"<html><ESIPRIORITY VALUE=\"5\"></html>", 5},
        {"<esipriority value=12 other=1>", 12},
        {"<esipriority value=\" 3 \">", 3},
        {"<esipriority value=abc>", -1},
        {"<esipriority other=1>value=4", -1}, // the value must lie inside the tag
        {"no tag at all", -1},
        {"<esipriority value=", -1},
    };
    // The second argument is what comes back when no usable number is found. No case holds -1 as
    // its value, so a miss can't be mistaken for a hit.
    for (const Case &c : cases)
        EXPECT_EQ(EsiPriorityOfText(QString::fromLatin1(c.text), -1), c.priority) << c.text;

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/p.htm");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ESIPRIORITY VALUE=\"5\">");
    // The bytes must reach the disk before GetEsiPriority opens the file by its name; until the
    // close they may sit in the buffer of f.
    f.close();
    TIniFile ini(dir.path() + QStringLiteral("/s.ini"));
    ini.WriteInteger(QStringLiteral("ESI"), QStringLiteral("DefaultPriority"), 9);
    // With no callback the text comes from the disk, so the tag's 5 wins over the default of 9.
    // The next check has no file to read and falls back to the 9 from the ini.
    EXPECT_EQ(GetEsiPriority(file, ini, {}), 5);
    EXPECT_EQ(GetEsiPriority(dir.path() + QStringLiteral("/missing.htm"), ini, {}), 9);
    // An open document's text counts, not the file's.
    const auto open = [](const QString &, QString *text) {
        *text = QStringLiteral("<esipriority value=2>");
        // The result true says that the text was supplied. The file on disk still holds 5, so the
        // expected 2 can only come from here.
        return true;
    };
    EXPECT_EQ(GetEsiPriority(file, ini, open), 2);
}

// Gives each test its own folder and a tree with two groups: "pages~x" with b, a and a missing
// file, and "images" with a picture and an upper-cased path. b stands before a, so a result in
// tree order can be told from a sorted one.
class ProjectTreeFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    THETreeView tree;
    QString a, b, pic, missing;

    void SetUp() override
    {
        a = dir.path() + QStringLiteral("/a.htm");
        b = dir.path() + QStringLiteral("/b.htm");
        pic = dir.path() + QStringLiteral("/p.gif");
        missing = dir.path() + QStringLiteral("/gone.htm");
        touch(a);
        touch(b);
        touch(pic);
        // The last entry upper-cases the whole path of a. On a case-sensitive file system it names
        // no file, so it is left out of the collected lists just like the missing one.
        tree.LoadFromStrings({QStringLiteral("site"), QStringLiteral(" pages~x"), QStringLiteral("  ") + b,
                              QStringLiteral("  ") + a, QStringLiteral("  ") + missing, QStringLiteral(" images"),
                              QStringLiteral("  ") + pic, QStringLiteral("  ") + a.toUpper()});
    }
    static bool html(const QString &name) { return name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive); }
    QStringList collect(QTreeWidgetItem *selected, bool htmlOnly)
    {
        // Drops what an earlier call selected, so that the result depends on the node passed in
        // alone.
        tree.clearSelection();
        tree.setCurrentItem(selected);
        QStringList list;
        CollectProjectFiles(tree, list, htmlOnly, html);
        return list;
    }
};

TEST_F(ProjectTreeFiles, CollectsTheExistingFilesOfTheSelectedPart)
{
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QTreeWidgetItem *pages = root->child(0), *images = root->child(1);
    // The files come in tree order, b before a, and from all groups below the root. The missing
    // file is skipped without a gap or an error.
    EXPECT_EQ(collect(root, false), QStringList({b, a, pic}));
    EXPECT_EQ(collect(root, true), QStringList({b, a}));
    EXPECT_EQ(collect(pages, false), QStringList({b, a}));
    // The group's picture fails the html filter, which applies to files gathered from a group but
    // not to a file that is itself selected, as the next check shows.
    EXPECT_EQ(collect(images, true), QStringList());
    EXPECT_EQ(collect(images->child(0), true), QStringList({pic})); // one selected file, whatever its type
    EXPECT_EQ(collect(pages->child(2), false), QStringList());      // missing
    tree.clearSelection();
    tree.setCurrentItem(nullptr);
    QStringList none;
    CollectProjectFiles(tree, none, false, html);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ProjectTreeFiles, FindsChildrenAndMarksMissingFiles)
{
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // The match ignores case and the part from "~" on, so "PAGES" finds "pages~x". The rest must
    // match in full: "page" finds nothing. A null parent gives null.
    EXPECT_EQ(FindChildNode(root, QStringLiteral("PAGES")), root->child(0));
    EXPECT_EQ(FindChildNode(root, QStringLiteral("images")), root->child(1));
    EXPECT_EQ(FindChildNode(root, QStringLiteral("page")), nullptr);
    EXPECT_EQ(FindChildNode(nullptr, QStringLiteral("x")), nullptr);

    SetProjectTreeImages(tree);
    EXPECT_EQ(THETreeView::ImageIndex(root), kProjectRootImage);
    EXPECT_EQ(THETreeView::ImageIndex(root->child(0)), kProjectGroupImage);
    QTreeWidgetItem *pages = root->child(0);
    // Refreshing reorders the children, so a child index taken before it no longer holds: child 0
    // was b and is a afterwards. The pointer to the group itself stays good.
    RefreshProjectTree(tree, pages);
    // Sorted by text afterwards: a, b, gone.
    ASSERT_EQ(pages->childCount(), 3);
    EXPECT_EQ(pages->child(0)->text(0), a);
    EXPECT_EQ(THETreeView::ImageIndex(pages->child(0)), kProjectFileImage);
    EXPECT_EQ(pages->child(2)->text(0), missing);
    EXPECT_EQ(THETreeView::ImageIndex(pages->child(2)), kProjectMissingFileImage);
}

TEST(IndentedTreeView, LoadsAndSavesIndentedText)
{
    struct Case {
        QStringList lines;
        bool fails;
        QStringList saved;
    };
    const QChar eof(26);
    // Each leading blank or tab is one level, and saving writes blanks only. A line may go at most
    // one level deeper than the one before: "   x" asks for level 3 right below a root at level 0
    // and fails. A line holding character 26 ends the text without an error, and trailing blanks
    // belong to the name.
    const Case cases[] = {
        {{"root", " a", "  b", " c"}, false, {"root", " a", "  b", " c"}},
        {{"root", "\ta", "\t\tb"}, false, {"root", " a", "  b"}},
        {{"root", "   x"}, true, {"root"}},
        {{" first", "second"}, true, {"first"}},
        {{"root", " a", QString(eof), " dropped"}, false, {"root", " a"}},
        {{"root", " keeps trailing  "}, false, {"root", " keeps trailing  "}},
    };
    for (const Case &c : cases) {
        THETreeView tree;
        bool failed = false;
        // A failed load is not rolled back. The nodes added before the bad line stay in the tree,
        // which is why the saved lines are compared after a throw as well.
        try {
            tree.LoadFromStrings(c.lines);
        } catch (const ETreeViewError &e) {
            failed = true;
            EXPECT_EQ(e.text, QStringLiteral("Invalid TreeNode Level"));
        }
        EXPECT_EQ(failed, c.fails) << c.lines.join(u'|').toStdString();
        EXPECT_EQ(tree.SaveToStrings(), c.saved) << c.lines.join(u'|').toStdString();
    }

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/t.dat");
    THETreeView tree;
    // The tree stores "12;root" as plain text; splitting off the count is left to the project
    // functions.
    tree.LoadFromStrings({QStringLiteral("12;root"), QStringLiteral(" grp")});
    tree.SaveToFile(file);
    QFile f(file);
    // Opened without the Text flag, so the line ends are compared as they are on disk: saving
    // writes "\r\n", also after the last line.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("12;root\r\n grp\r\n"));
    THETreeView back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.SaveToStrings(), tree.SaveToStrings());
    EXPECT_THROW(back.LoadFromFile(dir.path() + QStringLiteral("/none.dat")), std::exception);
    // Saving does not create missing folders; it throws.
    EXPECT_THROW(tree.SaveToFile(dir.path() + QStringLiteral("/no/such/folder/t.dat")), ETreeViewError);
}

TEST(ProjectFile, ADamagedFileKeepsItsNodesAndACopyOfItsBytes)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("site.dat"));
    const QByteArray damaged("12;site\r\n pages\r\n  /a.htm\r\n    /lost.htm\r\n  /b.htm\r\n\xE9\r\n");
    WriteFile(name, damaged);
    QStringList reports;
    const auto report = [&reports](const QString &message) { reports << message; };
    THETreeView tree;
    // With no mode given the sound part is kept, yet the result is still false: it tells whether
    // the whole file was good and not whether the tree has nodes.
    EXPECT_FALSE(LoadProjectFile(tree, name, report));
    EXPECT_EQ(tree.SaveToStrings(), QStringList({"12;site", " pages", "  /a.htm"}));
    EXPECT_EQ(ReadFile(name + QStringLiteral(".bad")), damaged);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("line 4"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(name + QStringLiteral(".bad"))) << reports[0].toStdString();

    // An older copy stays as it is; the next one gets a name of its own.
    WriteFile(name + QStringLiteral(".bad"), "older");
    reports.clear();
    // The ".bad" file now holds other bytes, so it can't serve as the copy of this file, and
    // overwriting it would lose what it keeps. The number goes before the extension:
    // "site-2.dat.bad".
    EXPECT_FALSE(LoadProjectFile(tree, name, report));
    EXPECT_EQ(ReadFile(name + QStringLiteral(".bad")), QByteArray("older"));
    const QString second = dir.filePath(QStringLiteral("site-2.dat.bad"));
    EXPECT_EQ(ReadFile(second), damaged);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(second));
    // Only works out the next free name and creates nothing; the loop below relies on that when it
    // checks that no third copy exists.
    EXPECT_EQ(DamagedProjectCopyName(name), dir.filePath(QStringLiteral("site-3.dat.bad")));

    // Each further load of the same bytes names the copy made already and adds none.
    for (int again = 0; again < 2; ++again) {
        reports.clear();
        // Both modes look for an existing copy with the same bytes. Without that, each start on a
        // damaged project would leave one more file.
        EXPECT_FALSE(LoadProjectFile(tree, name, report, again == 0 ? TDamagedProject::LeaveTree
                                                                    : TDamagedProject::KeepSoundPart));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(second)) << reports[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("site-3.dat.bad"))));
    }
    // Other bytes get a copy of their own.
    const QByteArray other("site\r\n  /jump.htm\r\n");
    WriteFile(name, other);
    // An empty report function is allowed; the copy is made all the same.
    EXPECT_FALSE(LoadProjectFile(tree, name, {}));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("site-3.dat.bad"))), other);

    // A sound file says nothing; a missing one says why.
    reports.clear();
    WriteFile(name, "site\r\n pages\r\n");
    EXPECT_TRUE(LoadProjectFile(tree, name, report));
    EXPECT_TRUE(reports.isEmpty());
    // A file that isn't there counts as a failed load with one message, but there are no bytes to
    // keep, so no copy appears.
    EXPECT_FALSE(LoadProjectFile(tree, dir.filePath(QStringLiteral("none.dat")), report));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("none.dat")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.dat.bad"))));
}

// Whatever New project writes loads: a name that holds ";", begins with
// blanks or is empty; the first line is never taken for a group or a file.
TEST(ProjectFile, EveryBareNameLoadsAsTheRoot)
{
    QTemporaryDir dir;
    // LoadProjectFile takes the blanks of the first line as part of the name, unlike
    // LoadFromStrings, which strips them. The bare name "a;b" becomes "0;a;b" because without the
    // count its "a" would be taken for one when the root is split. An empty line still gives a
    // root, with empty text.
    struct Case {
        const char *file;
        QByteArray bytes;
        QStringList tree;
    } cases[] = {
        {"a;b.dat", "a;b\r\n", {"0;a;b"}},
        {" x.dat", " x\r\n", {" x"}},
        {"  two.dat", "  two\r\n pages\r\n  /a.htm\r\n", {"  two", " pages", "  /a.htm"}},
        {".dat", "\r\n", {""}},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        WriteFile(path, c.bytes);
        QStringList reports;
        THETreeView tree;
        EXPECT_TRUE(LoadProjectFile(tree, path, [&reports](const QString &m) { reports << m; })) << c.file;
        EXPECT_TRUE(reports.isEmpty()) << c.file;
        EXPECT_EQ(tree.SaveToStrings(), c.tree) << c.file;
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad"))) << c.file;
    }
}

// Which lines are not of a project's text form.
TEST(ProjectFile, LinesThatAreNeitherNamesNorFileEntriesAreFaults)
{
    // The line is the number of the first fault, counted from 1, and 0 means a sound text. A list
    // with no lines reports 1, while one empty line is a valid empty name. What follows the end
    // mark is not looked at, so the control character there is no fault.
    struct Case {
        const char *name;
        QStringList lines;
        int line;
    } cases[] = {
        {"a project", {"12;site", " pages", "  /a.htm", " more", "  /b.htm"}, 0},
        {"a bare name", {"site"}, 0},
        {"an empty name", {""}, 0},
        {"tabs for blanks", {"site", "\tpages", "\t\t/a.htm"}, 0},
        {"the end mark ends it", {"site", QString(QChar(26)), "junk", "\x01"}, 0},
        {"no line", {}, 1},
        // New project writes the bare name, which may begin with blanks.
        {"a name with a leading blank", {" site", " pages", "  /a.htm"}, 0},
        {"a name of two blanks", {"  site"}, 0},
        {"a control character", {"12;site", " pa\x01ges"}, 2},
        {"a byte that is no text", {"12;site\x7f"}, 1},
        {"a second root", {"12;site", " pages", "other"}, 3},
        {"a node below a file", {"12;site", " pages", "  /a.htm", "   deeper"}, 4},
        {"a jump of two levels", {"12;site", "  /a.htm"}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindProjectTextFault(c.lines).Line, c.line) << c.name;
}

// A copied project file loads under the copy's name; random bytes load as
// nothing, or as a root of the file's name where the sound part is kept.
TEST(ProjectFile, TheRootShowsTheNameOfTheFileLoaded)
{
    QTemporaryDir dir;
    THETreeView tree;
    const QString copy = dir.filePath(QStringLiteral("alpha2.dat"));
    // The root's name is replaced by that of the file, and a stored count is kept: "5;alpha" in
    // alpha2.dat gives "5;alpha2". A root without a count, as in the next load, doesn't gain one.
    WriteFile(copy, "5;alpha\r\n Pages\r\n");
    EXPECT_TRUE(LoadProjectFile(tree, copy, {}));
    EXPECT_EQ(tree.SaveToStrings(), (QStringList{"5;alpha2", " Pages"}));
    WriteFile(copy, "alpha\r\n");
    EXPECT_TRUE(LoadProjectFile(tree, copy, {}));
    EXPECT_EQ(tree.SaveToStrings(), QStringList{"alpha2"});

    // The fixed seed makes the same junk on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray junk(5000, Qt::Uninitialized);
    for (char &c : junk)
        c = char(random() & 0xFF);
    const QString binary = dir.filePath(QStringLiteral("binary.dat"));
    WriteFile(binary, junk);
    QStringList reports;
    const auto report = [&reports](const QString &message) { reports << message; };
    // LeaveTree must not touch the tree on failure, so the root from the load before is still
    // there. The default mode below replaces it with a bare root named after the file.
    EXPECT_FALSE(LoadProjectFile(tree, binary, report, TDamagedProject::LeaveTree));
    EXPECT_EQ(tree.SaveToStrings(), QStringList{"alpha2"});
    EXPECT_FALSE(LoadProjectFile(tree, binary, report));
    EXPECT_EQ(tree.SaveToStrings(), QStringList{"binary"});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("was not loaded"))) << reports[0].toStdString();
    EXPECT_EQ(ReadFile(binary + QStringLiteral(".bad")), junk);
    // The second load of the same bytes kept no second copy.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("binary-2.dat.bad"))));
}

TEST(ProjectFile, AStartOnADamagedProjectGoesOnWithTheRestOfTheSettings)
{
    QTemporaryDir programDir;
    QStringList errors;
    // Whether the window was up when each message came.
    QList<bool> shownWhenReported;
    TMainForm *made = nullptr;
    // Each call starts a new form on the same program folder, so the second start reads what the
    // first one wrote and what the test changed in between.
    const auto create = [&] {
        TMainFormSetup setup;
        setup.ProgramDir = programDir.path();
        setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
        setup.ReportError = [&](const QString &message) {
            errors << message;
            shownWhenReported << (made && made->isVisible());
        };
        auto form = std::make_unique<TMainForm>(setup);
        made = form.get();
        return form;
    };
    create().reset(); // the first start writes the defaults and the empty project
    const QString project = programDir.path() + QStringLiteral("/configs/config1/projects/project1.dat");
    const QByteArray damaged("7;project1\r\n group\r\n   deep\r\n after\r\n");
    WriteFile(project, damaged);
    errors.clear();
    {
        auto form = create();
        // The tree shows the root without its count of 7. The form holds it apart and puts it back
        // when it saves, as the check of the file after the close shows.
        EXPECT_EQ(form->projecttree->SaveToStrings(), QStringList({"project1", " group"}));
        // The shortcuts come after the project.
        ASSERT_NE(form->MenuItemOf(6), nullptr);
        EXPECT_EQ(form->MenuItemOf(6)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        // The message waits for the window, however long it takes to show.
        QCoreApplication::processEvents();
        // A second round also handles events that the first one posted, so a message merely put
        // off by one turn of the event loop would show up here.
        QCoreApplication::processEvents();
        EXPECT_TRUE(errors.isEmpty());
        form->show();
        // Waits up to ten seconds, and stops as soon as a message arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 10000));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(shownWhenReported, QList<bool>{true});
        EXPECT_TRUE(errors[0].contains(QStringLiteral("line 3"))) << errors[0].toStdString();
        EXPECT_EQ(ReadFile(project + QStringLiteral(".bad")), damaged);
        EXPECT_TRUE(form->close());
    }
    // Closing saved what was loaded; the copy still holds what followed.
    EXPECT_EQ(ReadFile(project), QByteArray("7;project1\r\n group\r\n"));
    EXPECT_EQ(ReadFile(project + QStringLiteral(".bad")), damaged);
}

// Every order the menu offers is a strict weak order over nodes with equal
// times, missing files and names that differ only in case, so a sort is stable.
TEST(ProjectTree, TheSortOrdersAreStrictWeakOrders)
{
    QTemporaryDir dir;
    const QDateTime base = QDateTime::currentDateTime().addDays(-3);
    THETreeView tree;
    tree.LoadFromStrings({QStringLiteral("p"), QStringLiteral(" g")});
    QTreeWidgetItem *group = tree.topLevelItem(0)->child(0);
    const QStringList names = {"a.html", "B.html", "b.HTML", "c.css", "d", "e.CSS", "f.html", "A.html", "g.js", "h.htm"};
    std::mt19937 random(45);
    for (int i = 0; i < names.size(); ++i) {
        const QString path = dir.filePath(names[i]);
        // Three of them are missing; the others share three times.
        if (i % 4 != 3) {
            touch(path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The times are base, one minute or two minutes later. There are more files than
            // times, so some dates are equal for certain.
            ASSERT_TRUE(file.setFileTime(base.addSecs(60 * (random() % 3)), QFileDevice::FileModificationTime));
        }
        group->addChild(new QTreeWidgetItem(QStringList{path}));
    }
    // Keeps the nodes in the order they were added. Sorting moves the items within the group
    // without replacing them, so these pointers stay valid through all three rounds.
    QList<const QTreeWidgetItem *> nodes;
    for (int i = 0; i < group->childCount(); ++i)
        nodes << group->child(i);
    for (TProjectSort sort : {TProjectSort::ByDate, TProjectSort::ByName, TProjectSort::ByType}) {
        // Must be set before the refresh, which sorts the group with it.
        tree.OnCompare = [sort](const QTreeWidgetItem *x, const QTreeWidgetItem *y, qintptr) {
            return ProjectTreeCompare(x, y, sort);
        };
        RefreshProjectTree(tree, group); // stamps the times
        const auto less = [sort](const QTreeWidgetItem *x, const QTreeWidgetItem *y) {
            return ProjectTreeCompare(x, y, sort) < 0;
        };
        for (const QTreeWidgetItem *x : nodes) {
            EXPECT_FALSE(less(x, x));
            for (const QTreeWidgetItem *y : nodes) {
                const int xy = ProjectTreeCompare(x, y, sort), yx = ProjectTreeCompare(y, x, sort);
                // Swapping the arguments must swap the sign. The loops visit each pair both ways
                // round, so this covers the opposite direction too.
                EXPECT_EQ(xy < 0, yx > 0) << x->text(0).toStdString() << " " << y->text(0).toStdString();
                for (const QTreeWidgetItem *z : nodes) {
                    if (less(x, y) && less(y, z)) {
                        EXPECT_TRUE(less(x, z));
                    }
                    // Being equal must carry over as well: if x equals y and y equals z, then x
                    // equals z. A comparison that fails this can give a different order for each
                    // starting order.
                    const bool xyEqual = !less(x, y) && !less(y, x), yzEqual = !less(y, z) && !less(z, y);
                    if (xyEqual && yzEqual) {
                        EXPECT_TRUE(!less(x, z) && !less(z, x));
                    }
                }
            }
        }
        QStringList first;
        for (int i = 0; i < group->childCount(); ++i)
            first << group->child(i)->text(0);
        // Sorts a group that is already sorted. If equal nodes could change places, the two lists
        // would differ.
        RefreshProjectTree(tree, group);
        QStringList second;
        for (int i = 0; i < group->childCount(); ++i)
            second << group->child(i)->text(0);
        EXPECT_EQ(first, second);
        if (sort == TProjectSort::ByDate) {
            // Newest first; the missing files last.
            EXPECT_FALSE(QFileInfo::exists(second.last()));
        }
    }
    // No item checked: every pair is equal.
    EXPECT_EQ(ProjectTreeCompare(nodes[0], nodes[1], TProjectSort::None), 0);
}

TEST(ProjectTree, FindChildByTextComparesTheWholeText)
{
    THETreeView tree;
    tree.LoadFromStrings({QStringLiteral("p"), QStringLiteral(" Pages~1"), QStringLiteral(" pages")});
    const QTreeWidgetItem *root = tree.topLevelItem(0);
    // The last argument turns case sensitivity on. Unlike FindChildNode, the text after "~" counts
    // here, so "Pages~1" is no match for "pages" either way.
    EXPECT_EQ(FindChildByText(QStringLiteral("pages"), root, true), root->child(1));
    EXPECT_EQ(FindChildByText(QStringLiteral("PAGES"), root, true), nullptr);
    EXPECT_EQ(FindChildByText(QStringLiteral("PAGES~1"), root, false), root->child(0));
    EXPECT_EQ(FindChildNode(root, QStringLiteral("PAGES")), root->child(0));
    EXPECT_EQ(FindChildByText(QStringLiteral("x"), nullptr, false), nullptr);
}

} // namespace
