/*
 * Runs main window commands by number and checks which service calls they cause. The fixture gives
 * the form fake services that write to one shared log, and run() clears that log, executes a
 * command and returns what was written. A command number is a task's base plus a scope: 1 for the
 * current document, 2 for all open ones, 3 for the selected project files. Dialogs and spelling
 * questions are answered by callbacks that must be in place before the command runs.
 */
#include "fake_services.h"
#include "main_form_fixture.h"
#include "modal_answer.h"

#include "platform/scope_exit.h"
#include "platform/spell_dialogs.h"
#include "shell/window/dual_list_dialog.h"
#include "shell/common/link_check_options.h"
#include "shell/window/task_names.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

using namespace orv;
using namespace orv::testing;

namespace {

// Tools that also note whether a batch runs while they are asked.
class BatchTools : public FakeTools {
public:
    BatchTools(QStringList &log, TMainForm *&form) : FakeTools(log), Form(form) {}
    // A reference to the fixture's pointer, so BatchMode is read from the form at the moment of
    // the call.
    TMainForm *&Form;
    void ShowValidation(int tag) override
    {
        FakeTools::ShowValidation(tag);
        // The base method must have logged its line first, because the mark is appended to the
        // last entry.
        Log.last() += Form->BatchMode ? QStringLiteral(" batch") : QString();
    }
    void ShowPublishWindow(int scope) override
    {
        FakeTools::ShowPublishWindow(scope);
        Log.last() += Form->BatchMode ? QStringLiteral(" batch") : QString();
    }
};

// Logs the call before it throws, so the log shows which document the run had reached.
class ThrowingAids : public FakeAids {
public:
    using FakeAids::FakeAids;
    void CompileESIFile(const QString &fileName, bool clear) override
    {
        FakeAids::CompileESIFile(fileName, clear);
        throw std::runtime_error("compiler failed");
    }
};

class TaskCommands : public MainWindowFixture {
protected:
    // The fakes write into this very list, so it has to be cleared in place between commands.
    QStringList log;
    // Both pointers only observe; the form takes ownership through SetServices. useAids points
    // aids at the new object, as the former one may be gone.
    FakeAids *aids = nullptr;
    FakeTools *tools = nullptr;
    TMainForm *formPtr = nullptr;

    // The base set-up comes first because it provides form. The two services are handed over in
    // separate calls, and the tests depend on a null argument leaving the other service in place.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        formPtr = form.get();
        useAids(std::make_unique<FakeAids>(log));
        auto t = std::make_unique<BatchTools>(log, formPtr);
        tools = t.get();
        form->SetServices(nullptr, std::move(t));
        form->EsiEnabled = true;
    }
    void useAids(std::unique_ptr<FakeAids> a)
    {
        aids = a.get();
        form->SetServices(std::move(a), nullptr);
    }
    // The priority is written into the page itself, and ordered compiling takes it from there.
    TEditorEntry *page(const char *name, int priority)
    {
        return open(put(QString::fromLatin1(name),
                        QStringLiteral("<esipriority value=\"%1\"><p>x</p>").arg(priority).toUtf8()));
    }
    // a.htm (1), b.htm (3), c.htm (2) and a script, in that tab order; the first is current.
    void openFour()
    {
        page("a.htm", 1);
        page("b.htm", 3);
        page("c.htm", 2);
        open(put(QStringLiteral("s.js"), "var a;"));
        form->SetTabIndex(0);
        form->UpperPCChange();
        EXPECT_EQ(tabNames(), (QStringList{"a.htm", "b.htm", "c.htm", "s.js"}));
    }
    // The project tree with c, a, s.js and b in one group, the group selected.
    void selectProjectGroup()
    {
        // One leading space is one level: the group is the first child of the first top item. It
        // is made current and selected as well.
        form->projecttree->LoadFromStrings({QStringLiteral("site"), QStringLiteral(" pages"),
                                            QStringLiteral("  ") + doc(QStringLiteral("c.htm")),
                                            QStringLiteral("  ") + doc(QStringLiteral("a.htm")),
                                            QStringLiteral("  ") + doc(QStringLiteral("s.js")),
                                            QStringLiteral("  ") + doc(QStringLiteral("b.htm"))});
        QTreeWidgetItem *group = form->projecttree->topLevelItem(0)->child(0);
        form->projecttree->setCurrentItem(group);
        group->setSelected(true);
    }
    QStringList run(int n)
    {
        log.clear();
        form->ExecuteCommand(n);
        return log;
    }
};

