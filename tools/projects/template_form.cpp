/*
 * Runs one dialog in two modes chosen by Tag: picking a template for a new document, or switching,
 * creating and deleting projects. The first show fills the list on the left, and selecting an
 * entry fills the list on the right with the template's lines or the project's files. Parsed
 * projects are kept in FListings, which listProjects empties, so the sizes, times and file lists
 * come from one read. The settings hold the default template and the active project, and they are
 * written only after the matching file has passed its checks. Switching projects saves the current
 * tree before the new one is loaded into it.
 */
#include "tools/projects/template_form.h"

#include "platform/delphi_format.h"
#include "platform/file_open_error.h"
#include "platform/file_replacement.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "shell/common/css_editor_bridge.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/indented_lines.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/scope_guards.h"
#include "shell/common/shell_context.h"
#include "shell/common/site_tools_services.h"
#include "shell/common/sortable_list.h"
#include "shell/common/stored_project_name.h"
#include "tools/projects/backup_log.h"

#include "editor/control/syntax_editor.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kLastProject = QStringLiteral("Lastproject");

// Today, with the time of midnight that the short date leaves out.
QString todayText()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" 00:00:00");
}

// Spaces and tabs count as one each, so a tab followed by a space is an indent of 2.
int indentOf(const QString &line)
{
    int n = 0;
    while (n < line.size() && (line[n] == u' ' || line[n] == u'\t'))
        ++n;
    return n;
}

// Compares whole masks without regard to case. With "*.htm;*.html" the suffix "HTM" becomes
// "*.htm" and is found, while "ht" is not.
bool extensionListed(const QString &list, const QString &suffix)
{
    const QString wanted = QStringLiteral("*.") + suffix.toLower();
    const QStringList entries = list.toLower().split(u';', Qt::SkipEmptyParts);
    return entries.contains(wanted);
}

// A project's name becomes a file name, so newProject refuses names holding one of these.
const QString kRefusedCharacters = QStringLiteral("\\/:*?\"<>|");

} // namespace

QString WorkingTimeText(quint32 ticks)
{
    // 360 ticks make an hour and 6 a minute. For example, 4000 ticks are 11 hours with 40 left
    // over, and 40 / 6 is 6, which gives "11:06 h".
    return Format(QStringLiteral("%d:%2.2d h"), {ticks / 360, (ticks % 360) / 6});
}

Ttemplateform::Ttemplateform(TShellContext &mainForm, int tag, QWidget *parent)
    : QDialog(parent), Tag(tag), MainForm(mainForm)
{
    const bool projects = tag == TagProjects;
    setWindowTitle(Translate(projects ? QStringLiteral("Change active project")
                                      : QStringLiteral("New document from template")));
    Label1 = new QLabel(Translate(projects ? QStringLiteral("Available projects")
                                           : QStringLiteral("Available templates:")), this);
    Label2 = new QLabel(Translate(QStringLiteral("Contents:")), this);
    templates = new QTreeWidget(this);
    templates->setRootIsDecorated(false);
    templates->setSelectionMode(QAbstractItemView::SingleSelection);
    templates->setSelectionBehavior(QAbstractItemView::SelectRows);
    templates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    templates->setAllColumnsShowFocus(true);
    if (projects) {
        templates->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("Count")),
                                    Translate(QStringLiteral("Modified")), Translate(QStringLiteral("Edit time"))});
        templates->setColumnWidth(0, 80);
        templates->setColumnWidth(3, 60);
    } else {
        templates->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("Size")),
                                    Translate(QStringLiteral("Modified"))});
        templates->setColumnWidth(0, 110);
        templates->setColumnWidth(2, 68);
    }
    // Entries stay in the name order that sortEntries gives them, so clicks on the header have no
    // use here.
    templates->header()->setSectionsClickable(false);
    ListBox1 = new QListWidget(this);
    // Several files can be selected because switchProject opens the selected ones.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    Button1 = new QPushButton(Translate(QStringLiteral("Ok")), this);
    Button2 = new QPushButton(Translate(projects ? QStringLiteral("Close") : QStringLiteral("Cancel")), this);
    Button3 = new QPushButton(Translate(projects ? QStringLiteral("New project")
                                                 : QStringLiteral("Set selected to default")), this);
    Button4 = new QPushButton(Translate(QStringLiteral("Delete selected")), this);
    Button1->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(templates, 1, 0);
    grid->addWidget(ListBox1, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(projects ? 560 : 600, 380);

    connect(templates, &QTreeWidget::itemSelectionChanged, this, &Ttemplateform::templatesSelectItem);
    // Button1Click closes the dialog when nothing is selected, so a double click has to be checked
    // for a selection first.
    connect(templates, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!templates->selectedItems().isEmpty())
            Button1Click();
    });
    connect(Button1, &QPushButton::clicked, this, &Ttemplateform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &Ttemplateform::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Ttemplateform::Button4Click);

    // nullopt stands for a cancel, which differs from confirming an empty text. The argument fills
    // the input field, so newProject can offer a refused name again for correction.
    OnAskName = [this](const QString &typed) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, Translate(QStringLiteral("New project")),
                                                   Translate(QStringLiteral("Filename for new project:")),
                                                   QLineEdit::Normal, typed, &ok);
        if (!ok)
            return std::nullopt;
        return name;
    };
    // With the list still empty, this puts the buttons that need a selection into their disabled
    // state.
    templatesSelectItem();
}

