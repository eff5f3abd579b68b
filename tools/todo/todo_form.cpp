#include "tools/todo/todo_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/extension_lists.h"
#include "platform/file_names.h"
#include "platform/folder_lister.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/status_bar.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "platform/whole_file.h"
#include "platform/window_placement.h"
#include "shell/common/css_editor_bridge.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/scheme_components.h"
#include "shell/common/scope_guards.h"
#include "shell/common/shell_context.h"
#include "shell/common/site_tools_services.h"
#include "tools/todo/todo_edit_form.h"
#include "tools/todo/todo_page_reader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// The window's placement goes into this same section, beside the choices. Renaming the section or
// a key would lose what users have stored.
const QString kSection = QStringLiteral("todoform");
const QString kScopeKey = QStringLiteral("RadioGroup1.ItemIndex");
const QString kProjectsKey = QStringLiteral("RadioGroup2.ItemIndex");
const QString kSubfoldersKey = QStringLiteral("CheckBox1.Checked");
const QString kFolderKey = QStringLiteral("DirectoryEdit1.Text");
const QString kShowDoneKey = QStringLiteral("Hidedone1.Checked");

// The values are the button ids of RadioGroup1 and are also what the settings store, so
// renumbering them would change the meaning of a stored choice.
enum TScope { scCurrentFile = 0, scOpenFiles = 1, scProjectFiles = 2, scDirectory = 3 };

QString cantLocateItem()
{
    return Translate(QStringLiteral("Can't locate this todo item. Update the list!"));
}

// An empty cell gives 0, since toInt returns 0 for text that is no number.
int priorityOf(const QTreeWidgetItem *entry)
{
    return entry->text(1).toInt();
}

// The list's order: by caption, then priority text; by priority, higher first,
// then origin and caption; the other columns by their text alone.
int compareEntries(const QTreeWidgetItem *a, const QTreeWidgetItem *b, int column)
{
    switch (column) {
    case 0:
        if (const int c = CompareTextNoCase(a->text(0), b->text(0)))
            return c;
        return CompareTextNoCase(a->text(1), b->text(1));
    case 1:
        // Compared as numbers and reversed: 9 against 3 gives -1, so 9 stands first in this order.
        // Rows without a priority count as 0 and follow the others.
        if (priorityOf(a) != priorityOf(b))
            return priorityOf(a) > priorityOf(b) ? -1 : 1;
        if (const int c = CompareTextNoCase(a->text(2), b->text(2)))
            return c;
        return CompareTextNoCase(a->text(0), b->text(0));
    default:
        return CompareTextNoCase(a->text(column), b->text(column));
    }
}

// The id also places the button, two to a row: id 2 lands in row 1, column 0, and id 3 in row 1,
// column 1. The button is made without a parent; the widget that owns the grid takes it over when
// it is added.
QRadioButton *radio(QButtonGroup *group, QGridLayout *grid, int id, const char *text)
{
    auto *button = new QRadioButton(Translate(QLatin1StringView(text)));
    group->addButton(button, id);
    grid->addWidget(button, id / 2, id % 2);
    return button;
}

} // namespace

// The hook has to run before the rows are drawn, because the delegate asks about open documents
// during the drawing and relies on a fresh cache.
void TTodoListView::paintEvent(QPaintEvent *event)
{
    if (OnBeforePaint)
        OnBeforePaint();
    QTreeWidget::paintEvent(event);
}

void TTodoEntryLook::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The record's address is kept in column 0 alone, so a cell of another column fetches it
    // through its sibling. That way a whole row gets the same look.
    const auto *item =
        reinterpret_cast<const Item *>(index.siblingAtColumn(0).data(Qt::UserRole).value<quintptr>());
    if (!item)
        return;
    if (item->Done)
        option->font.setStrikeOut(true);
    if (!item->FromTdo && FOriginOpen && !FOriginOpen(item->Origin)) {
        // Both text colours are set, so that a selected row stays grey as well. An item of a .tdo
        // file has no page to open and is not greyed.
        const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
        option->palette.setColor(QPalette::Text, grey);
        option->palette.setColor(QPalette::HighlightedText, grey);
    }
}

