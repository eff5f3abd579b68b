// The project pane: the project tree's pop-up menu and handlers, its drags and
// drops, opening its files, groups, renaming the project and the pane's hints.
#include "shell/window/main_form.h"

#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/project_tree.h"
#include "shell/common/stored_project_name.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QTabBar>
#include <QToolTip>

namespace orv {

namespace {

// Connects the project tree's events to the main window's handlers and keeps the tree in step with
// the project file. The tree has three levels, which nearly every handler tests: 0 is the project
// root, 1 a group, 2 a file whose label is its path. Menu items, keys and mouse clicks act on the
// current node, while drops act on the node under the pointer and treat a file node as standing
// for its group. A rename of the root is the one edit here that also renames files on disk and
// saves the tree. createProjectPane has to run first, since the other handlers use the actions and
// callbacks it sets up.
const QString kGeneral = QStringLiteral("General");

// Returns a node that belongs to no tree yet, so the caller must insert it. The label holds the
// full path, which opening, dragging and the duplicate check read back.
QTreeWidgetItem *newFileNode(THETreeView &tree, const QString &path)
{
    auto *node = new QTreeWidgetItem(QStringList{path});
    tree.SetImageIndex(node, kProjectFileImage);
    node->setData(0, kNodeSelectedImageRole, kProjectFileImage);
    return node;
}

// Asks the window for the lower tab row's hints.
class TLowerTabHints : public QObject {
public:
    // The form is the parent, so the filter is destroyed with the window and FForm stays valid as
    // long as the filter exists.
    explicit TLowerTabHints(TMainForm &form) : QObject(&form), FForm(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type test must come first, because the cast to QHelpEvent below holds only for
        // tool-tip events.
        if (event->type() != QEvent::ToolTip || watched != FForm.LowerPC)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        // Between or beside the tabs tabAt gives -1, for which the hint is empty, so a hint still
        // showing is hidden.
        const QString hint = FForm.LowerPCGetHint(FForm.LowerPC->tabAt(help->pos()));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, FForm.LowerPC);
        // Returning true ends the event here, so the tab bar's own tool-tip handling does not
        // follow with another text.
        return true;
    }

private:
    TMainForm &FForm;
};

} // namespace