// Meant for the projects mode, since column 3 exists only there. The texts are set as they come,
// without translation, and replace those from the constructor, so the call belongs before exec.
void Ttemplateform::ApplySetup(const TProjectChooserSetup &setup)
{
    setWindowTitle(setup.Caption);
    Label1->setText(setup.Label);
    Button1->setText(setup.LoadButton);
    Button2->setText(setup.CloseButton);
    Button3->setText(setup.NewProjectButton);
    templates->headerItem()->setText(1, setup.CountColumn);
    templates->headerItem()->setText(3, setup.EditTimeColumn);
    templates->setColumnWidth(0, setup.FirstColumnWidth);
    templates->setColumnWidth(3, setup.EditTimeColumnWidth);
}

void Ttemplateform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event can come more than once, for example after the window was minimised. The flag
    // keeps a later one from moving the window and from listing again, which would lose the
    // selection.
    if (FListed)
        return;
    FListed = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place = frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    FormShow();
}

// The trailing slash lets callers append a file name directly; projectFolder keeps the same rule.
QString Ttemplateform::templateFolder() const
{
    return MainForm.ConfigDir() + QStringLiteral("template/");
}

QString Ttemplateform::projectFolder() const
{
    return MainForm.ConfigDir() + QStringLiteral("projects/");
}

QString Ttemplateform::selectedName() const
{
    const QList<QTreeWidgetItem *> selected = templates->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

QString Ttemplateform::activeProject() const
{
    // Until a project has been stored in the settings, "project1" counts as the active one.
    return MainForm.Ini().ReadString(kGeneral, kLastProject, QStringLiteral("project1"));
}

// The comparison ignores the column it is given and looks at names without regard to case.
void Ttemplateform::sortEntries()
{
    TSortableList order(0);
    order.Sort(*templates, [](const QTreeWidgetItem *a, const QTreeWidgetItem *b, int) {
        return CompareTextNoCase(a->text(0), b->text(0));
    });
    templates->header()->setSortIndicatorShown(false);
}

// Accepts null, which leaves nothing selected. The last call is made directly because no signal
// comes when the selection does not change, for instance from none to none, and the right list and
// buttons must still be brought up to date.
void Ttemplateform::selectEntry(QTreeWidgetItem *entry)
{
    templates->clearSelection();
    if (entry) {
        templates->setCurrentItem(entry);
        entry->setSelected(true);
    }
    templatesSelectItem();
}

void Ttemplateform::FormShow()
{
    if (Tag == TagProjects)
        listProjects();
    else
        listTemplates();
}

// Marks one entry and unmarks the others; null unmarks the whole list. The icon is for the user,
// and the role is what Button4Click reads to learn whether it deletes the default.
void Ttemplateform::markDefault(QTreeWidgetItem *entry)
{
    const QIcon marker = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int i = 0; i < templates->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = templates->topLevelItem(i);
        const bool isDefault = item == entry;
        item->setData(0, kDefaultTemplateRole, isDefault);
        item->setIcon(0, isDefault ? marker : QIcon());
    }
}