Ttodoform::Ttodoform(TShellContext &mainForm, QWidget *parent)
    : QDialog(parent, Qt::Tool), MainForm(mainForm)
{
    setObjectName(QStringLiteral("todoform"));
    setWindowTitle(Translate(QStringLiteral("To-Do List")));
    setModal(false);
    // Closing destroys the window, so a pointer held across a moment when the user may close it
    // has to be a guarded one, as in message().
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    vlist = new TTodoListView(this);
    vlist->setObjectName(QStringLiteral("vlist"));
    vlist->setRootIsDecorated(false);
    vlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vlist->setSelectionMode(QAbstractItemView::SingleSelection);
    vlist->setHeaderLabels({Translate(QStringLiteral("Action item")), Translate(QStringLiteral("Pri.")),
                            Translate(QStringLiteral("Origin")), Translate(QStringLiteral("Owner")),
                            Translate(QStringLiteral("Category"))});
    const int widths[] = {195, 30, 210, 70, 83};
    for (int c = 0; c < 5; ++c)
        vlist->setColumnWidth(c, widths[c]);
    vlist->header()->setSectionsClickable(true);
    vlist->header()->setSortIndicatorShown(true);
    vlist->setItemDelegate(new TTodoEntryLook([this](const QString &origin) { return originOpen(origin); }, vlist));
    // Many rows may share an origin. Within one paint the tabs are searched once for an origin,
    // and the next paint starts anew and so sees documents opened or closed since.
    vlist->OnBeforePaint = [this] { OpenDocumentNames.clear(); };
    vlist->setContextMenuPolicy(Qt::CustomContextMenu);
    vlist->setMinimumHeight(160);

    StatusBar1 = new TStatusBar(this);
    TStatusPanel items, pending;
    items.Width = 200;
    pending.Width = 50;
    StatusBar1->SetPanels({items, pending});

    RadioGroup1 = new QGroupBox(Translate(QStringLiteral("Scan for embedded to-do tags in...")), this);
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto *scopes = new QGridLayout(RadioGroup1);
    radio(RadioGroup1Items, scopes, scCurrentFile, "current file");
    radio(RadioGroup1Items, scopes, scOpenFiles, "all open files");
    radio(RadioGroup1Items, scopes, scProjectFiles, "selected project files");
    radio(RadioGroup1Items, scopes, scDirectory, "directory");

    Panel2 = new QWidget(this);
    DirectoryEdit1 = new QLineEdit(Panel2);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    auto *browse = new QToolButton(Panel2);
    browse->setText(QStringLiteral("..."));
    CheckBox1 = new QCheckBox(Translate(QStringLiteral("Include subdirectories")), Panel2);
    auto *folderRow = new QHBoxLayout(Panel2);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(DirectoryEdit1, 1);
    folderRow->addWidget(browse);
    folderRow->addWidget(CheckBox1);

    RadioGroup2 = new QGroupBox(Translate(QStringLiteral("Include to-do items from...")), this);
    RadioGroup2Items = new QButtonGroup(RadioGroup2);
    auto *projects = new QGridLayout(RadioGroup2);
    radio(RadioGroup2Items, projects, 0, "current project only");
    radio(RadioGroup2Items, projects, 1, "all projects");

    Button1 = new QPushButton(Translate(QStringLiteral("Update list")), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(Translate(QStringLiteral("Close")), this);

    // A scratch editor for pages that are not open in a tab: they are loaded into it to be scanned
    // and, when an item changes, saved from it.
    sm = new TSyntaxEditor(this);
    sm->setObjectName(QStringLiteral("sm"));
    sm->hide();
    sm->SetParser(1, &MainForm.HTMLParser().Scheme());
    sm->SetActiveParser(FileTypeHtml);

    PopupMenu1 = new QMenu(this);
    Open1 = PopupMenu1->addAction(Translate(QStringLiteral("Open ")));
    PopupMenu1->setDefaultAction(Open1);
    Add1 = PopupMenu1->addAction(Translate(QStringLiteral("Add")));
    Add1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Edit1 = PopupMenu1->addAction(Translate(QStringLiteral("Edit")));
    Edit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    delete1 = PopupMenu1->addAction(Translate(QStringLiteral("Delete")));
    delete1->setShortcut(QKeySequence(Qt::Key_Delete));
    PopupMenu1->addSeparator();
    // Checked means that completed items are shown, contrary to what the member's name suggests;
    // the code that hides them tests for unchecked.
    Hidedone1 = PopupMenu1->addAction(Translate(QStringLiteral("Show completed items")));
    Hidedone1->setCheckable(true);
    Hidedone1->setChecked(true);
    for (QAction *action : {Open1, Add1, Edit1, delete1}) {
        // The actions belong to the list, so their keys work only while the focus is there. Ctrl+A
        // and Delete keep their usual meaning in the directory field.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        vlist->addAction(action);
    }

    auto *choices = new QHBoxLayout;
    choices->addWidget(RadioGroup1, 2);
    choices->addWidget(RadioGroup2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Panel2, 1);
    buttons->addStretch(0);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vlist, 1);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(640, 420);

    // Read before the signals are connected, so that setting the stored choices sets off none of
    // the handlers below.
    readPlacement();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, [this](int id) {
        Panel2->setVisible(id == scDirectory);
        enableUpdate();
    });
    connect(RadioGroup2Items, &QButtonGroup::idClicked, this, [this] { enableUpdate(); });
    connect(DirectoryEdit1, &QLineEdit::textChanged, this, [this] { enableUpdate(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { enableUpdate(); });
    connect(browse, &QToolButton::clicked, this, [this] { chooseDirectory(); });
    connect(vlist->header(), &QHeaderView::sectionClicked, this, [this](int column) { vlistColumnClick(column); });
    // Queued: the tick's handling may take the entry out of the list.
    connect(vlist, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        // The tick box sits in column 0, so a change in another column cannot be a tick.
        if (column == 0)
            vlistClick();
    }, Qt::QueuedConnection);
    connect(vlist, &QTreeWidget::itemDoubleClicked, this, [this] { vlistDblClick(); });
    // The shortcuts work without the menu being opened, so the actions have to follow the
    // selection and not just the menu's request.
    connect(vlist, &QTreeWidget::itemSelectionChanged, this, [this] { PopupMenu1Popup(); });
    connect(vlist, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(vlist->viewport()->mapToGlobal(pos));
    });
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(Add1, &QAction::triggered, this, [this] { Add1Click(); });
    connect(Edit1, &QAction::triggered, this, [this] { Edit1Click(); });
    connect(delete1, &QAction::triggered, this, [this] { delete1Click(); });
    connect(Hidedone1, &QAction::triggered, this, [this] { Hidedone1Click(); });
    // No row is selected yet, so this switches off Open, Edit and Delete until there is one.
    PopupMenu1Popup();
}

