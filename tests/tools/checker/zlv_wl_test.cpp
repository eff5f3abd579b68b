// The checker program as the validation runs it, on pages written here, with the real tidy.
#include "../../test_files.h"
#include "tests/hostile_files.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What run brings back from one start of the checker. Out and Err are decoded as UTF-8, so a test
// on bytes that are no UTF-8 has to use OutBytes. All puts standard output before standard error,
// whatever the order in which they were written.
struct CheckerRun {
    int ExitCode = -1;
    bool Finished = false;
    QStringList Out; // standard output, one entry a line
    QStringList Err;
    QByteArray OutBytes;
    QStringList All() const { return Out + Err; }
};

// The lines of what the checker printed; every one must end with a line feed.
QStringList linesOf(const QByteArray &bytes, const char *stream)
{
    // Splitting an empty text would give one empty line, and silence must count as no line.
    if (bytes.isEmpty())
        return {};
    EXPECT_TRUE(bytes.endsWith('\n')) << stream << " ends without a line feed: " << bytes.constData();
    EXPECT_FALSE(bytes.contains('\r')) << stream << ": " << bytes.constData();
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // The final line feed leaves an empty entry after the last line. It is dropped only if the
    // line feed is there, so a last line without one is still returned.
    if (bytes.endsWith('\n'))
        lines.removeLast();
    return lines;
}

const QByteArray unclosedPage = "<!DOCTYPE html>\n"
                                "<html><head><title>t</title></head><body>\n"
                                "<p><b>bold</p>\n"
                                "<p foo=\"x\">text</p>\n"
                                "</body></html>\n";
// A page on which tidy finds nothing, so whatever line a run gives comes from something else.
const QByteArray cleanPage = "<!DOCTYPE html>\n"
                             "<html><head><title>t</title></head><body>\n"
                             "<p>text</p>\n"
                             "</body></html>\n";

