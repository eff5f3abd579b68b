/*
 * Checks the path a Perl script takes from the editor to an interpreter and back. The first tests
 * call the pure text helpers directly: building the script and its arguments, then cleaning,
 * decoding and cutting the output. A middle test runs the aids on a fake shell, and the fixture
 * tests drive a real main window by command 701, which asks through the dialog, or 702, which uses
 * the options stored in the ini. These runs start a real interpreter, and results are read back
 * from the Perl message list, perlout.htm, the ini file or the editor. Options must therefore be
 * stored before a run starts, and dialog answers set up before the command that opens the dialog.
 */
#include "../../shell/fake_shell_context.h"
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "aids/perl/perl_aids.h"
#include "aids/perl/perl_form.h"
#include "aids/perl/perl_run.h"
#include "platform/ini_file.h"
#include "platform/ini_lists.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <signal.h>

using namespace orv;
using namespace orv::testing;

// Google Test finds this by argument-dependent lookup, so it has to stand in the global namespace
// beside QString; inside the unnamed namespace below it would not be found, and failed comparisons
// would lose their readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The runs need an interpreter at this path; the dialog test also expects it as the path shown.
const QString kPerl = QStringLiteral("/usr/bin/perl");

TEST(PerlScript, TheSetUpGoesOnTheFirstLineOfCodeSoLineNumbersStay)
{
    const QString setup = QStringLiteral("SETUP ");
    const struct {
        const char *Name;
        const char *Text;
        const char *Script;
    } cases[] = {
        {"plain", "print 1;\rprint 2;\r", "SETUP print 1;\nprint 2;\n"},
        {"after a #! line", "#!perl -w\r\nprint 1;\r\n", "#!perl -w\nSETUP print 1;\n"},
        {"only a #! line", "#!/usr/bin/perl", "#!/usr/bin/perl\nSETUP "},
        {"empty", "", "SETUP "},
        {"#! further down", "print 1;\n#!perl\n", "SETUP print 1;\n#!perl\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PerlScriptText(QString::fromUtf8(c.Text), setup), QString::fromUtf8(c.Script)) << c.Name;
    // With no setup the text still changes: both "\r\n" and a lone "\r" become "\n".
    EXPECT_EQ(PerlScriptText(QStringLiteral("a\r\nb\rc"), QString()), QStringLiteral("a\nb\nc"));
}

TEST(PerlScript, CgiValuesAreSingleQuotedLiteralsOnOneLine)
{
    // Inside Perl's single quotes just the quote and the backslash need escaping. The trailing
    // backslash must be doubled, or it would escape the closing quote and the literal would run on
    // into the code.
    EXPECT_EQ(PerlSingleQuoted(QStringLiteral("O'Brien\\")), QStringLiteral("'O\\'Brien\\\\'"));
    EXPECT_EQ(PerlSingleQuoted(QString()), QStringLiteral("''"));
    TPerlOptions o;
    o.QueryString = QStringLiteral("q='1'");
    // Every known variable is given, most of them empty, because an empty value must still be
    // assigned: the line is expected to open with ANNOTATION_SERVER set to ''.
    for (const QString &name : PerlCgiVariables())
        o.Variables.append({name, name == QLatin1String("REQUEST_METHOD") ? QStringLiteral("GET") : QString()});
    const QString line = PerlSetupLine(o);
    EXPECT_TRUE(line.startsWith(QStringLiteral("sub zelvaone_init {$ENV{'ANNOTATION_SERVER'}='';")));
    EXPECT_TRUE(line.contains(QStringLiteral("$ENV{'REQUEST_METHOD'}='GET';")));
    // The query string is assigned last, after the listed variables, and the sub is called on the
    // same line. The closing blank separates it from the user's code that follows.
    EXPECT_TRUE(line.endsWith(QStringLiteral("$ENV{'QUERY_STRING'}='q=\\'1\\'';} &zelvaone_init; ")));
    // A line end here would shift each line number Perl reports.
    EXPECT_FALSE(line.contains(u'\n'));
}

TEST(PerlScript, ArgumentsGoAsTheyAreWithoutAShell)
{
    // The blank in the folder name shows that the path stays one argument.
    const QString script = QStringLiteral("/a b/t.tmp");
    const struct {
        // Way 0 ignores both the command line and the switch, so "a=1" and -s are absent from its
        // result. Way 1 passes the parameters after the script. With S set, -s goes before the
        // script and the first parameter gains a dash: "a=1 b=2" gives "-a=1" and "b=2". Double
        // quotes group words, ";rm" stays plain text, and an empty command line adds nothing.
        int Way;
        bool S;
        const char *CmdLine;
        QStringList Arguments;
    } cases[] = {
        {0, true, "a=1", {script}},
        {1, true, "a=1 b=2", {QStringLiteral("-s"), script, QStringLiteral("-a=1"), QStringLiteral("b=2")}},
        {1, false, "x \"y z\" ;rm", {script, QStringLiteral("x"), QStringLiteral("y z"), QStringLiteral(";rm")}},
        {1, true, "", {QStringLiteral("-s"), script}},
    };
    for (const auto &c : cases) {
        TPerlOptions o;
        o.PassedThrough = c.Way;
        o.SSwitch = c.S;
        o.CMDLine = QString::fromUtf8(c.CmdLine);
        EXPECT_EQ(PerlArguments(o, script), c.Arguments) << c.CmdLine;
    }
}

TEST(PerlOutput, CleaningAbortWordsAndLineNumbers)
{
    // The tab at the start of a line goes, while the one after C stays. Empty output is replaced
    // by a notice, so the message list has something to show.
    EXPECT_EQ(CleanPerlOutput(QStringLiteral("\tA\r\n\tB\r\nC\t\r\n")), QStringLiteral("A\nB\nC\t\n"));
    EXPECT_EQ(CleanPerlOutput(QString()), QStringLiteral("No output received"));

    // The second text holds both words but with a capital E, and the third has "error" ahead of
    // "aborted"; neither counts as an abort.
    const std::pair<const char *, bool> aborts[] = {
        {"Execution of x aborted due to compilation errors.", true},
        {"aborted due to an Error", false},
        {"error: aborted", false},
    };
    for (const auto &[text, aborted] : aborts)
        EXPECT_EQ(IsPerlAbort(QString::fromUtf8(text)), aborted) << text;

    // The number must follow "line" and exactly one blank, and may end at a comma, full stop,
    // colon, semicolon or the end of the text. Two blanks, a sign, zero or a capital L give -1,
    // which means no line.
    const std::pair<const char *, int> lines[] = {
        {"syntax error at /a/t.tmp line 3, near \"+;\"", 3},
        {"Died at t line 12.", 12},
        {"x line 7: y", 7},
        {"x line 8;", 8},
        {"x line 9", 9},
        {"x line  9", -1},
        {"x line y", -1},
        {" line -2", -1}, // only lines from 1 on mark a line
        {"x line -2.", -1},
        {"x line 0.", -1},
        {"x line +4.", -1},
        {"Line 3", -1},
        {"no location", -1},
    };
    for (const auto &[text, line] : lines)
        EXPECT_EQ(PerlMessageLine(QString::fromUtf8(text)), line) << text;

    // The numbers run parallel to the returned messages, not to the input lines: the empty line
    // yields no entry in either, and "plain" gets -1 and no "(n)" after the file name.
    QList<int> numbers;
    EXPECT_EQ(PerlMessageLines(QStringLiteral("a line 2.\n\nplain\n"), QStringLiteral("/d/F.pl"), &numbers),
              (QStringList{QStringLiteral("2~/d/F.pl(2): a line 2."), QStringLiteral("2~/d/F.pl: plain")}));
    EXPECT_EQ(numbers, (QList<int>{2, -1}));
    // The script's name is matched without regard to case and replaced at each place it occurs.
    EXPECT_EQ(MapScriptName(QStringLiteral("at /D/T.TMP line 1, /d/t.tmp"), QStringLiteral("/d/t.tmp"),
                            QStringLiteral("/d/t.pl")),
              QStringLiteral("at /d/t.pl line 1, /d/t.pl"));

    // Bytes that are valid UTF-8 are read as such. In the second text E9 is not followed by a
    // continuation byte, so the whole text is read as Windows-1252, where 80 is the euro sign.
    EXPECT_EQ(DecodePerlOutput("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(DecodePerlOutput("caf\xe9 \x80"), QStringLiteral("caf\u00e9 \u20ac"));
}

TEST(PerlOutput, TheBufferKeepsWholeLinesUpToItsCap)
{
    // The cap is 10 bytes. "abcd\nefghij" has 11, so it is cut back to its last line end and
    // "abcd\n" remains. In the two-chunk case the first chunk has 9 bytes and the line end of the
    // second fills the tenth, so nothing more has to go. Filling the cap exactly is not a cut.
    struct Case {
        const char *name;
        QList<QByteArray> chunks;
        bool cut;
        QByteArray kept;
    } cases[] = {
        {"fits", {"ab\n", "cd"}, false, "ab\ncd"},
        {"exactly the cap", {"abcd\nefgh"}, false, "abcd\nefgh"},
        {"one chunk past", {"abcd\nefghij"}, true, "abcd\n"},
        {"a chunk after the cap", {"ab\ncdefgh", "\nmore"}, true, "ab\ncdefgh\n"},
        {"no line end", {"abcdefghijkl"}, true, "abcdefghij"},
        // Without a line end the cut goes before a character it split.
        {"a character across the cap", {"abcdefghi\xE4\xB8\xAD"}, true, "abcdefghi"},
        {"four bytes across the cap", {"abcdefgh\xF0\x9F\x98\x80"}, true, "abcdefgh"},
        {"a whole character at the cap", {"abcdefg\xE4\xB8\xADxyz"}, true, "abcdefg\xE4\xB8\xAD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPerlOutputBuffer buffer(10);
        for (const QByteArray &chunk : c.chunks)
            buffer.Append(chunk);
        EXPECT_EQ(buffer.Cut(), c.cut);
        EXPECT_EQ(buffer.Bytes(), c.kept);
        // Room must not go below zero even when a chunk was larger than what was left.
        EXPECT_GE(buffer.Room(), 0);
    }
    // Dropped marks the output as cut on its own, although the two bytes held here are well below
    // the cap.
    TPerlOutputBuffer skipped(10);
    skipped.Append("a\n");
    skipped.Dropped();
    EXPECT_TRUE(skipped.Cut());
}

TEST(PerlOptions, TheQueryHistoryKeepsTwentyNewestFirst)
{
    QStringList history;
    for (int i = 1; i <= 20; ++i)
        history = PushQueryString(history, QStringLiteral("q=%1").arg(i));
    ASSERT_EQ(history.size(), 20);
    // A full history loses its oldest entry, q=1, to make room.
    history = PushQueryString(history, QStringLiteral("q=21"));
    EXPECT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), QStringLiteral("q=21"));
    EXPECT_FALSE(history.contains(QStringLiteral("q=1")));
    // A string already in the history moves to the front instead of appearing twice, and an empty
    // one leaves the list unchanged.
    history = PushQueryString(history, QStringLiteral("q=10"));
    EXPECT_EQ(history.first(), QStringLiteral("q=10"));
    EXPECT_EQ(history.count(QStringLiteral("q=10")), 1);
    EXPECT_EQ(PushQueryString(history, QString()), history);
}

// Targets 2 to 5 hand perlout.htm to the window's previews, as named.
TEST(PerlTargets, TheBrowserTargetsShowTheOutputPage)
{
    TFakeShellContext context;
    // The untitled document gets the context's folder, which is where the page is then expected.
    TEditorEntry &entry = context.AddUntitled(context.FDir.path());
    const QString page = context.File(QStringLiteral("perlout.htm"));
    const std::pair<int, QString> cases[] = {
        {ptInternalBrowser, QStringLiteral("Internal ") + page},
        {ptNetscape, QStringLiteral("Netscape ") + page},
        {ptExplorer, QStringLiteral("IExplorer ") + page},
        {ptOpera, QStringLiteral("Opera ") + page},
    };
    for (const auto &[target, shown] : cases) {
        context.Ini().WriteInteger(kPerlSection, QStringLiteral("RedirectTo"), target);
        // The target's number is part of the printed text, so a page left by the previous target
        // would fail the check below.
        const QString text = QStringLiteral("print '<p>%1</p>';").arg(target);
        entry.Memo->SetTextMessage(&text);
        TPerlAids aids(context);
        aids.RunPerl();
        EXPECT_EQ(context.Routines.value(context.Routines.size() - 1), shown) << target;
        EXPECT_EQ(ReadFile(page), QStringLiteral("<p>%1</p>").arg(target).toUtf8());
    }
}

class PerlRuns : public MainWindowFixture {
protected:
    // Borrowed: the form takes ownership of the aids in SetUp, so this pointer must not be used
    // after form.reset().
    TPerlAids *perl = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto aids = std::make_unique<TPerlAids>(*form);
        // Taken before the move, which leaves the local pointer empty.
        perl = aids.get();
        form->SetServices(std::move(aids), nullptr);
    }
    TIniFile &ini() { return *form->Ini; }
    void store(const char *key, const QString &value) { ini().WriteString(kPerlSection, QLatin1String(key), value); }
    const TMessageList &messages() { return form->MessageLists().PerlMessages; }
    // Runs with the stored options, as "Run again" does.
    void runAgain()
    {
        // The command returns once the run has ended or has been given up, so callers can check
        // the results straight away. The ASSERT leaves just this helper, not the test that called
        // it.
        form->ExecuteCommand(702);
        ASSERT_FALSE(perl->Running());
    }
    TEditorEntry *script(const QByteArray &text, const QString &name = QStringLiteral("t.pl"))
    {
        // Saves the text in the documents folder and opens it. A function that returns a value
        // cannot use ASSERT, so callers check the entry themselves.
        TEditorEntry *entry = open(put(name, text));
        EXPECT_TRUE(entry);
        return entry;
    }
};

// A compile error names the document, not the script beside it, and the editor
// goes to the reported line; the user's own t.tmp stays as it was.
TEST_F(PerlRuns, ACompileErrorPointsIntoTheDocument)
{
    // This takes the name a script file for t.pl might be given, so the run has to choose another
    // one.
    const QString mine = put(QStringLiteral("t.tmp"), "mine");
    TEditorEntry *entry = script("print 1;\nprint 2;\nprint 3 +;\nprint 4;\n");
    ASSERT_TRUE(entry);
    const QString F = entry->FileName;
    // Must exist before the command, which does not return until the dialog has been answered.
    TModalAnswer<Tperlform> ok([](Tperlform &dialog) { dialog.OKButton->click(); });
    form->ExecuteCommand(701);
    EXPECT_EQ(ok.Count, 1);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("2~") + F + QStringLiteral("(3): syntax error at ") + F +
                                              QStringLiteral(" line 3")))
        << messages().first().toStdString();
    // Perl itself reports the name of the script file it was handed; each of those names must have
    // been mapped back to the document.
    for (const QString &line : messages())
        EXPECT_FALSE(line.contains(QStringLiteral(".tmp"))) << line.toStdString();
    EXPECT_EQ(static_cast<TShellContext &>(*form).LowerPC().currentIndex(), mkPerlMessages);
    QPoint caret;
    entry->Memo->GetCaretPos(caret);
    EXPECT_EQ(caret.y(), 3);
    EXPECT_EQ(ReadFile(mine), QByteArray("mine"));
    // Also shows that the run removed its own script file.
    EXPECT_EQ(QDir(docs.path()).entryList(QDir::Files), (QStringList{QStringLiteral("t.pl"), QStringLiteral("t.tmp")}));
}