Ttodoform::~Ttodoform() = default;

void Ttodoform::readPlacement()
{
    const TIniFile &ini = MainForm.Ini();
    const int scope = ini.ReadInteger(kSection, kScopeKey, scCurrentFile);
    // A stored number without a matching button gives null: a 7 in the settings falls back to the
    // current file instead of leaving the group without a choice.
    QAbstractButton *scopeButton = RadioGroup1Items->button(scope);
    (scopeButton ? scopeButton : RadioGroup1Items->button(scCurrentFile))->setChecked(true);
    QAbstractButton *projectButton = RadioGroup2Items->button(ini.ReadInteger(kSection, kProjectsKey, 0));
    (projectButton ? projectButton : RadioGroup2Items->button(0))->setChecked(true);
    CheckBox1->setChecked(ini.ReadBool(kSection, kSubfoldersKey, false));
    DirectoryEdit1->setText(ini.ReadString(kSection, kFolderKey, QString()));
    Hidedone1->setChecked(ini.ReadBool(kSection, kShowDoneKey, true));
    // Checking a button from code sends no idClicked, so the directory row has to be matched to
    // the choice here.
    Panel2->setVisible(RadioGroup1Items->checkedId() == scDirectory);
}

void Ttodoform::writePlacement()
{
    TIniFile &ini = MainForm.Ini();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    try {
        SaveWindowPlacement(ini, *this, kSection, QString());
        ini.WriteValues(kSection, {{kScopeKey, QString::number(RadioGroup1Items->checkedId())},
                                   {kProjectsKey, QString::number(RadioGroup2Items->checkedId())},
                                   {kSubfoldersKey, flag(CheckBox1->isChecked())},
                                   {kFolderKey, DirectoryEdit1->text()},
                                   {kShowDoneKey, flag(Hidedone1->isChecked())}});
    } catch (const EIniFileError &e) {
        // A failed write is reported on the status line and goes no further, so the window can
        // still be closed.
        MainForm.ShowStatusMessage(e.text);
    }
}

void Ttodoform::chooseDirectory()
{
    const QString folder = QFileDialog::getExistingDirectory(this, Translate(QStringLiteral("Please select a directory")),
                                                             DirectoryEdit1->text());
    // A cancelled dialog returns an empty string and leaves the field as it was. A new folder
    // enables the update button through textChanged.
    if (!folder.isEmpty())
        DirectoryEdit1->setText(folder);
}