// Gives each test a folder of its own, a settings folder in it and an environment for the checker.
// A test writes its pages with put, builds the arguments with commandLine and starts the program
// with run. Changes to env, such as another PATH or TMPDIR, hold for the later runs of the same
// test only, as the fixture is made anew for the next one.
class Checker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test's body from running, which would otherwise write its
        // files outside a valid folder.
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("settings"));
        QDir().mkpath(settings);
        // tidy's own configuration of the user running the tests stays out.
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        // Starts from the real environment, so that PATH still leads to the real tidy.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        // This variable can name a configuration file to tidy, so a new home folder alone would
        // not keep the user's settings out.
        env.remove(QStringLiteral("HTML_TIDY"));
    }

    // Writes a file below the test's folder, making the folders on the way, and returns its full
    // path. Tests call it again with the same name to set up the page afresh for the next row.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, bytes);
        return path;
    }

    // The command line the validation gives, with -f when ini is set.
    QStringList commandLine(const QString &file, const QString &ini = QString()) const
    {
        QStringList args = {QStringLiteral("-A"), QStringLiteral("-q"), settings};
        // A null name, the default, means no option at all.
        if (!ini.isNull())
            args << QStringLiteral("-f") << ini;
        args << QStringLiteral("-x") << QStringLiteral("Microsoft") << QStringLiteral("-x")
             << QStringLiteral("Netscape") << file;
        return args;
    }

    // Starts the program with the fixture's environment and waits for its end. Without a folder it
    // runs in the test's own, which is what relative page names in the tests refer to. A run that
    // does not end or that crashes fails the test here, so callers check only the exit code and
    // the lines.
    CheckerRun run(const QStringList &args, const QString &folder = QString(),
                   const QString &program = QStringLiteral(ORV_ZLV_WL)) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.isNull() ? dir.path() : folder);
        // With the null device as input, a program that reads it gets the end at once instead of
        // waiting.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, args);
        CheckerRun r;
        // Two minutes at most. The wait also takes in what the program prints, so a long report
        // does not fill the pipe and block it.
        r.Finished = p.waitForFinished(120000);
        EXPECT_TRUE(r.Finished) << "the checker did not end";
        // Ends the process and waits for that, so that the exit status and output read below are
        // final. The killed process then fails the next check too.
        if (!r.Finished) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        r.ExitCode = p.exitCode();
        r.OutBytes = p.readAllStandardOutput();
        r.Out = linesOf(r.OutBytes, "standard output");
        r.Err = linesOf(p.readAllStandardError(), "standard error");
        return r;
    }

    // Every line of the run names the file and a line number as the validation reads it.
    static void expectLocated(const CheckerRun &r, const QString &name)
    {
        // The name is escaped because paths hold dots, and a test's page name may hold other
        // characters with a meaning in a pattern. With no lines the check passes, so callers also
        // ask for a line they expect.
        const QRegularExpression form(QStringLiteral("^%1\\(\\d+\\): \\w+: .* \\(column \\d+\\)$")
                                          .arg(QRegularExpression::escape(name)));
        for (const QString &line : r.All())
            EXPECT_TRUE(form.match(line).hasMatch()) << qPrintable(line);
    }

    // The three texts must be found in the same line, on either stream; the wording between them
    // is left open.
    static bool hasLine(const CheckerRun &r, const QString &start, const QString &part, const QString &end)
    {
        for (const QString &line : r.All())
            if (line.startsWith(start) && line.contains(part) && line.endsWith(end))
                return true;
        return false;
    }

    // A stand-in for tidy, first on PATH, that does what the script says; tidy
    // itself reports neither bytes that are no UTF-8 nor a crash.
    void standInTidy(const QByteArray &script)
    {
        // The script's name must be exactly tidy and its folder must come first in PATH, or the
        // real one would be run.
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        WriteFile(bin + QStringLiteral("/tidy"), script);
        QFile::setPermissions(bin + QStringLiteral("/tidy"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Built from the system's PATH and not from env's, so repeated calls in one test do not
        // pile up the folder.
        env.insert(QStringLiteral("PATH"), bin + u':' + QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    }

    // Its destructor removes the folder with the pages when the test is over.
    QTemporaryDir dir;
    QString settings;
    QProcessEnvironment env;
};

TEST_F(Checker, TidysFindingsComeOneALineWithTheirLineAndColumn)
{
    const QString page = put(QStringLiteral("page.htm"), unclosedPage);
    const CheckerRun r = run(commandLine(page));
    EXPECT_EQ(r.ExitCode, 0) << "tidy's warnings are no failure of the checker";
    EXPECT_TRUE(r.Err.isEmpty()) << qPrintable(r.Err.join(u'\n'));
    EXPECT_TRUE(hasLine(r, page + QStringLiteral("(3): Warning: "), QStringLiteral("</b>"), QStringLiteral(" (column 4)")))
        << qPrintable(r.Out.join(u'\n'));
    EXPECT_TRUE(hasLine(r, page + QStringLiteral("(4): Warning: "), QStringLiteral("\"foo\""), QStringLiteral(" (column 1)")))
        << qPrintable(r.Out.join(u'\n'));
    expectLocated(r, page);
}

// Both streams must be empty, so a message on standard error fails this as much as a finding.
TEST_F(Checker, ACleanPageGivesNoLine)
{
    const CheckerRun r = run(commandLine(put(QStringLiteral("clean.htm"), cleanPage)));
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(r.All().isEmpty()) << qPrintable(r.All().join(u'\n'));
}

// tidy quotes the bad attribute value back, so the "é" shows whether tidy read the
// page in its own encoding; the wrong option gives an encoding warning or a mangled value.
TEST_F(Checker, TidyReadsThePageInTheEncodingItWasSavedIn)
{
    // The é is the one character that differs between the encodings: C3 A9 in UTF-8, the single
    // byte E9 in Windows-1252, E9 00 or 00 E9 in UTF-16.
    const QString text = QStringLiteral("<!DOCTYPE html>\n"
                                        "<html><head><title>t</title></head><body>\n"
                                        "<p><img src=\"x.png\" alt=\"\" align=\"caf\u00e9\"></p>\n"
                                        "</body></html>\n");
    QByteArray utf16le("\xff\xfe", 2), utf16be("\xfe\xff", 2);
    // A QChar is one UTF-16 unit, so each gives two bytes, low byte first in one array and high
    // byte first in the other.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        utf16le += char(u & 0xff), utf16le += char(u >> 8);
        utf16be += char(u >> 8), utf16be += char(u & 0xff);
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.htm", text.toUtf8()},
        {"utf8bom.htm", "\xef\xbb\xbf" + text.toUtf8()},
        {"win1252.htm", text.toLatin1()},
        {"utf16le.htm", utf16le},
        {"utf16be.htm", utf16be},
    };
    for (const auto &c : cases) {
        const QString page = put(QString::fromLatin1(c.name), c.bytes);
        const CheckerRun r = run(commandLine(page));
        EXPECT_EQ(r.ExitCode, 0) << c.name;
        EXPECT_TRUE(hasLine(r, page + QStringLiteral("(3): Warning: "), QStringLiteral("invalid value \"caf\u00e9\""),
                            QStringLiteral(" (column 4)")))
            << c.name << ": " << qPrintable(r.All().join(u'\n'));
        for (const QString &line : r.All()) {
            EXPECT_FALSE(line.contains(QStringLiteral("encoding"))) << c.name << ": " << qPrintable(line);
            EXPECT_FALSE(line.contains(QStringLiteral("replacing"))) << c.name << ": " << qPrintable(line);
        }
        expectLocated(r, page);
    }
}

// Gives the text as little-endian UTF-16 after a byte order mark. It goes by units, so a character
// of two units would come out as its pair.
QByteArray utf16le(const QByteArray &utf8)
{
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar ch : QString::fromUtf8(utf8))
        bytes += char(ch.unicode() & 0xff), bytes += char(ch.unicode() >> 8);
    return bytes;
}

