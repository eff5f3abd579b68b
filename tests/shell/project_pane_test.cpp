/*
 * Drives the project tree of the main window with mouse, key and drag events, then checks the
 * nodes, the files on disk and the messages shown. The fixture loads a small project before each
 * test and puts a fake tools service into the form. A drag started with the mouse ends in a hook
 * on the tree, which hands the dragged data to a chosen widget and reports back the action and the
 * widget that took it. Message boxes are answered from a list set beforehand and collected in
 * another, so a test can count and read them.
 */
#include "fake_services.h"
#include "main_form_fixture.h"

#include "platform/ini_file.h"
#include "shell/window/pane_splitter.h"
#include "shell/common/project_tree.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QUrl>

using namespace orv;
using namespace orv::testing;

namespace {

// Hands a drag to the widget as Qt does: enter, move, then the drop, each only
// when the one before was taken. target is the widget that took the drop.
Qt::DropAction deliverDrag(const QMimeData *data, QWidget *over, QPoint pos, Qt::KeyboardModifiers modifiers,
                           QObject *&target)
{
    // Both actions are on offer, so the modifiers can choose between a move and a copy.
    const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(over, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(over, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(QPointF(pos), actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(over, &drop);
    if (!drop.isAccepted())
        return Qt::IgnoreAction;
    // Set only once the drop was accepted; a drag refused at any step leaves the caller's value as
    // it was.
    target = over;
    return drop.dropAction();
}

// Each test starts with two groups: "first" holds a.html and b.css, "second" holds c.html. Groups
// are addressed by index below the single project node, so deleting one shifts those after it.
class ProjectPane : public MainWindowFixture {
protected:
    QStringList log;
    // Borrowed: the form is given the owning pointer in SetUp, so this one must not be deleted
    // here.
    FakeTools *tools = nullptr;
    QString a, b, c;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto t = std::make_unique<FakeTools>(log);
        tools = t.get();
        form->SetServices(nullptr, std::move(t));
        // A large window and a wide left part give the tree room for drags that are worked out in
        // pixels.
        form->resize(1200, 900);
        form->SplitHor->setSizes({300, 500});
        a = put(QStringLiteral("a.html"), "<p>a</p>");
        b = put(QStringLiteral("b.css"), "p {}");
        c = put(QStringLiteral("c.html"), "<p>c</p>");
        // The leading blanks give the depth: none for the project, one for a group, two for a
        // file. The project's line carries a number and a semicolon before its name.
        load({QStringLiteral("12;project1"), QStringLiteral(" first"), QStringLiteral("  ") + a, QStringLiteral("  ") + b,
              QStringLiteral(" second"), QStringLiteral("  ") + c});
    }
    // Replaces the project while a test runs. Pending events are processed at the end so that the
    // layout has settled before a test asks where a node is.
    void load(const QStringList &lines)
    {
        form->projecttree->LoadFromStrings(lines);
        form->InitProjectTree();
        form->LowerPC->setCurrentIndex(0);
        form->LowerPCChange();
        QCoreApplication::processEvents();
    }
    TProjectTreeView &tree() { return *form->projecttree; }
    QTreeWidgetItem *root() { return tree().topLevelItem(0); }
    QTreeWidgetItem *group(int i) { return root()->child(i); }
    // A file node's text is its full path, so the path is what is searched for. The result is null
    // when the group does not hold the file, and several tests rely on that.
    QTreeWidgetItem *file(int g, const QString &path) { return FindChildByText(path, group(g), true); }
    QStringList files(int g)
    {
        QStringList names;
        for (int i = 0; i < group(g)->childCount(); ++i)
            names << group(g)->child(i)->text(0);
        return names;
    }
    // Gives the node's centre in viewport coordinates. The point is good only until the tree
    // scrolls again, and calling this for another node may scroll it, so take it right before use.
    QPoint at(QTreeWidgetItem *node)
    {
        tree().scrollToItem(node);
        return tree().visualItemRect(node).center();
    }
    // Sent straight to the viewport, where a scroll area gets its mouse events. button is the one
    // that caused the event and buttons are those held down, so a move passes NoButton with the
    // left button held.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, tree().viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &event);
    }
    // Drags the node with the mouse; drop runs the drag and says where it ended.
    void dragNode(QTreeWidgetItem *node, const std::function<Qt::DropAction(QDrag &, QObject *&)> &drop)
    {
        // Counted because many cases expect that nothing changes; they would also pass if no drag
        // had started at all.
        int drags = 0;
        // Stands in for the drag's own loop, which would wait for a real mouse to let go.
        tree().OnExecDrag = [&](QDrag &drag, QObject *&target) {
            ++drags;
            return drop(drag, target);
        };
        const QPoint start = at(node);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The first move, 5 pixels, is below Qt's usual start distance of 10; the second, 40
        // across and 20 down, is well past it. The drag must start once over both.
        mouse(QEvent::MouseMove, start + QPoint(5, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, start + QPoint(40, 20), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, start + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
        // The hook refers to local variables of this call, so it must not outlive it.
        tree().OnExecDrag = nullptr;
        EXPECT_EQ(drags, 1);
    }
    // Drags the node onto another node of the tree.
    void dragNodeOnto(QTreeWidgetItem *node, QTreeWidgetItem *onto, Qt::KeyboardModifiers modifiers)
    {
        // The place is taken when the drop comes: bringing a node into view may scroll.
        dragNode(node, [&](QDrag &drag, QObject *&target) {
            return deliverDrag(drag.mimeData(), tree().viewport(), at(onto), modifiers, target);
        });
    }
};

TEST_F(ProjectPane, DragsBetweenGroupsMoveOrCopyAndAGroupHoldsAFileOnce)
{
    struct Case {
        const char *name;
        int ontoGroup;     // the group dropped on, or its first file when ontoFile
        bool ontoFile;
        Qt::KeyboardModifiers modifiers;
        // Files in each group after the drop, starting from 2 and 1. A copy leaves the first group
        // alone and gives 2 and 2, a move gives 1 and 2, and a drop within the own group stays at
        // 2 and 1.
        int firstCount, secondCount;
    };
    const Case cases[] = {
        {"copy with Ctrl", 1, false, Qt::ControlModifier, 2, 2},
        {"move", 1, false, Qt::NoModifier, 1, 2},
        {"move onto a file of the other group", 1, true, Qt::NoModifier, 1, 2},
        {"onto its own group", 0, false, Qt::NoModifier, 2, 1},
        {"onto itself", 0, true, Qt::NoModifier, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case, since the drop before may have changed the groups. this->c
        // is the path of c.html; plain c is the loop's case here.
        load({QStringLiteral("0;project1"), QStringLiteral(" first"), QStringLiteral("  ") + a, QStringLiteral("  ") + b,
              QStringLiteral(" second"), QStringLiteral("  ") + this->c});
        // Looked up after the reload, as nodes of the project loaded before need not exist any
        // more.
        QTreeWidgetItem *onto = c.ontoFile ? group(c.ontoGroup)->child(0) : group(c.ontoGroup);
        dragNodeOnto(file(0, a), onto, c.modifiers);
        EXPECT_EQ(group(0)->childCount(), c.firstCount) << files(0).join(u' ').toStdString();
        EXPECT_EQ(group(1)->childCount(), c.secondCount) << files(1).join(u' ').toStdString();
        // Only a drop on the other group makes a new node there. It becomes the current one and
        // carries the file image.
        if (c.ontoGroup == 1) {
            ASSERT_NE(file(1, a), nullptr);
            EXPECT_EQ(tree().currentItem(), file(1, a));
            EXPECT_EQ(THETreeView::ImageIndex(file(1, a)), kProjectFileImage);
        }
    }
    // The same file by another spelling is the same file.
    load({QStringLiteral("0;project1"), QStringLiteral(" first"), QStringLiteral("  ") + a, QStringLiteral(" second"),
          QStringLiteral("  ") + QFileInfo(a).absolutePath() + QStringLiteral("/./a.html")});
    dragNodeOnto(file(0, a), group(1), Qt::NoModifier);
    // The second group holds the file already, so the move adds nothing there and must not take it
    // out of the first group either.
    EXPECT_EQ(files(0), QStringList{a});
    EXPECT_EQ(group(1)->childCount(), 1);
    // Refused over the project node; a group node cannot be dragged.
    EXPECT_FALSE(form->ProjectTreeDragOver(&tree(), at(root())));
    // What is being dragged is judged by the tree's current item, so it is set before each
    // question. Over the same group node a group is refused and a file is taken.
    tree().setCurrentItem(group(0));
    EXPECT_FALSE(form->ProjectTreeDragOver(&tree(), at(group(1))));
    tree().setCurrentItem(file(0, a));
    EXPECT_TRUE(form->ProjectTreeDragOver(&tree(), at(group(1))));
    EXPECT_TRUE(QFileInfo::exists(a));
}

TEST_F(ProjectPane, AFileLeavesTheProjectOnlyWhenAnotherPaneTookTheDrop)
{
    TEditorEntry *entry = open(doc(QStringLiteral("c.html")));
    ASSERT_NE(entry, nullptr);
    // Kept to show later that the drop on the editor did not insert anything into the document.
    const QString text = entry->Memo->Core().Text();
    QWidget *editor = entry->Memo->viewport();
    // The drop goes to the editor's viewport, so that is also the widget reported as target, not
    // the editor itself.
    const auto ontoEditor = [&](QDrag &drag, QObject *&target) {
        return deliverDrag(drag.mimeData(), editor, QPoint(20, 10), Qt::NoModifier, target);
    };

    // Esc, or a release outside the program: nothing took it.
    dragNode(file(0, a), [](QDrag &, QObject *&) { return Qt::IgnoreAction; });
    EXPECT_NE(file(0, a), nullptr);
    // The window's own background refuses it.
    dragNode(file(0, a), [&](QDrag &drag, QObject *&target) {
        return deliverDrag(drag.mimeData(), form->Panel1, QPoint(2, 2), Qt::NoModifier, target);
    });
    EXPECT_NE(file(0, a), nullptr);
    // The publish window's list takes such drops itself.
    form->PublishFormOpen = true;
    dragNode(file(0, a), ontoEditor);
    EXPECT_NE(file(0, a), nullptr);
    form->PublishFormOpen = false;

    // The same drop as just before, now with the flag off: this time the node leaves the project,
    // while the file on disk stays.
    dragNode(file(0, a), ontoEditor);
    EXPECT_EQ(file(0, a), nullptr);
    EXPECT_EQ(files(0), QStringList{b});
    EXPECT_EQ(entry->Memo->Core().Text(), text); // nothing was inserted
    EXPECT_TRUE(QFileInfo::exists(a));
    // Another pane takes it the same way.
    dragNode(file(0, b), [&](QDrag &drag, QObject *&target) {
        return deliverDrag(drag.mimeData(), form->Messages->viewport(), QPoint(5, 5), Qt::NoModifier, target);
    });
    // Zero also shows that the emptied group is still there: had it gone, index 0 would be the
    // second group with its 1 file.
    EXPECT_EQ(group(0)->childCount(), 0);
}

TEST_F(ProjectPane, DeletingAGroupAsksAndTheProjectNodeStays)
{
    tree().setCurrentItem(root());
    form->Delete1Click();
    // The project node is left alone without even asking.
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(root()->childCount(), 2);

    tree().setCurrentItem(group(0));
    // Set before the click, because the question is asked and answered while Delete1Click runs.
    answers = {mrNo};
    form->Delete1Click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("Do you really want to delete this folder?"));
    EXPECT_EQ(prompts[0].Buttons, int(mbYesNo));
    EXPECT_EQ(root()->childCount(), 2);
    answers = {mrYes};
    form->Delete1Click();
    EXPECT_EQ(root()->childCount(), 1);
    // With "first" gone, "second" has moved up to index 0, which is why c.html is looked for in
    // group 0 below.
    EXPECT_EQ(group(0)->text(0), QStringLiteral("second"));

    // A file goes at once, also by the Delete key; the file stays on disk.
    tree().setCurrentItem(file(0, c));
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(group(0)->childCount(), 0);
    // Still the two questions about the folder, so deleting the file asked nothing.
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(c));
}

TEST_F(ProjectPane, DesktopDropsJoinTheGroupOnceAndOpenNoTab)
{
    // No sort item: the order the drop made stays.
    for (QAction *item : {form->SortByFileAge, form->SortByName, form->SortByType})
        item->setChecked(false);
    ASSERT_FALSE(form->SortByName->isChecked());
    const QString d = put(QStringLiteral("d.html"), "<p>d</p>");
    const int tabs = form->TabCount();
    const auto dropFiles = [&](const QStringList &names, QTreeWidgetItem *onto) {
        // Carries only file URLs, as a drag from a file manager does, and none of the tree's own
        // data.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(name);
        data.setUrls(urls);
        QObject *target = nullptr;
        return deliverDrag(&data, tree().viewport(), onto ? at(onto) : QPoint(5, 800), Qt::NoModifier, target);
    };
    EXPECT_NE(dropFiles({d}, group(1)), Qt::IgnoreAction);
    EXPECT_EQ(files(1), (QStringList{c, d}));
    dropFiles({a, d, docs.path()}, group(1)); // d is there already; a folder is no document
    EXPECT_EQ(files(1), (QStringList{c, d, a}));
    // Dropped on a file instead of the group, d goes in front of that file even though the group
    // already holds it: c, d, a becomes d, c, a. On the group itself, as above, it kept its place.
    dropFiles({d}, file(1, c));
    EXPECT_EQ(files(1), (QStringList{d, c, a}));
    // Files belong to groups, so the project node refuses them and no group changes.
    EXPECT_EQ(dropFiles({b}, root()), Qt::IgnoreAction);
    EXPECT_EQ(files(1), (QStringList{d, c, a}));
    // The files joined the project only: no tab was opened for them and none was left waiting to
    // be opened.
    EXPECT_EQ(form->TabCount(), tabs);
    EXPECT_TRUE(form->RequestedFiles.isEmpty());
}

TEST_F(ProjectPane, TheInformationWindowsFilesJoinTheGroup)
{
    QObject infoList;
    // A plain QObject is enough, since the pane recognises the information list by its address.
    // Another object of the same type is refused at the end of the test.
    tools->InfoList = &infoList;
    const QString d = put(QStringLiteral("d.html"), "");
    tools->InfoSelection = {a, d};
    EXPECT_TRUE(form->ProjectTreeDragOver(&infoList, at(file(1, c))));
    EXPECT_FALSE(form->ProjectTreeDragOver(&infoList, at(root())));
    form->ProjectTreeDragDrop(&infoList, at(file(1, c)), false);
    // The group held c.html and gains a.html and d.html. The last one added becomes current, and
    // repeating the drop adds nothing.
    EXPECT_EQ(group(1)->childCount(), 3);
    EXPECT_EQ(tree().currentItem(), file(1, d));
    form->ProjectTreeDragDrop(&infoList, at(group(1)), false);
    EXPECT_EQ(group(1)->childCount(), 3);
    QObject stranger;
    EXPECT_FALSE(form->ProjectTreeDragOver(&stranger, at(group(1))));
}

TEST_F(ProjectPane, RenamingTheProjectRenamesItsFileUnlessTheNameIsTakenOrBad)
{
    const QString projects = configDir() + QStringLiteral("projects/");
    WriteFile(projects + QStringLiteral("other.dat"), "0;other\r\n");
    // The rename moves this file, so it has to exist first; further down the file is removed to
    // make a rename fail.
    ASSERT_TRUE(QFileInfo::exists(projects + QStringLiteral("project1.dat")));
    // The label editor commits and goes only from the event loop.
    const auto closed = [&] { return QTest::qWaitFor([&] { return !tree().findChild<QLineEdit *>(); }, 5000); };
    // True means only that a label editor opened and closed again, not that the new name was
    // accepted. The callers check the node's text for that.
    const auto rename = [&](const QString &name) {
        tree().setCurrentItem(root());
        form->Rename1Click();
        auto *line = tree().findChild<QLineEdit *>();
        if (!line)
            return false;
        line->setText(name);
        QTest::keyClick(line, Qt::Key_Return);
        return closed();
    };
    struct Case {
        const char *name;
        bool message;
    };
    const Case refused[] = {{"other", true}, {"a/b", true}, {"", true}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count below covers this name alone.
        prompts.clear();
        ASSERT_TRUE(rename(QString::fromUtf8(c.name)));
        EXPECT_EQ(root()->text(0), QStringLiteral("project1"));
        // "project1" is also the default, so this holds whether the key is unset or unchanged;
        // what it rules out is that the refused name was stored.
        EXPECT_EQ(form->Ini->ReadString(QStringLiteral("General"), QStringLiteral("Lastproject"),
                                        QStringLiteral("project1")),
                  QStringLiteral("project1"));
        EXPECT_EQ(prompts.size(), c.message ? 1 : 0);
    }
    ASSERT_FALSE(prompts.isEmpty());
    prompts.clear();
    ASSERT_TRUE(rename(QStringLiteral("other")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("A project with this name already exists. Please choose another name."));
    EXPECT_EQ(prompts[0].Type, mtError);
    // The project that already had the name keeps its content byte for byte.
    EXPECT_EQ(ReadFile(projects + QStringLiteral("other.dat")), QByteArray("0;other\r\n"));

    ASSERT_TRUE(rename(QStringLiteral("site two")));
    EXPECT_EQ(root()->text(0), QStringLiteral("site two"));
    // The default is empty this time, so the new name must really have been written.
    EXPECT_EQ(form->Ini->ReadString(QStringLiteral("General"), QStringLiteral("Lastproject"), {}),
              QStringLiteral("site two"));
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("project1.dat")));
    // The first line keeps its number and takes the new name, and the groups follow as before.
    EXPECT_TRUE(ReadFile(projects + QStringLiteral("site two.dat")).startsWith("12;site two\r\n first\r\n"));

    // A rename that fails for another cause names it.
    ASSERT_TRUE(QFile::remove(projects + QStringLiteral("site two.dat")));
    prompts.clear();
    ASSERT_TRUE(rename(QStringLiteral("third")));
    EXPECT_EQ(root()->text(0), QStringLiteral("site two"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.startsWith(QStringLiteral("The project could not be renamed to \"") + projects +
                                           QStringLiteral("third.dat\": ")))
        << prompts[0].Text.toStdString();
    EXPECT_GT(prompts[0].Text.size(), projects.size() + 40);
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("third.dat")));

    // A group takes its new name as typed; a file node is never edited.
    tree().setCurrentItem(group(0));
    form->Rename1Click();
    auto *line = tree().findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("pages"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(closed());
    EXPECT_EQ(group(0)->text(0), QStringLiteral("pages"));
    tree().setCurrentItem(file(1, c));
    form->ProjectpopupPopup();
    // For a file node, renaming is off and deleting is on.
    EXPECT_FALSE(form->Rename1->isEnabled());
    EXPECT_TRUE(form->Delete1->isEnabled());
    // The disabled menu item alone would not stop a direct call or the F2 key, so both are tried
    // and neither may open a label editor.
    form->Rename1Click();
    QTest::keyClick(&tree(), Qt::Key_F2);
    EXPECT_EQ(tree().findChild<QLineEdit *>(), nullptr);
    // For the project node it is the other way round: it can be renamed but neither deleted nor
    // opened.
    tree().setCurrentItem(root());
    form->ProjectpopupPopup();
    EXPECT_TRUE(form->Rename1->isEnabled());
    EXPECT_FALSE(form->Delete1->isEnabled());
    EXPECT_FALSE(form->Open2->isEnabled());
    EXPECT_TRUE(form->ProjectTasks1->isEnabled());
}

// The project's to-do file goes with it; one already under the new name stays,
// and the message says where the items are.
TEST_F(ProjectPane, RenamingTheProjectTakesItsToDoFileAlong)
{
    const QString projects = configDir() + QStringLiteral("projects/");
    const QByteArray items("1;0;0;0;;write the index\r\n");
    WriteFile(projects + QStringLiteral("project1.tdo"), items);
    // Only a to-do file has this name, with no project file beside it, so the later rename to
    // "taken" goes through and just the to-do file is in the way.
    WriteFile(projects + QStringLiteral("taken.tdo"), "stale\r\n");
    const auto rename = [&](const QString &name) {
        tree().setCurrentItem(root());
        form->Rename1Click();
        auto *line = tree().findChild<QLineEdit *>();
        if (!line)
            return false;
        line->setText(name);
        QTest::keyClick(line, Qt::Key_Return);
        return QTest::qWaitFor([&] { return !tree().findChild<QLineEdit *>(); }, 5000);
    };
    ASSERT_TRUE(rename(QStringLiteral("site")));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("project1.tdo")));
    EXPECT_EQ(ReadFile(projects + QStringLiteral("site.tdo")), items);