// projecttree, LowerPC and the panes listed at the end must exist already, as they are used here
// directly. The menu is built before the tree's callbacks are set, because ProjectTreeCompare
// reads the three sort actions without a null check.
void TMainForm::createProjectPane()
{
    Projectpopup = new QMenu(this);
    connect(Projectpopup, &QMenu::aboutToShow, this, [this] { ProjectpopupPopup(); });
    Open2 = Projectpopup->addAction(QStringLiteral("&Open"));
    connect(Open2, &QAction::triggered, this, [this] { Open2Click(); });
    Projectpopup->addSeparator();
    Newfolder1 = Projectpopup->addAction(QStringLiteral("&New folder..."));
    connect(Newfolder1, &QAction::triggered, this, [this] { NewfolderClick(); });
    Delete1 = Projectpopup->addAction(QStringLiteral("&Delete"));
    connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
    Rename1 = Projectpopup->addAction(QStringLiteral("&Rename"));
    connect(Rename1, &QAction::triggered, this, [this] { Rename1Click(); });
    Projectpopup->addSeparator();
    addCommand(Projectpopup, 650, QStringLiteral("New/change project..."));
    Projectpopup->addSeparator();
    ProjectTasks1 = Projectpopup->addMenu(QStringLiteral("&Tasks (on selected project files)"));
    addCommand(ProjectTasks1, 213, QStringLiteral("Compile &ESIs"));
    addCommand(ProjectTasks1, 223, QStringLiteral("Clear &all ESIs"));
    ProjectTasks1->addSeparator();
    addCommand(ProjectTasks1, 303, QStringLiteral("&Validate"));
    addCommand(ProjectTasks1, 313, QStringLiteral("Check &links"));
    addCommand(ProjectTasks1, 323, QStringLiteral("Check &spelling"));
    addCommand(ProjectTasks1, 333, QStringLiteral("&Convert characters"));
    addCommand(ProjectTasks1, 343, QStringLiteral("&Reassign image dimensions"));
    addCommand(ProjectTasks1, 353, QStringLiteral("&Publish"));
    addCommand(ProjectTasks1, 363, QStringLiteral("Document info/dependencies"));
    addCommand(ProjectTasks1, 393, QStringLiteral("&Multi"));
    Projectpopup->addSeparator();
    SortByFileAge = Projectpopup->addAction(QStringLiteral("Sort by modified date"));
    SortByName = Projectpopup->addAction(QStringLiteral("Sort alphabetically"));
    SortByType = Projectpopup->addAction(QStringLiteral("Sort by file type"));
    // An action group is exclusive by default, so at most one order is checked. None is checked
    // here, and until one is, the comparison runs with TProjectSort::None.
    auto *sortGroup = new QActionGroup(this);
    for (QAction *item : {SortByFileAge, SortByName, SortByType}) {
        item->setCheckable(true);
        sortGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { Sortbyfileage1Click(item); });
    }

    TProjectTreeView &tree = *projecttree;
    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt gives this position relative to the viewport, hence the mapping
    // through the viewport and not through the tree.
    connect(&tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Projectpopup->popup(projecttree->viewport()->mapToGlobal(at)); });
    tree.OnCompare = [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b, qintptr) {
        return ProjectTreeCompare(a, b);
    };
    connect(&tree, &QTreeWidget::currentItemChanged, this, [this] { ProjectTreeChange(); });
    connect(&tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { ProjectTreeExpanded(node); });
    tree.OnMouseDown = [this](Qt::MouseButton button, const QPoint &pos) { ProjectTreeMouseDown(button, pos); };
    tree.OnKeyDown = [this](int key, Qt::KeyboardModifiers shift) { return ProjectTreeKeyDown(key, shift); };
    tree.OnClick = [this] { projecttreeClick(); };
    tree.OnDblClick = [this] { projecttreeDblClick(); };
    tree.OnExit = [this] { projecttreeExit(); };
    tree.IsDragSource = [this](QObject *source) { return Tools().IsInfoFileList(source); };
    tree.OnDragOver = [this](QObject *source, const QPoint &pos) { return ProjectTreeDragOver(source, pos); };
    tree.OnDragDrop = [this](QObject *source, const QPoint &pos, bool copy) { ProjectTreeDragDrop(source, pos, copy); };
    tree.OnEndDrag = [this](QTreeWidgetItem *node, Qt::DropAction action, QObject *target) {
        ProjectTreeEndDrag(node, action, target);
    };
    tree.OnFilesDropped = [this](const QStringList &names, const QPoint &pos) {
        projecttreeDDProcessDropped(names, pos);
    };
    tree.OnEdited = [this](QTreeWidgetItem *node, QString &text) { projecttreeEdited(node, text); };

    LowerPC->installEventFilter(new TLowerTabHints(*this));

    FProjectDragSink = new TProjectDragSink(this);
    for (QWidget *pane : std::initializer_list<QWidget *>{DirTree, FileList, Messages, BtnPanel1, BtnPanel2, BtnPanel})
        InstallProjectDragSink(pane);
}

// Does nothing until createProjectPane has made the sink, so a pane passed in earlier is skipped
// and not remembered.
void TMainForm::InstallProjectDragSink(QWidget *pane)
{
    if (FProjectDragSink)
        FProjectDragSink->Install(pane);
}

// ---------------------------------------------------------------------------
// Tree state, sorting, the pop-up menu

void TMainForm::ProjectTreeChange()
{
    const QTreeWidgetItem *node = projecttree->currentItem();
    // Files cannot be edited in place because their label is their path; the root and the groups
    // can. Without a current node the tree counts as editable, so Rename1Click tests the node as
    // well.
    projecttree->SetReadOnly(node && THETreeView::Level(node) == 2);
}

int TMainForm::ProjectTreeCompare(const QTreeWidgetItem *node1, const QTreeWidgetItem *node2) const
{
    TProjectSort sort = TProjectSort::None;
    if (SortByFileAge->isChecked())
        sort = TProjectSort::ByDate;
    else if (SortByName->isChecked())
        sort = TProjectSort::ByName;
    else if (SortByType->isChecked())
        sort = TProjectSort::ByType;
    // The qualifier is needed: inside the class the plain name finds this two-argument member and
    // hides the free function that takes the sort order.
    return orv::ProjectTreeCompare(node1, node2, sort);
}

void TMainForm::ProjectTreeExpanded(QTreeWidgetItem *node)
{
    RefreshProjectTree(node);
}

