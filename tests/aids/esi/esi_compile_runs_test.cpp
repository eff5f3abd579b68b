// The compile runs in the real main window: documents in a temporary folder,
// scripted answers, and element work that records where it ran and does just
// enough (an output, an include, a guarded write) to show what the runs do.
#include "../../shell/main_form_fixture.h"
#include "aids/esi/esi_aids.h"
#include "editor/text/undo_log.h"
#include "platform/ini_file.h"
#include "shell/common/message_lists.h"
#include "shell/common/named_marks.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QTabBar>
#include <QTreeWidgetItem>

#include <stdexcept>

using namespace orv;
using namespace orv::testing;

// Lets failed comparisons show readable text. Google Test finds it by argument-dependent lookup in
// QString's own namespace, so it has to stay outside the unnamed namespace below.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class EsiRuns : public MainWindowFixture {
protected:
    // Not owned: the form holds the object once SetUp has handed it over, so this pointer is good
    // only as long as that form.
    TEsiAids *esi = nullptr;
    // "document:element@line" for every element that ran.
    QStringList ran;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto aids = std::make_unique<TEsiAids>(*form);
        esi = aids.get();
        // The hook is set before the form gets the aids, so no element can run without being
        // recorded.
        esi->OnRunElement = [this](TEsiEngine &engine, const QString &name, TEsiAttributes &attributes, bool,
                                   const QString &base, const QString &document) {
            return element(engine, name, attributes, base, document);
        };
        // Ownership moves to the form here, which is why the raw pointer had to be taken
        // beforehand.
        form->SetServices(std::move(aids), nullptr);
        // Outputs in place, without the line breaks around them.
        form->esinl->setChecked(false);
    }

    // Records the element first and then acts on its name, so an including element stands in the
    // list before the elements of the file it includes. Names it does not know, such as
    // esipriority, are recorded too and get an empty result.
    TEsiElementResult element(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes,
                              const QString &base, const QString &document)
    {
        ran << QFileInfo(document).fileName() + u':' + name + u'@' + QString::number(engine.Session.EsiCurrentLine);
        QString value;
        // Relative names are resolved from the folder of the base file, which is handed in
        // separately from the document being compiled.
        const QString folder = QFileInfo(base).path() + u'/';
        if (name == u"esiget" && TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("text"), &value))
            return {engine.ExpandESIText(0, value, document), true};
        if (name == u"esifile" && TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("src"), &value)) {
            // Compiles the include to its end before returning, and its elements come back through
            // this same hook. The optional warning follows only then, so it shows whether the
            // engine has returned to the line and document of the including element.
            engine.Host.CompileESIFile(folder + value, false);
            if (TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("warn")))
                engine.AddESIMessage(QStringLiteral("Warning: after the include"), document);
            return {QStringLiteral("[included]"), true};
        }
        if (name == u"esiout" && TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("file"), &value)) {
            QString target = folder + value;
            // May put the name of a redirect file into target, so the file must be opened only
            // after this call and under the name it leaves there.
            engine.Host.ConfirmESIWrite(target, false, document);
            QFile file(target);
            // "written" has 7 bytes; a short write counts as a failure just as a failed open does.
            if (!file.open(QIODevice::WriteOnly) || file.write("written") != 7)
                engine.AddESIMessage(QStringLiteral("Warning: could not write ") + target, document);
            return {QString(), true};
        }
        // Leaves the engine in the middle of a document, for checking what a run restores when an
        // element fails.
        if (name == u"esithrow")
            throw std::runtime_error("element failed");
        return {};
    }

    TMessageList &esiMessages() { return form->MessageLists().EsiMessages; }
    static QStringList marksOf(TEditorEntry &entry) { return NamedMarks(*entry.Memo).GetBookmarkNames(); }
    // The documents in the order their esiget elements ran.
    QStringList compiledOrder() const
    {
        QStringList order;
        // Leaves out the esipriority and esifile entries; "p5.htm:esiget@1" gives "p5.htm".
        for (const QString &line : ran)
            if (line.contains(QLatin1String(":esiget")))
                order << line.section(u':', 0, 0);
        return order;
    }
};