TEST_F(TaskCommands, CompilingOrdersByPriorityOnlyWhenAskedAndClearingVisitsEveryDocument)
{
    openFour();
    selectProjectGroup();
    // Without priorities the project's files go in the tree's order, which the
    // pane's sort decides.
    QStringList treeOrder;
    QTreeWidgetItem *group = form->projecttree->topLevelItem(0)->child(0);
    for (int i = 0; i < group->childCount(); ++i) {
        const QString name = QFileInfo(group->child(i)->text(0)).fileName();
        if (name.endsWith(QLatin1String(".htm")))
            treeOrder << name;
    }
    ASSERT_EQ(treeOrder.size(), 3);
    // Builds the expected log for the .htm files alone; the argument is the clear flag as the fake
    // prints it, "1" for clearing.
    const auto inTreeOrder = [&treeOrder](const char *clear) {
        QStringList calls{QStringLiteral("Begin")};
        for (const QString &name : treeOrder)
            calls << QStringLiteral("Compile %1 %2").arg(name, QLatin1String(clear));
        return calls << QStringLiteral("End");
    };
    struct Case {
        int n;
        bool byPriority;
        QStringList calls;
    };
    // With priorities a=1, b=3 and c=2, command 212 goes b, c, a and 213 goes a, c, b. Clearing
    // ignores the switch and keeps tab or tree order. Command 222 also visits s.js, which
    // compiling leaves out.
    const Case cases[] = {
        {212, false, {"Begin", "Compile a.htm 0", "Compile b.htm 0", "Compile c.htm 0", "End"}},
        {212, true, {"Begin", "Compile b.htm 0", "Compile c.htm 0", "Compile a.htm 0", "End"}}, // highest first
        {213, false, inTreeOrder("0")},
        {213, true, {"Begin", "Compile a.htm 0", "Compile c.htm 0", "Compile b.htm 0", "End"}},  // lowest first
        {222, true, {"Begin", "Compile a.htm 1", "Compile b.htm 1", "Compile c.htm 1", "Compile s.js 1", "End"}},
        {223, true, inTreeOrder("1")},
    };
    for (const Case &c : cases) {
        form->esipri->setChecked(c.byPriority);
        EXPECT_EQ(run(c.n), c.calls) << c.n << " " << c.byPriority;
        // The run must bring back the tab that was current and close its session, whatever order
        // it used.
        EXPECT_EQ(form->TabIndex(), 0) << c.n;
        EXPECT_EQ(aids->Sessions, 0);
    }
}

TEST_F(TaskCommands, AFailingCompileStillEndsTheSession)
{
    openFour();
    useAids(std::make_unique<ThrowingAids>(log));
    log.clear();
    // The first document throws, so b.htm and c.htm are not reached. The exception still leaves
    // ExecuteCommand, but only after the session is ended and the first tab is current.
    EXPECT_ANY_THROW(form->ExecuteCommand(212));
    EXPECT_EQ(log, (QStringList{"Begin", "Compile a.htm 0", "End"}));
    EXPECT_EQ(aids->Sessions, 0);
    EXPECT_EQ(form->TabIndex(), 0);
}

// Each switch is tried by a click and by its command number, since both ways must respect
// EsiEnabled. The exception is esinl, which turns in either state.
TEST_F(TaskCommands, TheEsiSwitchesTurnOnlyWhileEsiIsOn)
{
    for (bool enabled : {false, true}) {
        form->EsiEnabled = enabled;
        for (QAction *item : {form->ESIAutocompile, form->ESIDebugmode, form->esipri, form->esinl}) {
            item->setChecked(false);
            item->trigger(); // a click on the menu item
            EXPECT_EQ(item->isChecked(), enabled || item == form->esinl) << item->text().toStdString();
            // Back to unchecked, otherwise the second attempt would switch the item off and the
            // same expectation could not hold.
            item->setChecked(false);
            form->ExecuteCommand(item->data().toInt()); // by number
            EXPECT_EQ(item->isChecked(), enabled || item == form->esinl) << item->text().toStdString();
        }
    }
}