TEST_F(Checker, TheIniNamesTidysConfiguration)
{
    const QString page = put(QStringLiteral("page.htm"), unclosedPage);
    const QString config = put(QStringLiteral("cfg/quiet tidy.cfg"), "show-warnings: no\n");
    put(QStringLiteral("cfg/caf\u00e9.cfg"), "show-warnings: no\n");
    // Lies outside the ini's folder, so it is found only if the two dots in the name are followed.
    put(QStringLiteral("other/quiet.cfg"), "show-warnings: no\n");
    // Relative names start from the ini's folder, not from the current one. In the last row the
    // name is right seen from the current folder, but from the ini's it would mean cfg/cfg/quiet
    // tidy.cfg, which is not there. The three spellings of café, in UTF-8, Latin-1 and UTF-16,
    // must lead to the same file.
    const struct {
        const char *row;
        QByteArray ini; // %1 for the configuration's absolute name; null: no ini file
        bool warnings;
    } cases[] = {
        {"absolute name", "[tidy]\nconfig=%1\n", false},
        {"quoted name", "[Tidy]\nCONFIG=\"%1\"\n", false},
        {"name relative to the ini", "[tidy]\nconfig=quiet tidy.cfg\n", false},
        {"name relative through ..", "[tidy]\nconfig=../other/./quiet.cfg\n", false},
        {"ini in UTF-8", "[tidy]\nconfig=caf\xc3\xa9.cfg\n", false},
        {"ini in UTF-8 with BOM", "\xef\xbb\xbf[tidy]\nconfig=caf\xc3\xa9.cfg\n", false},
        {"ini in Latin-1", "[tidy]\nconfig=caf\xe9.cfg\n", false},
        {"ini with CR LF", "[other]\r\nconfig=x\r\n[tidy]\r\nconfig=quiet tidy.cfg\r\n", false},
        {"ini in UTF-16", utf16le("[tidy]\r\nconfig=caf\xc3\xa9.cfg\r\n"), false},
        {"ini absent", QByteArray(), true},
        {"no [tidy]", "[other]\nconfig=%1\n", true},
        {"no config", "[tidy]\nother=%1\n", true},
        {"config names no file", "[tidy]\nconfig=missing.cfg\n", true},
        {"config names a folder", "[tidy]\nconfig=.\n", true},
        {"config relative to the current folder only", "[tidy]\nconfig=cfg/quiet tidy.cfg\n", true},
    };
    // The ini named as the program names it, and by a name relative to the current folder.
    const QString ini = dir.filePath(QStringLiteral("cfg/zlv-wl.ini"));
    // All 15 rows run for both names, 30 runs in all; a configuration's relative name must resolve
    // the same way for either.
    for (const QString &iniName : {ini, QStringLiteral("cfg/zlv-wl.ini")}) {
        for (const auto &c : cases) {
            // The rows share one ini path. Without the removal, the row with no ini would read the
            // one left by the row before.
            QFile::remove(ini);
            // Works on a copy because the rows are const. A null entry writes no file.
            if (!c.ini.isNull())
                WriteFile(ini, QByteArray(c.ini).replace("%1", config.toUtf8()));
            const CheckerRun r = run(commandLine(page, iniName));
            EXPECT_EQ(r.ExitCode, 0) << c.row;
            if (c.warnings) {
                EXPECT_TRUE(hasLine(r, page + QStringLiteral("(3): Warning: "), QStringLiteral("</b>"), QStringLiteral(")")))
                    << c.row << ": " << qPrintable(r.All().join(u'\n'));
                expectLocated(r, page);
            } else {
                EXPECT_TRUE(r.All().isEmpty()) << c.row << " " << qPrintable(iniName) << ": " << qPrintable(r.All().join(u'\n'));
            }
        }
    }
}

// What the user's configuration may ask that would write the page or change the
// report's form is overruled; the page is checked as without it.
TEST_F(Checker, AConfigurationNeitherWritesThePageNorChangesTheReport)
{
    // Each would break something the test looks at: the first rewrites the page, the second
    // changes the form of the lines, the third adds lines without a location, and the last sends
    // the report to another file.
    const char *configs[] = {
        "write-back: yes\nmarkup: yes\n",
        "gnu-emacs: yes\n",
        "quiet: no\n",
        "error-file: user-report.txt\n",
    };
    for (const char *configText : configs) {
        // Written anew for each configuration, so that a page changed in one pass cannot affect
        // the next.
        const QString page = put(QStringLiteral("page.htm"), unclosedPage);
        const QString config = put(QStringLiteral("user.cfg"), configText);
        const QString ini = put(QStringLiteral("zlv-wl.ini"), "[tidy]\nconfig=" + config.toUtf8() + "\n");
        const CheckerRun r = run(commandLine(page, ini));
        EXPECT_EQ(r.ExitCode, 0) << configText;
        // Compared byte for byte after the run, since tidy's corrected markup would differ even
        // where the report looks right.
        EXPECT_EQ(ReadFile(page), unclosedPage) << configText;
        EXPECT_TRUE(hasLine(r, page + QStringLiteral("(3): Warning: "), QStringLiteral("</b>"), QStringLiteral(" (column 4)")))
            << configText << qPrintable(r.All().join(u'\n'));
        expectLocated(r, page);
    }
}

TEST_F(Checker, WithoutTidyOneLineSaysHowToInstallIt)
{
    const QString page = put(QStringLiteral("page.htm"), unclosedPage);
    // An empty PATH names no folder that holds tidy, and the folder the checker runs in has no
    // file of that name either.
    env.insert(QStringLiteral("PATH"), QString());
    const CheckerRun r = run(commandLine(page));
    EXPECT_EQ(r.ExitCode, 1);
    // Must end the test if the count is wrong, as the lines below read the first entry.
    ASSERT_EQ(r.All().size(), 1) << qPrintable(r.All().join(u'\n'));
    EXPECT_TRUE(r.All()[0].startsWith(QStringLiteral("zlv-wl: "))) << qPrintable(r.All()[0]);
    EXPECT_TRUE(r.All()[0].contains(QStringLiteral("apt-get install tidy"))) << qPrintable(r.All()[0]);
}

