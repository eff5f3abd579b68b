/*
 * Drives the user's numbered commands from the outside: a test writes sections into
 * settings/function.dat, opens a page with a selection, calls ExecuteCommand with a section's
 * number and compares the editor's text and selection, or the files a started program leaves, with
 * what is expected. The section's type decides what runs: 0 inserts text, 1 searches, 2 runs a
 * sequence of other commands, 3 starts a program and 4 plays a macro. Failures show up as entries
 * in prompts, so a test clears that list before it counts them anew.
 */
#include "fake_services.h"
#include "main_form_fixture.h"

#include "platform/macro_recorder.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QRegularExpression>

using namespace orv;
using namespace orv::testing;

// googletest finds this by argument-dependent lookup, so it must stand in QString's own namespace,
// the global one; failed comparisons then show readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class UserFunctions : public MainWindowFixture {
protected:
    QStringList log;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(std::make_unique<FakeAids>(log), std::make_unique<FakeTools>(log));
        form->activateWindow();
        // A failed assertion in SetUp makes googletest skip the test body, so no test sends keys
        // to a window that is not active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Earlier key clicks with Ctrl leave it held in the application's state.
        QTest::keyRelease(form.get(), Qt::Key_Control);
        QTest::keyRelease(form.get(), Qt::Key_Alt);
    }
    void functions(const QByteArray &text)
    {
        // mkpath creates missing parents and also succeeds when the folder is already there.
        QDir().mkpath(configDir() + QStringLiteral("settings"));
        WriteFile(configDir() + QStringLiteral("settings/function.dat"), text);
    }
};

} // namespace

TEST_F(UserFunctions, SpecialCharactersInsertTheirEntityBeforeTheSelection)
{
    functions("[11192]\ncaption=\xc2\xa9\n[11193]\ncaption=abc\n[11194]\nhint=none\n[11255]\ncaption=\xc3\xbf\n");
    TSyntaxEditor *editor = page("xSendy", 1, 5);
    ASSERT_NE(editor, nullptr);
    struct Case {
        int n;
        QString text;
    } cases[] = {
        {11192, "x&copy;Sendy"},
        {11193, "xabcSendy"},
        {11194, "xSendy"},
        {11255, "x&yuml;Sendy"},
    };
    for (const Case &c : cases) {
        editor->SelectAll();
        editor->SetSelText(u"xSendy");
        // The arguments are start and end offsets, the end excluded: 1 and 5 select "Send".
        editor->SetSelection(1, 5);
        form->ExecuteCommand(c.n);
        EXPECT_EQ(editor->Core().Text(), c.text) << c.n;
        // The selection has to move along with its word, past the inserted text.
        EXPECT_EQ(editor->GetSelText(), QStringLiteral("Send")) << c.n;
    }
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(UserFunctions, InsertSearchAndRunCommands)
{
    // Tildes enclose the texts. 100006 to 100008 differ only in how the list is written: a number
    // counts once a semicolon follows it, so 100007 runs 90 but not 91, and the "x" in 100008
    // stops the sequence after 90 has already changed the text.
    functions("[100001]\ntype=0\npretext=~<b>~\nposttext=~</b>~\n"
              "[100002]\ntype=0\npretext=~<br>\x7f~\nposttext=~~\n"
              "[100003]\ntype=1\nsword=~abc~\nforward=0\nfromtop=1\n"
              "[100004]\ntype=1\nsword=~abc~\nfromtop=1\n"
              "[100005]\ntype=1\nsword=~zzz~\n"
              "[100006]\ntype=2\nfunc=90;91;\n"
              "[100007]\ntype=2\nfunc=90;91\n"
              "[100008]\ntype=2\nfunc=90;x;91;\n"
              "[100009]\ntype=7\n");
    TSyntaxEditor *editor = page("abc one abc two abc", 4, 7);
    ASSERT_NE(editor, nullptr);
    const QString original = editor->Core().Text();
    auto reset = [&] {
        editor->SelectAll();
        editor->SetSelText(original);
        editor->SetSelection(4, 7);
        prompts.clear();
    };
    struct Case {
        int n;
        QString text;
        // "one" starts at 4; the three characters of the bold tag move it to 7, and the italic tag
        // inside that to 10. "abc" stands at 0, 8 and 16, so forward=0 with fromtop=1 lands on 16.
        qint64 selStart, selLength;
        int prompts;
    } cases[] = {
        {100001, "abc <b>one</b> abc two abc", 7, 3, 0},
        {100003, original, 16, 3, 0}, // the last one
        {100004, original, 0, 3, 0},  // the first one
        {100005, original, 7, 0, 0},  // not found: from the selection's end
        {100006, "abc <b><i>one</i></b> abc two abc", 10, 3, 0},
        {100007, "abc <b>one</b> abc two abc", 7, 3, 0},
        {100008, "abc <b>one</b> abc two abc", 7, 3, 1},
        {100009, original, 4, 3, 1},
        {100010, original, 4, 3, 1}, // no section
    };
    for (const Case &c : cases) {
        reset();
        form->ExecuteCommand(c.n);
        EXPECT_EQ(editor->Core().Text(), c.text) << c.n;
        EXPECT_EQ(editor->SelStart(), c.selStart) << c.n;
        EXPECT_EQ(editor->SelLength(), c.selLength) << c.n;
        EXPECT_EQ(prompts.size(), c.prompts) << c.n;
    }
    reset();
    form->ExecuteCommand(100008);
    ASSERT_EQ(prompts.size(), 1);
    // The message has to name the entry that could not be run.
    EXPECT_TRUE(prompts[0].Text.contains(QLatin1String("'x'")));
    reset();
    form->ExecuteCommand(100009);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("The required function could not be found."));
    reset();
    form->ExecuteCommand(100005);
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not found"));
    // A character 127 stands for a line break.
    reset();
    form->ExecuteCommand(100002);
    // The pattern allows exactly one CR or LF between the inserted tag and "one", so a
    // two-character line break would fail here.
    EXPECT_TRUE(editor->Core().Text().contains(QRegularExpression(QStringLiteral("^abc <br>[\r\n]one abc"))))
        << editor->Core().Text().toStdString();
}