// The environment way: the CGI variables reach the script as they were typed,
// and the script's own "#!" switches, __END__ and packages still work.
TEST_F(PerlRuns, CgiVariablesReachTheScriptByteForByte)
{
    TEditorEntry *entry = script("#!perl -w\n"
                                 "package Other;\n"
                                 "print \"Q=[$ENV{QUERY_STRING}] M=[$ENV{REQUEST_METHOD}] A=[$ENV{HTTP_USER_AGENT}]\\n\";\n"
                                 "my $x; my $y = $x + 1;\n"
                                 "__END__\n"
                                 "not code }{\n");
    ASSERT_TRUE(entry);
    TModalAnswer<Tperlform> answer([](Tperlform &dialog) {
        dialog.QUERY_STRING->setCurrentText(QStringLiteral("a=O'Brien\\"));
        const QList<QListWidgetItem *> method = dialog.VarNameLB->findItems(QStringLiteral("REQUEST_METHOD"), Qt::MatchExactly);
        dialog.VarNameLB->setCurrentItem(method.value(0));
        // REQUEST_METHOD offers two fixed choices, while HTTP_USER_AGENT takes free text.
        // VarValueExit is called after each value and before the next variable is selected.
        EXPECT_FALSE(dialog.VarValue->isEditable());
        EXPECT_EQ(dialog.VarValue->count(), 2);
        dialog.VarValue->setCurrentIndex(dialog.VarValue->findText(QStringLiteral("POST")));
        dialog.VarValueExit();
        dialog.VarNameLB->setCurrentItem(dialog.VarNameLB->findItems(QStringLiteral("HTTP_USER_AGENT"), Qt::MatchExactly).value(0));
        EXPECT_TRUE(dialog.VarValue->isEditable());
        dialog.VarValue->setCurrentText(QStringLiteral("it's \"me\" \\\\"));
        dialog.VarValueExit();
        dialog.OKButton->click();
    });
    form->ExecuteCommand(701);
    ASSERT_EQ(answer.Count, 1);
    // The variable is stored under its own name in the Perl section.
    EXPECT_EQ(ini().ReadString(kPerlSection, QStringLiteral("REQUEST_METHOD"), QString()), QStringLiteral("POST"));
    const QString text = messages().join(u'\n');
    EXPECT_TRUE(messages().contains(QStringLiteral("2~") + entry->FileName +
                                    QStringLiteral(": Q=[a=O'Brien\\] M=[POST] A=[it's \"me\" \\\\]")))
        << text.toStdString();
    // The number 4 counts the "#!" line as 1, so the setup added no line.
    EXPECT_TRUE(text.contains(QStringLiteral("(4): Use of uninitialized value"))) << text.toStdString();
}

