/*
 * Checks how the command line for tidy is put together: the page's absolute name, the
 * configuration file named in the ini, and the order of the arguments. The file names are tried in
 * a temporary folder that is the current one for the length of the test, since relative names
 * depend on it. Expected names come from Qt's path functions or from a table, and are compared
 * with the std::string results.
 */
#include "tools/checker/checker_command_line.h"
#include "tools/checker/current_html.h"

#include "../../test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Restores the current folder when the test ends.
struct TCurrentFolder {
    // FOld is filled before the body changes the folder, so it holds the folder to go back to.
    explicit TCurrentFolder(const QString &folder) : FOld(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(folder)); }
    ~TCurrentFolder() { QDir::setCurrent(FOld); }
    QString FOld;
};

// The page's name goes to tidy absolute and cleaned, as the program makes names absolute.
TEST(CheckerCommandLine, NamesAreMadeAbsoluteAsTheProgramMakesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir and so destroyed before it: the process leaves the folder before
    // QTemporaryDir removes it.
    const TCurrentFolder current(dir.path());
    const char *paths[] = {
        "page.htm", "./page.htm", "a/../page.htm", "a//b/./c/", "../x", "../../../../../../../x", "-dash.htm",
        "/", "//", "/a//b", "/a/../../b", "/..", "/a/./b/..", "/a/.../b", "/a/..b/.c", "a b/\"c\".htm",
        "caf\xc3\xa9/x", ".", "..", "/./",
    };
    for (const char *path : paths) {
        // Qt gives the answer to match. With /tmp/t as the current folder, a/../page.htm becomes
        // /tmp/t/a/../page.htm and then /tmp/t/page.htm; the file need not exist.
        const QString qt = QDir::cleanPath(QFileInfo(QString::fromUtf8(path)).absoluteFilePath());
        EXPECT_EQ(AbsoluteCleanPath(path), qt.toStdString()) << path;
    }
}

TEST(CheckerCommandLine, TheConfigurationIsNamedRelativeToTheIni)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Links in the temporary folder's path are resolved here, so top is the spelling the results
    // must have.
    const std::string top = QDir(dir.path()).canonicalPath().toStdString();
    QDir().mkpath(dir.filePath(QStringLiteral("settings/sub")));
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    WriteFile(dir.filePath(QStringLiteral("settings/tidy.cfg")), "x");
    WriteFile(dir.filePath(QStringLiteral("settings/sub/caf\u00e9.cfg")), "x");
    WriteFile(dir.filePath(QStringLiteral("other/o.cfg")), "x");
    const TCurrentFolder current(dir.filePath(QStringLiteral("other")));
    // A value is looked up from the ini's folder. The current folder holds o.cfg, yet the plain
    // value o.cfg must give nothing, as settings has no such file; ../other/o.cfg finds it.
    const struct {
        const char *row;
        const char *ini; // relative to the folder "other"
        std::string value;
        std::string expected; // relative to the top folder; "" for none
    } cases[] = {
        {"a name in the ini's folder", "../settings/zlv-wl.ini", "tidy.cfg", "/settings/tidy.cfg"},
        {"./ and ../", "../settings/zlv-wl.ini", "./sub/../tidy.cfg", "/settings/tidy.cfg"},
        {"a folder below", "../settings/zlv-wl.ini", "sub/caf\xc3\xa9.cfg", "/settings/sub/caf\xc3\xa9.cfg"},
        {"a folder beside", "../settings/zlv-wl.ini", "../other/o.cfg", "/other/o.cfg"},
        {"the ini named through ..", "../other/../settings/zlv-wl.ini", "tidy.cfg", "/settings/tidy.cfg"},
        {"absolute", "../settings/zlv-wl.ini", top + "/other//o.cfg", "/other/o.cfg"},
        {"not relative to the current folder", "../settings/zlv-wl.ini", "o.cfg", ""},
        {"a folder", "../settings/zlv-wl.ini", "sub", ""},
        {"missing", "../settings/zlv-wl.ini", "gone.cfg", ""},
        {"empty", "../settings/zlv-wl.ini", "", ""},
    };
    for (const auto &c : cases) {
        WriteFile(dir.filePath(QStringLiteral("settings/zlv-wl.ini")),
                  QByteArray::fromStdString("[tidy]\nconfig=" + c.value + "\n"));
        EXPECT_EQ(TidyConfigFile(c.ini), c.expected.empty() ? "" : top + c.expected) << c.row;
    }
    EXPECT_EQ(TidyConfigFile(""), "");
    EXPECT_EQ(TidyConfigFile("../settings/missing.ini"), "");
}

TEST(CheckerCommandLine, OurOptionsComeAfterTheUsersConfiguration)
{
    std::vector<std::string> expected{"-config", "/c/t.cfg"};
    for (const std::string &option : TidyElementOptions())
        expected.push_back(option);
    // The page comes last and by its absolute name, so a file called -a.htm starts with a slash
    // and cannot be read as an option.
    for (const char *option : {"-q", "-e", "-language", "en", "--gnu-emacs", "no", "--write-back", "no", "-f",
                               "/proc/self/fd/4", "-utf16be", "/p/-a.htm"})
        expected.emplace_back(option);
    EXPECT_EQ(TidyArguments("/c/t.cfg", TPageEncoding::Utf16BE, "/p/-a.htm", "/proc/self/fd/4"), expected);
    // With no configuration there is no -config pair, and the element options move to the front.
    EXPECT_EQ(TidyArguments("", TPageEncoding::Windows1252, "/p/a.htm", "/tmp/r").front(), "--new-inline-tags");
}

} // namespace