TEST_F(UserFunctions, ASequenceThatReachesItselfDoesNotRun)
{
    // 100001 names itself, 100002 and 100003 name each other, and 100004 enters that loop from
    // outside without being part of it.
    functions("[100001]\ntype=2\nfunc=90;100001;\n"
              "[100002]\ntype=2\nfunc=91;100003;\n"
              "[100003]\ntype=2\nfunc=92;100002;\n"
              "[100004]\ntype=2\nfunc=96;100003;\n");
    TSyntaxEditor *editor = page("abc one", 4, 7);
    ASSERT_NE(editor, nullptr);
    struct Case {
        // The message names the first number reached a second time: 100004 leads to 100003, 100002
        // and again 100003, so 100003 is named and not the command that was started.
        int n, named;
    } cases[] = {{100001, 100001}, {100002, 100002}, {100003, 100003}, {100004, 100003}};
    for (const Case &c : cases) {
        prompts.clear();
        form->ExecuteCommand(c.n);
        // Each sequence has an ordinary command before the looping one. Unchanged text shows that
        // the loop is found before the first step runs.
        EXPECT_EQ(editor->Core().Text(), QStringLiteral("abc one")) << c.n;
        ASSERT_EQ(prompts.size(), 1) << c.n;
        EXPECT_EQ(prompts[0].Text,
                  QStringLiteral("The command sequence %1 calls itself and was not run.").arg(c.named));
    }
}

TEST_F(UserFunctions, AMacroPlaysAndTheMacroBeforeComesBack)
{
    QDir().mkpath(form->MacroFolder());
    TMacroEvent press;
    press.key = Qt::Key_Q;
    press.text = QStringLiteral("q");
    TMacroEvent release = press;
    release.kind = TMacroEvent::Release;
    const QString typing = form->MacroFolder() + QStringLiteral("typing.mcr");
    const QString before = form->MacroFolder() + QStringLiteral("before.mcr");
    WriteFile(typing, MacroToText({press, release}).toUtf8());
    // An empty macro plays the part of the one loaded earlier, so leftover events of typing.mcr
    // can be told from it.
    WriteFile(before, MacroToText({}).toUtf8());
    WriteFile(form->MacroFolder() + QStringLiteral("broken.mcr"), "no macro\n");
    functions("[100001]\ntype=4\nmacroname=typing.mcr\nmacronum=3\n"
              "[100002]\ntype=4\nmacroname=missing.mcr\n"
              "[100003]\ntype=4\nmacroname=broken.mcr\n"
              "[100004]\ntype=4\nmacroname=typing.mcr\n");
    TSyntaxEditor *editor = page("ab", 1, 1);
    ASSERT_NE(editor, nullptr);
    // The loaded events and the file name are separate state; the command has to bring back both.
    form->MacroMachine->LoadFromFile(before);
    form->MacroFile = before;

    // The short-cut's Ctrl is held: the macro waits until it is up.
    QTest::keyPress(form.get(), Qt::Key_Control, Qt::ControlModifier);
    // Makes sure the simulated key really counts as held; otherwise the wait below would not be
    // tested.
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    // Released at the first events the waiting macro lets through: it does not play before.
    bool released = false;
    QTimer::singleShot(0, form.get(), [&] {
        released = true;
        QTest::keyRelease(form.get(), Qt::Key_Control);
    });
    form->ExecuteCommand(100001);
    EXPECT_TRUE(released);
    // macronum=3 plays the single q three times at the caret between a and b.
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("aqqqb"));
    EXPECT_EQ(form->MacroFile, before);
    EXPECT_TRUE(form->MacroMachine->Events().isEmpty());
    EXPECT_TRUE(prompts.isEmpty());

    for (const int n : {100002, 100003}) {
        prompts.clear();
        form->ExecuteCommand(n);
        EXPECT_EQ(form->MacroFile, before) << n;
        EXPECT_EQ(prompts.size(), 1) << n;
    }
    // prompts is cleared in each round, so this is the message of the last one, 100003.
    EXPECT_EQ(prompts[0].Text.contains(QLatin1String("broken.mcr")), true);
    prompts.clear();
    form->ExecuteCommand(100002);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("\"%1missing.mcr\" not found.").arg(form->MacroFolder()));

    // The macro before is gone: the played one stays.
    QFile::remove(before);
    form->ExecuteCommand(100004);
    // Without macronum the macro plays once, which adds one q to the three already there.
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("aqqqqb"));
    EXPECT_EQ(form->MacroFile, typing);
}

