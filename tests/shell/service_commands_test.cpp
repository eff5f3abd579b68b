#include "fake_services_fixture.h"
#include "modal_answer.h"

#include "shell/common/link_check_options.h"
#include "shell/common/service_defaults.h"

#include <QAction>
#include <QFileSystemModel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

using namespace orv;
using namespace orv::testing;

namespace {

class ServiceCommands : public FakeServicesFixture {
protected:
    // A saved HTML page with "abc" selected.
    TEditorEntry *page()
    {
        TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>"));
        entry->Memo->SetSelStart(3);
        entry->Memo->SetSelLength(3);
        return entry;
    }

    QStringList openNames() const
    {
        QStringList names;
        for (int i = 0; i < form->TabCount(); ++i)
            names << QFileInfo(form->TabEntry(i)->FileName).fileName();
        return names;
    }
};

// Command 94 (Shift+Enter) accepts the highlighted completion while the list is
// open, and inserts its line break only when the list is closed.
TEST_F(ServiceCommands, LineBreakAcceptsAnOpenCompletionFirst)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TEditorEntry *entry = open(put(QStringLiteral("break.htm"), "ab"));
    ASSERT_TRUE(entry);
    entry->Memo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->Memo->hasFocus(); }, 5000));
    for (const bool listOpen : {true, false}) {
        SCOPED_TRACE(listOpen);
        entry->Memo->SetSelStart(1);
        log.clear();
        aids->ListVisible = listOpen;
        const QString before = entry->Memo->Core().Text();
        form->ExecuteCommand(94);
        EXPECT_EQ(log.contains(QStringLiteral("CQListKeyDown 13")), listOpen);
        EXPECT_EQ(entry->Memo->Core().Text() == before, listOpen);
        EXPECT_EQ(entry->Memo->Core().Text().contains(QStringLiteral("<br>")), !listOpen);
    }
}

// A key given to a task that lives only in the editor pop-up's task submenus runs
// it while the document has the focus, and the submenu item shows the key.
TEST_F(ServiceCommands, KeysOfTheTaskSubmenusRunTheirTasks)
{
    {
        TIniFile definitions(configDir() + QStringLiteral("settings/function.dat"));
        definitions.WriteString(QStringLiteral("301"), QStringLiteral("scut"), QString::number(0x76)); // F7
        definitions.WriteString(QStringLiteral("302"), QStringLiteral("scut"), QString::number(0x7A)); // F11
    }
    form->LoadSettings();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TEditorEntry *entry = page();
    ASSERT_TRUE(entry);
    entry->Memo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->Memo->hasFocus(); }, 5000));
    const struct {
        Qt::Key Key;
        const char *Submenu;
        int Command;
        const char *Call;
    } cases[] = {{Qt::Key_F7, "Actions1", 301, "ShowValidation 10"}, {Qt::Key_F11, "Actions2", 302, "ShowValidation 11"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Call);
        log.clear();
        QTest::keyClick(entry->Memo, c.Key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000));
        EXPECT_EQ(log, QStringList{QString::fromLatin1(c.Call)});
        const QMenu *submenu = form->EPopup->findChild<QMenu *>(QString::fromLatin1(c.Submenu));
        ASSERT_TRUE(submenu);
        const QString keyText = QKeySequence(c.Key).toString(QKeySequence::NativeText);
        bool shown = false;
        for (QAction *item : submenu->actions())
            shown = shown || (TMainForm::MenuItemTag(item) == c.Command && item->text().endsWith(u'\t' + keyText));
        EXPECT_TRUE(shown);
    }
}