// Each line names the page as the command line gave it, however odd the name.
TEST_F(Checker, ThePageIsNamedAsGiven)
{
    put(QStringLiteral("a b/my \"page\" 1.htm"), unclosedPage);
    put(QStringLiteral("-dash.htm"), unclosedPage);
    // The name in the report must be the argument itself, neither made absolute nor simplified:
    // the third row keeps its dots and its repeated folder. The double dash ends the options, so a
    // name that starts with a dash is taken for the page.
    const struct {
        QStringList args;
        QString name;
    } cases[] = {
        {{QStringLiteral("a b/my \"page\" 1.htm")}, QStringLiteral("a b/my \"page\" 1.htm")},
        {{dir.filePath(QStringLiteral("a b/my \"page\" 1.htm"))}, dir.filePath(QStringLiteral("a b/my \"page\" 1.htm"))},
        {{QStringLiteral("./a b/../a b/my \"page\" 1.htm")}, QStringLiteral("./a b/../a b/my \"page\" 1.htm")},
        {{QStringLiteral("--"), QStringLiteral("-dash.htm")}, QStringLiteral("-dash.htm")},
    };
    for (const auto &c : cases) {
        // The relative names hold because run starts the checker in the test's folder, where put
        // made the files.
        const CheckerRun r = run(QStringList{QStringLiteral("-A"), QStringLiteral("-q"), settings} + c.args);
        EXPECT_EQ(r.ExitCode, 0) << qPrintable(c.name);
        EXPECT_TRUE(hasLine(r, c.name + QStringLiteral("(3): Warning: "), QStringLiteral("</b>"), QStringLiteral(" (column 4)")))
            << qPrintable(c.name) << ": " << qPrintable(r.All().join(u'\n'));
        expectLocated(r, c.name);
    }
}

