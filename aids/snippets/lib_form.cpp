/*
 * Runs the snippet window: it shows the text files of two root folders as one merged tree, edits
 * the chosen one and writes snippets or generated scripts into the current document. A node stores
 * its kind, page and file label, and paths are rebuilt from the labels whenever a file is touched.
 * A selection change saves the pane and then loads the new node, with FLoaded naming the node
 * whose text the pane holds. FBusy is set while code changes the tree, so that the tree's signals
 * are not taken for the user's actions. Closing goes through done(), which saves first and stays
 * open if that fails.
 */
#include "aids/snippets/lib_form.h"

#include "aids/snippets/generator_pages.h"
#include "aids/snippets/script_generators.h"

#include "editor/control/dialog_escape.h"
#include "editor/control/syntax_editor.h"
#include "platform/file_replacement.h"
#include "platform/folder_lister.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/translation.h"
#include "platform/trash.h"
#include "platform/whole_file.h"
#include "platform/window_placement.h"
#include "shell/common/editor_edits.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_strings.h"
#include "shell/common/tag_text.h"

#include <QCheckBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include <sys/stat.h>

// Resources of a static library are registered by hand, outside any namespace.
static void registerSnippetImages()
{
    Q_INIT_RESOURCE(snippet_images);
}

namespace orv {

namespace {

constexpr int KindRole = Qt::UserRole;
// Set for generator nodes: the index of their page in the stack.
constexpr int PageRole = Qt::UserRole + 1;
// The name the node has on disk. The visible text runs ahead of it while a rename is under way, so
// paths are built from this role.
constexpr int LabelRole = Qt::UserRole + 2;

const QString Section = QStringLiteral("LibForm");

// The first two steps bring every line end to LF before the last one expands them. Without them
// "a\r\nb" would get a second CR; with them "a\r\nb\rc" becomes "a\r\nb\r\nc".
QString crlf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// Splits at any of the three line ends. A text that ends in a line end gives an empty last entry,
// and an empty text gives a single empty entry.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

QIcon treeIcon(const QString &normal, const QString &selected)
{
    QIcon icon(normal);
    icon.addFile(selected, QSize(), QIcon::Selected);
    return icon;
}

// The name of the folder a path lies in, cleaned.
QString folderOf(const QString &path) { return QFileInfo(QDir::cleanPath(path)).path(); }

} // namespace

// Takes drags that began in this tree and nothing from outside. Whether the target suits is not
// judged here; MoveSnippet does that and tells the user why not.
void TSnippetTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this && (!CanDrag || CanDrag(currentItem())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSnippetTree::dropEvent(QDropEvent *event)
{
    // Null when the drop lands on the empty area below the nodes; then nothing is moved.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QTreeWidgetItem *dragged = currentItem();
    // The window moves the file and the node; the view must not move anything itself.
    event->setDropAction(Qt::IgnoreAction);
    // Accepted with IgnoreAction, the drag does not end as a move, so the view that began it does
    // not remove the dragged row afterwards.
    event->accept();
    if (event->source() == this && dragged && target && OnDrop)
        OnDrop(dragged, target);
}

// Both roots must end in "/", because SnippetNodePath and loadFolder append names to them
// directly.
TLibForm::TLibForm(TShellContext &mainForm, const QString &configRoot, const QString &programRoot, QWidget *parent)
    : QDialog(parent), MainForm(mainForm), FConfigRoot(configRoot), FProgramRoot(programRoot)
{
    // The images have to be registered before addNode asks for the icons under ":/snippets/".
    registerSnippetImages();
    setObjectName(QStringLiteral("LibForm"));
    setWindowTitle(QStringLiteral("Snippet library"));
    setModal(true);

    auto *bar = new QHBoxLayout;
    // Makes a button, stores it in the member passed by reference and appends it to the bar, so
    // the order of the calls is the order on the screen.
    auto tool = [&](QToolButton *&button, const QString &name, const QString &hint, QStyle::StandardPixmap pixmap) {
        button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(pixmap));
        button->setAutoRaise(true);
        bar->addWidget(button);
    };
    tool(sbFolder, QStringLiteral("sbFolder"), QStringLiteral("New folder"), QStyle::SP_FileDialogNewFolder);
    tool(sbOpen, QStringLiteral("sbOpen"), QStringLiteral("New snippet"), QStyle::SP_FileIcon);
    tool(sbDelete, QStringLiteral("sbDelete"), QStringLiteral("Delete"), QStyle::SP_TrashIcon);
    tool(SpeedButton1, QStringLiteral("SpeedButton1"), QStringLiteral("Exit"), QStyle::SP_DialogCloseButton);
    bar->addSpacing(8);
    tool(sbCut, QStringLiteral("sbCut"), QStringLiteral("Cut"), QStyle::SP_DialogDiscardButton);
    tool(sbCopy, QStringLiteral("sbCopy"), QStringLiteral("Copy"), QStyle::SP_FileDialogDetailedView);
    tool(sbPaste, QStringLiteral("sbPaste"), QStringLiteral("Paste"), QStyle::SP_DialogApplyButton);
    tool(sbCopyFromEditor, QStringLiteral("sbCopyFromEditor"), QStringLiteral("Copy from current document"),
         QStyle::SP_ArrowLeft);
    tool(sbImport, QStringLiteral("sbImport"), QStringLiteral("Import from file"), QStyle::SP_DialogOpenButton);
    bar->addStretch();
    // Checked means that new files go below the configuration's root, unchecked below the
    // program's root; AddFolder, AddCode and SaveCurrent read it at the moment they write.
    Useglobal = new QCheckBox(QStringLiteral("Store new snippets in current configuration only"), this);
    Useglobal->setObjectName(QStringLiteral("Useglobal"));
    bar->addWidget(Useglobal);

    tvTopics = new TSnippetTree(this);
    tvTopics->setObjectName(QStringLiteral("tvTopics"));
    tvTopics->header()->hide();
    tvTopics->setSelectionMode(QAbstractItemView::SingleSelection);
    tvTopics->setDragEnabled(true);
    tvTopics->setAcceptDrops(true);
    tvTopics->setDropIndicatorShown(true);
    tvTopics->setDragDropMode(QAbstractItemView::InternalMove);
    // Renaming starts with the edit key, or from code through editItem after a new node was made;
    // a double click does not start it.
    tvTopics->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tvTopics->CanDrag = [](QTreeWidgetItem *node) { return node && Kind(node) != nkPredefined && Kind(node) != nkGenerator && Kind(node) != nkRoot; };
    tvTopics->OnDrop = [this](QTreeWidgetItem *dragged, QTreeWidgetItem *target) { MoveSnippet(dragged, target); };

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The generator pages go into the stack first and take the indexes from 0 up. CodeText follows
    // them, and CustomPage has to name the place it gets.
    Generators = new TGeneratorPages(*PageControl1);
    CodeText = new TSyntaxEditor(PageControl1);
    CodeText->setObjectName(QStringLiteral("CodeText"));
    CodeText->SetParser(1, &FPlainText.Scheme());
    CodeText->SetActiveParser(1);
    PageControl1->addWidget(CodeText);
    RejectOnEscape(*this, *CodeText);
    PageControl1->setCurrentIndex(CustomPage);

    auto *popup = new QMenu(this);
    // The tests for a selection and for a read-only pane sit in the action, and the tool buttons
    // trigger the same actions, so menu, shortcut and button obey the same rules.
    QAction *cut = popup->addAction(QStringLiteral("Cu&t"), this, [this] {
        if (CodeText->SelLength() > 0 && !CodeText->ReadOnly)
            CodeText->ClipboardCut();
    });
    cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    QAction *copy = popup->addAction(QStringLiteral("&Copy"), this, [this] {
        if (CodeText->SelLength() > 0)
            CodeText->ClipboardCopy();
    });
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    QAction *paste = popup->addAction(QStringLiteral("&Paste"), this, [this] {
        if (!CodeText->ReadOnly)
            CodeText->ClipboardPaste();
    });
    paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    popup->addAction(QStringLiteral("Copy &from editor"), this, [this] { sbCopyFromEditorClick(); });
    mitPasteToEditor = popup->addAction(QStringLiteral("Paste &into editor"), this, [this] { sbPasteToEditorClick(); });
    CodeText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CodeText, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &at) {
        // setButtons decides about the button alone; the menu entry takes over its state each time
        // the menu opens.
        mitPasteToEditor->setEnabled(sbPasteToEditor->isEnabled());
        popup->popup(CodeText->mapToGlobal(at));
    });
    connect(sbCut, &QToolButton::clicked, cut, &QAction::trigger);
    connect(sbCopy, &QToolButton::clicked, copy, &QAction::trigger);
    connect(sbPaste, &QToolButton::clicked, paste, &QAction::trigger);

    sbPasteToEditor = new QPushButton(QStringLiteral("Paste into current doc."), this);
    sbPasteToEditor->setObjectName(QStringLiteral("sbPasteToEditor"));
    Button2 = new QPushButton(QStringLiteral("Paste into <head> section"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbPasteToEditor);
    buttons->addWidget(Button2);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(PageControl1, 1);
    rightLayout->addLayout(buttons);
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(tvTopics);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(sbFolder, &QToolButton::clicked, this, [this] { sbFolderClick(); });
    connect(sbOpen, &QToolButton::clicked, this, [this] { sbOpenClick(); });
    connect(sbDelete, &QToolButton::clicked, this, [this] { sbDeleteClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(sbCopyFromEditor, &QToolButton::clicked, this, [this] { sbCopyFromEditorClick(); });
    connect(sbImport, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, Translate(QStringLiteral("Import snippet from file")));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("All files (*)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setSizeGripEnabled(true);
        // The dialog starts in the folder chosen in the main window's tree. The role read here
        // belongs to that tree's model and has nothing to do with PageRole, though the number is
        // the same.
        if (auto *model = MainForm.DirTree().selectionModel(); model && model->currentIndex().isValid())
            dialog.setDirectory(model->currentIndex().data(Qt::UserRole + 1).toString());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ImportFromFile(dialog.selectedFiles().constFirst());
    });
    connect(sbPasteToEditor, &QPushButton::clicked, this, [this] { sbPasteToEditorClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(tvTopics, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) { tvTopicsChange(current, previous); });
    // The signal also comes when code changes a node's text, data or flags, which is why such
    // changes are made with FBusy set.
    connect(tvTopics, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int) { tvTopicsEdited(node); });
    auto *del = new QAction(tvTopics);
    del->setShortcut(QKeySequence::Delete);
    // With this context the Delete key removes a node only while the tree itself has the focus; in
    // the code pane it keeps deleting text.
    del->setShortcutContext(Qt::WidgetShortcut);
    tvTopics->addAction(del);
    connect(del, &QAction::triggered, this, [this] { sbDeleteClick(); });

    // Comes last, when the pages, buttons and tools it has to translate exist.
    TranslateWindow(this);
}

// C++ destroys the members before QWidget deletes its children. Left to Qt, the pane would outlive
// FPlainText, whose scheme it was given by address.
TLibForm::~TLibForm()
{
    // The pane goes before the scheme it shows.
    delete CodeText;
    CodeText = nullptr;
}

// Reads the tree from disk anew at each showing. FBusy keeps the selection changes of the rebuild
// from loading or saving anything.
void TLibForm::FormShow()
{
    FBusy = true;
    Generators->FormShow();
    BuildTree();
    RestoreWindowPlacement(MainForm.Ini(), *this, Section, QString(), QSize(640, 440), parentWidget());
    Useglobal->setChecked(MainForm.Ini().ReadInteger(Section, QStringLiteral("useglobal"), 0) == 1);
    // A stored width below 40 is raised to 40 so that the tree stays visible. In a window 640
    // wide, the default 160 leaves 480 for the right side, which is given at least 200.
    const int width = qMax(40, MainForm.Ini().ReadInteger(Section, QStringLiteral("TreeWidth"), 160));
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("Splitter")))
        splitter->setSizes({width, qMax(200, this->width() - width)});
    FBusy = false;
    // Done after FBusy is cleared, so that tvTopicsChange runs and brings the pane and the buttons
    // into the state for the root.
    tvTopics->setCurrentItem(FTop);
}