TEST_F(ServiceCommands, EachCommandReachesItsServiceWithItsArguments)
{
    TEditorEntry *entry = page();
    ASSERT_TRUE(entry);
    QStringList compileAll{QStringLiteral("Begin")}, clearAll{QStringLiteral("Begin")};
    for (const QString &name : openNames()) {
        compileAll << QStringLiteral("Compile %1 0").arg(name);
        clearAll << QStringLiteral("Compile %1 1").arg(name);
    }
    compileAll << QStringLiteral("End");
    clearAll << QStringLiteral("End");
    const QString chooser = QStringLiteral(
        "ShowProjectChooser Change active project|Available projects|Load|Close|New project|Count|Edit time|80|60");
    struct Case {
        int n;
        QStringList calls;
    };
    const Case cases[] = {
        {13, {"ShowTemplateChooser"}},
        {80, {"ShowFindWindow Find [abc] 0"}},
        {82, {"ShowFindWindow Replace [abc] 1"}},
        {85, {"ShowFindWindow FindInFiles [abc] 0"}},
        {200, {"EditTagAtCaret 1 0"}},
        {208, {"CQTimerTimer 49"}},
        {211, {"Begin", "Compile page.htm 0", "End"}},
        {212, compileAll},
        {213, {"Begin", "End"}}, // no project files selected
        {214, {"startesistringedit 0"}},
        {221, {"Begin", "Compile page.htm 1", "End"}},
        {222, clearAll},
        {223, {"Begin", "End"}},
        {241, {"ShowSnippetLibrary"}},
        {242, {"CreateTodoList"}},
        {243, {"EditTodoItem Add to-do item"}},
        {301, {"ShowValidation 10"}},
        {302, {"ShowValidation 11"}},
        {303, {"ShowValidation 12"}},
        {311, {"ShowValidation 1"}},
        {312, {"ShowValidation 2"}},
        {313, {"ShowValidation 3"}},
        {331, {"ShowConversion 1"}},
        {332, {"ShowConversion 2"}},
        {333, {"ShowConversion 3"}},
        {341, {"ShowReassignDimensions 1"}},
        {342, {"ShowReassignDimensions 2"}},
        {343, {"ShowReassignDimensions 3"}},
        {351, {"ShowPublishWindow 1"}},
        {352, {"ShowPublishWindow 2"}},
        {353, {"ShowPublishWindow 3"}},
        {361, {"ShowInfoWindow 1"}},
        {362, {"ShowInfoWindow 2"}},
        {363, {"ShowInfoWindow 3"}},
        {650, {chooser}},
        {652, {"ShowTagHelp 1"}},
        {653, {"ShowTagHelp 2"}},
        {701, {"ShowPerlDialog 1"}},
        {702, {"ShowPerlDialog 0", "ShowPerlDialog 1"}}, // no Perl program stored: the dialog
    };
    // Document information asks its options first.
    TModalAnswer<Tcheckoptionsform> options([](Tcheckoptionsform &dialog) { dialog.close(); });
    for (const Case &c : cases) {
        log.clear();
        const int hidden = aids->HideCount;
        const int stopped = aids->StopCount;
        form->ExecuteCommand(c.n);
        EXPECT_EQ(log, c.calls) << c.n;
        // Every command hides Code Quick and stops its timer first (702 runs 701 too).
        EXPECT_EQ(aids->HideCount, hidden + (c.n == 702 ? 2 : 1)) << c.n;
        EXPECT_GE(aids->StopCount, stopped + 1) << c.n;
        // Code Quick now begins a tag before the selected text.
        EXPECT_EQ(entry->Memo->Core().Text(), QString::fromLatin1(c.n == 208 ? "<p><abc</p>" : "<p>abc</p>")) << c.n;
        if (c.n == 208) {
            entry->Memo->SelectAll();
            entry->Memo->SetSelText(u"<p>abc</p>");
            entry->Memo->SetSelection(3, 6);
        }
    }
    // 341 found no image tag: the user is told.
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().Text, QStringLiteral("No image tags found in document(s)."));
}