    // The project itself gets the new name. Its items stay in site.tdo, the stale file is not
    // overwritten, and one message is shown.
    ASSERT_TRUE(rename(QStringLiteral("taken")));
    EXPECT_EQ(root()->text(0), QStringLiteral("taken"));
    EXPECT_EQ(ReadFile(projects + QStringLiteral("site.tdo")), items);
    EXPECT_EQ(ReadFile(projects + QStringLiteral("taken.tdo")), QByteArray("stale\r\n"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(projects + QStringLiteral("site.tdo"))) << prompts[0].Text.toStdString();
}

TEST_F(ProjectPane, OpenAndNewFolderAndSortItems)
{
    // A loaded project shows open.
    EXPECT_TRUE(group(0)->isExpanded() && group(1)->isExpanded());
    // A group opens each of its files; a double click opens a file node.
    tree().setCurrentItem(group(0));
    form->Open2Click();
    // Only the last two tabs are compared, so tabs opened earlier do not matter. Their order is
    // that of the files in the group.
    EXPECT_EQ(tabNames().mid(tabNames().size() - 2), (QStringList{QStringLiteral("a.html"), QStringLiteral("b.css")}));
    tree().setCurrentItem(file(1, c));
    QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, at(file(1, c)));
    EXPECT_EQ(tabNames().last(), QStringLiteral("c.html"));