// A null node counts as nkRoot, so a caller for whom "nothing selected" differs from "root
// selected" has to test the pointer as well.
TLibForm::TNodeKind TLibForm::Kind(const QTreeWidgetItem *node)
{
    return node ? TNodeKind(node->data(0, KindRole).toInt()) : nkRoot;
}

QTreeWidgetItem *TLibForm::addNode(QTreeWidgetItem *parent, const QString &label, TNodeKind kind, int page)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvTopics);
    // The old value is put back at the end instead of false, so a call from within BuildTree
    // leaves the flag set for its caller.
    const bool wasBusy = FBusy;
    FBusy = true;
    node->setText(0, label);
    node->setData(0, KindRole, int(kind));
    node->setData(0, PageRole, page);
    node->setData(0, LabelRole, label);
    switch (kind) {
    case nkRoot:
    case nkPredefined:
        node->setIcon(0, treeIcon(QStringLiteral(":/snippets/group.png"), QStringLiteral(":/snippets/group.png")));
        break;
    case nkGenerator:
    case nkSnippet:
        node->setIcon(0, treeIcon(QStringLiteral(":/snippets/snippet.png"), QStringLiteral(":/snippets/snippet.png")));
        break;
    case nkFolder:
        node->setIcon(0, treeIcon(QStringLiteral(":/snippets/folder.png"), QStringLiteral(":/snippets/folder_open.png")));
        break;
    }
    // Folders and snippets can be renamed and dragged, while drops are open to folders and the
    // root. The predefined branch gets neither.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind == nkFolder || kind == nkSnippet)
        flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    if (kind == nkFolder || kind == nkRoot)
        flags |= Qt::ItemIsDropEnabled;
    node->setFlags(flags);
    FBusy = wasBusy;
    return node;
}