TEST_F(PerlRuns, CommandLineParametersWithTheSSwitch)
{
    store("PassedThrough", QStringLiteral("1"));
    store("CMDLine", QStringLiteral("a=1 b=2"));
    store("SSwitch", QStringLiteral("1"));
    // Perl is started as "-s script -a=1 b=2": -s turns -a=1 into the variable $a and removes it
    // from @ARGV, which leaves b=2.
    TEditorEntry *entry = script("print \"a=$a argv=@ARGV\\n\";\n");
    ASSERT_TRUE(entry);
    // Turns a dialog away should one open, so the test cannot hang; the count shows that running
    // again does not ask.
    TModalAnswer<Tperlform> none([](Tperlform &dialog) { dialog.reject(); });
    runAgain();
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("2~") + entry->FileName + QStringLiteral(": a=1 argv=b=2")});
}

TEST_F(PerlRuns, AnInterpreterWhosePathHoldsABlankRuns)
{
    // A path split at the blank would look for a program called "my".
    QDir(docs.path()).mkpath(QStringLiteral("my perl"));
    const QString linked = doc(QStringLiteral("my perl/perl"));
    ASSERT_TRUE(QFile::link(kPerl, linked));
    store("PerlPath", linked);
    TEditorEntry *entry = script("print \"ran\";\n");
    ASSERT_TRUE(entry);
    runAgain();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("2~") + entry->FileName + QStringLiteral(": ran")});
}