TEST_F(EsiRuns, CompileOnSaveWritesTheOutputAsOneUndoStepAndKeepsTheSelection)
{
    form->ESIAutocompile->setChecked(true);
    const QByteArray written = "<p>\r\n<esiget text=\"hi\">old</esiget>\r\n</p>\r\n";
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), written));
    ASSERT_TRUE(a);
    const QString before = a->Memo->Text();
    // A backward selection, anchor 2 and caret 1, so that a compile which restored only its extent
    // and not its direction would be noticed.
    a->Memo->SetSelection(2, 1);

    ASSERT_EQ(SaveDocument(*form, *a, false), int(mrYes));
    EXPECT_EQ(ReadFile(a->FileName), QByteArray("<p>\r\n<esiget text=\"hi\">hi</esiget>\r\n</p>\r\n"));
    EXPECT_EQ(a->Memo->Core().SelAnchor(), 2);
    EXPECT_EQ(a->Memo->Core().SelCaret(), 1);
    EXPECT_EQ(ran, QStringList{QStringLiteral("a.htm:esiget@2")});
    EXPECT_FALSE(form->Aids().ESISessionRunning());

    // A single undo has to take back the whole compile, however many edits it was made of.
    a->Memo->Core().Undo();
    EXPECT_EQ(a->Memo->Text(), before);
}

// Outputs laid out on lines of their own: the scan goes on right after each, with
// the lines counted in the text as it now is, and a second compile changes nothing.
TEST_F(EsiRuns, OutputsOnLinesOfTheirOwnKeepTheScanInStep)
{
    // Turns back on the line breaks that SetUp switched off for the other tests.
    form->esinl->setChecked(true);
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esiget text=\"one\"></esiget>\r\n"
                                                        "<esiget text=\"two\">old\r\nold</esiget>\r\n"));
    ASSERT_TRUE(a);
    const QByteArray compiled = "<esiget text=\"one\">\r\n   one\r\n</esiget>\r\n"
                                "<esiget text=\"two\">\r\n   two\r\n</esiget>\r\n";
    // The second round starts from the compiled text, so it must find the outputs already in place
    // and replace them without adding further breaks or indents.
    for (int run = 0; run < 2; ++run) {
        ran.clear();
        form->ExecuteCommand(211);
        EXPECT_EQ(ran, (QStringList{"a.htm:esiget@1", "a.htm:esiget@4"})) << run;
        ASSERT_EQ(SaveDocument(*form, *a, false), int(mrYes));
        EXPECT_EQ(ReadFile(a->FileName), compiled) << run;
    }
    // Clearing keeps both tags of every element with nothing between them.
    form->ExecuteCommand(221);
    ASSERT_EQ(SaveDocument(*form, *a, false), int(mrYes));
    EXPECT_EQ(ReadFile(a->FileName), QByteArray("<esiget text=\"one\"></esiget>\r\n<esiget text=\"two\"></esiget>\r\n"));
}

TEST_F(EsiRuns, SavingUnderAnotherNameCompilesTheDocumentInItsOwnTab)
{
    form->ESIAutocompile->setChecked(true);
    const QByteArray other = "<esiget text=\"other\"></esiget>";
    const QString c = put(QStringLiteral("c.htm"), other);
    // One target does not exist yet, the other is a file with an element of its own, whose text
    // must neither be compiled nor survive.
    for (const QString &target : {doc(QStringLiteral("new.htm")), c}) {
        TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esiget text=\"A\"></esiget>"));
        ASSERT_TRUE(a);
        ran.clear();
        saveAs = target;
        ASSERT_EQ(SaveDocument(*form, *a, true), int(mrYes));
        // Compiled under the new name, so relative names resolve from where it now lies.
        EXPECT_EQ(ran, QStringList{QFileInfo(target).fileName() + QStringLiteral(":esiget@1")});
        EXPECT_EQ(ReadFile(target), QByteArray("<esiget text=\"A\">A</esiget>")) << target.toStdString();
        EXPECT_EQ(tabNames(), QStringList{QFileInfo(target).fileName()});
        // Closes the tab without saving, so that the next round starts with no tab and the check
        // for a single tab name holds again.
        form->CloseTab(0, mrNoToAll, false, false, false);
    }
}