// Makes all nodes anew, so pointers to earlier nodes are invalid afterwards. FTop is replaced, and
// the selection is left to the caller.
void TLibForm::BuildTree()
{
    const bool wasBusy = FBusy;
    FBusy = true;
    // Sorting is off while nodes are added and is done once at the end, instead of after each
    // insertion.
    tvTopics->setSortingEnabled(false);
    tvTopics->setUpdatesEnabled(false);
    tvTopics->clearSelection();
    tvTopics->clear();
    // clear() has deleted the node this pointed to; a later SaveCurrent would otherwise follow a
    // dead pointer.
    FLoaded = nullptr;
    FTop = addNode(nullptr, QStringLiteral("Snippets"), nkRoot);
    QTreeWidgetItem *predefined = addNode(FTop, Translate(QStringLiteral("Predefined scripts")), nkPredefined);
    // Listed in the order of the stack's pages. The number goes into the node before the tree is
    // sorted by name, so sorting does not change which page a node opens.
    const QString generators[] = {Translate(QStringLiteral("URL selector")),
                                  Translate(QStringLiteral("Scrolling text in statusbar")),
                                  QStringLiteral("Ticker"),
                                  QStringLiteral("Marquee"),
                                  QStringLiteral("Fade in/out"),
                                  Translate(QStringLiteral("Time/Date")),
                                  Translate(QStringLiteral("Text effects"))};
    int page = 0;
    for (const QString &label : generators)
        addNode(predefined, label, nkGenerator, page++);
    // The configuration's folder is loaded first, so its snippet is the one that gets the node
    // when both roots hold the same name. SnippetNodePath searches in the same order.
    loadFolder(FConfigRoot, FTop);
    loadFolder(FProgramRoot, FTop);
    tvTopics->setSortingEnabled(true);
    tvTopics->sortItems(0, Qt::AscendingOrder);
    tvTopics->setUpdatesEnabled(true);
    FTop->setExpanded(true);
    FBusy = wasBusy;
}

// Adds a folder's contents below a node that may already have children from the other root.
// Folders of the same name, letter case ignored, are merged into one node, and a snippet whose
// name is already there is skipped.
void TLibForm::loadFolder(const QString &folder, QTreeWidgetItem *node)
{
    // Entered once per folder, known by device and inode, so a link back up ends.
    struct TSeen {
        // Inode numbers are unique only within one device, so both values are compared.
        dev_t Device;
        ino_t Inode;
    };
    QList<TSeen> seen;
    // A node's folders and snippets by their names folded, so that a folder of
    // thousands of snippets is not searched once per snippet.
    struct TChildren {
        QHash<QString, QTreeWidgetItem *> Folders;
        QSet<QString> Snippets;
    };
    QHash<QTreeWidgetItem *, TChildren> byName;
    // The names below a node are collected from the tree the first time it is asked for, which
    // picks up what the other root left there. After that, walk keeps the entry up to date as it
    // adds nodes.
    const auto childrenOf = [&](QTreeWidgetItem *parent) -> TChildren & {
        const auto it = byName.find(parent);
        if (it != byName.end())
            return *it;
        TChildren &children = byName[parent];
        // The last folder of a name is the one a folder of the other root joins.
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem *c = parent->child(i);
            if (Kind(c) == nkFolder)
                children.Folders.insert(c->text(0).toCaseFolded(), c);
            else if (Kind(c) == nkSnippet)
                children.Snippets.insert(c->text(0).toCaseFolded());
        }
        return children;
    };
    // A std::function, because the lambda has to call itself by name for the subfolders.
    std::function<void(const QString &, QTreeWidgetItem *)> walk = [&](const QString &dir, QTreeWidgetItem *parent) {
        QList<TFolderEntry> entries;
        // The listing is gathered completely before any subfolder is entered, so the recursion
        // does not run inside the callback.
        ListFolder(dir, [&](const TFolderEntry &entry) { entries << entry; });
        for (const TFolderEntry &entry : entries) {
            if (entry.IsDir) {
                bool known = false;
                for (const TSeen &s : seen)
                    known = known || (s.Device == entry.Device && s.Inode == entry.Inode);
                if (known)
                    continue;
                seen << TSeen{entry.Device, entry.Inode};
                TChildren &children = childrenOf(parent);
                // operator[] puts in a null pointer for an unknown name, so null means that the
                // folder has no node yet. The reference writes the new node straight into the
                // table.
                QTreeWidgetItem *&child = children.Folders[entry.Name.toCaseFolded()];
                if (!child)
                    child = addNode(parent, entry.Name, nkFolder);
                // A copy of the pointer, because the recursion adds entries to byName and the
                // reference into it may no longer be valid then.
                QTreeWidgetItem *const folder = child;
                walk(dir + entry.Name + u'/', folder);
            } else if (entry.IsFile && entry.Name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
                // Takes off ".txt"; a file named just ".txt" has no label left and is skipped.
                const QString label = entry.Name.chopped(4);
                if (label.isEmpty())
                    continue;
                TChildren &children = childrenOf(parent);
                const QString folded = label.toCaseFolded();
                // The first file of a name wins, also when two names differ only in letter case.
                if (!children.Snippets.contains(folded)) {
                    children.Snippets.insert(folded);
                    addNode(parent, label, nkSnippet);
                }
            }
        }
    };
    // The root is recorded before the walk, so that a link inside it that leads back to the root
    // is not entered either. If stat fails, the walk still runs, without that entry.
    struct stat rootInfo {};
    if (::stat(QFile::encodeName(folder).constData(), &rootInfo) == 0)
        seen << TSeen{rootInfo.st_dev, rootInfo.st_ino};
    walk(folder, node);
}