// Output is read as it comes: a megabyte arrives whole in perlout.htm, which
// opens in a tab, and replaces the one of the run before.
TEST_F(PerlRuns, ALargeOutputGoesWholeIntoANewDocument)
{
    store("RedirectTo", QStringLiteral("1"));
    put(QStringLiteral("perlout.htm"), "older");
    // Far more than a pipe holds: the script would block in print if its output were read only
    // after it ended.
    ASSERT_TRUE(script("print 'x' x 1048576; print 'END';\n"));
    runAgain();
    const QByteArray out = ReadFile(doc(QStringLiteral("perlout.htm")));
    EXPECT_EQ(out.size(), 1048576 + 3);
    EXPECT_TRUE(out.endsWith("xEND"));
    EXPECT_TRUE(tabNames().contains(QStringLiteral("perlout.htm")));
    EXPECT_TRUE(messages().isEmpty());
}

// Each unanswered step asks; No shows what came so far and leaves the run
// going, unwatched, until the window goes. Meanwhile the commands do nothing.
TEST_F(PerlRuns, ASlowScriptAsksAndNoShowsWhatCame)
{
    // Shortens the wait before each question, so the script's sleep outlasts both of them.
    perl->WaitStepMs = 300;
    const QString marker = doc(QStringLiteral("printed"));
    // "$|" turns off buffering, so "before" is in the pipe before the marker is written. The
    // marker holds the process id, and closing it flushes that to disk.
    TEditorEntry *entry = script(QStringLiteral("$| = 1; print \"before\\n\"; open(my $m, '>', '%1'); print $m $$; close $m;"
                                                " sleep 25; print \"after\\n\";\n")
                                     .arg(marker)
                                     .toUtf8());
    ASSERT_TRUE(entry);
    int asked = 0;
    // The first question is answered Yes and waits another step, the second No. Other questions,
    // such as those on closing, get No and are not counted.
    form->OnMessageDlg = [&](const QString &text, int, int) {
        if (!text.startsWith(QStringLiteral("Perl did not return")))
            return int(mrNo);
        ++asked;
        // Asked again while it waits: nothing happens.
        TModalAnswer<Tperlform> none([](Tperlform &dialog) { dialog.reject(); });
        form->ExecuteCommand(702);
        form->ExecuteCommand(701);
        EXPECT_EQ(none.Count, 0);
        // Holds the answer back until the script has printed, so No cannot come before there is
        // output to show.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 20000));
        // The document may go while the run waits: its lines come all the same.
        if (asked == 2) {
            EXPECT_NE(form->CloseTab(form->TabIndex(), mrNoToAll, false, false, false), int(mrCancel));
        }
        return asked == 1 ? int(mrYes) : int(mrNo);
    };
    // Copied now, because the second question closes the tab and the entry goes with it.
    const QString F = entry->FileName;
    runAgain();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form->TabCount(), 0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("2~") + F + QStringLiteral(": before")});
    EXPECT_EQ(perl->LingeringRuns(), 1);
    const pid_t pid = ReadFile(marker).toInt();
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only tests whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0);
    form->OnMessageDlg = [](const QString &, int, int) { return int(mrNo); };
    form.reset();
    // A killed child that was not waited for would still be found here, so the window must both
    // end and reap it.
    EXPECT_NE(::kill(pid, 0), 0);
}