TEST_F(UserFunctions, AProgramGetsTheDocumentAsOneArgumentWithoutAShell)
{
    const QString out = doc(QStringLiteral("argv.txt"));
    qputenv("ORV_ARGV_OUT", out.toLocal8Bit());
    qputenv("ORV_ARGV_TEMP", doc(QStringLiteral("argv.tmp")).toLocal8Bit());
    const QByteArray probe = ORV_ARGV_PROBE;
    // Covers the document's path alone, after a quoted argument that holds a space, and joined to
    // a prefix within one argument.
    functions("[100001]\ntype=3\nfilename=" + probe + "\npara=%1\n"
              "[100002]\ntype=3\nfilename=" + probe + "\npara=-a \"b c\" %1\n"
              "[100003]\ntype=3\nfilename=" + probe + "\npara=--file=%1\n"
              "[100004]\ntype=3\nfilename=/no/such/program\npara=%1\n");
    // A shell would split this name at the space and the semicolon and run the part in
    // parentheses, creating a file x.
    const QString name = doc(QStringLiteral("a b; $(touch x).htm"));
    ASSERT_NE(page("text", 0, 0, QStringLiteral("a b; $(touch x).htm")), nullptr);
    struct Case {
        int n;
        QStringList words;
    } cases[] = {
        {100001, {name}},
        {100002, {"-a", "b c", name}},
        {100003, {"--file=" + name}},
    };
    for (const Case &c : cases) {
        // Removes the previous case's output, so the wait below can only end with this run's file.
        QFile::remove(out);
        form->ExecuteCommand(c.n);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 20000)) << c.n;
        const QString got = QString::fromLocal8Bit(ReadFile(out));
        // The output holds one argument per line, so an argument split in two would show up as an
        // extra word.
        EXPECT_EQ(got.split(u'\n', Qt::SkipEmptyParts), c.words) << c.n;
    }
    // Looks for x in both places where a shell's touch could have left it: the document's folder
    // and the working folder.
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
    EXPECT_TRUE(prompts.isEmpty());

    form->ExecuteCommand(100004);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("The program /no/such/program could not be started."));
    // The environment belongs to the whole process and would carry over into later tests.
    qunsetenv("ORV_ARGV_OUT");
    qunsetenv("ORV_ARGV_TEMP");
}

// A program named without a path is looked up in PATH's absolute folders only:
// a same-named file in the working folder (often the site being edited) never
// runs, also not through a "." or an empty entry on PATH.
TEST_F(UserFunctions, AProgramByNameNeverRunsFromTheWorkingFolder)
{
    const QString real = doc(QStringLiteral("bin/orv-tool"));
    const QString impostor = doc(QStringLiteral("site/orv-tool"));
    const QString out = doc(QStringLiteral("who.txt"));
    // Both scripts have the same name and write to the same file, so its content tells which one
    // ran.
    for (const auto &[file, who] : {std::pair{real, "real"}, std::pair{impostor, "impostor"}}) {
        QDir().mkpath(QFileInfo(file).path());
        WriteFile(file, QByteArray("#!/bin/sh\necho ") + who + " > '" + QFile::encodeName(out) + "'\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    functions("[100001]\ntype=3\nfilename=orv-tool\npara=%1\n");
    const QString oldCurrent = QDir::currentPath();
    const QByteArray oldPath = qgetenv("PATH");
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(impostor).path()));
    // The first three entries, ".", an empty one and "../site", all lead to the impostor and come
    // before the real folder. A plain search in PATH order would therefore pick the wrong script.
    qputenv("PATH", ".::../site:" + QFile::encodeName(QFileInfo(real).path()) + ":" + oldPath);
    ASSERT_NE(page("text", 0, 0, QStringLiteral("a.htm")), nullptr);
    form->ExecuteCommand(100001);
    // The shell creates the output file before echo fills it, so the wait is for the closing line
    // break and not for the file's existence.
    const bool ran = QTest::qWaitFor([&] { return ReadFile(out).endsWith('\n'); }, 20000);
    qputenv("PATH", oldPath);
    QDir::setCurrent(oldCurrent);
    // Asserted only after PATH and the working folder are restored, because a failed ASSERT
    // returns at once and would leave both changed for later tests.
    ASSERT_TRUE(ran);
    EXPECT_EQ(ReadFile(out), QByteArray("real\n"));
    EXPECT_TRUE(prompts.isEmpty());
}