// Joins the labels from below FTop into a path without ".txt": "Forms" and "Login" give
// "Forms/Login" below a root. Kind 1 forces the configuration's root and 2 the program's, whether
// the path exists or not. Kind 0 looks for what exists and gives an empty string if neither root
// has it, so callers must test for that before adding ".txt".
QString TLibForm::SnippetNodePath(const QTreeWidgetItem *node, int rootKind) const
{
    if (!node || Kind(node) == nkPredefined || Kind(node) == nkGenerator)
        return {};
    QStringList labels;
    // The label as the files know it: an edit in progress is not yet theirs.
    for (const QTreeWidgetItem *n = node; n && n != FTop; n = n->parent())
        labels.prepend(n->data(0, LabelRole).toString());
    const QString relative = labels.join(u'/');
    if (rootKind == 1)
        return FConfigRoot + relative;
    if (rootKind == 2)
        return FProgramRoot + relative;
    // This is FTop itself: the configuration's root if that folder exists, else the program's.
    if (relative.isEmpty())
        return QFileInfo(FConfigRoot).isDir() ? FConfigRoot : FProgramRoot;
    const QString candidates[] = {FConfigRoot + relative, FProgramRoot + relative};
    for (const QString &c : candidates)
        if (QFileInfo(c + QStringLiteral(".txt")).isFile())
            return c;
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return c;
    return {};
}

// Compares cleaned paths, so ".." parts are resolved before the test. The roots themselves count
// as inside, and an empty path does not.
bool TLibForm::InsideRoots(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(path);
    for (const QString &root : {FConfigRoot, FProgramRoot}) {
        const QString r = QDir::cleanPath(root);
        // The added "/" keeps a neighbour with a longer name out: with the root "/a/snip", the
        // path "/a/snippets/x" does not match.
        if (cleaned == r || cleaned.startsWith(r + u'/'))
            return true;
    }
    return false;
}

// Asks both roots, because the tree shows them merged and a name taken in one would collide with
// its node. For a folder only a directory counts, for a snippet anything of that name.
bool TLibForm::existsInEither(const QTreeWidgetItem *parent, const QString &name, bool folder) const
{
    for (int kind : {1, 2}) {
        const QFileInfo fi(SnippetNodePath(parent, kind) + u'/' + name);
        if (folder ? fi.isDir() : fi.exists())
            return true;
    }
    return false;
}

// Counts up until the name is free: "New folder", then "New folder1", then "New folder2".
QString TLibForm::UniqueFolderName(const QTreeWidgetItem *parent, const QString &name) const
{
    QString candidate = name;
    for (int n = 1; existsInEither(parent, candidate, true); ++n)
        candidate = name + QString::number(n);
    return candidate;
}

// The number goes in front of the ending, as in "New snippet1.txt". The result carries ".txt",
// which AddCode expects and takes off for the label.
QString TLibForm::UniqueSnippetName(const QTreeWidgetItem *parent, const QString &name) const
{
    QString candidate = name + QStringLiteral(".txt");
    for (int n = 1; existsInEither(parent, candidate, false); ++n)
        candidate = name + QString::number(n) + QStringLiteral(".txt");
    return candidate;
}

QTreeWidgetItem *TLibForm::AddFolder(QTreeWidgetItem *parent, const QString &name)
{
    const QString parentPath = SnippetNodePath(parent, Useglobal->isChecked() ? 1 : 2);
    const QString path = parentPath + u'/' + name;
    // Refuses a name that leads out of the roots, and one such as "." that would mean the parent
    // folder itself.
    if (!InsideRoots(path) || QDir::cleanPath(path) == QDir::cleanPath(parentPath))
        return nullptr;
    // A root that was never used is made; below it only one level.
    if (parent == FTop)
        QDir().mkpath(parentPath);
    // Fails when the folder exists already or cannot be made; the node is added only after the
    // disk has the folder.
    if (!QDir().mkdir(path))
        return nullptr;
    QTreeWidgetItem *node = addNode(parent, name, nkFolder);
    tvTopics->sortItems(0, Qt::AscendingOrder);
    return node;
}

// Writes an empty file first and adds the node only if that worked, so the tree shows no snippet
// without a file. The name must end in ".txt".
QTreeWidgetItem *TLibForm::AddCode(const QString &nameWithTxt, QTreeWidgetItem *parent)
{
    const QString path = SnippetNodePath(parent, Useglobal->isChecked() ? 1 : 2) + u'/' + nameWithTxt;
    if (!InsideRoots(path))
        return nullptr;
    // The parent may exist in the other root alone, so its folders are made in the chosen root
    // where needed.
    QDir().mkpath(folderOf(path));
    // writeSnippet takes the encoding from these members, which also describe the snippet in the
    // pane. Changed pane text therefore has to be saved before this call, as sbOpenClick does.
    FEncoding = TextEncoding::Utf8;
    FBom = false;
    if (!writeSnippet(path, QString()))
        return nullptr;
    QTreeWidgetItem *node = addNode(parent, nameWithTxt.chopped(4), nkSnippet);
    tvTopics->sortItems(0, Qt::AscendingOrder);
    return node;
}