TEST_F(EsiRuns, AnIncludeThatWasNotOpenIsCompiledSavedAndClosedWithoutACompileOfItsOwn)
{
    // Its save would compile it again if a run did not hold the compile on save back.
    form->ESIAutocompile->setChecked(true);
    const QString b = put(QStringLiteral("b.htm"), "<esiget text=\"B\"></esiget>\r\n");
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esifile src=\"b.htm\"></esifile>\r\n"));
    ASSERT_TRUE(a);

    form->ExecuteCommand(211);
    // One entry for b.htm: had its save started another compile, the element would be listed
    // twice.
    EXPECT_EQ(ran, (QStringList{"a.htm:esifile@1", "b.htm:esiget@1"}));
    EXPECT_EQ(tabNames(), QStringList{QStringLiteral("a.htm")});
    EXPECT_EQ(ReadFile(b), QByteArray("<esiget text=\"B\">B</esiget>\r\n"));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(a->Memo->Text().startsWith(QLatin1String("<esifile src=\"b.htm\">[included]</esifile>")));
    EXPECT_FALSE(form->Aids().ESISessionRunning());
}

TEST_F(EsiRuns, AReadOnlyIncludeAsksAsEverySaveDoesAndARefusedSaveKeepsItsTab)
{
    const QByteArray include = "<esiget text=\"B\"></esiget>";
    const QString b = put(QStringLiteral("b.htm"), include);
    // The protection is on the file, not in the editor, so the include can still be compiled and
    // only saving it raises the question.
    ASSERT_TRUE(QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esifile src=\"b.htm\"></esifile>"));
    ASSERT_TRUE(a);
    answers = {mrNo};
    form->ExecuteCommand(211);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QLatin1String("is a read only file"))) << prompts[0].Text.toStdString();
    // The refused include stays open and modified, because its compiled text exists nowhere but in
    // that tab; the file keeps its old contents.
    EXPECT_EQ(tabNames(), (QStringList{"a.htm", "b.htm"}));
    const int index = FindOpenDocument(*form, b);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(form->TabEntry(index)->Modified);
    EXPECT_EQ(ReadFile(b), include);
}

TEST_F(EsiRuns, AnIncludeWithoutATabIsSkippedAndTheDocumentGoesOn)
{
    // A folder under the include's name exists but cannot be opened as a document; the second
    // include, gone.htm, does not exist at all.
    ASSERT_TRUE(QDir(docs.path()).mkdir(QStringLiteral("c.htm")));
    TEditorEntry *a = open(put(QStringLiteral("a.htm"),
                               "<esifile src=\"c.htm\"></esifile><esifile src=\"gone.htm\"></esifile>"
                               "<esiget text=\"on\"></esiget>"));
    ASSERT_TRUE(a);
    form->ExecuteCommand(211);
    // Both esifile entries name a.htm, since the record shows the including document; no entry
    // comes from the includes themselves.
    EXPECT_EQ(ran, (QStringList{"a.htm:esifile@1", "a.htm:esifile@1", "a.htm:esiget@1"}));
    EXPECT_EQ(tabNames(), QStringList{QStringLiteral("a.htm")});
    EXPECT_TRUE(a->Memo->Text().endsWith(QLatin1String("<esiget text=\"on\">on</esiget>")));
}

TEST_F(EsiRuns, ACircularIncludeIsReportedAtTheElementThatMadeIt)
{
    const QString aName = put(QStringLiteral("a.htm"), "<esifile src=\"b.htm\"></esifile>\r\n");
    const QString bName = put(QStringLiteral("b.htm"), "\r\n\r\n<esifile src=\"a.htm\"></esifile>\r\n");
    // Opened first, so that a.htm, opened after it, is the document the compile command starts
    // from.
    TEditorEntry *b = open(bName);
    TEditorEntry *a = open(aName);
    ASSERT_TRUE(a && b);

    form->ExecuteCommand(211);
    // The circle ends when b.htm asks for a.htm: that document is still being compiled and its
    // element does not run a second time.
    EXPECT_EQ(ran, (QStringList{"a.htm:esifile@1", "b.htm:esifile@3"}));
    EXPECT_EQ(esiMessages(), QStringList{QStringLiteral("2~") + bName + QStringLiteral("(3): Warning: Circular reference "
                                                                                       "to ") +
                                         aName + QStringLiteral(" through ESIFILE tag")});
    // The mark is set in the document that closes the circle, with the line at the end of its
    // name, and the outer document gets none.
    EXPECT_EQ(marksOf(*b), QStringList{QStringLiteral("5linemark3")});
    EXPECT_TRUE(marksOf(*a).isEmpty());
    EXPECT_EQ(form->LowerPC->currentIndex(), 5);
}