// A page that cannot be read is a finding about the page and not a failure of the checker, so the
// exit code is 0 and the line starts with the page's name.
TEST_F(Checker, APageThatCannotBeReadGetsOneLineWithTheReason)
{
    QDir().mkpath(dir.filePath(QStringLiteral("folder.htm")));
    // Opening a pipe to read it waits for a writer, and here none comes. A checker that opened it
    // without looking at its type first would hang until the time limit in run.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.htm"))).constData(), 0600), 0);
    // The link's target does not exist, so the reason is that of a missing file although the link
    // itself is there.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.htm")), dir.filePath(QStringLiteral("dangling.htm"))));
    // The rows whose names start with hostile expect their files from this call.
    MakeHostileFiles(dir.path(), QStringLiteral("hostile"), QStringLiteral(".htm"));
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {
        {"gone.htm", "File not found"},
        {"no folder/gone.htm", "File not found"},
        {"folder.htm", "Not a regular file"},
        {"fifo.htm", "Not a regular file"},
        {"dangling.htm", "File not found"},
        {"hostile-pipe.htm", "Not a regular file"},
        {"hostile-zero.htm", "Not a regular file"},
        {"hostile-large.htm", "The file is larger than 2 GiB and is not read"},
        {"hostile-folder.htm", "Not a regular file"},
    };
    for (const auto &c : cases) {
        // The bare name is given, relative to the test's folder, so the expected line starts with
        // just that name.
        const CheckerRun r = run(commandLine(QString::fromUtf8(c.name)));
        EXPECT_EQ(r.ExitCode, 0) << c.name;
        // The whole output is compared, so a second line about the same page fails too.
        EXPECT_EQ(r.All(), QStringList{QStringLiteral("%1: %2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.reason))})
            << c.name;
    }
}

TEST_F(Checker, ABadCommandLineGetsOneUsageLine)
{
    const QString page = put(QStringLiteral("page.htm"), cleanPage);
    // In order: nothing at all; no page, as the settings folder is the value of -q; an unknown
    // option; two options run together; an option after the page; -f without its value; a second
    // -x without its value; two pages; an empty page name.
    const QStringList cases[] = {
        {},
        {QStringLiteral("-A"), QStringLiteral("-q"), settings},
        {QStringLiteral("-z"), page},
        {QStringLiteral("-Aq"), settings, page},
        {page, QStringLiteral("-q")},
        {QStringLiteral("-f")},
        {QStringLiteral("-x"), QStringLiteral("Microsoft"), QStringLiteral("-x")},
        {page, page},
        {QStringLiteral("-q"), settings, QString()},
    };
    for (const QStringList &args : cases) {
        const CheckerRun r = run(args);
        // Status 2 is for the command line alone; trouble with tidy gives 1, and a run that
        // reported its page gives 0.
        EXPECT_EQ(r.ExitCode, 2) << qPrintable(args.join(u' '));
        ASSERT_EQ(r.All().size(), 1) << qPrintable(args.join(u' '));
        EXPECT_TRUE(r.All()[0].startsWith(QStringLiteral("zlv-wl: "))) << qPrintable(r.All()[0]);
        EXPECT_TRUE(r.All()[0].contains(QStringLiteral("usage: zlv-wl"))) << qPrintable(r.All()[0]);
    }
}

// What tidy writes, in what order and however it ends, reaches the validation as
// lines of its own bytes: a stand-in on PATH writes the report into the file tidy
// is told to report to, and what it says before on standard error.
TEST_F(Checker, TidysOwnBytesAndEndAreReported)
{
    const QString page = put(QStringLiteral("p.htm"), cleanPage);
    // In the second row the text on standard error stops in mid-line and the report goes on with
    // it, so the two are read as one stream: "Config: half" and " a line" make one line. Statuses
    // 1 and 2 are tidy's way to say it found warnings or errors, and count as success. Status 7
    // and a signal give 1 and a message, but the lines already in the report are still printed
    // first.
    const struct {
        const char *row;
        QByteArray said;   // on standard error
        QByteArray report; // into the error file
        const char *end;   // what the stand-in does last
        QByteArray out;
        int exitCode;
        QByteArray err;
    } cases[] = {
        {"bytes that are no UTF-8, CR LF, no final line feed", "",
         "line 2 column 3 - Warning: caf\xe9\r\n\r\nInfo: \xc3\x28 \xe2\x82\xac\r\nlast \xf0\x9f\x98", "exit 1",
         "p.htm(2): Warning: caf\xc3\xa9 (column 3)\np.htm: Info: \xc3\x83( \xe2\x82\xac\np.htm: last \xc3\xb0\xc5\xb8\xcb\x9c\n",
         0, ""},
        {"what comes before the report comes first", "Config: unknown option: x\nConfig: half",
         " a line\nline 1 column 2 - Error: y\n", "exit 2",
         "p.htm: Config: unknown option: x\np.htm: Config: half a line\np.htm(1): Error: y (column 2)\n", 0, ""},
        {"an exit status tidy does not give", "", "line 1 column 2 - Warning: y\n", "exit 7",
         "p.htm(1): Warning: y (column 2)\n", 1, "zlv-wl: tidy ended with exit status 7\n"},
        {"killed by a signal", "", "line 1 column 2 - Warning: y\n", "kill -KILL $$",
         "p.htm(1): Warning: y (column 2)\n", 1, "zlv-wl: tidy stopped before the end of its report\n"},
        {"nothing at all", "", "", "exit 0", "", 0, ""},
    };
    for (const auto &c : cases) {
        WriteFile(dir.filePath(QStringLiteral("said.bin")), c.said);
        WriteFile(dir.filePath(QStringLiteral("report.bin")), c.report);
        // The script walks through its arguments and keeps the one after -f, the file tidy is to
        // report to. If there is none, or it cannot be written, it ends with 99, a status no row
        // expects, so the row fails.
        standInTidy("#!/bin/sh\n"
                    "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=$2; shift; done\n"
                    "cat '" + dir.filePath(QStringLiteral("said.bin")).toUtf8() + "' >&2\n"
                    "cat '" + dir.filePath(QStringLiteral("report.bin")).toUtf8() + "' > \"$out\" || exit 99\n"
                    + c.end + "\n");
        // Started here without run, which keeps raw bytes only for standard output; these rows
        // compare the bytes of both streams.
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(ORV_ZLV_WL), {QStringLiteral("p.htm")});
        ASSERT_TRUE(p.waitForFinished(120000)) << c.row;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.row;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.row;
        EXPECT_EQ(p.readAllStandardOutput(), c.out) << c.row;
        EXPECT_EQ(p.readAllStandardError(), c.err) << c.row;
    }
    // Through all the rows the checked page itself must stay as it was.
    EXPECT_EQ(ReadFile(page), cleanPage);
}

TEST_F(Checker, ATidyThatCannotRunIsNamedInOneLine)
{
    put(QStringLiteral("p.htm"), cleanPage);
    standInTidy("#!/nonexistent/interpreter\n");
    const CheckerRun r = run({QStringLiteral("p.htm")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Out.isEmpty()) << qPrintable(r.Out.join(u'\n'));
    EXPECT_EQ(r.Err, QStringList{QStringLiteral("zlv-wl: tidy could not be started: execvp: No such file or directory")});
}

// A name that is no UTF-8 is the file's name all the same, and each line gives it back byte for byte.
TEST_F(Checker, APageNameThatIsNoUtf8IsChecked)
{
    // The single byte E9 is é in Latin-1 but no valid UTF-8 here. The shell command below writes
    // the same byte in octal, 351, as 3 * 64 + 5 * 8 + 1 = 233.
    const QByteArray name = "caf\xe9 page.htm";
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    // Made with the system's own call, which takes the name as bytes; Qt's file functions take a
    // QString, which this name would not survive.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, unclosedPage.constData(), size_t(unclosedPage.size())), ssize_t(unclosedPage.size()));
    ::close(fd);
    // QProcess hands on only names it can encode: the shell makes the bytes.
    const CheckerRun r = run({QStringLiteral("-c"), QStringLiteral("exec \"$0\" -A \"$(printf 'caf\\351 page.htm')\""),
                              QStringLiteral(ORV_ZLV_WL)},
                             QString(), QStringLiteral("/bin/sh"));
    EXPECT_EQ(r.ExitCode, 0);
    // Compared as bytes, because in the decoded lines the E9 would have been replaced.
    EXPECT_TRUE(r.OutBytes.startsWith(name + "(3): Warning: ")) << r.OutBytes.constData();
    EXPECT_TRUE(r.OutBytes.contains("\n" + name + "(4): Warning: ")) << r.OutBytes.constData();
    ::unlink(path.constData()); // which the temporary folder's removal cannot name
}

// tidy's output goes to files no one else sees, and none of them stays behind.
// So do the page with its parts blanked and the page of its parts.
TEST_F(Checker, NoTemporaryFileStaysBehind)
{
    // The second page has a template, so its run also needs the files for the blanked page and the
    // page of parts. The row in the template is valid and adds no finding.
    QByteArray withTemplate = unclosedPage;
    withTemplate.replace("</body>", "<template><tr><td>a</td></tr></template></body>");
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    for (const QByteArray &bytes : {unclosedPage, withTemplate}) {
        const QString page = put(QStringLiteral("page.htm"), bytes);
        // The second folder does not exist: the checker must still give its full report and no
        // message when TMPDIR is of no use.
        for (const QString &folder : {temporary, dir.filePath(QStringLiteral("no such folder"))}) {
            env.insert(QStringLiteral("TMPDIR"), folder);
            const CheckerRun r = run(commandLine(page));
            EXPECT_EQ(r.ExitCode, 0) << qPrintable(folder);
            EXPECT_TRUE(r.Err.isEmpty()) << qPrintable(r.Err.join(u'\n'));
            EXPECT_TRUE(hasLine(r, page + QStringLiteral("(3): Warning: "), QStringLiteral("</b>"), QStringLiteral(" (column 4)")))
                << qPrintable(folder) << ": " << qPrintable(r.Out.join(u'\n'));
            // The page's two faults and nothing more, with the template or without it.
            EXPECT_EQ(r.Out.size(), 2) << qPrintable(r.Out.join(u'\n'));
            // Hidden entries are listed too, so a leftover whose name starts with a dot is found
            // as well.
            EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        }
    }
}

} // namespace

namespace {

// Valid pages that together use every element and every attribute the tag data
// marks current give no line; a page with one real error gives exactly it.
TEST_F(Checker, TodaysHtmlIsNoFaultAndRealFaultsStay)
{
    // The script writes the pages into the given folder and prints their names one a line; the
    // loop below checks each.
    QProcess pages;
    pages.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(ORV_CURRENT_PAGES), QStringLiteral(ORV_TAG_LINES), dir.filePath(QStringLiteral("pages"))});
    ASSERT_TRUE(pages.waitForFinished(60000));
    ASSERT_EQ(pages.exitCode(), 0) << pages.readAllStandardError().constData();
    // The empty entry after the last line feed has to go, or the checker would be started with an
    // empty page name.
    QStringList valid = QString::fromUtf8(pages.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // With no page the loop below would check nothing and the test would pass.
    ASSERT_FALSE(valid.isEmpty());
    // tidy takes canvas for a block: paragraphs that hold one, as the standard allows.
    valid << put(QStringLiteral("canvas.htm"),
                 "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>t</title></head>\n<body>\n"
                 "<p>A drawing: <canvas width=\"10\" height=\"10\">no <b>canvas</b></canvas> here.</p>\n"
                 "<p><canvas></canvas></p>\n<p>a <em>b</em> <canvas></canvas> c <canvas></canvas>\n</p>\n"
                 "</body>\n</html>\n");
    for (const QString &page : valid) {
        const CheckerRun r = run(commandLine(page));
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_TRUE(r.All().isEmpty()) << qPrintable(page) << "\n" << qPrintable(r.All().join(u'\n'));
    }

    // The columns count from the start of the body's line. In the second row the search tag takes
    // 8 columns, the p tag 3 and "a " 2, so the b element is at 14. In the row with a paragraph
    // inside a canvas, the inner start tag ends the outer paragraph, so the last end tag, at
    // column 31, has no start left.
    const struct {
        const char *what;
        QByteArray body; // from line 5
        QStringList lines;
    } faults[] = {
        {"a missing end tag", "<p>a <b>bold</p>\n", {"(5): Warning: missing </b> before </p> (column 6)"}},
        {"a missing end tag in a current element", "<search><p>a <b>b</p></search>\n",
         {"(5): Warning: missing </b> before </p> (column 14)"}},
        {"an unclosed current element", "<p><data value=\"1\">a</p>\n",
         {"(5): Warning: missing </data> before </p> (column 4)"}},
        {"misnested elements, as tidy tells them", "<p><b><i>x</b></i></p>\n",
         {"(5): Warning: replacing unexpected b with </b> (column 7)", "(5): Warning: inserting implicit <i> (column 15)"}},
        {"an attribute no standard knows beside a current one", "<img src=\"a.png\" alt=\"\" loading=\"lazy\" srcx=\"b\">\n",
         {"(5): Warning: <img> proprietary attribute \"srcx\" (column 1)"}},
        {"a fault after a menu", "<menu><li>a</li></menu>\n<p>a <b>b</p>\n",
         {"(6): Warning: missing </b> before </p> (column 6)"}},
        {"a paragraph's end without its start", "<div>x</p></div>\n",
         {"(5): Warning: inserting implicit <p> (column 7)"}},
        {"one end too many after a canvas", "<p>a <canvas></canvas></p></p>\n",
         {"(5): Warning: inserting implicit <p> (column 27)"}},
        {"a paragraph in a canvas in a paragraph", "<p>a <canvas><p>x</p></canvas></p>\n",
         {"(5): Warning: inserting implicit <p> (column 31)"}},
        {"an item outside any list", "<div><li>a</li></div>\n",
         {"(5): Warning: missing </div> before <li> (column 1)", "(5): Warning: inserting implicit <ul> (column 6)",
          "(5): Warning: missing </ul> before </div> (column 6)"}},
    };
    for (const auto &f : faults) {
        const QString page = put(QStringLiteral("fault.htm"),
                                 "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>t</title>"
                                 "</head>\n<body>\n" + f.body + "</body>\n</html>\n");
        QStringList expected;
        for (const QString &line : f.lines)
            expected << page + line;
        // The whole list is compared in order, so an extra line, a missing one or a changed order
        // fails.
        EXPECT_EQ(run(commandLine(page)).All(), expected) << f.what;
    }
}

// The page scans read a UTF-16 page by its characters: a character whose one
// byte is "<" or a line end is none of them; a template's content is checked in
// the page's encoding, a character of two units at one column.
TEST_F(Checker, TodaysHtmlInAUtf16PageIsNoFaultEither)
{
    const QString text = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-16\">"
                                        "<title>t</title></head>\n<body>\n"
                                        "<p>\u013c\u0a3c\u0d0a caf\u00e9 <canvas></canvas> \u4e0d</p>\r\n"
                                        "<menu>\r<li>\u013cmenu</li></menu>\n"
                                        "<template><tr><td>\U0001F600\u00e9 <i>x</td></tr></template>\n"
                                        "<p>a <b>bold</p>\n</body>\n</html>\n");
    for (const bool littleEnd : {true, false}) {
        QByteArray bytes = littleEnd ? QByteArray("\xff\xfe", 2) : QByteArray("\xfe\xff", 2);
        for (const QChar ch : text) {
            // The unit's two bytes, written in the order that the mark at the start of the page
            // announces.
            const char low = char(ch.unicode() & 0xff), high = char(ch.unicode() >> 8);
            bytes += littleEnd ? low : high;
            bytes += littleEnd ? high : low;
        }
        const QString page = put(QStringLiteral("utf16.htm"), bytes);
        EXPECT_EQ(run(commandLine(page)).All(),
                  QStringList({page + "(9): Warning: missing </b> before </p> (column 6)",
                               page + "(8): Warning: missing </i> before </td> (column 22)"}))
            << littleEnd;
    }
}

} // namespace