void TLibForm::sbFolderClick()
{
    QTreeWidgetItem *parent = tvTopics->currentItem();
    if (!parent || Kind(parent) == nkPredefined || Kind(parent) == nkGenerator)
        return;
    // With a snippet selected, the new folder is placed beside it, in the same parent.
    if (Kind(parent) == nkSnippet)
        parent = parent->parent();
    if (QTreeWidgetItem *node = AddFolder(parent, UniqueFolderName(parent, Translate(QStringLiteral("New folder"))))) {
        tvTopics->setCurrentItem(node);
        // Selecting the node first saves the snippet in the pane. If that fails, the selection
        // jumps back, and the name editor must not open on a node that is not current.
        if (tvTopics->currentItem() == node && isVisible())
            tvTopics->editItem(node);
    }
}

void TLibForm::sbOpenClick()
{
    QTreeWidgetItem *parent = tvTopics->currentItem();
    if (!parent || Kind(parent) == nkPredefined || Kind(parent) == nkGenerator)
        return;
    if (Kind(parent) == nkSnippet)
        parent = parent->parent();
    // Saved before AddCode, which resets the encoding the pane's text would be written with.
    if (!SaveCurrent())
        return;
    if (QTreeWidgetItem *node = AddCode(UniqueSnippetName(parent, Translate(QStringLiteral("New snippet"))), parent)) {
        tvTopics->setCurrentItem(node);
        if (tvTopics->currentItem() == node && isVisible())
            tvTopics->editItem(node);
    }
}

// Changes the selection without tvTopicsChange acting on it, so nothing is saved or loaded.
void TLibForm::selectQuiet(QTreeWidgetItem *node)
{
    const bool wasBusy = FBusy;
    FBusy = true;
    tvTopics->setCurrentItem(node);
    FBusy = wasBusy;
}

void TLibForm::sbDeleteClick()
{
    QTreeWidgetItem *node = tvTopics->currentItem();
    const TNodeKind kind = Kind(node);
    if (!node || (kind != nkSnippet && kind != nkFolder))
        return;
    const QString what = Translate(kind == nkSnippet ? QStringLiteral("snippet") : QStringLiteral("folder"));
    if (!confirm(Translate(QStringLiteral("Delete this %1?")).arg(what)))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int index = parent->indexOfChild(node);
    // Chosen while the node still exists: the following sibling, else the one before it, else the
    // parent.
    QTreeWidgetItem *next = index + 1 < parent->childCount() ? parent->child(index + 1)
                            : index > 0                      ? parent->child(index - 1)
                                                             : parent;
    const QString path = SnippetNodePath(node, 0);
    bool gone = true;
    // A node whose file is found in neither root is only dropped from the tree.
    if (!path.isEmpty() && InsideRoots(path)) {
        // To the trash, as every delete of the program: one Yes too many can be taken back.
        const QString target = kind == nkSnippet ? path + QStringLiteral(".txt") : path;
        QString reason;
        // A target that is no longer on disk counts as deleted even if the move to the trash
        // reported a failure, so its node can go too.
        gone = MoveToTrash(target, reason) || !QFileInfo::exists(target);
        if (!gone)
            error(TranslateFormat(QStringLiteral("Could not delete: %s"), {QFileInfo(target).fileName()}) + u'\n' +
                  reason);
    }
    if (!gone)
        return;
    const bool wasBusy = FBusy;
    FBusy = true;
    // Deleting a folder node deletes its children as well, so FLoaded is dropped if it is the node
    // or lies anywhere below it. Otherwise the next save would follow a dead pointer.
    if (FLoaded == node || (FLoaded && kind == nkFolder && [&] {
            for (QTreeWidgetItem *n = FLoaded; n; n = n->parent())
                if (n == node)
                    return true;
            return false;
        }()))
        FLoaded = nullptr;
    delete node;
    FBusy = wasBusy;
    // Removing the node may already have made its neighbour current while FBusy was set. Going
    // through null makes the next line a real change, so that the neighbour is loaded.
    tvTopics->setCurrentItem(nullptr);
    tvTopics->setCurrentItem(next);
}

// Changes the disk alone; the caller then updates the node. LabelRole must still hold the old name
// here, because the source path is built from it.
bool TLibForm::RenameNode(QTreeWidgetItem *node, const QString &label)
{
    const TNodeKind kind = Kind(node);
    if (kind != nkSnippet && kind != nkFolder)
        return false;
    if (label.isEmpty() || label.contains(u'/') || label.contains(QChar(0)) || label == u"." || label == u"..") {
        error(Translate(QStringLiteral("A name may not be empty, \".\" or \"..\", nor hold \"/\".")));
        return false;
    }
    const QString path = SnippetNodePath(node, 0);
    if (path.isEmpty())
        return false;
    bool renamed = false;
    if (kind == nkSnippet) {
        const QString from = path + QStringLiteral(".txt");
        const QString to = folderOf(from) + u'/' + label + QStringLiteral(".txt");
        // The new name stays in the folder the file was found in, and a name already in use there
        // is refused instead of overwritten.
        renamed = InsideRoots(from) && InsideRoots(to) && !QFileInfo::exists(to) && QFile::rename(from, to);
    } else {
        const QString to = folderOf(path) + u'/' + label;
        renamed = InsideRoots(path) && InsideRoots(to) && !QFileInfo::exists(to) && QDir().rename(path, to);
    }
    return renamed;
}

// Runs after the text of a node changed. The file is renamed first; if that works the new label
// becomes the stored one, and if not the old text comes back. The pane needs no reload, since its
// path is built from the labels at the next save.
void TLibForm::tvTopicsEdited(QTreeWidgetItem *node)
{
    if (FBusy || !node)
        return;
    const QString old = node->data(0, LabelRole).toString();
    const QString label = node->text(0);
    if (label == old)
        return;
    // Both setData and setText fire itemChanged again, which would lead back into this method.
    FBusy = true;
    if (RenameNode(node, label))
        node->setData(0, LabelRole, label);
    else
        node->setText(0, old);
    tvTopics->sortItems(0, Qt::AscendingOrder);
    FBusy = false;
}