// A script that prints without end: what is kept stops at the cap while the
// question is up, and the list ends saying the rest was cut.
TEST_F(PerlRuns, EndlessOutputIsCutAtTheCap)
{
    perl->WaitStepMs = 300;
    const QString marker = doc(QStringLiteral("past"));
    // Each line is 1023 characters and a line end, 1024 bytes, and 20480 of them make 20 MiB,
    // which has to be more than the cap. The script reaches the marker only if its output is still
    // drained past the cap, since a full pipe would block its print.
    TEditorEntry *entry = script(QStringLiteral("$| = 1; my $l = ('x' x 1023) . \"\\n\"; print $l for 1 .. 20480;"
                                                " open(my $m, '>', '%1'); print $m 1; close $m; print $l while 1;\n")
                                     .arg(marker)
                                     .toUtf8());
    ASSERT_TRUE(entry);
    form->OnMessageDlg = [&](const QString &, int, int) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 60000));
        return int(mrNo);
    };
    const QString F = entry->FileName;
    runAgain();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(), QStringLiteral("2~") + F + QStringLiteral(": ") + PerlOutputCutLine());
    const QString full = QStringLiteral("2~") + F + QStringLiteral(": ") + QString(1023, u'x');
    // Whole lines of 1024 bytes up to the cap, plus the closing notice.
    EXPECT_EQ(messages().size(), kPerlOutputCap / 1024 + 1);
    for (qsizetype i = 0; i + 1 < messages().size(); ++i)
        ASSERT_EQ(messages()[i], full) << i;
    form->OnMessageDlg = [](const QString &, int, int) { return int(mrNo); };
    form.reset();
}

