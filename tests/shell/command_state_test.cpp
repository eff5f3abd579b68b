/*
 * Tests how the main window decides whether a command is available and carries a check mark, and
 * how that answer reaches the menus, button bars, captions and keys. GetCommandState returns
 * whether a command number has a rule and fills two flags from the current document, the open
 * documents and the macro recorder. Menus ask when they open, while the bars compare the answer
 * with CommandStateCache and redraw the buttons that differ. The plugin and shortcut tests write
 * their settings first and then restart the window or call LoadSettings, because that is when the
 * window picks them up.
 */
#include "main_form_fixture.h"

#include "shell/common/button_panels.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdio>

using namespace orv;
using namespace orv::testing;

namespace {

// One answer of GetCommandState as a value: its result and both flags, compared in one step. The
// stream operator makes a failed comparison print the three fields by name.
struct State {
    bool rule = false, checked = false, disabled = false;
    bool operator==(const State &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const State &s)
    {
        return os << "{rule " << s.rule << ", checked " << s.checked << ", disabled " << s.disabled << "}";
    }
};

class CommandState : public MainWindowFixture {
protected:
    // Both flags start as false, so a flag that the rule leaves alone reads as false here. The
    // last argument asks for recording in the cache and stays off, so a query does not disturb the
    // bars.
    State state(int n)
    {
        State s;
        s.rule = form->GetCommandState(n, s.checked, s.disabled, false);
        return s;
    }
    // Closes from the front until no tab is left. The assertion also ends the loop: a tab that
    // refused to close would otherwise be tried forever.
    void closeAll()
    {
        while (form->TabCount() > 0)
            ASSERT_NE(form->CloseTab(0, mrNo, false, true, false), 2);
    }
    // A new window on the same configuration folder, as the next start.
    void restart()
    {
        // Questions asked while the old window goes away are answered with No, so an edited
        // document cannot hold up the restart. The old window is gone before SetUp runs again.
        form->OnMessageDlg = [](const QString &, int, int) { return int(mrNo); };
        form.reset();
        SetUp();
    }
    QString functionDat() const { return configDir() + QStringLiteral("settings/function.dat"); }
    // The title is compared with its ampersand, so callers pass "&View" and not "View". Gives null
    // when no top-level menu matches.
    static QMenu *topMenu(TMainForm &form, const QString &title)
    {
        for (QAction *top : form.menuBar()->actions())
            if (top->menu() && top->text() == title)
                return top->menu();
        return nullptr;
    }
};

// The possible answers in field order: rule, checked, disabled. kNone is a command without a rule,
// which differs from kEnabled only in the first field.
constexpr State kNone{false, false, false};
constexpr State kEnabled{true, false, false};
constexpr State kDisabled{true, false, true};
constexpr State kChecked{true, true, false};

TEST_F(CommandState, RulesFollowTheDocumentsKindsAndTheirState)
{
    ASSERT_NE(open(put(QStringLiteral("p.htm"), "<p>\n")), nullptr);
    TEditorEntry *script = open(put(QStringLiteral("a.js"), "var a;\r\n"));
    ASSERT_NE(script, nullptr);
    // The expectations below need a current document that is not HTML, with an HTML page still
    // open in the other tab.
    ASSERT_EQ(script->Memo->ActiveParser(), 4);
    ASSERT_EQ(form->TabCount(), 2);
    EXPECT_EQ(state(302), kEnabled);
    struct Case {
        int n;
        State expected;
    };
    // Expected answers with the script current and the page in the background. 301 works on the
    // current document and is off, while 302 covers all open files and stays on because of the
    // page. 6 is off since nothing has been edited yet. 5019 and 5020 have a rule and 5021 has
    // none, which pins the end of that range.
    const Case onScript[] = {
        {301, kDisabled}, {303, kEnabled}, {213, kEnabled}, {351, kEnabled}, {352, kEnabled},
        {211, kDisabled}, {801, kEnabled}, {701, kDisabled}, {6, kDisabled}, {15, kEnabled},
        {11200, kEnabled}, {5019, kDisabled}, {5020, kDisabled}, {600, kDisabled}, {601, kDisabled},
        {602, kEnabled}, {29, kEnabled}, {34, kEnabled}, {40, kEnabled}, {202, kDisabled},
        {1, kNone}, {41, kNone}, {5021, kNone},
    };
    for (const Case &c : onScript)
        EXPECT_EQ(state(c.n), c.expected) << c.n;

    // Only a document that is not HTML: the "all open files" variants are off, 352 is not.
    form->CloseTab(0, mrNo, false, false, false);
    // The page was opened first and sat at index 0, so the script is the one document left.
    ASSERT_EQ(form->TabCount(), 1);
    EXPECT_EQ(state(302), kDisabled);
    EXPECT_EQ(state(352), kEnabled);
    EXPECT_EQ(state(303), kEnabled);

    // Save follows the edit; the flags a rule does not decide stay as the caller set them.
    edit(*script, u"x");
    EXPECT_EQ(state(6), kEnabled);
    // Checked starts as true, the opposite of what a rule that cleared it would leave, so an
    // untouched flag can be told from a written one.
    bool checked = true, disabled = false;
    ASSERT_TRUE(form->GetCommandState(303, checked, disabled, false));
    EXPECT_TRUE(checked);
    checked = disabled = true;
    ASSERT_FALSE(form->GetCommandState(41, checked, disabled, false));
    EXPECT_TRUE(checked && disabled);

    // Check marks of the current editor and record.
    script->Memo->ReadOnly = true;
    script->Memo->SetWordWrap(true);
    script->UnixMode = true;
    EXPECT_EQ(state(29), kChecked);
    EXPECT_EQ(state(40), kChecked);
    EXPECT_EQ(state(34), kChecked);
    form->LiveSpellAll = true;
    EXPECT_EQ(state(203), kChecked);
    // The rule of 204 follows the check mark of this menu item, so clearing the item leaves the
    // command enabled but unchecked.
    form->CodeQuickenabled1->setChecked(false);
    EXPECT_EQ(state(204), kEnabled);

    // An untitled document cannot be reloaded.
    form->ExecuteCommand(1);
    EXPECT_EQ(state(15), kDisabled);

    // Macros: play needs a file and an idle recorder; nothing records while one plays.
    form->MacroFile = configDir() + QStringLiteral("temp/temp.mcr");
    EXPECT_EQ(state(600), kEnabled);
    EXPECT_EQ(state(601), kEnabled);
    // 1 stands for playing and 2 for recording, as the caption test shows. 602 is off only while a
    // macro plays, since during a recording it must stay available.
    form->MacroState = 1;
    EXPECT_EQ(state(600), kDisabled);
    EXPECT_EQ(state(602), kDisabled);
    form->MacroState = 2;
    EXPECT_EQ(state(600), kDisabled);
    EXPECT_EQ(state(602), kEnabled);
    form->MacroState = 0;
}

TEST_F(CommandState, WithNoDocumentEveryRuleOnTheCurrentDocumentIsOffAndUnchecked)
{
    closeAll();
    ASSERT_EQ(form->CurrentEntry(), nullptr);
    // With a macro file set, 600 can be on even without a document, which is checked after the
    // loop.
    form->MacroFile = QStringLiteral("x.mcr");
    // The sweep calls the rule for each number, also those without an expectation, so a rule that
    // used the missing current document unchecked would show up here.
    for (int n = 1; n <= 11300; ++n) {
        bool checked = false, disabled = false;
        const bool rule = form->GetCommandState(n, checked, disabled, false);
        // Numbers whose rule needs a current document. In the ranges 211 to 239 and 300 to 399 the
        // last digit picks the variant: 301 counts, while 302 and 303 work on other sets of files
        // and are left out. 350 to 352 are exempt as a block.
        const bool onCurrent = n == 6 || n == 15 || n == 29 || n == 34 || n == 40 || n == 202
                               || (n >= 700 && n <= 899)
                               || (((n >= 211 && n <= 239) || (n >= 300 && n <= 399)) && n % 10 != 2
                                   && n % 10 != 3 && !(n >= 350 && n <= 352));
        if (onCurrent) {
            EXPECT_TRUE(rule && disabled && !checked) << n;
        }
    }
    EXPECT_EQ(state(302), kDisabled);
    EXPECT_EQ(state(303), kEnabled);
    EXPECT_EQ(state(213), kEnabled);
    EXPECT_EQ(state(352), kEnabled);
    EXPECT_EQ(state(600), kEnabled);
    // The menus and the bars ask too.
    QMenu *view = topMenu(*form, QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    form->UpdateMenuState(view);
    EXPECT_FALSE(form->MenuItemOf(40)->isEnabled());
    // These two calls have no expectation of their own; they pass by returning while there is no
    // current document.
    form->RefreshPanelButtons(form->BtnPanel);
    form->UpdateMainCaption();
}

TEST_F(CommandState, TheCacheKeepsOneStatePerCommand)
{
    // The bars may have stored states already when the window was drawn. Without this the size of
    // 1 below would count those too.
    form->CommandStateCache.clear();
    bool checked = true, disabled = true;
    EXPECT_FALSE(form->GetCachedCommandState(40, checked, disabled));
    const struct {
        bool checked, disabled;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Each round overwrites the entry of the same command, so all four combinations pass through
    // one slot and the size stays 1. A mix-up of the two flags would fail in the second or third
    // round.
    for (const auto &c : cases) {
        form->CacheCommandState(40, c.checked, c.disabled);
        ASSERT_TRUE(form->GetCachedCommandState(40, checked, disabled));
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(disabled, c.disabled);
    }
    EXPECT_EQ(form->CommandStateCache.size(), 1);
    // Recording goes with a rule only, the special characters' and the project variants' too.
    form->CommandStateCache.clear();
    checked = disabled = false;
    form->GetCommandState(41, checked, disabled, true);
    form->GetCommandState(11192, checked, disabled, true);
    form->GetCommandState(303, checked, disabled, true);
    // 41 has no rule and leaves no entry. The keys are expected in ascending order, not in the
    // order of the calls.
    EXPECT_EQ(form->CommandStateCache.keys(), (QList<int>{303, 11192}));
}

TEST_F(CommandState, TheViewMenuShowsTheCurrentEditorsMarksWhenItOpens)
{
    TEditorEntry *page = form->CurrentEntry();
    ASSERT_NE(page, nullptr);
    QMenu *view = topMenu(*form, QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    QAction *wrap = form->MenuItemOf(40);
    page->Memo->SetWordWrap(true);
    // The signal stands in for opening the menu, so the marks can be checked without a pop-up on
    // the screen.
    emit view->aboutToShow();
    EXPECT_TRUE(wrap->isChecked());
    page->Memo->SetWordWrap(false);
    emit view->aboutToShow();
    EXPECT_FALSE(wrap->isChecked());
    // Items without a rule end up enabled and unchecked.
    QAction *refresh = form->MenuItemOf(41);
    // Disabled by hand first, so that an enabled item afterwards proves the update has reset it.
    refresh->setEnabled(false);
    emit view->aboutToShow();
    EXPECT_TRUE(refresh->isEnabled());
}

TEST_F(CommandState, TagBarsRepaintOnlyTheButtonsWhoseStateChanged)
{
    // Drops the default buttons of both sections, since leftover id keys would otherwise mix with
    // the ones written here.
    for (const char *section : {"panel0", "panel1"})
        form->Ini->EraseSection(QLatin1String(section));
    // Save, Word wrap, a command without a rule, no command, Read only.
    form->Ini->WriteValues(QStringLiteral("panel0"),
                           {{"num", "5"}, {"id0", "6"}, {"id1", "40"}, {"id2", "41"}, {"id4", "29"}});
    form->Ini->WriteValues(QStringLiteral("panel1"), {{"num", "0"}});
    form->LoadSettings();
    TBtnPanel *bar = form->BtnPanel1;
    ASSERT_EQ(bar->NumButs(), 5);
    QList<int> drawn;
    auto original = bar->OnGetButtonInfo;
    // Notes which buttons are really drawn. A request with StateOnly as its image index only asks
    // for the state and is not counted; every request still goes on to the original handler.
    bar->OnGetButtonInfo = [&](TBtnPanel *p, int i, TBtnInfo &info) {
        if (info.ImageIndex != TBtnPanel::StateOnly)
            drawn << i;
        original(p, i, info);
    };
    bar->repaint();
    // Button 4 is the last one, so once it is drawn the states of the whole bar are known and
    // later redraws can be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.contains(4); }, 5000));

    TEditorEntry *page = form->CurrentEntry();
    ASSERT_NE(page, nullptr);
    drawn.clear();
    form->RefreshPanelButtons(bar);
    EXPECT_TRUE(drawn.isEmpty()) << drawn.size();

    // The first edit refreshes the caption, and with it the bars: Save comes on.
    edit(*page, u"x");
    // Only button 0, Save, went from disabled to enabled.
    EXPECT_EQ(drawn, QList<int>{0});
    page->Memo->SetWordWrap(true);
    page->Memo->ReadOnly = true;
    // Cleared after both properties are set, so the list holds only what UpdateMainCaption
    // redraws: button 1 for word wrap and button 4 for read only.
    drawn.clear();
    form->UpdateMainCaption();
    EXPECT_EQ(drawn, (QList<int>{1, 4}));
    drawn.clear();
    form->UpdateMainCaption();
    EXPECT_TRUE(drawn.isEmpty()) << drawn.size();

    // A command never drawn is drawn once.
    form->CommandStateCache.remove(6);
    drawn.clear();
    form->RefreshPanelButtons(bar);
    EXPECT_EQ(drawn, QList<int>{0});
    // Only the window's own three bars have buttons.
    TBtnPanel other(0);
    EXPECT_EQ(form->GetPanelButtonId(&other, 0), -1);
    EXPECT_EQ(form->GetPanelButtonId(bar, 1), 40);
    EXPECT_EQ(form->GetPanelButtonId(bar, 3), -1);
    // The replacement handler refers to local variables of this test, so it must be gone before
    // they are, or a later repaint would use dead references.
    bar->OnGetButtonInfo = original;
}

TEST_F(CommandState, CaptionsNameTheDocumentAndTheMacro)
{
    TEditorEntry *page = form->CurrentEntry();
    ASSERT_NE(page, nullptr);
    // The folder is given without a slash at its end; the caption adds one.
    page->VirtualFolder = QStringLiteral("/home/u/site");
    form->UpdateMainCaption();
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Orvane HTML - ") + page->FileName + QStringLiteral(" (virtually in /home/u/site/)"));
    const QString name = put(QStringLiteral("p.htm"), "<p>\n");
    ASSERT_NE(open(name), nullptr);
    // Opening a file refreshes the caption without an explicit call, and the folder note of the
    // previous document disappears.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvane HTML - ") + name);
    form->MacroFile = QStringLiteral("/c/macros/m1.mcr");
    // The caption shows only m1.mcr, the last part of the macro's path.
    form->MacroState = 1;
    form->UpdateMainCaption();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvane HTML - ") + name + QStringLiteral(" - [Macro m1.mcr playing]"));
    form->MacroState = 2;
    form->UpdateMainCaption();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvane HTML - ") + name
                                       + QStringLiteral(" - [Macro m1.mcr recording; Press PAUSE key to STOP]"));
    form->MacroState = 0;
    // No document: the caption stays as it was.
    closeAll();
    form->setWindowTitle(QStringLiteral("kept"));
    form->UpdateMainCaption();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("kept"));
}

TEST_F(CommandState, PluginRowsGoWhereTheirPlacementSays)
{
    form->Ini->EraseSection(QStringLiteral("Plugins"));
    // MenuName holds three parts: menu, item and placement. Placement 0 puts the item straight
    // into Experts and ignores the menu part, 1 uses a submenu of Experts, and 2 a top-level menu.
    // Row 6 lacks the third part and is skipped with a warning; row 7 has a number outside these
    // three and is still accepted.
    form->Ini->WriteValues(QStringLiteral("Plugins"),
                           {{"ExpertCount", "7"},
                            {"ID1", "5001"}, {"MenuName1", "x|&Font...|0"}, {"Tag1", "A HREF"},
                            {"ID2", "5002"}, {"MenuName2", "Form fields|Check box|1"}, {"Tag2", "img"},
                            {"ID3", "5003"}, {"MenuName3", "Form fields|Radio|1"}, {"Tag3", "a href"},
                            {"ID4", "5004"}, {"MenuName4", "&Wizards|Table|2"},
                            {"ID5", "5005"}, {"MenuName5", "&Wizards|List|2"}, {"Tag5", "ul"},
                            {"ID6", "5006"}, {"MenuName6", "broken|row"}, {"Tag6", "td"},
                            {"ID7", "5007"}, {"MenuName7", "x|Loose|5"}, {"Tag7", "frame"}});
    // The warning names the row on stderr; the start goes on.
    std::fflush(stderr);
    const QString log = docs.filePath(QStringLiteral("stderr.txt"));
    // The warning is written to the process's stderr, so the stream itself is sent to a file for
    // the length of the restart.
    FILE *saved = std::freopen(log.toLocal8Bit().constData(), "w", stderr);
    ASSERT_NE(saved, nullptr);
    restart();
    // Pushes buffered text into the file before it is read back.
    std::fflush(stderr);
    // Goes back to the terminal, or to /dev/null when the run has none.
    std::freopen("/dev/tty", "w", stderr) || std::freopen("/dev/null", "w", stderr);
    QFile warnings(log);
    ASSERT_TRUE(warnings.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(warnings.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("row 6"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("row 7")));

    QMenu *experts = form->menuBar()->findChild<QMenu *>(QStringLiteral("Experts1"));
    ASSERT_NE(experts, nullptr);
    const QList<QAction *> tops = form->menuBar()->actions();
    // After File, Edit, Search, Tags, View, Tools, ESI and Tasks.
    const qsizetype at = tops.indexOf(experts->menuAction());
    EXPECT_EQ(at, 8);
    QStringList inExperts;
    for (QAction *a : experts->actions())
        inExperts << a->text();
    // Row 1 sits directly in Experts, and rows 2 and 3 share one submenu instead of making two of
    // the same name.
    EXPECT_EQ(inExperts, (QStringList{QStringLiteral("&Font..."), QStringLiteral("Form fields")}));
    QMenu *fields = experts->actions().value(1)->menu();
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->actions().size(), 2);
    EXPECT_EQ(fields->actions()[1]->data().toInt(), 5003);
    // Placement 2: one top-level menu right after Experts, shared.
    ASSERT_GT(tops.size(), at + 2);
    QMenu *wizards = tops[at + 1]->menu();
    ASSERT_NE(wizards, nullptr);
    EXPECT_EQ(tops[at + 1]->text(), QStringLiteral("&Wizards"));
    ASSERT_EQ(wizards->actions().size(), 2);
    EXPECT_EQ(wizards->actions()[0]->data().toInt(), 5004);
    EXPECT_EQ(tops[at + 2]->text(), QStringLiteral("Ma&cros"));
    // Another placement: an item of no menu, which still runs by number.
    QAction *loose = form->MenuItemOf(5007);
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->associatedObjects().isEmpty());
    EXPECT_EQ(form->MenuItemOf(5006), nullptr);

    // Prefixes lower-cased, a blank where there is none; the first row of a prefix stays.
    const QMap<QString, int> prefixes{{QStringLiteral("a href"), 1}, {QStringLiteral("img "), 2},
                                      {QStringLiteral("ul "), 5}, {QStringLiteral("frame "), 7}};
    EXPECT_EQ(form->ExpertTagPrefixes, prefixes);
    // Clicking an item runs its number: the wizard call looks for the row's library.
    ASSERT_NE(open(put(QStringLiteral("page.htm"), "<p>x</p>")), nullptr);
    // Forgets earlier messages, so the single one expected below comes from the click.
    prompts.clear();
    fields->actions()[0]->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("not found"))) << prompts[0].Text.toStdString();
}