// Moves the file first and the node afterwards, so that a step that fails on the way leaves the
// tree as it was.
void TLibForm::MoveSnippet(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!dragged || !target || Kind(dragged) != nkSnippet)
        return;
    const TNodeKind targetKind = Kind(target);
    if (targetKind == nkPredefined || targetKind == nkGenerator) {
        error(QStringLiteral("You cannot drop snippets into the predefined section."));
        return;
    }
    if (targetKind == nkSnippet) {
        error(QStringLiteral("Subitems cannot be attached to a code snippet, only folders."));
        return;
    }
    if (dragged->parent() == target) {
        error(QStringLiteral("The source and destination folders are the same."));
        return;
    }
    // Changes in the pane are written to the old place first, so that the move takes them along.
    if (!SaveCurrent())
        return;
    const QString source = SnippetNodePath(dragged, 0) + QStringLiteral(".txt");
    if (!QFileInfo(source).isFile() || !InsideRoots(source))
        return;
    QString folder;
    // Kind 0 would give the configuration's root whenever it exists, and a snippet of the
    // program's root would change roots by being dropped on the top node.
    if (target == FTop) {
        // The top of the root the snippet lies in.
        folder = InsideRoots(source) && QDir::cleanPath(source).startsWith(QDir::cleanPath(FConfigRoot) + u'/')
                     ? FConfigRoot
                     : FProgramRoot;
    } else {
        folder = SnippetNodePath(target, 0);
    }
    if (folder.isEmpty())
        return;
    const QString destination = QDir::cleanPath(folder + u'/' + dragged->text(0) + QStringLiteral(".txt"));
    if (!InsideRoots(destination))
        return;
    const bool overwrite = QFileInfo::exists(destination);
    if (overwrite) {
        if (!confirm(QStringLiteral(
                "A snippet with this name already exists in this folder. Overwrite the existing snippet?")))
            return;
        // QFile::rename does not replace an existing file, so the old one is removed first. A
        // folder of that name ends the move.
        if (!QFileInfo(destination).isFile() || !QFile::remove(destination))
            return;
    }
    if (!QFile::rename(source, destination))
        return;
    FBusy = true;
    // Compared without letter case, as loadFolder does, so the node found here is the one that
    // would share the name.
    QTreeWidgetItem *existing = nullptr;
    for (int i = 0; i < target->childCount(); ++i)
        if (Kind(target->child(i)) == nkSnippet &&
            target->child(i)->text(0).compare(dragged->text(0), Qt::CaseInsensitive) == 0)
            existing = target->child(i);
    // The dragged node is deleted below or loaded afresh from its new place, so the pane no longer
    // belongs to it.
    if (FLoaded == dragged)
        FLoaded = nullptr;
    QTreeWidgetItem *shown = existing;
    // After an overwrite the target's own node already stands for the file, and a second one would
    // be a duplicate. Otherwise the node changes its parent; removeChild hands it back without
    // deleting it.
    if (existing) {
        delete dragged;
    } else {
        dragged->parent()->removeChild(dragged);
        target->addChild(dragged);
        shown = dragged;
    }
    tvTopics->sortItems(0, Qt::AscendingOrder);
    FBusy = false;
    // Through null, so that the node is loaded again even if it was current before; its file may
    // have new contents.
    tvTopics->setCurrentItem(nullptr);
    tvTopics->setCurrentItem(shown);
}

// The first argument governs the Delete button, for snippets as well as folders. The two paste
// buttons also need an open document that can be written.
void TLibForm::setButtons(bool folder, bool snippetTools, bool paste, bool head, bool newItems)
{
    sbFolder->setEnabled(newItems);
    sbOpen->setEnabled(newItems);
    sbDelete->setEnabled(folder);
    for (QToolButton *b : {sbCut, sbCopy, sbPaste, sbCopyFromEditor, sbImport})
        b->setEnabled(snippetTools);
    const bool writable = documentWritable();
    sbPasteToEditor->setEnabled(paste && writable);
    Button2->setEnabled(head && writable);
}

// Read-only is lifted for the clearing and then set as asked. The modified mark goes last, so that
// SaveCurrent does not take the emptied pane for an edit.
void TLibForm::clearPane(bool readOnly)
{
    CodeText->ReadOnly = false;
    CodeText->Clear();
    CodeText->ReadOnly = readOnly;
    CodeText->SetModified(false);
}

void TLibForm::tvTopicsChange(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (FBusy)
        return;
    // Only a node whose text is in the pane needs saving. If that fails, the selection goes back
    // to it and the text is kept.
    if (previous && previous == FLoaded && !SaveCurrent()) {
        // The text stays where it can still be saved.
        selectQuiet(previous);
        return;
    }
    // Cleared before the pane is emptied, so that an empty text cannot be written into the old
    // snippet's file.
    FLoaded = nullptr;
    PageControl1->setCurrentIndex(CustomPage);
    switch (Kind(current)) {
    case nkRoot:
        clearPane(true);
        // A null selection also arrives here, since Kind gives nkRoot for it; then even the
        // buttons for new items are off.
        setButtons(false, false, false, false, current != nullptr);
        break;
    case nkSnippet:
        setButtons(true, true, true, true, true);
        // If the file cannot be read, deleting and making new items stay possible, but everything
        // that works on the text is switched off.
        if (!loadSnippet(current))
            setButtons(true, false, false, false, true);
        break;
    case nkGenerator:
        clearPane(true);
        PageControl1->setCurrentIndex(current->data(0, PageRole).toInt());
        setButtons(false, false, true, false, false);
        break;
    case nkPredefined:
        clearPane(true);
        setButtons(false, false, false, false, false);
        break;
    case nkFolder:
        clearPane(true);
        setButtons(true, false, false, false, true);
        break;
    }
}

// FLoaded is set at the very end, so after a failure the pane is empty, read-only and tied to no
// file, and SaveCurrent leaves the file alone.
bool TLibForm::loadSnippet(QTreeWidgetItem *node)
{
    clearPane(true);
    const QString path = SnippetNodePath(node, 0);
    const QString fileName = path + QStringLiteral(".txt");
    if (path.isEmpty() || !InsideRoots(fileName)) {
        error(Translate(QStringLiteral("The snippet \"%1\" was not found.")).arg(node->text(0)));
        return false;
    }
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok()) {
        error(Translate(QStringLiteral("Cannot read the snippet %1: %2")).arg(fileName, file.Error));
        return false;
    }
    const DecodedText decoded = DecodeText(file.Bytes);
    // Kept so that the snippet is written back in the encoding, and with or without the mark, it
    // was read with.
    FEncoding = decoded.encoding;
    FBom = decoded.bom;
    CodeText->ReadOnly = false;
    withLinesLocked(*CodeText, [&] {
        CodeText->Clear();
        CodeText->SetSelText(decoded.text);
        CodeText->SetSelection(0, 0);
    });
    // Filling the pane is not an edit by the user; without this, merely looking at a snippet would
    // rewrite its file.
    CodeText->SetModified(false);
    FLoaded = node;
    return true;
}

