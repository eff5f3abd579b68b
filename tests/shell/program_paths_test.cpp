/*
 * Checks which folder the settings, the crash log and the snippets go to, and where data files are
 * read from. A program folder that can be written keeps everything beside the program; otherwise
 * the paths move below XDG_CONFIG_HOME. The fixture points that variable at a temporary folder, so
 * the expected paths do not depend on the account running the tests. Data files are looked up one
 * by one, so one may come from the program's folder and the next from the system's.
 */
#include "shell/common/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orv;

namespace {

class ProgramPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override
    {
        // A null value means the variable was not set; putting back an empty one would leave it
        // set.
        if (oldXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldXdg);
        // A test may have taken the write permission away. It has to be back before the
        // QTemporaryDir member is destroyed, because removing the folder's contents needs it.
        QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir program, home;
    QByteArray oldXdg;
};

} // namespace

TEST(StartFolder, TheFolderStartedFromUnlessItIsTheProgramsOwn)
{
    QTemporaryDir program, elsewhere;
    // Compared in canonical form, since the temporary folder may itself be reached through a
    // symbolic link.
    EXPECT_EQ(StartFolder(program.path(), elsewhere.path()), QFileInfo(elsewhere.path()).canonicalFilePath());
    EXPECT_EQ(StartFolder(program.path(), program.path()), QDir::homePath());
    // The same folder in another spelling still counts as the program's own, so comparing the
    // plain text would not do.
    EXPECT_EQ(StartFolder(program.path(), program.path() + QStringLiteral("/.")), QDir::homePath());
    EXPECT_EQ(StartFolder(program.path(), elsewhere.path() + QStringLiteral("/gone")), QDir::homePath());
}

TEST_F(ProgramPathsTest, BesideAWritableProgram)
{
    EXPECT_EQ(ConfigDirFor(program.path()), program.path() + "/configs/config1/");
    EXPECT_EQ(CrashLogFileFor(program.path()), program.path() + "/exceptns.log");
    EXPECT_EQ(SnippetFolderFor(program.path()), program.path() + "/snippets/");
    // The answer must be the same before and after the folder exists.
    QDir(program.path()).mkpath("configs/config1");
    EXPECT_EQ(ConfigDirFor(program.path()), program.path() + "/configs/config1/");
}

TEST_F(ProgramPathsTest, InTheUsersFolderWhenNothingCanBeWrittenBesideTheProgram)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(ConfigDirFor(program.path()), home.path() + "/orvanehtml/configs/config1/");
    EXPECT_EQ(CrashLogFileFor(program.path()), home.path() + "/orvanehtml/exceptns.log");
    EXPECT_EQ(SnippetFolderFor(program.path()), home.path() + "/orvanehtml/snippets/");
}

TEST_F(ProgramPathsTest, InTheUsersFolderForASystemInstallation)
{
    // A program folder that does not exist stands for one the user cannot write.
    const QString missing = program.filePath("not there/bin");
    EXPECT_EQ(ConfigDirFor(missing), home.path() + "/orvanehtml/configs/config1/");
    EXPECT_EQ(CrashLogFileFor(missing), home.path() + "/orvanehtml/exceptns.log");
    EXPECT_EQ(SnippetFolderFor(missing), home.path() + "/orvanehtml/snippets/");
}

TEST_F(ProgramPathsTest, DataFilesBesideTheProgramElseTheSystemCopy)
{
    QTemporaryDir system;
    QDir(program.path()).mkpath("data/template");
    QFile(program.filePath("data/function.dat")).open(QIODevice::WriteOnly);
    QFile(system.filePath("EmptyPro.dat")).open(QIODevice::WriteOnly);
    EXPECT_EQ(DataFilePath(program.path(), "function.dat", system.path()), program.filePath("data/function.dat"));
    EXPECT_EQ(DataFilePath(program.path(), "EmptyPro.dat", system.path()), system.filePath("EmptyPro.dat"));
    // This file is in neither place, and the path beside the program is the one returned.
    EXPECT_EQ(DataFilePath(program.path(), "template/Default.htm", system.path()),
              program.filePath("data/template/Default.htm"));
}