TEST_F(CommandState, ShortcutsComeFromTheDefinitionsAndEachKeyFiresOnce)
{
    // Close (3) is in the File menu and the editor pop-up; 213 only in the project pop-up;
    // 7 has a value no key holds; 41 no item with the key, so it stays for the key handler.
    {
        TIniFile definitions(functionDat());
        // A key is stored as a number, 16384 for Ctrl plus the code of the letter: 16471 is 16384
        // + 87, Ctrl+W, and 16459 is 16384 + 75, Ctrl+K. 70000 does not fit in 16 bits and "abc"
        // is no number, so commands 7 and 8 end up without a shortcut.
        for (const auto &[section, value] : {std::pair{"3", "16471"}, {"213", "16459"}, {"7", "70000"}, {"41", "0"},
                                             {"8", "abc"}, {"100500", "16450"}})
            definitions.WriteString(QLatin1String(section), QStringLiteral("scut"), QLatin1String(value));
    }
    form->LoadSettings();
    QAction *fileClose = form->MenuItemOf(3);
    ASSERT_NE(fileClose, nullptr);
    EXPECT_EQ(fileClose->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction *popupClose = nullptr;
    for (QAction *a : form->EPopup->actions())
        if (TMainForm::MenuItemTag(a) == 3)
            popupClose = a;
    ASSERT_NE(popupClose, nullptr);
    // The pop-up item shows the key as text after a tab but does not own it. Qt treats one key on
    // two active actions as ambiguous and triggers neither.
    EXPECT_TRUE(popupClose->shortcut().isEmpty());
    EXPECT_TRUE(popupClose->text().endsWith(QStringLiteral("\tCtrl+W"))) << popupClose->text().toStdString();
    EXPECT_EQ(form->MenuItemOf(7)->shortcut(), QKeySequence());
    EXPECT_EQ(form->MenuItemOf(8)->shortcut(), QKeySequence());
    EXPECT_EQ(form->GetCommandShortcut(3), 0); // used ones are gone
    bool leftForKeys = false;
    // 100500 has no menu item to take its key, so the entry has to remain in the list.
    for (const TShortcutEntry &e : form->ShortcutList)
        leftForKeys = leftForKeys || e.Command == 100500;
    EXPECT_TRUE(leftForKeys);
    // A second load shows the key once.
    form->LoadSettings();
    // The second load must replace the key text of the first instead of adding another.
    EXPECT_EQ(popupClose->text().count(u'\t'), 1);

    const QString a = put(QStringLiteral("a.htm"), "a\n"), b = put(QStringLiteral("b.htm"), "b\n");
    ASSERT_NE(open(a), nullptr);
    ASSERT_NE(open(b), nullptr);
    const int tabs = form->TabCount();
    form->activateWindow();
    // Qt delivers shortcuts only in the active window, so the key presses have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->CurrentEditor()->setFocus();
    QTest::keyClick(form->CurrentEditor(), Qt::Key_W, Qt::ControlModifier);
    // Two files were opened so that a key handled twice would show as two closed tabs instead of
    // one.
    EXPECT_EQ(form->TabCount(), tabs - 1);

    // The project pop-up's key acts in the project tree, and not in the editor.
    form->LowerPC->setCurrentIndex(0);
    // A marker text: it survives a key that does nothing and is replaced once the command runs.
    // The panel puts a blank before it.
    form->ShowStatusMessage(QStringLiteral("before"));
    QTest::keyClick(form->CurrentEditor(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" before"));
    form->projecttree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->projecttree->hasFocus(); }, 5000));
    QTest::keyClick(form->projecttree, Qt::Key_K, Qt::ControlModifier);
    EXPECT_NE(form->StatusPanelText(5), QStringLiteral(" before"));
}

} // namespace