// Writes the text with CR LF line ends in the current encoding. It reports a failure itself and
// returns false, so callers only have to stop and leave their state as it is.
bool TLibForm::writeSnippet(const QString &fileName, const QString &text)
{
    if (!InsideRoots(fileName)) {
        error(Translate(QStringLiteral("Cannot save the snippet %1.")).arg(fileName));
        return false;
    }
    EncodedText encoded = EncodeText(crlf(text), FEncoding, FBom);
    if (!encoded.ok()) {
        // What the old encoding cannot hold is kept by writing UTF-8 instead.
        FEncoding = TextEncoding::Utf8;
        FBom = true;
        encoded = EncodeText(crlf(text), FEncoding, FBom);
    }
    TReplaceFailure failure;
    if (!ReplaceFileBytes(fileName, encoded.bytes, failure)) {
        // The system's text stands in when the failure has no cause of its own.
        const QString cause = failure.Cause().isEmpty() ? failure.SystemText : failure.Cause();
        error(Translate(QStringLiteral("Cannot save the snippet %1: %2")).arg(fileName, cause));
        return false;
    }
    return true;
}

// True also means that there was nothing to save; false means that the write failed and the text
// is still only in the pane.
bool TLibForm::SaveCurrent()
{
    if (!FLoaded || !CodeText->Modified() || CodeText->ReadOnly)
        return true;
    QString path = SnippetNodePath(FLoaded, 0);
    // The file is in neither root any more, so the checkbox decides where it is written anew.
    if (path.isEmpty())
        path = SnippetNodePath(FLoaded, Useglobal->isChecked() ? 1 : 2);
    if (!writeSnippet(path + QStringLiteral(".txt"), CodeText->Text()))
        return false;
    CodeText->SetModified(false);
    return true;
}

void TLibForm::sbCopyFromEditorClick()
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    // The pane is read-only whenever no snippet is loaded, so this also covers the root, folder
    // and generator nodes.
    if (!editor || editor->SelLength() <= 0 || CodeText->ReadOnly)
        return;
    CodeText->SetSelText(editor->GetSelText());
}

// Replaces the text of the loaded snippet and saves it at once. The file's bytes are decoded by
// their own encoding, but the result is written in the snippet's.
bool TLibForm::ImportFromFile(const QString &fileName)
{
    QTreeWidgetItem *node = tvTopics->currentItem();
    if (Kind(node) != nkSnippet || node != FLoaded)
        return false;
    // Kept with the modified mark, so that a failed save can put the pane back as it was, unsaved
    // changes included.
    const QString kept = CodeText->Text();
    const bool keptModified = CodeText->Modified();
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok()) {
        error(Translate(QStringLiteral("Cannot read %1: %2")).arg(fileName, file.Error));
        return false;
    }
    const DecodedText decoded = DecodeText(file.Bytes);
    withLinesLocked(*CodeText, [&] {
        CodeText->SelectAll();
        CodeText->SetSelText(decoded.text);
    });
    QString path = SnippetNodePath(node, 0);
    if (path.isEmpty())
        path = SnippetNodePath(node, Useglobal->isChecked() ? 1 : 2);
    if (!writeSnippet(path + QStringLiteral(".txt"), CodeText->Text())) {
        withLinesLocked(*CodeText, [&] {
            CodeText->SelectAll();
            CodeText->SetSelText(kept);
        });
        CodeText->SetModified(keptModified);
        return false;
    }
    CodeText->SetModified(false);
    return true;
}

// Leaves out the lines that begin with "///" and ends each remaining line with CR LF: "a",
// "///note" and "b" give "a\r\nb\r\n".
QString TLibForm::paneTextForPaste() const
{
    QStringList lines = splitLines(CodeText->Text());
    // The empty entry after a final line end is not a line; keeping it would add a blank line to
    // the document.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString &line : std::as_const(lines))
        if (!line.startsWith(QStringLiteral("///")))
            text += line + QStringLiteral("\r\n");
    return text;
}

// Also false when no document is open.
bool TLibForm::documentWritable() const
{
    const TSyntaxEditor *editor = MainForm.CurrentEditor();
    return editor && !editor->ReadOnly;
}

void TLibForm::sbPasteToEditorClick()
{
    QTreeWidgetItem *node = tvTopics->currentItem();
    if (!documentWritable())
        return;
    // A generator node has no text in the pane; its page number decides which script is made.
    if (Kind(node) == nkGenerator) {
        RunGenerator(node->data(0, PageRole).toInt());
        return;
    }
    if (PageControl1->currentIndex() != CustomPage || Kind(node) != nkSnippet)
        return;
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    const QString text = paneTextForPaste();
    // Grouped, so that one undo takes the whole paste back.
    inShellUndoGroup(editor->Core(), [&] { editor->SetSelText(text); });
    done(QDialog::Accepted);
}

void TLibForm::Button2Click()
{
    if (Kind(tvTopics->currentItem()) != nkSnippet || !documentWritable())
        return;
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    // Looking for the head moves the document's selection, so it is noted here and put back if
    // there is no head.
    const qint64 start = editor->SelStart(), end = editor->SelEnd();
    bool found = false;
    inShellUndoGroup(editor->Core(), [&] {
        withLinesLocked(*editor, [&] {
            found = FindHeadInsertPoint();
            if (found) {
                editor->SetSelText(paneTextForPaste());
            } else {
                editor->SetSelection(start, end);
            }
        });
    });
    // Reported after the line lock and the undo group have ended, so the message box does not run
    // inside them.
    if (!found) {
        error(QStringLiteral("No <head>...</head> section found in current document."));
        return;
    }
    done(QDialog::Accepted);
}

void TLibForm::writeLines(TSyntaxEditor &editor, const TScriptLines &lines)
{
    for (const TScriptLine &line : lines) {
        // Only lines marked as tags follow the user's setting for tag case; script text goes in
        // unchanged, since JavaScript distinguishes letter case.
        const QString text = line.TagCased ? ApplyTagCase(MainForm.Ini(), line.Text) : line.Text;
        // Each line goes in before the selection, so the next one follows it.
        WrapSelection(editor, text + u'\r', QString(), MainForm.LastWrapBefore(), MainForm.LastWrapAfter());
    }
}