void TMainForm::Sortbyfileage1Click(QAction *item)
{
    // Checking comes before the refresh, so a comparison made during it already sees the new
    // order.
    item->setChecked(true);
    RefreshProjectTree(projecttree->topLevelItem(0));
}

void TMainForm::ProjectpopupPopup()
{
    // A node can be current without being selected, for instance after a Ctrl+click that deselects
    // it. Delete, Open and the tasks need the selection, while renaming goes by the read-only
    // state that ProjectTreeChange last set.
    const QTreeWidgetItem *node = projecttree->currentItem();
    const bool selected = node && node->isSelected();
    Rename1->setEnabled(!projecttree->ReadOnly());
    Delete1->setEnabled(false);
    Open2->setEnabled(false);
    ProjectTasks1->setEnabled(selected);
    // The root keeps the tasks but not Delete or Open, which have no action for level 0.
    if (selected && THETreeView::Level(node) > 0) {
        Delete1->setEnabled(true);
        Open2->setEnabled(true);
    }
}

void TMainForm::ProjectTreeMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::RightButton)
        return;
    // A right click first makes the node under the pointer current, so that the menu acts on what
    // was clicked. On empty space the current node stays as it was.
    if (QTreeWidgetItem *node = projecttree->itemAt(pos))
        projecttree->setCurrentItem(node);
}

bool TMainForm::ProjectTreeKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Delete)
        return false;
    // Delete1Click makes its own checks on selection and level, so the key is reported as handled
    // even when nothing was deleted.
    Delete1Click();
    return true;
}

// ---------------------------------------------------------------------------
// Opening, groups, deleting, renaming

void TMainForm::Open2Click()
{
    QTreeWidgetItem *node = projecttree->currentItem();
    if (!node || !node->isSelected())
        return;
    // The paths are copied out before the first file is opened, so the loop below does not depend
    // on tree nodes. A group gives all its files, the root none.
    QStringList files;
    if (THETreeView::Level(node) == 2)
        files << node->text(0);
    else if (THETreeView::Level(node) == 1)
        for (int i = 0; i < node->childCount(); ++i)
            files << node->child(i)->text(0);
    // The folder tree follows the last file that really opened: if a and b open and c fails, the
    // folder of b is selected.
    QString lastOpened;
    for (const QString &file : std::as_const(files))
        if (OpenFile(file, false, false, false))
            lastOpened = file;
    if (!lastOpened.isEmpty())
        selectDirTreeFolder(QFileInfo(lastOpened).absolutePath());
}

void TMainForm::projecttreeDblClick()
{
    const QTreeWidgetItem *node = projecttree->currentItem();
    // Limited to files, because Open2Click on a group would open everything in it, and a double
    // click on a group by default expands or collapses it.
    if (node && node->isSelected() && THETreeView::Level(node) == 2)
        Open2Click();
}

void TMainForm::NewfolderClick()
{
    QTreeWidgetItem *root = projecttree->topLevelItem(0);
    QString name;
    if (!root || !inputQuery(Translate(QStringLiteral("Create a new folder for this project")),
                             Translate(QStringLiteral("New folder name")), name))
        return;
    // A group without a name could not be told apart in the tree.
    if (name.trimmed().isEmpty())
        return;
    // Trimming serves only the test for a blank name; the group is labelled with the text as
    // typed.
    auto *group = new QTreeWidgetItem(QStringList{name});
    projecttree->SetImageIndex(group, kProjectGroupImage);
    group->setData(0, kNodeSelectedImageRole, kProjectGroupImage);
    root->addChild(group);
}

void TMainForm::Delete1Click()
{
    QTreeWidgetItem *node = projecttree->currentItem();
    if (!node || !node->isSelected())
        return;
    // Only the tree changes; the files stay on disk.
    switch (THETreeView::Level(node)) {
    case 1:
        if (MessageDlg(Translate(QStringLiteral("Do you really want to delete this folder?")), mtConfirmation,
                       mbYesNo) != mrYes)
            return;
        // Deleting an item takes it out of its parent and deletes its children, so the group's
        // file nodes go with it.
        delete node;
        break;
    case 2:
        delete node;
        break;
    default:
        break;
    }
}