TEST_F(ServiceCommands, CommandsKeepTheirConditionsBeforeTheyAskAWindow)
{
    // The restore window only while no named document is open.
    log.clear();
    form->ExecuteCommand(16);
    EXPECT_EQ(log, QStringList{QStringLiteral("ShowRestoreWindow")});
    page();
    log.clear();
    form->ExecuteCommand(16);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(prompts.last().Text.startsWith(QLatin1String("Please close all documents")));

    // An open find window is not made again; Find in files then only switches it.
    form->FindFormOpen = true;
    log.clear();
    form->ExecuteCommand(80);
    form->ExecuteCommand(85);
    EXPECT_EQ(log, QStringList{QStringLiteral("ShowFindWindow FindInFiles [] 0")});
    form->TodoFormOpen = true;
    form->ExecuteCommand(242);
    EXPECT_EQ(log.size(), 1);

    // The ESI commands but 211 wait for ESI to be switched on.
    form->EsiEnabled = false;
    log.clear();
    for (int n : {212, 213, 214, 221, 222, 223})
        form->ExecuteCommand(n);
    EXPECT_TRUE(log.isEmpty());
    form->ExecuteCommand(211);
    EXPECT_EQ(log, (QStringList{"Begin", "Compile page.htm 0", "End"}));

    // Validation of an unsaved document is refused before the window.
    form->ExecuteCommand(1);
    log.clear();
    form->ExecuteCommand(301);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(prompts.last().Text.contains(QLatin1String("is a new, unsaved file")));

    // A stored Perl program runs without the dialog; an accepted dialog runs it too.
    aids->Perl.PerlPath = QStringLiteral("/bin/sh");
    log.clear();
    form->ExecuteCommand(702);
    EXPECT_EQ(log, (QStringList{"ShowPerlDialog 0", "RunPerl"}));
    aids->Perl.Accepted = true;
    log.clear();
    form->ExecuteCommand(701);
    EXPECT_EQ(log, (QStringList{"ShowPerlDialog 1", "RunPerl"}));
    // A stored path that names no file falls back to the dialog.
    aids->Perl.PerlPath = docs.filePath(QStringLiteral("no-perl"));
    log.clear();
    form->ExecuteCommand(702);
    EXPECT_EQ(log, (QStringList{"ShowPerlDialog 0", "ShowPerlDialog 1", "RunPerl"}));

    // Without the popup, "Code Quick now" names itself.
    aids->FormExists = false;
    log.clear();
    form->ExecuteCommand(208);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(form->StatusPanelText(5).contains(QLatin1String("Not available yet")));
}

TEST_F(ServiceCommands, AnAcceptedToDoItemGoesBeforeTheSelection)
{
    TEditorEntry *entry = page();
    tools->TodoAccepted = true;
    tools->Todo = TTodoItem{2, QStringLiteral("ann"), QStringLiteral("css"), QStringLiteral("fix")};
    form->ExecuteCommand(243);
    EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("<p><!-- TODO 2 -oann -ccss : fix -->abc</p>"));
    EXPECT_EQ(entry->Memo->GetSelText(), QStringLiteral("abc"));
    tools->Todo = TTodoItem{0, {}, {}, QStringLiteral("x")};
    entry->Memo->SetSelLength(0);
    form->ExecuteCommand(243);
    EXPECT_TRUE(entry->Memo->Core().Text().contains(QLatin1String("<!-- TODO : x -->")));
}

TEST_F(ServiceCommands, CodeQuickSwitchTimersHooksAndTheAboutBoxReachTheServices)
{
    const bool wasOn = form->CodeQuickenabled1->isChecked();
    for (int round = 0; round < 2; ++round) {
        log.clear();
        const int hidden = aids->HideCount;
        form->ExecuteCommand(204);
        const bool on = form->CodeQuickenabled1->isChecked();
        EXPECT_NE(on, round == 0 ? wasOn : !wasOn);
        EXPECT_EQ(log, on ? QStringList{QStringLiteral("CQTimerTimer 50")} : QStringList{});
        EXPECT_EQ(aids->HideCount, hidden + (on ? 1 : 2));
        EXPECT_EQ(form->StatusPanelText(5), on ? QStringLiteral(" CodeQuick enabled") : QStringLiteral(" CodeQuick disabled"));
    }

    // The one-shot timer runs the job its Tag names, once.
    for (const auto &[tag, call] : {std::pair{0, "RunCheck"}, {1, "RunSearch"}, {2, "ScanImages"}}) {
        log.clear();
        form->OneTimer->Tag = tag;
        form->OneTimer->SetEnabled(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000)) << tag;
        EXPECT_EQ(log, QStringList{QString::fromLatin1(call)});
        EXPECT_EQ(form->OneTimer->Tag, 0);
        EXPECT_FALSE(form->OneTimer->Enabled());
    }

    // The Code Quick delay timer fires into the popup's handler.
    log.clear();
    form->CQTimer->SetInterval(10);
    form->CQTimer->SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000));
    EXPECT_EQ(log, QStringList{QStringLiteral("CQTimerTimer 10")});

    // The About item.
    log.clear();
    for (QAction *action : form->menuBar()->findChildren<QAction *>())
        if (action->text() == QLatin1String("&About/Check for update..."))
            action->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("ShowAboutBox")});

    // Closing a tab refreshes the to-do list; a picture opens in the preview.
    page();
    log.clear();
    form->ExecuteCommand(3);
    EXPECT_TRUE(log.contains(QStringLiteral("RefreshTodoList")));
    log.clear();
    form->OpenFile(put(QStringLiteral("shot.png"), "not really a picture"), false, false, false);
    EXPECT_TRUE(log.contains(QStringLiteral("ShowImagePreview shot.png")));

    // An open image preview follows the folder tree.
    form->ThumbFormOpen = true;
    log.clear();
    QDir().mkpath(doc(QStringLiteral("pictures")));
    const QModelIndex folder = form->DirModel->index(doc(QStringLiteral("pictures")));
    ASSERT_TRUE(folder.isValid());
    form->DirTree->setCurrentIndex(folder);
    EXPECT_EQ(log, QStringList{QStringLiteral("ImagePreviewFolderChange pictures")});
}