// Does its checks before the first write: the fade page needs a head and a readable body colour, a
// refusal of the generator ends the run, and the scroller needs a head. Returns true once the
// script is in the document.
bool TLibForm::RunGenerator(int page)
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor || editor->ReadOnly || page < 0 || page >= GeneratorPageCount)
        return false;
    // In offsets: a selection holding a line end reads longer in SelLength.
    const qint64 selStart = editor->SelStart(), selEnd = editor->SelEnd();
    auto keepSelection = [&] { editor->SetSelection(selStart, selEnd); };
    auto inform = [this](const QString &text) { MainForm.MessageDlg(text, mtInformation, mbOK); };

    TGeneratedScript script;
    if (page == gpFade) {
        // The looks of the document decide the script, so it is read before anything is written.
        const bool head = FindHeadInsertPoint();
        // The body is looked for only if there is a head, so a document lacking either gets the
        // same message. Both searches move the selection, hence keepSelection right after them.
        const QString body = head ? GetBodyTag() : QString();
        keepSelection();
        if (body.isEmpty()) {
            inform(Translate(QStringLiteral("Before you can paste this script, please fill the current document with "
                                            "the basic tags (<HTML>,<TITLE>,<HEAD>).")));
            return false;
        }
        // Empty when the tag gives no colour that can be read; without an end colour there is no
        // fade to compute.
        const std::optional<TFadeColour> end = BodyBackground(body);
        if (!end) {
            inform(Translate(QStringLiteral("Could not interpret BGCOLOR value in the current document.")));
            return false;
        }
        script = FadeScript(FadeStartColour(Generators->FadeStart()), *end, Generators->FadeSpeedText());
    } else {
        script = Generators->Generate(page);
    }
    // The generator's own reason for not making a script, shown before the document is touched.
    if (!script.Refusal.isEmpty()) {
        inform(script.Refusal);
        return false;
    }
    const QString noHead = Translate(QStringLiteral("No <head> section found in the current document."));
    if (page == gpScroller) {
        // The scroller writes only into the head; without one it writes nothing.
        const bool head = FindHeadInsertPoint();
        keepSelection();
        if (!head) {
            MainForm.MessageDlg(noHead, mtWarning, mbOK);
            return false;
        }
    }
    // Starts as true because a script without a head part needs no head.
    bool headWritten = true;
    withLinesLocked(*editor, [&] {
        inShellUndoGroup(editor->Core(), [&] {
            // The part at the caret goes first, while the selection is still the user's; the
            // search for the head moves it.
            writeLines(*editor, script.AtCaret);
            if (script.InHead.isEmpty())
                return;
            // Searched again even where a head was found before, because the lines just written
            // may have shifted it.
            headWritten = FindHeadInsertPoint();
            if (headWritten)
                writeLines(*editor, script.InHead);
        });
    });
    if (!headWritten) {
        // What went in at the caret stays; the window stays open for another go.
        inform(noHead);
        return false;
    }
    done(QDialog::Accepted);
    // Shown after the window was told to close, so the note does not hold it open.
    if (!script.Note.isEmpty())
        inform(script.Note);
    return true;
}

// Puts the caret in front of the document's closing head tag and returns true, or returns false if
// there is none. The selection may have moved in either case, so callers that need the old one
// must save it.
bool TLibForm::FindHeadInsertPoint()
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor)
        return false;
    const QString text = editor->Text();
    const qsizetype at = text.indexOf(QStringLiteral("</head"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    qint64 start = 0;
    // The index in the string is turned into the editor's own offset first, since the two need not
    // count alike.
    QString tag = GetTagAt(*editor, editor->TextPosToSelStart(text, at), start);
    if (tag.left(6).toLower() != QStringLiteral("</head") || !SelectTagAt(*editor, tag, start, true))
        return false;
    const qint64 caret = editor->SelStart();
    // The selection collapses to its start, so that what is written next goes in front of the tag
    // and does not replace it.
    editor->SetSelection(caret, caret);
    return true;
}

// Returns the opening body tag as it stands in the document and leaves it selected; RunGenerator
// puts the old selection back.
QString TLibForm::GetBodyTag()
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor)
        return {};
    const QString text = editor->Text();
    // An occurrence that is not confirmed as a tag is passed over. Starting again at at + 1 makes
    // sure that the search moves on and ends.
    for (qsizetype at = text.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QStringLiteral("<body"), at + 1, Qt::CaseInsensitive)) {
        qint64 start = 0;
        QString tag = GetTagAt(*editor, editor->TextPosToSelStart(text, at), start);
        if (tag.left(5).toLower() == QStringLiteral("<body") && SelectTagAt(*editor, tag, start, false))
            return editor->GetSelText();
    }
    return {};
}

// Walks down from FTop by the visible texts, letter case counting. An empty list gives FTop
// itself, and once a label is missing the result stays null.
QTreeWidgetItem *TLibForm::Find(const QStringList &labels) const
{
    QTreeWidgetItem *node = FTop;
    for (const QString &label : labels) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; node && i < node->childCount() && !next; ++i)
            if (node->child(i)->text(0) == label)
                next = node->child(i);
        node = next;
    }
    return node;
}

// Saves the pane before closing; if that fails, the window stays open with the text in it. Then
// the placement, the checkbox and the tree's width are stored for the next FormShow.
void TLibForm::done(int result)
{
    try {
        if (!SaveCurrent())
            return;
        SaveWindowPlacement(MainForm.Ini(), *this, Section, QString());
        MainForm.Ini().WriteInteger(Section, QStringLiteral("useglobal"), Useglobal->isChecked() ? 1 : 0);
        MainForm.Ini().WriteInteger(Section, QStringLiteral("TreeWidth"), tvTopics->width());
    } catch (const std::exception &e) {
        // An exception while storing is shown to the user, and the window closes all the same.
        error(QString::fromLocal8Bit(e.what()));
    }
    QDialog::done(result);
}

void TLibForm::error(const QString &text) { MainForm.MessageDlg(text, mtError, mbOK); }

// Closing the question without choosing Yes counts as a no.
bool TLibForm::confirm(const QString &text) { return MainForm.MessageDlg(text, mtConfirmation, mbYesNo) == mrYes; }

} // namespace orv