namespace {

QByteArray pageWithBody(const QByteArray &body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>t</title></head>\n<body>\n" + body +
           "</body>\n</html>\n";
}

// Custom elements, template contents, current values, elements that may be
// empty, scripts and templates where tidy allows none, a customizable select:
// valid, so no line. A page with one real error besides gives it alone.
TEST_F(Checker, ConstructsOfTodayGiveNoLineAndARealErrorGivesItsOwn)
{
    // A row fails on a single line, on either stream. Several rows put a menu, a canvas or a
    // template next to an upper-case script or inside another construct, so each has to be
    // recognized in its surroundings too.
    const struct {
        const char *what;
        QByteArray body; // from line 5
    } valid[] = {
        {"a custom element holding blocks", "<my-card><div>x</div> <p>y</p></my-card>\n"},
        {"custom elements in a paragraph", "<p>a <my-icon></my-icon> <x-badge>b <b>c</b></x-badge></p>\n"},
        {"a declarative shadow root",
         "<my-card><template shadowrootmode=\"open\"><style>p { color: red }</style><div><slot></slot></div>"
         "</template><p>b</p></my-card>\n"},
        {"a shadow root in a paragraph",
         "<p>a <my-icon><template shadowrootmode=\"open\"><slot></slot></template></my-icon> b</p>\n"},
        {"one custom element in flow and in phrasing content", "<my-tip><div>x</div></my-tip>\n<p>a <my-tip>b</my-tip></p>\n"},
        {"a template of table rows",
         "<table><tbody id=\"rows\"></tbody></table>\n<template id=\"row\">\n  <tr><td>a</td><td>b</td></tr>\n"
         "  <tr><td>c</td></tr>\n</template>\n"},
        {"templates of a cell and of an option",
         "<template><td>a</td></template><template><option>a</option></template><template><li>i</li></template>\n"},
        {"templates in a template", "<template><template><tr><td>x</td></tr></template><p>a</p></template>\n"},
        {"templates in a table, a list and a select",
         "<table><template><tr><td>a</td></tr></template><tr><td>b</td></tr></table>\n"
         "<ul><template><li>a</li></template><li>b</li></ul>\n"
         "<select><template><option>a</option></template><option>b</option></select>\n"},
        {"a form for a dialog", "<dialog open><form method=\"dialog\"><button>OK</button></form></dialog>\n"},
        {"elements that may be empty",
         "<p><span></span></p>\n<p></p>\n<ul></ul>\n<ul><li></li></ul>\n<details><summary></summary></details>\n"
         "<p><label></label></p>\n<select><option label=\"a\"></option></select>\n"},
        {"an empty link is this page",
         "<p><a href=\"\">here</a></p>\n<map name=\"m\"><area href=\"\" alt=\"a\"></map><img src=\"a.png\" alt=\"\" "
         "usemap=\"#m\">\n"},
        {"a menu and a canvas after an upper-case script",
         "<SCRIPT>var a = '<p>';</SCRIPT>\n<menu><li>a</li></menu>\n<p>a <canvas></canvas></p>\n"},
        {"a script and a template before a menu's first item",
         "<menu><script>var a;</script><li>a</li></menu>\n<menu>\n<template><li>x</li></template>\n<li>a</li></menu>\n"},
        {"a customizable select",
         "<select><button><selectedcontent></selectedcontent></button><option>a</option><option>b</option>"
         "</select>\n"},
    };
    for (const auto &v : valid) {
        const QString page = put(QStringLiteral("valid.htm"), pageWithBody(v.body));
        const CheckerRun r = run(commandLine(page));
        EXPECT_EQ(r.ExitCode, 0) << v.what;
        EXPECT_EQ(r.All(), QStringList()) << v.what << "\n" << qPrintable(r.All().join(u'\n'));
    }

    // What tidy says of a page with one unknown element: three lines with a place, then its two
    // closing lines without one. Those start with the colon, as the page's name is put straight
    // before them.
    const QStringList notRecognized = {
        "(5): Error: <foo> is not recognized! (column 1)", "(5): Warning: discarding unexpected <foo> (column 1)",
        "(5): Warning: discarding unexpected </foo> (column 7)",
        ": This document has errors that must be fixed before",
        ": using HTML Tidy to generate a tidied up version."};
    // A fault inside a template or a select's button is given at its place in the page. In the
    // Windows-1252 row, the template tag takes 10 columns, the p tag 3, "café" 4 and the blank 1,
    // so the b element is at 19, the é counting once although the head names utf-8. In the row
    // with foo and bar, the findings from the template follow the closing lines of the page.
    const struct {
        const char *what;
        QByteArray body; // from line 5
        QStringList lines;
    } faults[] = {
        {"a missing end tag after an upper-case script and a menu",
         "<SCRIPT>var a;</SCRIPT>\n<menu><li>a</li></menu>\n<p>a <b>b</p>\n",
         {"(7): Warning: missing </b> before </p> (column 6)"}},
        {"a missing end tag before more blocks",
         "<p>a <b>bold</p>\n<p>b</p>\n<div>c <i>d</i></div>\n<dialog><form method=\"dialog\"><p>e</p></form></dialog>\n",
         {"(5): Warning: missing </b> before </p> (column 6)"}},
        {"two missing end tags, the second where tidy opened the first again",
         "<p><b>x</p><p>y</p><p><b>z</p><p>w</p>\n<div><b>v<div>u</div></div>\n",
         {"(5): Warning: missing </b> before </p> (column 4)", "(5): Warning: missing </b> before </p> (column 23)",
          "(6): Warning: missing </b> before <div> (column 6)"}},
        {"a missing end tag in a template", "<template><p>x <b>y</p></template>\n",
         {"(5): Warning: missing </b> before </p> (column 16)"}},
        {"a missing end tag in a template of a Windows-1252 page", "<template><p>caf\xe9 <b>y</p></template>\n",
         {"(5): Warning: missing </b> before </p> (column 19)"}},
        {"a missing end tag in a template's row, lines down", "<template>\n<tr>\n<td><b>a</td>\n</tr>\n</template>\n",
         {"(7): Warning: missing </b> before </td> (column 5)"}},
        {"an element no standard knows", "<foo>x</foo>\n", notRecognized},
        // tidy's summary once, though it ran over the template's content too.
        {"elements no standard knows, in a template and outside", "<foo>x</foo><template><bar>y</bar></template>\n",
         notRecognized + QStringList{"(5): Error: <bar> is not recognized! (column 23)",
                                     "(5): Warning: discarding unexpected <bar> (column 23)",
                                     "(5): Warning: discarding unexpected </bar> (column 29)"}},
        {"a value no standard knows", "<p><input type=\"fancy\" name=\"a\"></p>\n",
         {"(5): Warning: <input> attribute \"type\" has invalid value \"fancy\" (column 4)"}},
        {"an empty option", "<select><option></option></select>\n",
         {"(5): Warning: trimming empty <option> (column 9)"}},
        {"a picture without a source", "<p><img src=\"\" alt=\"\"></p>\n",
         {"(5): Warning: <img> attribute \"src\" lacks value (column 4)"}},
        {"an item in a div after a menu with a script",
         "<menu><script>var a;</script><li>a</li></menu>\n<div><li>x</li></div>\n",
         {"(6): Warning: missing </div> before <li> (column 1)", "(6): Warning: inserting implicit <ul> (column 6)",
          "(6): Warning: missing </ul> before </div> (column 6)"}},
        {"misnested elements in a custom element", "<my-card><b><i>x</b></i></my-card>\n",
         {"(5): Warning: replacing unexpected b with </b> (column 13)",
          "(5): Warning: inserting implicit <i> (column 21)"}},
        {"misnested elements in a select's button", "<select><button><i>x</b></button><option>a</option></select>\n",
         {"(5): Warning: replacing unexpected b with </b> (column 17)"}},
    };
    for (const auto &f : faults) {
        const QString page = put(QStringLiteral("fault.htm"), pageWithBody(f.body));
        QStringList expected;
        // The rows leave out the page's path, since the temporary folder has another name in each
        // run.
        for (const QString &line : f.lines)
            expected << page + line;
        // Run once and kept, so the lines compared are also the ones shown when the row fails.
        const QStringList lines = run(commandLine(page)).All();
        EXPECT_EQ(lines, expected) << f.what << "\n" << qPrintable(lines.join(u'\n'));
    }
}

} // namespace