// Output without a line end, cut at the cap, still reads as UTF-8: no character
// is cut in half, so none of it turns into Windows-1252.
TEST_F(PerlRuns, AnEndlessLineIsCutBetweenCharacters)
{
    // Three bytes make one character, 18,000,000 bytes in all, which must exceed the cap. binmode
    // sends them out unchanged.
    TEditorEntry *entry = script("binmode STDOUT; print \"\\xE4\\xB8\\xAD\" x 6000000;\n");
    ASSERT_TRUE(entry);
    const QString F = entry->FileName;
    runAgain();
    ASSERT_EQ(messages().size(), 2);
    const QString head = QStringLiteral("2~") + F + QStringLiteral(": ");
    // The division rounds down, as the cut does: with a cap of 10 bytes, three characters would be
    // kept and the odd byte dropped.
    EXPECT_EQ(messages()[0], head + QString(kPerlOutputCap / 3, QChar(0x4E2D)));
    EXPECT_EQ(messages()[1], head + PerlOutputCutLine());
}

// A run left unwatched goes once it ends: by itself, or, when it prints on,
// at its next write, since its pipe is closed rather than drained for ever.
TEST_F(PerlRuns, AnUnwatchedRunThatEndsGoes)
{
    perl->WaitStepMs = 200;
    // The first script ends by itself after two seconds. The second would print for ever, and ends
    // when it writes to the closed pipe.
    for (const char *rest : {"sleep 2; print \"late\\n\";", "$| = 1; print 'late' x 1000 while 1;"}) {
        SCOPED_TRACE(rest);
        const QString marker = doc(QStringLiteral("printed"));
        // A marker left by the first script would let the second be answered before it had
        // started.
        QFile::remove(marker);
        ASSERT_TRUE(script(QStringLiteral("open(my $m, '>', '%1'); print $m 1; close $m; %2\n")
                               .arg(marker, QString::fromLatin1(rest))
                               .toUtf8()));
        form->OnMessageDlg = [&](const QString &, int, int) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 20000));
            return int(mrNo);
        };
        runAgain();
        EXPECT_EQ(perl->LingeringRuns(), 1);
        // The wait keeps the event loop turning, which is how the end of the process gets noticed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return perl->LingeringRuns() == 0; }, 30000));
        EXPECT_FALSE(messages().join(u' ').contains(QStringLiteral("late")));
    }
}