TEST_F(TaskCommands, MultiOffersTheTasksAndRunsTheChosenOnesInTheirOrder)
{
    openFour();
    QStringList shown;
    QStringList pick{QStringLiteral("Validate"), QStringLiteral("Publish")};
    // The callback must exist before the command runs, because the command waits in the dialog. It
    // captures pick by reference, so the second run below uses the new choice without another
    // answer object.
    TModalAnswer<TDualListDialog> answer([&](TDualListDialog &dialog) {
        shown = QStringList{dialog.windowTitle(), dialog.Label1->text(), dialog.Label2->text()};
        for (int i = 0; i < dialog.List1->count(); ++i)
            shown << dialog.List1->item(i)->text();
        // Tasks are moved one at a time, which makes the order in the right-hand list the order of
        // pick. Selecting both at once would not show that the moving order counts.
        for (const QString &task : pick) {
            dialog.List1->clearSelection();
            dialog.List1->findItems(task, Qt::MatchExactly).first()->setSelected(true);
            dialog.IncBtn->click();
        }
        dialog.OkBtn->click();
    });
    EXPECT_EQ(run(392), (QStringList{"ShowValidation 11 batch", "ShowPublishWindow 2 batch"}));
    EXPECT_EQ(shown, (QStringList{"Select multiple tasks for all open documents", "&Available tasks", "&Selected tasks",
                                  "Convert characters", "Check spelling", "Validate", "Check links",
                                  "Reassign image dimensions", "Publish", "Compile ESIs", "Clear all ESIs"}));
    EXPECT_FALSE(form->BatchMode);

    // The moving order holds; the project scope; without ESI its tasks are not offered.
    pick = {QStringLiteral("Publish"), QStringLiteral("Validate")};
    form->EsiEnabled = false;
    EXPECT_EQ(run(393), (QStringList{"ShowPublishWindow 3 batch", "ShowValidation 12 batch"}));
    EXPECT_EQ(shown.first(), QStringLiteral("Select multiple tasks for selected project files"));
    // Two labels and the title plus six tasks; with ESI on there are eight tasks and so eleven
    // entries.
    EXPECT_EQ(shown.size(), 9);
    EXPECT_EQ(answer.Count, 2);
}

TEST_F(TaskCommands, MultiDoesNothingOnAScriptAndCancelOrAnUnknownNameRunNothing)
{
    openFour();
    int dialogs = 0;
    bool cancel = false;
    TModalAnswer<TDualListDialog> answer([&](TDualListDialog &dialog) {
        ++dialogs;
        // Added before MoveAll, so the unknown name stands first and the run has to get past it to
        // reach the real tasks.
        dialog.List2->addItem(QStringLiteral("No such task"));
        dialog.MoveAll(true);
        (cancel ? dialog.CancelBtn : dialog.OkBtn)->click();
    });
    // With the script as the current document the command must end before any dialog opens.
    form->SetTabIndex(3);
    form->UpperPCChange();
    EXPECT_TRUE(run(391).isEmpty());
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(form->BatchMode);

    cancel = true;
    EXPECT_TRUE(run(392).isEmpty());
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(form->BatchMode);

    // Everything chosen, the unknown name first: it runs nothing, the rest run in order.
    cancel = false;
    // Checking spelling is among the chosen tasks, so its questions are answered by a script. The
    // script is set globally, and the scope exit removes it however the test ends.
    SetSpellCheckScript([](const QString &, const QStringList &) { return TSpellAnswer{saIgnore, {}}; });
    const TScopeExit noScript([] { SetSpellCheckScript(nullptr); });
    const QStringList calls = run(392);
    // This entry has no batch mark because BatchTools adds one only to the validation and
    // publishing calls.
    EXPECT_EQ(calls.first(), QStringLiteral("ShowConversion 2"));
    EXPECT_TRUE(calls.contains(QStringLiteral("ShowValidation 11 batch")));
    EXPECT_TRUE(calls.contains(QStringLiteral("ShowPublishWindow 2 batch")));
    EXPECT_EQ(calls.filter(QStringLiteral("Begin")).size(), 2); // compile and clear
    EXPECT_FALSE(form->BatchMode);
}