Item *Ttodoform::ItemOf(const QTreeWidgetItem *entry) const
{
    return entry ? reinterpret_cast<Item *>(entry->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *Ttodoform::selectedEntry() const
{
    const QList<QTreeWidgetItem *> selected = vlist->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// A closed document is remembered as false just as an open one is as true, so neither is searched
// for twice before the cache is emptied. The answer can be out of date between paints; code that
// writes asks FindOpenDocument itself.
bool Ttodoform::originOpen(const QString &origin)
{
    auto found = OpenDocumentNames.constFind(origin);
    if (found == OpenDocumentNames.constEnd())
        found = OpenDocumentNames.insert(origin, FindOpenDocument(MainForm, origin) >= 0);
    return *found;
}

// The caption of the tree's first top-level row serves as the project's name. An empty tree gives
// an empty string, for which tdoFileName returns no file.
QString Ttodoform::currentProjectName() const
{
    const QTreeWidgetItem *root = MainForm.projecttree().topLevelItem(0);
    return root ? root->text(0) : QString();
}

QString Ttodoform::tdoFileName(const QString &project) const
{
    // A name that would leave the projects folder names no to-do file.
    if (project.isEmpty() || project.contains(u'/') || project.contains(QChar(0)) || project == u".." ||
        project == u".")
        return QString();
    // The project "shop" gives projects/shop.tdo below the configuration folder. ConfigDir has to
    // end with a slash, as none is put in between.
    return MainForm.ConfigDir() + QStringLiteral("projects/") + project + QStringLiteral(".tdo");
}

void Ttodoform::removeTodoTracks()
{
    for (int i = 0; i < MainForm.TabCount(); ++i) {
        TEditorEntry *entry = MainForm.TabEntry(i);
        if (!entry || !entry->Memo)
            continue;
        TSyntaxEditor &editor = *entry->Memo;
        editor.Lines().BeginUpdate();
        const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
        // Collected first and deleted afterwards: NextTrack steps on from the current track, so
        // deleting that one during the walk would take away the place to step from. Tracks with
        // other data are left alone.
        QList<int> tracks;
        for (int track = editor.FirstTrack(); track != 0;) {
            if (editor.GetTrackData(track) == kTodoTrackData)
                tracks << track;
            if (!editor.NextTrack(track))
                break;
        }
        for (const int track : tracks)
            editor.DeleteTrack(track);
    }
}

// Replaces whatever sm held, so a caller has to finish with one page before the next is loaded. On
// false the scan lists the page as skipped, while a write counts its comment as not found.
bool Ttodoform::loadIntoSm(const QString &fileName)
{
    // As the scratch editor loads: saved back in the encoding, BOM and line ends found.
    try {
        sm->SetSaveFormat(sfTEXT);
        sm->SetSelLineStyle(lsCRLF);
        // The load takes the file's most frequent line end as the save format.
        sm->LoadFromFile(fileName);
    } catch (const ESyntaxEditor &) {
        return false;
    }
    sm->SetModified(false);
    sm->SetSelStart(0);
    return true;
}

void Ttodoform::readTdoFile(const QString &fileName, QStringList &skipped)
{
    QStringList lines;
    QString error;
    if (!ReadTdoFile(fileName, lines, error)) {
        skipped << fileName;
        return;
    }
    const QString name = QFileInfo(fileName).fileName();
    // Cuts off the four characters of the extension: "shop.tdo" gives the origin "shop", from
    // which tdoFileName builds the path again when the item is written.
    const QString origin = name.left(name.size() - 4);
    // Lines that are no to-do comment are passed over without a message. The two -1 stand for no
    // track and no position; an item of a .tdo file is found again by its raw text.
    for (const QString &line : std::as_const(lines))
        if (auto item = ParseTodoComment(TrimBlanks(line), true, -1, -1, origin))
            TodoItems.push_back(std::make_unique<Item>(std::move(*item)));
}

// An open document is read from its editor, unsaved changes included, and its items get tracks. A
// closed page is judged by its bytes first and loaded into sm only if it may hold a to-do comment.
// The reader may be null; index is the name's place in the list the reader was built from.
void Ttodoform::scanDocument(const QString &name, const TTodoPageReader *reader, qsizetype index,
                             QStringList &skipped)
{
    const int tab = FindOpenDocument(MainForm, name);
    TEditorEntry *entry = tab >= 0 ? MainForm.TabEntry(tab) : nullptr;
    if (entry && entry->Memo) {
        TSyntaxEditor &editor = *entry->Memo;
        for (const TTodoHit &hit : ScanTodoComments(editor.Core().Text())) {
            // The track comes first because the parser is given its number. A comment that turns
            // out to be no to-do item loses its track again.
            const int track = editor.AddTrack(hit.Position, 1, kTodoTrackData);
            if (auto item = ParseTodoComment(hit.Raw, false, track, hit.Position, name))
                TodoItems.push_back(std::make_unique<Item>(std::move(*item)));
            else
                editor.DeleteTrack(track);
        }
        return;
    }
    switch (reader ? reader->Page(index) : TTodoPageReader::Large) {
    case TTodoPageReader::Unreadable:
        skipped << name;
        return;
    case TTodoPageReader::NoComment:
        return;
    case TTodoPageReader::MayHold:
        break;
    default: {
        // A large page, or one without a reader: read here. Most pages hold no
        // to-do comment: only those go into the editor.
        const TWholeFile page = ReadWholeFile(name, kDocumentReadLimit);
        if (!page.ok()) {
            skipped << name;
            return;
        }
        if (!PageMayHoldTodoComments(page.Bytes))
            return;
        break;
    }
    }
    if (!loadIntoSm(name)) {
        skipped << name;
        return;
    }
    // No track is made here, since sm is reused for the next page. The position takes its place:
    // Open1Click and writeClosedComment start from it later.
    for (const TTodoHit &hit : ScanTodoComments(sm->Core().Text()))
        if (auto item = ParseTodoComment(hit.Raw, false, -1, hit.Position, name))
            TodoItems.push_back(std::make_unique<Item>(std::move(*item)));
}

// Rebuilds the whole list: first the .tdo files, then the pages of the chosen scope. Files that
// cannot be read don't stop the run; they are gathered in skipped and named in one message at the
// end.
void Ttodoform::Button1Click()
{
    TWaitCursor wait;
    const int scope = RadioGroup1Items->checkedId();
    const QString folder = DirectoryEdit1->text();
    // Checked before anything is cleared, so a wrong directory leaves the old list standing.
    if (scope == scDirectory && (folder.isEmpty() || !QFileInfo(folder).isDir())) {
        message(Translate(QStringLiteral("The selected directory does not exist.")), mtError, mbOK);
        DirectoryEdit1->setFocus();
        return;
    }
    {
        const QSignalBlocker quiet(vlist);
        vlist->clear();
    }
    TodoItems.clear();
    // The old items' tracks mark nothing any more.
    removeTodoTracks();
    QStringList skipped;

    const QString projects = MainForm.ConfigDir() + QStringLiteral("projects/");
    QStringList tdoFiles;
    if (RadioGroup2Items->checkedId() == 0) {
        // An empty project tree or an unfit name gives no file, and the run goes on with the pages
        // alone.
        const QString current = tdoFileName(currentProjectName());
        if (!current.isEmpty())
            tdoFiles << current;
    } else {
        ListFolder(projects, [&](const TFolderEntry &entry) {
            if (entry.IsFile && entry.Name.endsWith(QLatin1StringView(".tdo"), Qt::CaseInsensitive))
                tdoFiles << projects + entry.Name;
        });
    }
    // A project may have no .tdo file yet. It is passed over here rather than reported as
    // unreadable.
    for (const QString &file : std::as_const(tdoFiles))
        if (QFileInfo::exists(file))
            readTdoFile(file, skipped);

    QStringList names;
    switch (scope) {
    case scCurrentFile:
        if (TEditorEntry *current = MainForm.CurrentEntry())
            names << current->FileName;
        break;
    case scOpenFiles:
        for (int i = 0; i < MainForm.TabCount(); ++i)
            if (TEditorEntry *entry = MainForm.TabEntry(i))
                names << entry->FileName;
        break;
    case scProjectFiles: {
        const TIniFile &ini = MainForm.Ini();
        CollectProjectFiles(MainForm.projecttree(), names, true,
                            [&ini](const QString &name) { return IsHtmlFile(ini, name); });
        break;
    }
    case scDirectory: {
        const TIniFile &ini = MainForm.Ini();
        // Put into lower case at once, so that the pattern taken out below is found however the
        // lists spell it.
        QString extensions = (ReadFileTypeList(ini, TFileTypeList::Html) + ReadFileTypeList(ini, TFileTypeList::Perl) +
                              ReadFileTypeList(ini, TFileTypeList::Javascript))
                                 .toLower();
        if (TopStyleSupport())
            extensions.remove(QLatin1StringView("*.css;"));
        TFolderLister lister;
        lister.ExtensionLists = {extensions};
        lister.Recursive = CheckBox1->isChecked();
        const TFolderListing listing = lister.List(folder);
        // Files without an extension are left out, even if a pattern let them through.
        for (const QString &file : listing.Files)
            if (!FileExtension(file).isEmpty())
                names << file;
        for (const QString &unreadable : listing.Unreadable)
            skipped << unreadable;
        break;
    }
    default:
        break;
    }
    {
        // The open documents' own texts are read from their editors.
        const bool closedPages = scope == scProjectFiles || scope == scDirectory;
        // The reader gets the whole list at once and is asked by index, so names must not change
        // between here and the end of the loop.
        const std::unique_ptr<const TTodoPageReader> reader(closedPages ? new TTodoPageReader(names) : nullptr);
        for (qsizetype i = 0; i < names.size(); ++i)
            scanDocument(names[i], reader.get(), i, skipped);
    }

    FillList();
    // The list now matches the choices. A changed choice, a comment that can't be found or leaving
    // the window switches the button on again.
    Button1->setEnabled(false);
    Filled = true;
    // Shown last, so the list is already complete behind the box and Filled is set whatever the
    // user does next.
    if (!skipped.isEmpty())
        message(Translate(QStringLiteral("These files could not be read and were left out:")) + QStringLiteral("\n") +
                    skipped.join(u'\n'),
                mtWarning, mbOK);
}

// The record has to outlive the row, which keeps its address. Callers block the list's signals,
// since setting the flags and the address would otherwise raise itemChanged and queue a needless
// vlistClick.
QTreeWidgetItem *Ttodoform::addEntry(Item &item)
{
    auto *entry = new QTreeWidgetItem(vlist);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    entry->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&item)));
    UpdateListEntry(entry, item);
    return entry;
}