// An untitled document runs from its folder, else from the configuration's temp/.
TEST_F(PerlRuns, AnUntitledDocumentRunsFromItsFolder)
{
    store("RedirectTo", QStringLiteral("1"));
    for (const bool withFolder : {true, false}) {
        SCOPED_TRACE(withFolder);
        form->ExecuteCommand(1);
        TEditorEntry *untitled = form->CurrentEntry();
        ASSERT_TRUE(untitled);
        untitled->VirtualFolder = withFolder ? docs.path() : QString();
        // Selecting everything first makes the new text replace whatever the document holds.
        untitled->Memo->SelectAll();
        untitled->Memo->SetSelText(withFolder ? u"print 'in folder';" : u"print 'in temp';");
        runAgain();
        const QString folder = withFolder ? docs.path() : QDir::cleanPath(configDir() + QStringLiteral("temp"));
        EXPECT_EQ(ReadFile(folder + QStringLiteral("/perlout.htm")), withFolder ? "in folder" : "in temp")
            << messages().join(u'\n').toStdString();
        // The script file must be gone from whichever folder was used.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    }
}

TEST_F(PerlRuns, NothingPrintedOrNotStartedSaysNoOutput)
{
    TEditorEntry *entry = script("my $quiet = 1;\n");
    ASSERT_TRUE(entry);
    const QString silent = QStringLiteral("2~") + entry->FileName + QStringLiteral(": No output received");
    runAgain();
    EXPECT_EQ(messages(), QStringList{silent});
    // A file that cannot run passes the "run again" check but does not start.
    store("PerlPath", put(QStringLiteral("notperl"), "text"));
    // The file has no execute permission, so no process starts, and the list gives the same notice
    // as a silent script.
    runAgain();
    EXPECT_EQ(messages(), QStringList{silent});
}

// An interpreter named without a path is looked up in PATH's absolute folders
// only: a "perl" in the working folder never runs, also not through "." on PATH.
TEST_F(PerlRuns, AnInterpreterByNameNeverRunsFromTheWorkingFolder)
{
    // Executable and in the folder about to become current, so a careless lookup would run it and
    // print "impostor".
    const QString impostor = put(QStringLiteral("perl"), "#!/bin/sh\necho impostor\n");
    QFile::setPermissions(impostor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store("PerlPath", QStringLiteral("perl"));
    TEditorEntry *entry = script("print \"ran\";\n");
    ASSERT_TRUE(entry);
    const QString oldCurrent = QDir::currentPath();
    const QByteArray oldPath = qgetenv("PATH");
    ASSERT_TRUE(QDir::setCurrent(docs.path()));
    // PATH gets three entries: ".", an empty one, which also stands for the working folder, and
    // the real interpreter's folder last. The first two must be skipped.
    qputenv("PATH", ".::" + QFile::encodeName(QFileInfo(kPerl).path()));
    runAgain();
    // PATH and the working folder belong to the whole process, so they are put back before the
    // check. A failed ASSERT inside runAgain returns here, so this still happens.
    qputenv("PATH", oldPath);
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("2~") + entry->FileName + QStringLiteral(": ran")});
}