void Ttemplateform::listTemplates()
{
    templates->clear();
    ListBox1->clear();
    const TIniFile &ini = MainForm.Ini();
    const QString types = StyleSheetScanMasks(ReadFileTypeList(ini, TFileTypeList::Html) +
                                              ReadFileTypeList(ini, TFileTypeList::Perl) +
                                              ReadFileTypeList(ini, TFileTypeList::Javascript));
    // Without a stored setting, Default.htm in the template folder counts as the default, and it
    // is marked if it is there.
    const QString defaultTemplate =
        ini.ReadString(QStringLiteral("Templates"), QStringLiteral("0"), templateFolder() + QStringLiteral("Default.htm"));
    const QString today = todayText();
    QTreeWidgetItem *marked = nullptr;
    const QFileInfoList files =
        QDir(templateFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &file : files) {
        const QString suffix = file.suffix();
        if (suffix.isEmpty() || !extensionListed(types, suffix))
            continue;
        auto *item = new QTreeWidgetItem(templates);
        item->setText(0, file.fileName());
        // Whole kilobytes plus one, so an empty file shows "1 KB" and one of 1024 bytes shows "2
        // KB".
        item->setText(1, QString::number(file.size() / 1024 + 1) + QStringLiteral(" KB"));
        item->setText(2, today);
        // The setting holds a full path as written: it is compared exactly.
        if (templateFolder() + file.fileName() == defaultTemplate)
            marked = item;
    }
    sortEntries();
    markDefault(marked);
    // In an empty folder this is null, which selectEntry takes as "select nothing".
    selectEntry(templates->topLevelItem(0));
}

// Yields the working time and the file entries of a project, or nullopt when the file cannot be
// read. The reason goes to error, which may be null if the caller does not want it.
std::optional<TProjectListing> ReadProjectListing(const QString &path, QString *error)
{
    const TWholeFile file = ReadWholeFile(path, kOwnFileReadLimit);
    if (!file.ok()) {
        if (error)
            *error = file.Error;
        return std::nullopt;
    }
    const QStringList lines = SplitFileLines(file.Bytes);
    TProjectListing listing;
    // Read as the load reads it: a first line whose text before ";" is no
    // number is a bare name that holds a ";", with no working time yet.
    if (!lines.isEmpty())
        listing.Counter = SplitProjectRootText(lines.first()).Ticks;
    // File entries are the lines two levels deep; the root and the groups are not.
    // One stat per entry finds the ones that name a file listed already.
    // The first line is the project's name, whatever blanks it begins with.
    QSet<QString> seen;
    for (const QString &line : lines.mid(1)) {
        // A group line such as "\tPages" has indent 1 and is passed over, while "\t\t/a/b.htm" has
        // 2 and gives the entry "/a/b.htm". A deeper line is passed over as well.
        if (indentOf(line) != 2)
            continue;
        const QString entry = line.mid(2);
        if (entry.isEmpty())
            continue;
        // The first spelling of a file is kept, and later ones with the same key are dropped, so
        // the count covers distinct files.
        if (const QString key = SameFileKey(entry); !seen.contains(key)) {
            seen.insert(key);
            listing.Entries << entry;
        }
    }
    // Names that differ only in case compare as equal, and the stable sort leaves those in the
    // order of the project file.
    std::stable_sort(listing.Entries.begin(), listing.Entries.end(),
                     [](const QString &a, const QString &b) { return CompareTextNoCase(a, b) < 0; });
    return listing;
}

// Reads a project once and answers later calls from FListings. A failed read is not remembered, so
// the next call tries the file again. The pointer leads into FListings and must not be kept past
// the clear in listProjects.
const TProjectListing *Ttemplateform::projectListing(const QString &name, QString *error)
{
    if (const auto known = FListings.constFind(name); known != FListings.cend())
        return &*known;
    std::optional<TProjectListing> listing = ReadProjectListing(projectFolder() + name + QStringLiteral(".dat"), error);
    if (!listing)
        return nullptr;
    return &*FListings.insert(name, std::move(*listing));
}

// With clearAfter set, the visible list is left untouched and only the number is wanted: the
// working time in ticks if wantCounter is set, else the count of files. On failure the list keeps
// what it had, and the result is nullopt.
std::optional<quint32> Ttemplateform::loadprojectfilestolistbox(const QString &name, bool clearAfter,
                                                                bool wantCounter, QString *error)
{
    const TProjectListing *listing = projectListing(name, error);
    if (!listing)
        return std::nullopt;
    if (!clearAfter) {
        ListBox1->clear();
        ListBox1->addItems(listing->Entries);
    }
    return wantCounter ? listing->Counter : quint32(listing->Entries.size());
}