// Makes the rows anew from the records without reading a file. Pointers to old rows are void
// afterwards, while the records stay where they are.
void Ttodoform::FillList()
{
    const QSignalBlocker quiet(vlist);
    vlist->setUpdatesEnabled(false);
    vlist->clear();
    // Counted over the records and not the rows: with 10 items, of which 4 are done and hidden,
    // the status shows 10 items and 6 pending.
    int pending = 0;
    for (const auto &item : TodoItems) {
        if (!item->Done)
            ++pending;
        if (item->Done && !Hidedone1->isChecked())
            continue;
        addEntry(*item);
    }
    UpdateStatus(int(TodoItems.size()), pending);
    // Sorted while drawing is still off, so the rows don't appear in the order of the scan first.
    SortList();
    vlist->setUpdatesEnabled(true);
}

void Ttodoform::UpdateListEntry(QTreeWidgetItem *entry, const Item &item)
{
    // Without the block, setting the tick box here would look like a tick by the user.
    const QSignalBlocker quiet(vlist);
    entry->setText(0, item.Text);
    // Priority 0 is shown as an empty cell, which priorityOf reads back as 0.
    entry->setText(1, item.Priority ? QString::number(item.Priority) : QString());
    entry->setText(2, item.Origin);
    entry->setText(3, item.Owner);
    entry->setText(4, item.Category);
    entry->setCheckState(0, item.Done ? Qt::Checked : Qt::Unchecked);
}

void Ttodoform::UpdateStatus(int records, int pending)
{
    QString first = QString::number(records) + Translate(QStringLiteral(" items"));
    if (!Hidedone1->isChecked())
        first += QStringLiteral(" ") + Translate(QStringLiteral("(Done items hidden)"));
    StatusBar1->SetPanelText(0, first);
    StatusBar1->SetPanelText(1, QString::number(pending) + Translate(QStringLiteral(" items pending")));
}

void Ttodoform::UpdateStatus()
{
    int pending = 0;
    for (int i = 0; i < vlist->topLevelItemCount(); ++i)
        if (vlist->topLevelItem(i)->checkState(0) != Qt::Checked)
            ++pending;
    UpdateStatus(vlist->topLevelItemCount(), pending);
}

// Sorting remembers the clicked column, so a call after an edit or an addition puts the row where
// the user's chosen order wants it.
void Ttodoform::SortList()
{
    const QSignalBlocker quiet(vlist);
    Sorting.Sort(*vlist, compareEntries);
}

void Ttodoform::vlistColumnClick(int column)
{
    Sorting.ColumnClick(column);
    SortList();
}