// The scope is added to the base, so "Validate" at 300 gives 302 for all open documents. Only
// letter case is forgiven: a trailing space makes the name unknown, which is -1.
TEST(TaskNames, EachNameGivesItsBaseInAnyLetterCase)
{
    struct Case {
        const char *name;
        int base;
    };
    const Case cases[] = {
        {"Validate", 300}, {"check links", 310}, {"Check spelling", 320}, {"CONVERT CHARACTERS", 330},
        {"Reassign image dimensions", 340}, {"Compile ESIs", 210}, {"Clear all ESIs", 220}, {"Publish", 350},
        {"Validate ", -1}, {"", -1}, {"Multi", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaskCommandBase(QString::fromLatin1(c.name)), c.base) << c.name;
    // The difference of two is the pair of ESI tasks.
    EXPECT_EQ(MultiTaskNames(false).size(), 6);
    EXPECT_EQ(MultiTaskNames(true).size(), 8);
}

TEST_F(TaskCommands, DocumentInformationAsksTheDependencyOptionsFirst)
{
    openFour();
    QString title;
    TModalAnswer<Tcheckoptionsform> answer([&title](Tcheckoptionsform &dialog) {
        title = dialog.windowTitle();
        dialog.RecLevel->setValue(4);
        dialog.Ok->click();
    });
    EXPECT_EQ(run(361), QStringList{QStringLiteral("ShowInfoWindow 1")});
    EXPECT_EQ(title, QStringLiteral("File information/dependencies"));
    // The value typed in the dialog must reach both the tool that is opened and the settings file,
    // where the default of 0 would show that nothing was saved.
    EXPECT_EQ(tools->InfoOptions.RecLevel, 4);
    EXPECT_EQ(form->Ini->ReadInteger(QStringLiteral("dependencies"), QStringLiteral("reclevel"), 0), 4);
}

TEST_F(TaskCommands, AnUntitledDocumentIsRefusedByValidationWithNoWindow)
{
    form->ExecuteCommand(1);
    // The name is read from the new entry, not assumed. Prompts are cleared afterwards so that the
    // single one counted below comes from validation.
    const QString name = QFileInfo(form->CurrentEntry()->FileName).fileName();
    prompts.clear();
    EXPECT_TRUE(run(301).isEmpty());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("The file \"%1\" is a new, unsaved file. Please save it before validation.")
                                   .arg(name));
    EXPECT_EQ(prompts[0].Buttons, int(mbOK));
}

TEST_F(TaskCommands, TheActionsMenusOfferEachScope)
{
    // Takes only entries that carry a number; separators and submenus are left out. The last digit
    // shows the scope, so a command in the wrong menu stands out.
    const auto commands = [](QMenu *menu) {
        QList<int> numbers;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && !action->menu() && action->data().isValid())
                numbers << action->data().toInt();
        return numbers;
    };
    auto *current = form->EPopup->findChild<QMenu *>(QStringLiteral("Actions1"));
    auto *all = form->EPopup->findChild<QMenu *>(QStringLiteral("Actions2"));
    ASSERT_TRUE(current && all);
    // The current document's also runs Perl scripts.
    EXPECT_EQ(commands(current), (QList<int>{301, 311, 321, 331, 341, 351, 361, 391, 211, 221, 701, 702}));
    EXPECT_EQ(commands(all), (QList<int>{302, 312, 322, 332, 342, 352, 362, 392, 212, 222}));
    EXPECT_EQ(current->actions()[0]->text(), QStringLiteral("&Validate"));
    EXPECT_EQ(commands(form->ProjectTasks1), (QList<int>{213, 223, 303, 313, 323, 333, 343, 353, 363, 393}));
}

} // namespace

namespace {

// The run starts from the last tab, yet w1.htm must come first, so the batch does not begin at the
// current document. The answers are ignore for w1.htm and cancel for w2.htm, and the files after
// that must not be asked about.
TEST_F(TaskCommands, ACancelInTheSecondOfFourDocumentsLeavesItCurrentAndEndsTheBatch)
{
    for (const char *name : {"w1.htm", "w2.htm", "w3.htm", "w4.htm"})
        open(put(QString::fromLatin1(name), "<p>a wrod</p>"));
    if (!form->Addict->Loaded())
        GTEST_SKIP() << "no spelling dictionary installed";
    form->SetTabIndex(3);
    form->UpperPCChange();
    QStringList seen;
    std::vector<TSpellAnswer> script{{saIgnore, {}}, {saCancel, {}}};
    SetSpellCheckScript([&](const QString &word, const QStringList &) {
        seen << QFileInfo(form->CurrentEntry()->FileName).fileName() + QLatin1Char(' ') + word
                    + (form->BatchMode ? QStringLiteral(" batch") : QString());
        // Once the script is used up, words are ignored. A batch that went on after the cancel
        // would then add w3.htm and w4.htm to seen and fail the comparison, not read from an empty
        // vector.
        const TSpellAnswer answer = script.empty() ? TSpellAnswer{saIgnore, {}} : script.front();
        if (!script.empty())
            script.erase(script.begin());
        return answer;
    });
    const TScopeExit noScript([] { SetSpellCheckScript(nullptr); });
    form->ExecuteCommand(322);
    // BatchMode is still off while the first document is checked and is on from the second.
    EXPECT_EQ(seen, (QStringList{"w1.htm wrod", "w2.htm wrod batch"}));
    EXPECT_EQ(QFileInfo(form->CurrentEntry()->FileName).fileName(), QStringLiteral("w2.htm"));
    EXPECT_FALSE(form->BatchMode);
}

} // namespace