void Ttemplateform::listProjects()
{
    templates->clear();
    ListBox1->clear();
    // Dropping the parsed projects forces a new read, so changes to the files on disk show up in
    // the new list.
    FListings.clear();
    const QString active = activeProject();
    const QString today = todayText();
    QStringList problems;
    const QFileInfoList files = QDir(projectFolder())
                                    .entryInfoList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden | QDir::System,
                                                   QDir::NoSort);
    QTreeWidgetItem *activeEntry = nullptr;
    for (const QFileInfo &file : files) {
        // Cuts off the four characters of ".dat", so "site.dat" is listed as "site". The extension
        // is added again wherever a path is built.
        const QString name = file.fileName().chopped(4);
        auto *item = new QTreeWidgetItem(templates);
        item->setText(0, name);
        item->setText(2, today);
        QString error;
        if (const TProjectListing *listing = projectListing(name, &error)) {
            item->setText(1, QString::number(listing->Entries.size()));
            // The active project's time runs in the main window's timer, and its file holds the
            // value of the last save, so the timer is asked for that one.
            item->setText(3, WorkingTimeText(name == active ? MainForm.ProjectTimerTicks() : listing->Counter));
        } else {
            // An unreadable project keeps its row, with count and time left blank, so it can still
            // be selected and deleted. The reasons are gathered and shown in one message after the
            // list is complete.
            problems << error;
        }
        if (name == active)
            activeEntry = item;
    }
    sortEntries();
    // If no file belongs to the active project, this is null and nothing is selected.
    selectEntry(activeEntry);
    if (!problems.isEmpty())
        MainForm.MessageDlg(problems.join(u'\n'), mtError, mbOK);
}

void Ttemplateform::templatesSelectItem()
{
    const QList<QTreeWidgetItem *> selected = templates->selectedItems();
    const bool any = !selected.isEmpty();
    Button4->setEnabled(any);
    // In the projects mode this button creates a new project and needs no selection, so it is left
    // enabled.
    if (Tag == TagTemplates)
        Button3->setEnabled(any);
    ListBox1->clear();
    if (!any)
        return;
    if (Tag == TagProjects) {
        // No error text is asked for, so a project that cannot be read simply shows an empty file
        // list.
        loadprojectfilestolistbox(selected.first()->text(0), false, false);
        return;
    }
    const QString path = templateFolder() + selected.first()->text(0);
    if (!QFileInfo::exists(path))
        return;
    const TWholeFile file = ReadWholeFile(path, kOwnFileReadLimit);
    if (file.ok())
        ListBox1->addItems(SplitFileLines(file.Bytes));
}

void Ttemplateform::Button1Click()
{
    const QString name = selectedName();
    // With nothing selected, Ok just closes the dialog and changes nothing.
    if (templates->selectedItems().isEmpty()) {
        accept();
        return;
    }
    if (Tag == TagProjects) {
        switchProject();
        return;
    }
    const QString path = templateFolder() + name;
    // Gone since it was listed: a new document would start empty instead.
    if (!QFileInfo::exists(path)) {
        MainForm.MessageDlg(EFOpenError(path, Translate(QStringLiteral("It no longer exists."))).text, mtError, mbOK);
        return;
    }
    // A pipe or device is refused here, before an untitled number is taken; the
    // window stays open for another choice, as for a deleted template.
    if (const QString problem = WholeFileProblem(path, kDocumentReadLimit); !problem.isEmpty()) {
        MainForm.MessageDlg(problem, mtError, mbOK);
        return;
    }
    const QString untitled = MainForm.NewUntitledName();
    TEditorEntry *entry = MainForm.CreateDocumentTab(untitled, path, GetFileType(MainForm.Ini(), path), false, false);
    // If no tab was created, the dialog stays open for another choice.
    if (!entry)
        return;
    if (entry->Memo)
        entry->Memo->setFocus();
    accept();
}