// The settings load reads the tag database through the aids, also when they
// take over after it; the close empties it.
TEST_F(ServiceCommands, TheTagDatabaseLoadsWithTheSettingsAndGoesAtTheClose)
{
    EXPECT_EQ(aids->TagDatabaseLoads, 1);
    form->LoadSettings();
    EXPECT_EQ(aids->TagDatabaseLoads, 2);
    EXPECT_EQ(aids->TagDatabaseClears, 0);
    form->close();
    EXPECT_EQ(aids->TagDatabaseClears, 1);
}

// A shown popup goes when the caret moves without typing, or the tab changes.
TEST_F(ServiceCommands, TheOpenPopupGoesWithAMouseMoveAndATabSwitch)
{
    TEditorEntry *one = open(put(QStringLiteral("one.htm"), "<p>one</p>"));
    ASSERT_TRUE(one);
    TEditorEntry *two = open(put(QStringLiteral("two.htm"), "<p>two</p>"));
    ASSERT_TRUE(two);
    aids->FormVisible = true;
    int hidden = aids->HideCount;
    QTest::mouseClick(two->Memo->viewport(), Qt::LeftButton, {}, two->Memo->OffsetToPoint(2) + QPoint(1, 3));
    EXPECT_GT(aids->HideCount, hidden);
    EXPECT_FALSE(form->CQTimer->Enabled());
    hidden = aids->HideCount;
    form->UpperPC->setCurrentIndex(0);
    EXPECT_GT(aids->HideCount, hidden);
    // Hidden, a change of the text hides nothing: the "<" that command 208 types
    // before its wrap keeps the wrap.
    aids->FormVisible = false;
    hidden = aids->HideCount;
    edit(*one, u"<");
    EXPECT_EQ(aids->HideCount, hidden);
}

TEST_F(ServiceCommands, SavingCompilesTheDocumentWhenAutocompileIsOnAndNoSessionRuns)
{
    TEditorEntry *entry = page();
    edit(*entry, u"x");
    log.clear();
    form->ExecuteCommand(6);
    EXPECT_TRUE(log.isEmpty());
    form->ESIAutocompile->setChecked(true);
    edit(*entry, u"y");
    form->ExecuteCommand(6);
    EXPECT_EQ(log, (QStringList{"Begin", "Compile page.htm 0", "End"}));
    EXPECT_EQ(ReadFile(doc(QStringLiteral("page.htm"))), QByteArray("yx<p>abc</p>"));
    // Inside a session (a compile that saves) nothing compiles again.
    aids->Sessions = 1;
    edit(*entry, u"z");
    log.clear();
    form->ExecuteCommand(6);
    EXPECT_TRUE(log.isEmpty());
}

// With the shell's own defaults.
using ServiceDefaults = MainWindowFixture;

TEST_F(ServiceDefaults, EveryWindowAskedForNamesItselfAndNothingChanges)
{
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>"));
    ASSERT_TRUE(entry);
    entry->Memo->SetSelStart(3);
    entry->Memo->SetSelLength(3);
    form->ESIAutocompile->setChecked(false);
    struct Case {
        int n;
        const char *caption;
    };
    const Case cases[] = {
        {13, "New document from template"}, {80, "Find"}, {82, "Replace"}, {85, "Find in files"},
        {200, "Edit tag"}, {211, "Compile ESIs"}, {214, "Edit escaped ESI tag"}, {221, "Clear all ESIs"},
        {241, "Snippet library"}, {242, "To-do list"}, {243, "Add to-do item"}, {301, "Validate"},
        {311, "Check links"}, {331, "Text conversion"}, {341, "Reassign image dimensions"}, {351, "Publish"},
        {361, "File information/dependencies"}, {650, "Change active project"},
        {652, "Help on tag (WDG)"}, {653, "Help on Tag (Selfhtml)"},
        {701, "Execute perl script"}, {702, "Execute perl script"}, {208, "Code Quick now"},
    };
    const int tabs = form->TabCount();
    TModalAnswer<Tcheckoptionsform> options([](Tcheckoptionsform &dialog) { dialog.close(); });
    for (const Case &c : cases) {
        prompts.clear();
        form->ExecuteCommand(c.n);
        EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not available yet: ") + QLatin1String(c.caption)) << c.n;
        EXPECT_TRUE(prompts.isEmpty()) << c.n;
        EXPECT_EQ(entry->Memo->Core().Text(), QStringLiteral("<p>abc</p>")) << c.n;
        EXPECT_FALSE(entry->Modified) << c.n;
        EXPECT_EQ(form->TabCount(), tabs) << c.n;
        EXPECT_FALSE(form->FindFormOpen || form->TodoFormOpen || form->PublishFormOpen || form->InfoFormOpen) << c.n;
    }
    // The restore window once no named document is open.
    form->ExecuteCommand(5);
    form->ExecuteCommand(16);
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not available yet: Restore backup"));
}