TEST_F(PerlRuns, OkChecksThePerlPathAndTheBrowser)
{
    const QString folder = docs.path();
    const QString plain = put(QStringLiteral("plain"), "text");
    // A folder, a file without execute permission and a missing file are all refused as Perl.
    // Opera's path matters just when its target is chosen: target 3 passes without one. A null
    // Message means OK accepts.
    const struct {
        QString Path;
        int Target;
        QString Browser;
        const char *Message;
    } cases[] = {
        {folder, 0, QString(), "Could not find Perl at \"%1\"."},
        {plain, 0, QString(), "Could not find Perl at \"%1\"."},
        {doc(QStringLiteral("none")), 0, QString(), "Could not find Perl at \"%1\"."},
        {kPerl, 5, doc(QStringLiteral("no-opera")), "Could not find Opera. Please select another output target."},
        {kPerl, 3, QString(), nullptr},
        {kPerl, 0, QString(), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        prompts.clear();
        ini().WriteString(QStringLiteral("browse"), QStringLiteral("Opera"), c.Browser);
        Tperlform dialog(*form);
        dialog.show();
        dialog.PerlPath->setText(c.Path);
        dialog.RedirectTo->button(c.Target)->setChecked(true);
        dialog.OKButton->click();
        if (!c.Message) {
            EXPECT_TRUE(prompts.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(ini().ReadString(kPerlSection, QStringLiteral("RedirectTo"), QString()), QString::number(c.Target));
            continue;
        }
        ASSERT_EQ(prompts.size(), 1);
        const QString message = QString::fromUtf8(c.Message);
        // Only the Perl message has a place for the path; the Opera text is compared as it stands.
        EXPECT_EQ(prompts[0].Text, message.contains(QStringLiteral("%1")) ? message.arg(c.Path) : message);
        // A refused OK leaves the dialog open for another try.
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(PerlRuns, TheTwentyFirstQueryStringPushesTheOldestOut)
{
    QStringList stored;
    // Stored newest first, from q=20 down to q=1, which is the order the dialog expects: it offers
    // q=20 as the current text.
    for (int i = 20; i >= 1; --i)
        stored << QStringLiteral("q=%1").arg(i);
    SaveStringList(stored, ini(), kPerlSection, kPerlQueryHistory);
    Tperlform dialog(*form);
    EXPECT_EQ(dialog.QUERY_STRING->currentText(), QStringLiteral("q=20"));
    EXPECT_EQ(dialog.QUERY_STRING->count(), 20);
    dialog.QUERY_STRING->setCurrentText(QStringLiteral("q=21"));
    dialog.OKButton->click();
    QStringList now;
    LoadStringList(now, ini(), kPerlSection, kPerlQueryHistory);
    ASSERT_EQ(now.size(), 20);
    EXPECT_EQ(now.first(), QStringLiteral("q=21"));
    // q=1 was the oldest and has gone, so q=2 is now at the end.
    EXPECT_EQ(now.last(), QStringLiteral("q=2"));
}

// The dialog shows the panel of the chosen way only.
TEST_F(PerlRuns, TheDialogShowsThePanelOfTheChosenWay)
{
    Tperlform dialog(*form);
    // A child widget counts as visible only while its window is shown, so the checks below need
    // this first.
    dialog.show();
    EXPECT_TRUE(dialog.GroupBox1->isVisible());
    EXPECT_FALSE(dialog.CmdLineBox->isVisible());
    // A click also emits the clicked signals, which setChecked alone would not.
    dialog.PassedThrough->button(1)->click();
    EXPECT_FALSE(dialog.GroupBox1->isVisible());
    EXPECT_TRUE(dialog.CmdLineBox->isVisible());
    EXPECT_EQ(dialog.PerlPath->text(), kPerl);
    EXPECT_EQ(dialog.property("helpContext").toInt(), 64);
}

} // namespace