TEST_F(EsiRuns, AfterAnIncludeTheIncludingElementReportsAtItsOwnLine)
{
    QByteArray include;
    for (int line = 1; line < 40; ++line)
        include += "\r\n";
    for (int line = 40; line <= 60; ++line)
        include += "<esiget text=\"x\"></esiget>\r\n";
    put(QStringLiteral("b.htm"), include);
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "\r\n<esifile src=\"b.htm\" warn></esifile>\r\n"));
    ASSERT_TRUE(a);

    form->ExecuteCommand(211);
    // The esifile element and the 21 elements of the include.
    ASSERT_EQ(ran.size(), 22);
    EXPECT_EQ(ran.last(), QStringLiteral("b.htm:esiget@60"));
    EXPECT_EQ(esiMessages(), QStringList{QStringLiteral("2~") + a->FileName + QStringLiteral("(2): Warning: after the include")});
    EXPECT_EQ(marksOf(*a), QStringList{QStringLiteral("5linemark2")});
}

TEST_F(EsiRuns, OpenDocumentsGoHighestPriorityFirstAndProjectFilesLowestFirst)
{
    form->esipri->setChecked(true);
    QStringList names;
    // Opened in the order 1, 5, 3, which is neither rising nor falling, so neither expected order
    // can come about by just following the tabs.
    for (const char *priority : {"1", "5", "3"}) {
        const QString name = put(QStringLiteral("p%1.htm").arg(QLatin1String(priority)),
                                 QByteArray("<esipriority value=\"") + priority +
                                     "\"></esipriority><esiget text=\"x\"></esiget>");
        ASSERT_TRUE(open(name));
        names << name;
    }
    form->ExecuteCommand(212);
    EXPECT_EQ(compiledOrder(), (QStringList{"p5.htm", "p3.htm", "p1.htm"}));

    // Leading blanks give the depth in the tree: "site" at the top, "pages" under it, and the
    // files, with two blanks, under "pages".
    QStringList tree{QStringLiteral("site"), QStringLiteral(" pages")};
    for (const QString &name : names)
        tree << QStringLiteral("  ") + name;
    form->projecttree->LoadFromStrings(tree);
    QTreeWidgetItem *group = form->projecttree->topLevelItem(0)->child(0);
    // The group is made both the current and the selected item before the command runs; its three
    // files are then compiled.
    form->projecttree->setCurrentItem(group);
    group->setSelected(true);
    ran.clear();
    form->ExecuteCommand(213);
    EXPECT_EQ(compiledOrder(), (QStringList{"p1.htm", "p3.htm", "p5.htm"}));
}

TEST_F(EsiRuns, TheSecurityLevelDecidesWhereAWriteGoes)
{
    const QString target = put(QStringLiteral("t.txt"), "keep");
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esiout file=\"t.txt\"></esiout>\r\n"
                                                        "<esiout file=\"t.txt\"></esiout>\r\n"));
    ASSERT_TRUE(a);
    const QString temp = configDir() + QStringLiteral("temp/");
    struct Case {
        quint16 level;
        int answer;
        // Null deletes the setting, while an empty text is stored as such; both lead to the
        // extension htm.
        const char *defExt;
        int prompts;
        // Redirect files made, numbered on from the last run's; none: the target was written.
        QStringList redirects;
    };
    // The order matters, as redirect files are numbered on through all runs. Level 0 redirects
    // without asking, level 1 asks for each write and level 2 writes without asking. A default
    // extension that is empty or holds a path, such as "../x", gives way to htm.
    const Case cases[] = {
        {0, mrNo, nullptr, 0, {"ESIr1.htm", "ESIr2.htm"}},
        {1, mrNo, nullptr, 2, {"ESIr3.htm", "ESIr4.htm"}},
        {0, mrNo, "php", 0, {"ESIr5.php", "ESIr6.php"}},
        {0, mrNo, "", 0, {"ESIr7.htm", "ESIr8.htm"}},
        {0, mrNo, "../x", 0, {"ESIr9.htm", "ESIr10.htm"}},
        {1, mrYes, nullptr, 2, {}},
        {2, mrNo, nullptr, 0, {}},
    };
    for (const Case &c : cases) {
        // Puts the old contents back, since an allowed write in one case would otherwise hide a
        // blocked one in the next.
        WriteFile(target, "keep");
        form->EsiSecurity = c.level;
        if (c.defExt)
            form->Ini->WriteString(QStringLiteral("General"), QStringLiteral("DefExt"), QLatin1String(c.defExt));
        else
            form->Ini->DeleteKey(QStringLiteral("General"), QStringLiteral("DefExt"));
        prompts.clear();
        // One answer for each of the two esiout elements.
        answers = {c.answer, c.answer};
        form->ExecuteCommand(211);

        ASSERT_EQ(prompts.size(), c.prompts) << c.level;
        for (const TPrompt &prompt : prompts)
            EXPECT_EQ(prompt.Text, QStringLiteral("Allowing writing (overwrite operation) to \"") + target +
                                       QStringLiteral("\"? \r\n\r\nPlease think first..."));
        EXPECT_EQ(ReadFile(target), QByteArray(c.redirects.isEmpty() ? "written" : "keep")) << c.level;
        QStringList expected;
        for (int i = 0; i < c.redirects.size(); ++i) {
            const QString redirect = temp + c.redirects[i];
            EXPECT_EQ(ReadFile(redirect), QByteArray("written")) << redirect.toStdString();
            const QString line = QString::number(i + 1);
            expected << QStringLiteral("2~") + a->FileName + u'(' + line + QStringLiteral("): BLOCKED writing to \"") +
                            target + QStringLiteral("\"; result redirected")
                     << QStringLiteral("2~") + a->FileName + u'|' + redirect +
                            QStringLiteral("(0): Result from previous blocked writing");
        }
        // Nothing here empties the list between cases, so an exact match also shows that each run
        // starts with no messages from the last one.
        EXPECT_EQ(esiMessages(), expected) << c.level << (c.defExt ? c.defExt : "-");
    }
}