TEST_F(ServiceDefaults, PerKeyQueriesAndHooksStaySilentAndTheDelayTimerStops)
{
    TWritingAidsServices &aids = form->Aids();
    TSiteToolsServices &tools = form->Tools();
    form->ExecuteCommand(3); // a clear status line
    EXPECT_FALSE(aids.CQFormExists());
    EXPECT_FALSE(aids.CQFormVisible());
    EXPECT_FALSE(aids.CQListVisible());
    EXPECT_FALSE(aids.startesistringedit(true));
    // Without the database module no tag is known and loading it does nothing.
    aids.LoadTagDatabase();
    EXPECT_FALSE(aids.LoadTagDefinition(QStringLiteral("table"), true));
    aids.ClearTagDatabase();
    aids.hidecq();
    aids.CQListKeyDown(13);
    tools.RefreshTodoList();
    tools.ImagePreviewFolderChange(docs.path());
    tools.RunCheck();
    tools.RunSearch();
    tools.ScanImages();
    EXPECT_EQ(form->StatusPanelText(5), QString());
    EXPECT_FALSE(form->StatusMessageShown);

    form->CQTimer->SetEnabled(true);
    aids.StopCodeQuickTimer();
    EXPECT_FALSE(form->CQTimer->Enabled());
    form->CQTimer->SetEnabled(true);
    form->StopCodeQuickTimer();
    EXPECT_FALSE(form->CQTimer->Enabled());

    // A session is tracked so that a save inside one compiles nothing.
    EXPECT_FALSE(aids.ESISessionRunning());
    aids.BeginESISession();
    EXPECT_TRUE(aids.ESISessionRunning());
    aids.EndESISession();
    EXPECT_FALSE(aids.ESISessionRunning());
}

// The scratch editor keeps a closed file's encoding, BOM and line ends.
TEST_F(ServiceDefaults, TheScratchEditorSavesAChangedFileTheWayItWasFound)
{
    ASSERT_TRUE(form->Editor);
    EXPECT_FALSE(form->Editor->isVisible());
    EXPECT_EQ(form->Editor->ActiveParser(), 1);
    struct Case {
        const char *what;
        QByteArray bytes;
        QByteArray expected;
    };
    const Case cases[] = {
        {"Windows-1252 with CR LF", QByteArray("caf\xe9\r\nna\xefve\r\n"), QByteArray("<b>caf\xe9\r\nna\xefve\r\n")},
        {"UTF-8 with BOM and LF", QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\nx\n"),
         QByteArray("\xef\xbb\xbf<b>caf\xc3\xa9\nx\n")},
        // Mixed line ends are written in their most frequent form.
        {"mixed, LF most frequent", QByteArray("a\r\nb\nc\n"), QByteArray("<b>a\nb\nc\n")},
        {"mixed, CR LF most frequent", QByteArray("a\nb\r\nc\r\n"), QByteArray("<b>a\r\nb\r\nc\r\n")},
    };
    for (const Case &c : cases) {
        const QString name = put(QStringLiteral("closed.htm"), c.bytes);
        form->LoadScratchFile(name);
        form->Editor->SetSelStart(0);
        form->Editor->SetSelLength(0);
        form->Editor->SetSelText(u"<b>");
        form->SaveScratchFile(name);
        EXPECT_EQ(ReadFile(name), c.expected) << c.what;
    }
}

} // namespace