// The call arrives queued and without the row, so the ticked rows are found by comparing each box
// with its record. Where both agree there is nothing to do, which makes a second queued call for
// the same tick harmless.
void Ttodoform::vlistClick()
{
    bool handled = false;
    // Runs from the last row up because a row may be deleted on the way: the rows that then move
    // up have been visited already.
    for (int i = vlist->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *entry = vlist->topLevelItem(i);
        Item *item = ItemOf(entry);
        const bool ticked = entry->checkState(0) == Qt::Checked;
        if (!item || ticked == item->Done)
            continue;
        handled = true;
        // The box shows the item as it stands until the write is done, so a tick
        // the write refuses never shows, even under its message.
        Item wanted = *item;
        wanted.Done = ticked;
        {
            const QSignalBlocker quiet(vlist);
            entry->setCheckState(0, item->Done ? Qt::Checked : Qt::Unchecked);
        }
        vlist->viewport()->update();
        if (!WriteTodoItem(wanted, false))
            continue;
        *item = wanted;
        {
            const QSignalBlocker quiet(vlist);
            entry->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        }
        if (ticked && !Hidedone1->isChecked()) {
            delete entry;
        } else {
            vlist->viewport()->update();
        }
    }
    if (handled)
        UpdateStatus();
}

void Ttodoform::vlistDblClick()
{
    const Item *item = ItemOf(selectedEntry());
    if (!item)
        return;
    // An item of a .tdo file has no page to jump to, so a double click edits it instead.
    if (item->FromTdo)
        Edit1Click();
    else
        Open1Click();
}

// Runs on each change of the selection and before the menu opens. Add is not touched, since it
// needs no selected row.
void Ttodoform::PopupMenu1Popup()
{
    const Item *item = ItemOf(selectedEntry());
    Open1->setVisible(item && !item->FromTdo);
    Open1->setEnabled(item && !item->FromTdo);
    Edit1->setEnabled(item != nullptr);
    delete1->setEnabled(item != nullptr);
}

void Ttodoform::enableUpdate()
{
    Button1->setEnabled(true);
}

int Ttodoform::message(const QString &text, int dialogType, int buttons)
{
    // The window may be closed, and so destroyed, while the box is up. The guarded pointer is
    // tested before a member is used again; the answer is a local and can be returned either way.
    const QPointer<Ttodoform> self(this);
    const int answer = MainForm.MessageDlg(text, dialogType, buttons);
    // The box gives the keys back to whichever window the manager picks: the list keeps them.
    if (self && isVisible())
        activateWindow();
    return answer;
}

void Ttodoform::locateFailed()
{
    message(cantLocateItem(), mtError, mbOK);
    // The item is no longer where the list says, so a new scan is made available.
    enableUpdate();
}

// Ticks, edits, additions and deletions all pass through here. The new text is built from the
// item's present fields, while Raw still holds the old text by which the comment or line is found.
// Raw is replaced only after a successful write. A caller that changes a record's fields in place
// has to put them back on false, as Edit1Click does.
bool Ttodoform::WriteTodoItem(Item &item, bool deleting)
{
    const QString newText = deleting ? QString() : TodoCommentOf(item);
    TWrite result = TWrite::NotFound;
    if (item.FromTdo) {
        result = writeFileItem(item, newText);
    } else {
        const int tab = FindOpenDocument(MainForm, item.Origin);
        TEditorEntry *entry = tab >= 0 ? MainForm.TabEntry(tab) : nullptr;
        result = entry && entry->Memo ? writeOpenComment(*entry, item, newText) : writeClosedComment(item, newText);
    }
    // A refused write has already been explained where it was refused, or the user declined it, so
    // only the missing item gets its message here.
    if (result == TWrite::NotFound)
        locateFailed();
    return result == TWrite::Written;
}

Ttodoform::TWrite Ttodoform::writeFileItem(Item &item, const QString &newText)
{
    const QString fileName = tdoFileName(item.Origin);
    if (fileName.isEmpty())
        return TWrite::NotFound;
    QStringList lines;
    QString error;
    if (!ReadTdoFile(fileName, lines, error)) {
        message(error, mtError, mbOK);
        return TWrite::Refused;
    }
    // The file has just been read afresh, so the change is applied to its lines as they are now
    // and not as they were at the scan.
    const std::optional<QStringList> changed = ReplaceTdoLine(lines, item.Raw, newText);
    if (!changed)
        return TWrite::NotFound;
    // The folder may not exist before the first item is written. If it cannot be made, the write
    // below fails and reports it.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    if (!WriteTdoFile(fileName, *changed, error)) {
        message(TranslateFormat(QStringLiteral("Unable to write to %s"), {error}), mtError, mbOK);
        return TWrite::Refused;
    }
    item.Raw = newText;
    return TWrite::Written;
}