TEST_F(EsiRuns, ARedirectFileThatCannotBeWrittenGetsTheElementsWarning)
{
    // A folder where the redirect file should be.
    ASSERT_TRUE(QDir().mkpath(configDir() + QStringLiteral("temp/ESIr1.htm")));
    // Level 0 sends the write to the redirect file without a question, straight into the folder
    // that blocks its name.
    form->EsiSecurity = 0;
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esiout file=\"t.txt\"></esiout>"));
    ASSERT_TRUE(a);
    form->ExecuteCommand(211);
    const QString redirect = configDir() + QStringLiteral("temp/ESIr1.htm");
    // The first two messages, 0 and 1, report the blocking and the redirect, so the element's own
    // warning is the third. It names the redirect file because that is where the element tried to
    // write.
    EXPECT_EQ(esiMessages().value(2), QStringLiteral("2~") + a->FileName + QStringLiteral("(1): Warning: could not write ") + redirect);
    EXPECT_EQ(ReadFile(doc(QStringLiteral("t.txt"))), QByteArray("<missing>"));
}

TEST_F(EsiRuns, AllowingLastsOneProgramRun)
{
    // The most permissive level, which must not outlive this window.
    form->EsiSecurity = 2;
    ASSERT_TRUE(form->close());
    // The old window must be gone before SetUp builds the next one; its aids go with it, and SetUp
    // points esi at the new ones.
    form.reset();
    SetUp();
    // The new start falls back to the level that asks, and with no answer prepared the write below
    // is redirected.
    EXPECT_EQ(form->EsiSecurity, 1);
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esiout file=\"t.txt\"></esiout>"));
    ASSERT_TRUE(a);
    form->ExecuteCommand(211);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(ReadFile(doc(QStringLiteral("t.txt"))), QByteArray("<missing>"));
    EXPECT_EQ(ReadFile(configDir() + QStringLiteral("temp/ESIr1.htm")), QByteArray("written"));
}

TEST_F(EsiRuns, AProgramStartAsksOnlyAtTheConfirmingLevel)
{
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<p>"));
    ASSERT_TRUE(a);
    const QString command = QStringLiteral("make site");
    const QString blocked = QStringLiteral("2~") + a->FileName + QStringLiteral("(1): BLOCKED execution of \"make site\"");
    struct Case {
        quint16 level;
        int answer;
        bool allowed;
        int prompts;
    };
    // At levels 0 and 2 the prepared answer is the opposite of the expected result, so a level
    // that wrongly listened to it would fail here.
    const Case cases[] = {{0, mrYes, false, 0}, {1, mrNo, false, 1}, {1, mrYes, true, 1}, {2, mrNo, true, 0}};
    for (const Case &c : cases) {
        form->EsiSecurity = c.level;
        prompts.clear();
        esiMessages().clear();
        answers = {c.answer};
        // The question is asked directly, without compiling a document, so the test opens and
        // closes the session itself.
        esi->BeginESISession();
        EXPECT_EQ(esi->ConfirmESIExecution(command, a->FileName), c.allowed) << c.level;
        esi->EndESISession();
        ASSERT_EQ(prompts.size(), c.prompts) << c.level;
        if (c.prompts) {
            EXPECT_EQ(prompts[0].Type, int(mtWarning));
            EXPECT_EQ(prompts[0].Text, QStringLiteral("Allow execution of \"make site\"? \r\n\r\nPlease think first..."));
        }
        EXPECT_EQ(esiMessages(), c.allowed ? QStringList() : QStringList{blocked}) << c.level;
    }
}