void TMainForm::Rename1Click()
{
    QTreeWidgetItem *node = projecttree->currentItem();
    // This only starts the in-place editor; the new label reaches projecttreeEdited through
    // OnEdited.
    if (node && !projecttree->ReadOnly())
        projecttree->editItem(node);
}

// The text is passed both ways: writing the old name back into it refuses the edit. The node still
// carries the old label at this point. Group labels are accepted unchanged, since only the root's
// name is tied to files on disk.
void TMainForm::projecttreeEdited(QTreeWidgetItem *node, QString &text)
{
    if (!node || THETreeView::Level(node) != 0)
        return;
    const QString oldName = node->text(0);
    if (text == oldName)
        return;
    // An empty message means the name is accepted.
    if (const QString refused = RefusedNameMessage(text); !refused.isEmpty()) {
        MessageDlg(refused, mtError, mbOK);
        text = oldName;
        return;
    }
    // ConfigDir is joined without a separator, so it has to end in a slash.
    const QString folder = ConfigDir + QStringLiteral("projects/");
    const QString newFile = folder + text + QStringLiteral(".dat");
    // Never over another project's file; the label keeps the old name, and the message says why.
    if (QFileInfo::exists(newFile) || QFileInfo(newFile).isSymLink()) {
        text = oldName;
        MessageDlg(Translate(QStringLiteral("A project with this name already exists. Please choose another name.")),
                   mtError, mbOK);
        return;
    }
    // The project file moves first, because a failure here has changed nothing yet and restoring
    // the label is enough. Past this point the new name stands, so later errors are collected and
    // shown at the end without undoing the rename.
    if (QFile oldFile(folder + oldName + QStringLiteral(".dat")); !oldFile.rename(newFile)) {
        text = oldName;
        MessageDlg(TranslateFormat(QStringLiteral("The project could not be renamed to \"%s\": %s"),
                                   {newFile, oldFile.errorString()}),
                   mtError, mbOK);
        return;
    }
    // The project's to-do items go with it; a to-do file already of the new name is kept.
    const QString oldTodo = folder + oldName + QStringLiteral(".tdo"), newTodo = folder + text + QStringLiteral(".tdo");
    QString todoError;
    if (QFileInfo::exists(oldTodo) && !QFile::rename(oldTodo, newTodo))
        todoError = TranslateFormat(QStringLiteral("The to-do file %s could not be renamed to %s; the project's "
                                                   "to-do items stay in it."),
                                    {oldTodo, newTodo});
    QString saveError;
    // For the save the root's label briefly holds the timer ticks joined with the name. Updates
    // are off so that this text is not painted, and the plain name is put back before they resume.
    projecttree->setUpdatesEnabled(false);
    node->setText(0, JoinProjectRootText(ProjectTimerTicks, text));
    try {
        projecttree->SaveToFile(newFile);
    } catch (const ETreeViewError &e) {
        saveError = e.text;
    }
    node->setText(0, text);
    projecttree->setUpdatesEnabled(true);
    // Written even when the save failed, because the file already bears the new name and the old
    // one no longer exists.
    Ini->WriteString(kGeneral, QStringLiteral("Lastproject"), storedProjectName(text));
    if (!saveError.isEmpty())
        MessageDlg(saveError, mtError, mbOK);
    if (!todoError.isEmpty())
        MessageDlg(todoError, mtError, mbOK);
    RefreshTodoList();
}

// ---------------------------------------------------------------------------
// Drags and drops

bool TMainForm::ProjectTreeDragOver(QObject *source, const QPoint &pos)
{
    // Needs the same conditions as ProjectTreeDragDrop, which tests them again: the target is a
    // group or a file, and the source is a file node of this tree or the information file list.
    const QTreeWidgetItem *target = projecttree->itemAt(pos);
    if (!target || THETreeView::Level(target) == 0)
        return false;
    if (source == projecttree) {
        const QTreeWidgetItem *dragged = projecttree->currentItem();
        return dragged && THETreeView::Level(dragged) == 2;
    }
    return Tools().IsInfoFileList(source);
}