Ttodoform::TWrite Ttodoform::writeClosedComment(Item &item, const QString &newText)
{
    if (!loadIntoSm(item.Origin))
        return TWrite::NotFound;
    // The page may have changed since the scan, so the comment is searched for and not assumed.
    // Starting at the scanned position keeps an equal comment further up, which is another item,
    // from being taken.
    const qsizetype found = FindNoCase(sm->Core().Text(), item.Raw, item.Position);
    if (found < 0)
        return TWrite::NotFound;
    sm->SetSelection(found, found + item.Raw.size());
    sm->SetSelText(newText);
    // Two levels, because the second save happens inside the inner handler: an error it throws
    // leaves that handler and is caught by the outer one.
    try {
        try {
            sm->SaveToFile(item.Origin);
        } catch (const EUnencodableText &) {
            const int answer = message(
                TranslateFormat(QStringLiteral("The file \"%s\" cannot hold the changed comment in its encoding. "
                                               "Save it as UTF-8?"),
                                {item.Origin}),
                mtConfirmation, mbYesNo);
            // On any other answer the file stays as it was. Only sm holds the changed text, and
            // the next load replaces that.
            if (answer != mrYes)
                return TWrite::Refused;
            sm->FileIO().Encoding = TextEncoding::Utf8;
            sm->FileIO().Bom = false;
            sm->SaveToFile(item.Origin);
        }
    } catch (const ESyntaxEditor &e) {
        message(e.Message(), mtError, mbOK);
        return TWrite::Refused;
    }
    item.Raw = newText;
    return TWrite::Written;
}

// Changes the text in the editor only; the file on disk is not written here.
Ttodoform::TWrite Ttodoform::writeOpenComment(TEditorEntry &entry, Item &item, const QString &newText)
{
    TSyntaxEditor &editor = *entry.Memo;
    if (editor.ReadOnly) {
        message(TranslateFormat(QStringLiteral("\"%s\" is read-only: its to-do comment was not changed."),
                                {entry.FileName}),
                mtError, mbOK);
        return TWrite::Refused;
    }
    // Only the comment at the item's own track: a later copy of it is another item.
    if (item.Track <= 0 || !editor.IsTrack(item.Track) || editor.GetTrackData(item.Track) != kTodoTrackData)
        return TWrite::NotFound;
    const qint64 start = editor.GetTrackStart(item.Track);
    // The track tells where to look, and the old raw text has to stand there still. A comment
    // changed by hand since the scan is therefore not overwritten.
    if (!CommentAt(editor.Core().Text(), start, item.Raw))
        return TWrite::NotFound;
    // The user's selection is kept as plain offsets and cut to the new length on the way out: a
    // caret at 500 in a text shortened to 480 ends at 480.
    const qint64 anchor = editor.Core().SelAnchor(), caret = editor.Core().SelCaret();
    editor.Lines().BeginUpdate();
    // Runs on every way out, also if the replacement throws, so the update begun above is ended
    // again.
    const TScopeExit restore([&editor, anchor, caret] {
        const qint64 length = editor.GetTextLength();
        editor.SetSelection(std::min(anchor, length), std::min(caret, length));
        editor.Lines().EndUpdate();
    });
    editor.SetSelection(start, start + item.Raw.size());
    editor.SetSelText(newText);
    // Replacing the text may take the track with it. A new one at the same start lets the next
    // write find the comment; a deleted comment needs none.
    if (!newText.isEmpty() && !editor.IsTrack(item.Track))
        item.Track = editor.AddTrack(start, 1, kTodoTrackData);
    item.Raw = newText;
    return TWrite::Written;
}

void Ttodoform::Open1Click()
{
    Item *item = ItemOf(selectedEntry());
    if (!item || item->FromTdo)
        return;
    if (!QFileInfo(item->Origin).isFile()) {
        message(Translate(QStringLiteral("Can't locate this file. Update the list!")), mtError, mbOK);
        enableUpdate();
        return;
    }
    int tab = FindOpenDocument(MainForm, item->Origin);
    if (tab < 0) {
        OpenFile(MainForm, GetLongFileName(item->Origin), false, false, false);
        // Asked again because opening may not have produced a tab. In that case the method ends
        // below without touching the item.
        tab = FindOpenDocument(MainForm, item->Origin);
    }
    // The page may have just been opened, and a repaint takes the grey off its rows.
    vlist->viewport()->update();
    TEditorEntry *entry = tab >= 0 ? MainForm.TabEntry(tab) : nullptr;
    if (!entry || !entry->Memo)
        return;
    TSyntaxEditor &editor = *entry->Memo;
    // An item scanned from a closed page has no track, and a page closed and opened again has a
    // new editor that may not know the old number. Such an item gets a track at its scanned
    // position, held within the text: position 900 in a text of 700 characters gives 700.
    // writeOpenComment depends on this track later.
    if (item->Track <= 0 || !editor.IsTrack(item->Track) || editor.GetTrackData(item->Track) != kTodoTrackData)
        item->Track = editor.AddTrack(std::min<qint64>(std::max<qint64>(item->Position, 0), editor.GetTextLength()),
                                      1, kTodoTrackData);
    editor.SetSelStart(editor.GetTrackStart(item->Track));
    QWidget &window = MainForm.MainWindow();
    // Keys go to the active window, so the main window comes forward before the editor takes the
    // focus.
    window.activateWindow();
    editor.setFocus();
}