TEST_F(EsiRuns, AReadOnlyDocumentIsLeftAsItIsWithOneMessage)
{
    // Writing is allowed outright, so the missing t.txt can only mean that the element did not
    // run, not that its write was redirected.
    form->EsiSecurity = 2;
    const QByteArray text = "<esiget text=\"x\">old</esiget><esiout file=\"t.txt\"></esiout>";
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), text));
    ASSERT_TRUE(a);
    // Set on the editor after opening; the file on disk stays writable.
    a->Memo->ReadOnly = true;
    form->ExecuteCommand(211);
    EXPECT_EQ(a->Memo->Text(), QString::fromLatin1(text));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(ReadFile(doc(QStringLiteral("t.txt"))), QByteArray("<missing>"));
    // One message for the whole document, although it holds two elements.
    ASSERT_EQ(esiMessages().size(), 1);
    EXPECT_TRUE(esiMessages()[0].startsWith(QStringLiteral("2~") + a->FileName + QStringLiteral("(1): ")));
    EXPECT_TRUE(esiMessages()[0].contains(QLatin1String("read-only")));
}

TEST_F(EsiRuns, AFailingElementLeavesTheDocumentOneUndoFromItsTextAndTheRunClean)
{
    // The first element has already replaced "old" when the second one throws, so there is a
    // change to undo.
    TEditorEntry *a = open(put(QStringLiteral("a.htm"), "<esiget text=\"x\">old</esiget><esithrow></esithrow>"));
    ASSERT_TRUE(a);
    const QString before = a->Memo->Text();
    // An outer session keeps the run's state alive after the exception, so that it can be looked
    // at before the session ends.
    esi->BeginESISession();
    EXPECT_THROW(esi->CompileESIFile(a->FileName, false), std::runtime_error);
    ASSERT_TRUE(esi->EsiSession);
    // The failed run must have taken its file off the stack, closed the undo group and turned
    // painting on again; a group left open would also swallow later edits into the same undo step.
    EXPECT_TRUE(esi->EsiSession->EsiFileStack.empty());
    EXPECT_FALSE(a->Memo->Core().GetUndoStack()->GroupOpen);
    EXPECT_TRUE(a->Memo->Painting());
    esi->EndESISession();
    a->Memo->Core().Undo();
    EXPECT_EQ(a->Memo->Text(), before);
}

TEST_F(EsiRuns, ASessionHoldsTheWindowAndTheHourglassUntilItsOutermostEnd)
{
    // Override cursors belong to the whole application, so one left behind elsewhere would make
    // the checks below meaningless.
    ASSERT_FALSE(QGuiApplication::overrideCursor());
    esi->BeginESISession();
    esi->BeginESISession();
    ASSERT_TRUE(esi->EsiSession);
    esi->EsiSession->Set(QStringLiteral("v"), QStringLiteral("1"));
    esi->EndESISession();
    // The inner end leaves the run's variables.
    ASSERT_TRUE(esi->EsiSession);
    // Index 0 shows that the variable is still there and is the first one in the session.
    EXPECT_EQ(esi->EsiSession->IndexOf(QStringLiteral("v")), 0);
    EXPECT_FALSE(form->updatesEnabled());
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    esi->EndESISession();
    // The second end matches the first begin: the session object goes, and the window and the
    // cursor are released with it.
    EXPECT_FALSE(esi->EsiSession);
    EXPECT_FALSE(esi->ESISessionRunning());
    EXPECT_TRUE(form->updatesEnabled());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    // An end without a begin changes nothing.
    esi->EndESISession();
    EXPECT_FALSE(esi->ESISessionRunning());
}

} // namespace