void TMainForm::ProjectTreeDragDrop(QObject *source, const QPoint &pos, bool copy)
{
    QTreeWidgetItem *target = projecttree->itemAt(pos);
    if (!target || THETreeView::Level(target) == 0)
        return;
    // A level 2 target stands for its parent, so group is a level 1 node from here on.
    QTreeWidgetItem *group = THETreeView::Level(target) == 1 ? target : target->parent();
    if (source == projecttree) {
        QTreeWidgetItem *dragged = projecttree->currentItem();
        if (!dragged || THETreeView::Level(dragged) != 2)
            return;
        const QString path = dragged->text(0);
        // A group holds a file once; that covers a node dropped on itself or its own group.
        if (FindChildFile(group, path))
            return;
        QTreeWidgetItem *node = newFileNode(*projecttree, path);
        // Dropped on the group itself, the file becomes its first child; dropped on a file in the
        // group, it goes to the end.
        if (target == group)
            group->insertChild(0, node);
        else
            group->addChild(node);
        // A move is a new node plus removal of the old one. The old node goes only after the new
        // one is in place, so the early returns above leave the tree unchanged.
        if (!copy)
            delete dragged;
        projecttree->setCurrentItem(node);
        RefreshProjectTree(group);
        return;
    }
    if (!Tools().IsInfoFileList(source))
        return;
    // Stays null when every path was already in the group, in which case neither the current node
    // nor the tree is touched.
    QTreeWidgetItem *last = nullptr;
    for (const QString &path : Tools().InfoFileListSelection()) {
        if (FindChildFile(group, path))
            continue;
        last = newFileNode(*projecttree, path);
        group->addChild(last);
    }
    if (last) {
        projecttree->setCurrentItem(last);
        RefreshProjectTree(group);
    }
}

void TMainForm::ProjectTreeEndDrag(QTreeWidgetItem *node, Qt::DropAction action, QObject *target)
{
    // Only a drop taken by another part of the program takes the file out of the
    // project; a refused or cancelled drag, a drop back on the tree or outside keeps it.
    if (!node || THETreeView::Level(node) != 2 || PublishFormOpen)
        return;
    // A copy removes the node just as a move does; what matters is that some other widget accepted
    // the drop.
    if (action != Qt::MoveAction && action != Qt::CopyAction)
        return;
    const auto *widget = qobject_cast<const QWidget *>(target);
    // The ancestor test covers the tree's child widgets, such as its viewport. A target that is
    // null or no widget also keeps the node.
    if (!widget || widget == projecttree || projecttree->isAncestorOf(widget))
        return;
    delete node;
}

void TMainForm::projecttreeDDProcessDropped(const QStringList &fileNames, const QPoint &pos)
{
    QTreeWidgetItem *target = projecttree->itemAt(pos);
    if (!target || THETreeView::Level(target) == 0)
        return;
    QTreeWidgetItem *group = THETreeView::Level(target) == 1 ? target : target->parent();
    // Dropping on a file asks for a place in front of it, while dropping on a group appends new
    // files and leaves known ones where they are.
    const bool beforeFile = target != group;
    for (const QString &path : AbsoluteFileNames(fileNames, QDir::currentPath())) {
        // A folder is no document of the project.
        if (QFileInfo(path).isDir())
            continue;
        // A file already in the group is reused, so it can be moved by dropping it again but is
        // not listed twice.
        QTreeWidgetItem *node = FindChildFile(group, path);
        if (!node) {
            node = newFileNode(*projecttree, path);
            group->addChild(node);
        }
        // The target itself must be left out: once it was removed, indexOfChild would give -1 and
        // insertChild would not put it back.
        if (beforeFile && node != target) {
            group->removeChild(node);
            // The index is taken after the removal, which may have shifted the target. With a, b,
            // t and a dropped on t, removal leaves b, t, the index is 1 and the result is b, a, t.
            // Several files keep their order, as each goes directly before t.
            group->insertChild(group->indexOfChild(target), node);
        }
    }
    RefreshProjectTree(group);
}

// ---------------------------------------------------------------------------
// Hints

void TMainForm::projecttreeClick()
{
    // The first click sets the hint and later ones clear it, until projecttreeExit resets the flag
    // and the next click sets it again.
    if (FProjectHintShown) {
        projecttree->setToolTip(QString());
        return;
    }
    projecttree->setToolTip(Translate(QStringLiteral("Use drag and drop or the \"Document info\" task to add files.")));
    FProjectHintShown = true;
}

void TMainForm::projecttreeExit()
{
    FProjectHintShown = false;
}

QString TMainForm::LowerPCGetHint(int index) const
{
    return index == 0 ? Translate(QStringLiteral("Current project: Default")) : QString();
}

} // namespace orv
