// The Multi command, which runs several document tasks on one scope in one go,
// and the Actions menus that offer the tasks for each scope.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/comma_text.h"
#include "platform/scope_exit.h"
#include "shell/window/dual_list_dialog.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/window/task_names.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace orv {

namespace {

// Base is the command number without its scope digit: VALIDATE gives 301 for the current document,
// 302 for all open documents and 303 for the selected project files.
struct TTaskBase {
    const char *UpperName;
    int Base;
};

// In the order the names are compared.
constexpr TTaskBase kTaskBases[] = {
    {"VALIDATE", 300},           {"CHECK LINKS", 310},     {"CHECK SPELLING", 320},
    {"CONVERT CHARACTERS", 330}, {"REASSIGN IMAGE DIMENSIONS", 340}, {"COMPILE ESIS", 210},
    {"CLEAR ALL ESIS", 220},     {"PUBLISH", 350},
};

// The Actions entries of one scope, by the number ending in 1.
struct TTaskMenuItem {
    // The number for scope 1; createTaskMenus adds 1 to it for the menu of all open files.
    int Command;
    const char *Caption;
};

// 361 and 391 have no row in kTaskBases, so the menu offers them but Multi cannot run them, which
// also keeps Multi from starting itself.
constexpr TTaskMenuItem kTaskMenuItems[] = {
    {301, "&Validate"},
    {311, "Check &links"},
    {321, "Check &spelling"},
    {331, "&Convert characters"},
    {341, "&Reassign image dimensions"},
    {351, "&Publish"},
    {361, "Document info/dependencies"},
    {391, "&Multi"},
    {211, "Compile &ESIs"},
    {221, "Clear &all ESIs"},
};

} // namespace

int TaskCommandBase(const QString &name)
{
    // Only the given name is converted, so the translation of an upper-case name has to be in
    // upper case itself to match.
    const QString upper = name.toUpper();
    for (const TTaskBase &task : kTaskBases)
        if (upper == Translate(QString::fromLatin1(task.UpperName)))
            return task.Base;
    return -1;
}

// The names are joined and translated as one string, then split again, so a translation must
// remain valid comma text. Each name, put in upper case, must equal the translation of its row in
// kTaskBases, or the run skips it.
QStringList MultiTaskNames(bool esiEnabled)
{
    QStringList names = ParseCommaText(Translate(MakeCommaText(
        {QStringLiteral("Convert characters"), QStringLiteral("Check spelling"), QStringLiteral("Validate"),
         QStringLiteral("Check links"), QStringLiteral("Reassign image dimensions"), QStringLiteral("Publish")})));
    if (esiEnabled)
        names << ParseCommaText(
            Translate(MakeCommaText({QStringLiteral("Compile ESIs"), QStringLiteral("Clear all ESIs")})));
    return names;
}

// True means the number was one of 391 to 393, even if the dialog was cancelled or no task ran;
// false leaves the number to others.
bool TMainForm::runTaskCommand(int n, TEditorEntry *entry)
{
    if (n < 391 || n > 393)
        return false;
    const int scope = n % 10;
    // Only scope 1 needs a current HTML document; the other two open the dialog without one.
    if (scope == 1 && !(entry && entry->Memo && entry->Memo->ActiveParser() == FileTypeHtml))
        return true;
    BatchMode = true;
    MarkersChanged = false;
    FMessageLists.MarkersChanged = false;
    // Clears the flag on every way out from here, a cancelled dialog included.
    const TScopeExit batchEnds([this] { BatchMode = false; });

    TDualListDialog dialog(this);
    dialog.Label1->setText(Translate(QStringLiteral("&Available tasks")));
    dialog.Label2->setText(Translate(QStringLiteral("&Selected tasks")));
    const char *titles[] = {"Select multiple tasks for current document", "Select multiple tasks for all open documents",
                            "Select multiple tasks for selected project files"};
    // The range check above keeps scope - 1 within 0 to 2.
    dialog.setWindowTitle(Translate(QString::fromLatin1(titles[scope - 1])));
    dialog.SetItems(MultiTaskNames(EsiEnabled));
    if (dialog.exec() != QDialog::Accepted)
        return true;
    const QStringList tasks = dialog.SelectedItems();
    for (const QString &task : tasks) {
        const int base = TaskCommandBase(task);
        if (base < 0)
            continue;
        // A task that ends a batch of its own (the spelling runs) leaves the Multi run going.
        BatchMode = true;
        // For example "Check links" (310) in scope 2 runs command 312.
        ExecuteCommand(base + scope);
    }
    return true;
}

void TMainForm::createTaskMenus()
{
    EPopup->addSeparator();
    QMenu *current = EPopup->addMenu(QStringLiteral("Tasks (this &file)"));
    current->setObjectName(QStringLiteral("Actions1"));
    QMenu *open = EPopup->addMenu(QStringLiteral("Tasks (all &open files)"));
    open->setObjectName(QStringLiteral("Actions2"));
    // The menu pointer is captured by value because the loop variable is gone by the time a menu
    // opens.
    for (QMenu *menu : {current, open})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { Misc1Click(menu); });
    for (const TTaskMenuItem &item : kTaskMenuItems) {
        addCommand(current, item.Command, QString::fromLatin1(item.Caption));
        addCommand(open, item.Command + 1, QString::fromLatin1(item.Caption));
    }
    current->addSeparator();
    // These two have fixed numbers without a scope digit, so they are added to this menu alone.
    addCommand(current, 701, QStringLiteral("Run &perl script..."));
    addCommand(current, 702, QStringLiteral("Run a&gain"));
    // The project pane's own menu holds the project tasks.
}

} // namespace orv