    // Takes the place of the input dialog: the text goes into value, and returning true stands for
    // confirming it.
    form->OnInputQuery = [](const QString &caption, const QString &prompt, QString &value) {
        EXPECT_EQ(caption, QStringLiteral("Create a new folder for this project"));
        EXPECT_EQ(prompt, QStringLiteral("New folder name"));
        value = QStringLiteral("images");
        return true;
    };
    form->NewfolderClick();
    // The new group comes after the two loaded ones. The test stops here if it is missing, because
    // the lines below read the node at index 2.
    ASSERT_EQ(root()->childCount(), 3);
    EXPECT_EQ(group(2)->text(0), QStringLiteral("images"));
    EXPECT_EQ(THETreeView::ImageIndex(group(2)), kProjectGroupImage);

    const QStringList captions = {QStringLiteral("Sort by modified date"), QStringLiteral("Sort alphabetically"),
                                  QStringLiteral("Sort by file type")};
    EXPECT_EQ((QStringList{form->SortByFileAge->text(), form->SortByName->text(), form->SortByType->text()}), captions);
    // By type the style sheet goes first; the tree stays open and its selection stays.
    tree().setCurrentItem(file(0, a));
    // trigger acts like a click on the menu item; setChecked would not send the triggered signal.
    form->SortByType->trigger();
    EXPECT_TRUE(form->SortByType->isChecked());
    EXPECT_FALSE(form->SortByName->isChecked());
    EXPECT_EQ(files(0), (QStringList{b, a}));
    EXPECT_TRUE(group(0)->isExpanded());
    // The selection follows the file, not the row: a.html went from row 0 to row 1 and is still
    // current.
    EXPECT_EQ(tree().currentItem(), file(0, a));
    form->SortByName->trigger();
    EXPECT_EQ(files(0), (QStringList{a, b}));
}

TEST_F(ProjectPane, HintsOfTheTreeAndTheLowerTabs)
{
    EXPECT_EQ(form->LowerPCGetHint(0), QStringLiteral("Current project: Default"));
    EXPECT_EQ(form->LowerPCGetHint(1), QString());
    const QString hint = QStringLiteral("Use drag and drop or the \"Document info\" task to add files.");
    form->projecttreeClick();
    EXPECT_EQ(tree().toolTip(), hint);
    // The hint shows on the first click only. The second click clears it and the third does not
    // bring it back, so it is no toggle; leaving the tree makes the next click count as the first
    // again.
    form->projecttreeClick();
    EXPECT_EQ(tree().toolTip(), QString());
    form->projecttreeClick();
    EXPECT_EQ(tree().toolTip(), QString());
    form->projecttreeExit();
    form->projecttreeClick();
    EXPECT_EQ(tree().toolTip(), hint);
}

} // namespace