// Asks its questions first, so a cancel leaves everything as it was and the dialog open. Then it
// saves the current tree, checks and loads the chosen project, stores it as active and finally
// opens the files.
void Ttemplateform::switchProject()
{
    const QString chosen = selectedName();
    // The chosen project is already loaded, so nothing is saved or loaded again.
    if (chosen == activeProject()) {
        accept();
        return;
    }
    QStringList files;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            files << ListBox1->item(i)->text();
    // Asked only when the project has files and none is selected. Answering no still switches the
    // project but opens no file.
    if (files.isEmpty() && ListBox1->count() > 0) {
        const int answer = MainForm.MessageDlg(
            Translate(QStringLiteral("You selected a project, but did not select the projects files to open. Would "
                                     "you like to open all files in this project?")),
            mtConfirmation, mbYesNoCancel);
        if (answer == mrCancel)
            return;
        if (answer == mrYes)
            for (int i = 0; i < ListBox1->count(); ++i)
                files << ListBox1->item(i)->text();
    }
    if (MainForm.TabCount() == 1) {
        const TEditorEntry *only = MainForm.TabEntry(0);
        // An untitled document without changes holds nothing to lose, so no question is asked
        // about it.
        if (only && !(IsUntitled(MainForm, only->FileName) && !only->Modified)) {
            const int answer = MainForm.MessageDlg(
                Translate(QStringLiteral("Would you like to close all open files before opening this project?")),
                mtConfirmation, mbYesNoCancel);
            if (answer == mrCancel)
                return;
            if (answer == mrYes)
                MainForm.ExecuteCommand(5);
        }
    }
    TProjectTreeView &tree = MainForm.projecttree();
    {
        const TWindowUpdateLock hold(&tree);
        if (QTreeWidgetItem *root = tree.topLevelItem(0)) {
            // Saved to the file it was loaded from: a copied project shares its original's root text.
            const QString current = root->text(0);
            // SaveToFile writes the root's text, so the working time is put into it just for the
            // save.
            root->setText(0, JoinProjectRootText(MainForm.ProjectTimerTicks(), current));
            QString saveError;
            try {
                tree.SaveToFile(projectFolder() + activeProject() + QStringLiteral(".dat"));
            } catch (const ETreeViewError &e) {
                // The error is held back so that the root gets its plain name again on both paths
                // before the message is shown.
                saveError = e.text;
            }
            root->setText(0, current);
            if (!saveError.isEmpty()) {
                MainForm.MessageDlg(saveError, mtError, mbOK);
                // The chosen project would replace the tree, so after a failed save the switch
                // stops here and the unsaved tree stays loaded.
                return;
            }
        }
        const QString path = projectFolder() + chosen + QStringLiteral(".dat");
        if (const QString problem = WholeFileProblem(path, kOwnFileReadLimit); !problem.isEmpty()) {
            // The current project stays as it is, saved.
            MainForm.MessageDlg(QFileInfo::exists(path)
                                    ? problem
                                    : TranslateFormat(QStringLiteral("The project file %s no longer exists."), {path}),
                                mtError, mbOK);
            accept();
            return;
        }
        // A damaged file leaves the current project active, as it was.
        const auto report = [this](const QString &message) { MainForm.MessageDlg(message, mtError, mbOK); };
        if (!LoadProjectFile(tree, path, report, TDamagedProject::LeaveTree)) {
            accept();
            return;
        }
        // Must follow both the save and the load: the save above takes its file name from this
        // setting, and a failed load must leave the old project named as active.
        MainForm.Ini().WriteString(kGeneral, kLastProject, storedProjectName(chosen));
        MainForm.InitProjectTree();
    }
    QStringList wanted;
    for (const QString &file : files) {
        const int type = GetFileType(MainForm.Ini(), file);
        // Entries whose type lies outside 1 to 5 remain in the project but are not opened here.
        if (type >= 1 && type <= 5)
            wanted << file;
    }
    // The fourth argument is true while another file follows. With three files it is true, true
    // and false.
    for (qsizetype i = 0; i < wanted.size(); ++i)
        OpenFile(MainForm, wanted[i], false, i + 1 < wanted.size(), false);
    accept();
}

void Ttemplateform::Button3Click()
{
    if (Tag == TagProjects) {
        newProject();
        return;
    }
    const QList<QTreeWidgetItem *> selected = templates->selectedItems();
    if (selected.isEmpty())
        return;
    // Every new document would start from it: only a file that can be read becomes the default.
    const QString path = templateFolder() + selected.first()->text(0);
    if (const QString problem = WholeFileProblem(path, kDocumentReadLimit); !problem.isEmpty()) {
        MainForm.MessageDlg(problem, mtError, mbOK);
        return;
    }
    // Stored as the full path built in the same way as in listTemplates, which compares the two
    // exactly to find the entry to mark.
    MainForm.Ini().WriteString(QStringLiteral("Templates"), QStringLiteral("0"), path);
    markDefault(selected.first());
}