void Ttodoform::Edit1Click()
{
    QTreeWidgetItem *entry = selectedEntry();
    Item *item = ItemOf(entry);
    if (!item)
        return;
    // The offered names come from the rows, so hidden items add none. The test for duplicates
    // minds case: "Web" and "web" are both offered, and the sorting puts them side by side.
    QStringList owners, categories;
    for (int i = 0; i < vlist->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = vlist->topLevelItem(i);
        if (!row->text(3).isEmpty() && !owners.contains(row->text(3)))
            owners << row->text(3);
        if (!row->text(4).isEmpty() && !categories.contains(row->text(4)))
            categories << row->text(4);
    }
    owners.sort(Qt::CaseInsensitive);
    categories.sort(Qt::CaseInsensitive);
    Ttodoeditform dialog(this, [this](const QString &text, int type, int buttons) {
        return MainForm.MessageDlg(text, type, buttons);
    });
    dialog.setWindowTitle(Translate(QStringLiteral("Edit to-do item")));
    dialog.ownerfield->addItems(owners);
    dialog.category->addItems(categories);
    dialog.CheckBox1->setVisible(true);
    // Comes after the lists are filled, because adding names to an empty combo box makes the first
    // one current and would replace the item's own owner and category.
    dialog.LoadFields(TodoFields(*item));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // WriteTodoItem takes the new text from the record itself, so the record is changed before the
    // write and this copy is what a failure goes back to.
    const Item before = *item;
    const TTodoItem fields = dialog.Fields();
    item->Text = fields.Text;
    // The spin box keeps to the same range; the clamp also makes the narrowing exact, as a -1
    // would turn into 65535.
    item->Priority = quint16(std::clamp(fields.Priority, 0, 9));
    item->Owner = fields.Owner;
    item->Category = fields.Category;
    item->Done = fields.Done;
    if (!WriteTodoItem(*item, false)) {
        // The record keeps what the document still holds, as the entry does.
        *item = before;
        return;
    }
    // As with a tick, only the row goes and the record remains.
    if (item->Done && !Hidedone1->isChecked())
        delete entry;
    else
        UpdateListEntry(entry, *item);
    SortList();
    UpdateStatus();
}

void Ttodoform::Add1Click()
{
    Ttodoeditform dialog(this, [this](const QString &text, int type, int buttons) {
        return MainForm.MessageDlg(text, type, buttons);
    });
    dialog.setWindowTitle(Translate(QStringLiteral("Add to-do item")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TTodoItem fields = dialog.Fields();
    auto item = std::make_unique<Item>();
    // A new item goes to the current project's .tdo file, not into a page. Raw is left empty,
    // since there is no old line to replace, and the write fills it.
    item->Origin = currentProjectName();
    item->FromTdo = true;
    item->Text = fields.Text;
    item->Priority = quint16(std::clamp(fields.Priority, 0, 9));
    item->Owner = fields.Owner;
    item->Category = fields.Category;
    // Nothing has to be undone after a failure: the record is not in the list yet and is freed
    // with its pointer.
    if (!WriteTodoItem(*item, false))
        return;
    {
        const QSignalBlocker quiet(vlist);
        addEntry(*item);
    }
    TodoItems.push_back(std::move(item));
    SortList();
    UpdateStatus();
}

void Ttodoform::delete1Click()
{
    QTreeWidgetItem *entry = selectedEntry();
    Item *item = ItemOf(entry);
    if (!item || !WriteTodoItem(*item, true))
        return;
    // The row goes before its record. Removing it can change the selection, and the handler for
    // that reads a record through the selected row.
    delete entry;
    std::erase_if(TodoItems, [item](const std::unique_ptr<Item> &record) { return record.get() == item; });
    UpdateStatus();
}

void Ttodoform::Hidedone1Click()
{
    // The records of hidden items are still there, so new rows are enough and no file is read.
    FillList();
}

void Ttodoform::closeEvent(QCloseEvent *event)
{
    writePlacement();
    removeTodoTracks();
    // Accepted here and not passed to QDialog, whose closeEvent would call reject and so close()
    // again.
    event->accept();
}

// Esc arrives here. Sending it through close() gives it the same way as the Close button, so
// closeEvent stores the choices and removes the tracks.
void Ttodoform::reject()
{
    close();
}

void Ttodoform::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Leaving the window may change what the list shows: offer the update again.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        enableUpdate();
}

TTodoTools::TTodoTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}

TTodoTools::~TTodoTools()
{
    // A window the user has closed already leaves a null pointer here, and deleting null does
    // nothing.
    delete FWindow.data();
}

bool TTodoTools::EditTodoItem(const QString &caption, TTodoItem &item)
{
    Ttodoeditform dialog(&FMainForm.MainWindow(), [this](const QString &text, int type, int buttons) {
        return FMainForm.MessageDlg(text, type, buttons);
    });
    dialog.setWindowTitle(caption);
    // The caller's item is written only after the dialog was accepted; on false it keeps its
    // values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    item = dialog.Fields();
    item.Done = false;
    return true;
}

QWidget *TTodoTools::CreateTodoList()
{
    // There is one window at a time, so an older one goes first. The new one is returned unfilled
    // and not yet shown; the first RefreshTodoList after that runs the scan.
    delete FWindow.data();
    QWidget *owner = &FMainForm.MainWindow();
    FWindow = new Ttodoform(FMainForm, owner);
    RestoreWindowPlacement(FMainForm.Ini(), *FWindow, kSection, QString(), FWindow->size(), owner);
    return FWindow;
}

// Scans until one run has completed, so a run stopped by a wrong directory is tried again on the
// next call. After that it only repaints, which brings the grey of open and closed pages up to
// date; new comments wait for the update button.
void TTodoTools::RefreshTodoList()
{
    if (!FWindow)
        return;
    if (!FWindow->Filled)
        FWindow->Button1Click();
    else
        FWindow->vlist->viewport()->update();
}

} // namespace orv