// Asks until the name is acceptable or the user cancels, then writes the project's file and
// selects it in the list. The active project does not change; that takes a separate Ok.
void Ttemplateform::newProject()
{
    QString typed;
    QString name;
    for (;;) {
        const std::optional<QString> answer = OnAskName(typed);
        if (!answer)
            return;
        name = *answer;
        if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return kRefusedCharacters.contains(c); })) {
            MainForm.MessageDlg(
                Translate(QStringLiteral("The following characters are not allowed in filename: \\ / : * ? \" > < |")),
                mtError, mbOK);
            // A name with a refused character is offered again for correction, whereas one that is
            // already taken is cleared below.
            typed = name;
            continue;
        }
        if (QFileInfo::exists(projectFolder() + name + QStringLiteral(".dat"))) {
            MainForm.MessageDlg(
                Translate(QStringLiteral("A project with this name already exists. Please choose another name.")),
                mtError, mbOK);
            typed.clear();
            continue;
        }
        break;
    }
    // The folder may not exist yet. The result is not looked at, since a missing folder makes the
    // write below fail, and that is reported.
    QDir().mkpath(projectFolder());
    const QString file = projectFolder() + name + QStringLiteral(".dat");
    // A new project is just its root line, the name without a working time, so it is listed with
    // no files.
    const QByteArray bytes = name.toUtf8() + "\r\n";
    TReplaceFailure failure;
    if (!ReplaceFileBytes(file, bytes, failure)) {
        MainForm.MessageDlg(TranslateFormat(QStringLiteral("Unable to write to %s"), {file}), mtError, mbOK);
        return;
    }
    // Listing selects the active project, so the new one has to be searched for and selected
    // afterwards.
    listProjects();
    for (int i = 0; i < templates->topLevelItemCount(); ++i)
        if (templates->topLevelItem(i)->text(0) == name)
            selectEntry(templates->topLevelItem(i));
}

void Ttemplateform::Button4Click()
{
    const QList<QTreeWidgetItem *> selected = templates->selectedItems();
    if (selected.isEmpty())
        return;
    const bool projects = Tag == TagProjects;
    // The last entry cannot be deleted, and this is checked before the user is asked to confirm.
    if (templates->topLevelItemCount() <= 1) {
        MainForm.MessageDlg(Translate(projects ? QStringLiteral("There has to be at least one project.")
                                               : QStringLiteral("There has to be at least one template.")),
                            mtError, mbOK);
        return;
    }
    if (MainForm.MessageDlg(Translate(projects ? QStringLiteral("Do you really want to delete this project?")
                                               : QStringLiteral("Do you really want to delete this template?")),
                            mtConfirmation, mbYesNo) != mrYes)
        return;
    QTreeWidgetItem *entry = selected.first();
    const QString name = entry->text(0);
    const QString path = projects ? projectFolder() + name + QStringLiteral(".dat") : templateFolder() + name;
    // A file that has already gone counts as deleted, so its row is still removed. If the removal
    // fails, the row stays.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        MainForm.MessageDlg(TranslateFormat(QStringLiteral("Could not delete %s."), {path}), mtError, mbOK);
        return;
    }
    // The project's companion file goes too. It may not exist, so the result is ignored.
    if (projects)
        QFile::remove(projectFolder() + name + QStringLiteral(".tdo"));
    // Read before the entry is destroyed. Deleting the item also takes it out of the tree, so the
    // first item asked for below is one that remains.
    const bool wasDefault = entry->data(0, kDefaultTemplateRole).toBool();
    delete entry;
    QTreeWidgetItem *first = templates->topLevelItem(0);
    // The setting would otherwise go on naming the deleted file, so the first remaining template
    // becomes the default.
    if (!projects && wasDefault && first) {
        MainForm.Ini().WriteString(QStringLiteral("Templates"), QStringLiteral("0"), templateFolder() + first->text(0));
        markDefault(first);
    }
    selectEntry(first);
}

} // namespace orv
