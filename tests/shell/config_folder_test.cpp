/*
 * Runs InitSettings on a temporary program folder and checks the configuration folder it leaves
 * behind: which files are created, which come back, and which of the user's own are kept. Each
 * fixture test starts with fresh folders, a copy of the shipped data and a PATH of its own. Tests
 * call run() again on the same folder to play a later start, usually after changing or removing
 * something in between. The last tests read button tabs and counts from the resulting settings.
 */
#include "shell/common/config_folder.h"

#include "shell/common/button_panels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;

namespace {

// A file that cannot be opened gives a marker text, so a missing file does not compare equal to an
// empty one.
QByteArray get(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders and replaces existing content. It returns nothing because a fatal
// gtest assertion can only be used in a void function.
void put(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keeps the part after the source folder, slash included: with "/d" as source, "/d/tags/x"
        // gives "/tags/x". The target is therefore passed without a slash at its end. Empty
        // folders are not copied, since only files are visited.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// A program folder holding the shipped data files, and a PATH the test controls.
class ConfigFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyTree(ORV_DATA_DIR, program.filePath("data"));
        QDir(bin.path()).mkpath(".");
        for (const char *name : {"opera", "firefox"}) {
            put(bin.filePath(name), "#!/bin/sh\n");
            QFile::setPermissions(bin.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
    }
    void TearDown() override { qputenv("PATH", oldPath); }

    // The second folder is never created, so in these tests the program folder is the one source
    // of existing data.
    TConfigFolder run() { return InitSettings(program.path(), system.filePath("none")); }
    QString config(const QString &relative) const { return program.filePath("configs/config1/" + relative); }

    // Every file below the configuration folder with its bytes and modification time.
    QMap<QString, QPair<QByteArray, qint64>> snapshot() const
    {
        QMap<QString, QPair<QByteArray, qint64>> files;
        QDirIterator it(program.filePath("configs"), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            struct stat st;
            ::stat(QFile::encodeName(name).constData(), &st);
            // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Two runs
            // can fall within the same second, so whole seconds would miss a file rewritten with
            // the same bytes. For folders the content is the marker text, and the time alone tells
            // of a change.
            files.insert(name, {get(name), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
        }
        return files;
    }

    QTemporaryDir program, bin, system;
    QByteArray oldPath;
};

} // namespace

TEST_F(ConfigFolderTest, AFirstRunIntoAnEmptyFolderWritesTheDefaults)
{
    const TConfigFolder c = run();
    EXPECT_EQ(c.ConfigDir, program.path() + "/configs/config1/");
    EXPECT_EQ(c.IniFileName, config("settings/ORVHTML.ini"));
    // The folder the tests were started from, which is not the program's.
    EXPECT_EQ(c.CurrentDir, QDir::current().canonicalPath());
    for (const QString &sub : ConfigSubfolders())
        EXPECT_TRUE(QFileInfo(config(sub)).isDir()) << sub.toStdString();

    QByteArray expected = get(QStringLiteral(ORV_TEST_DATA) + "/first_run/ORVHTML.ini");
    expected.replace("@BIN@", QFile::encodeName(bin.path()));
    EXPECT_EQ(get(c.IniFileName), expected);
    EXPECT_EQ(get(config("settings/function.dat")), get(program.filePath("data/function.dat")));
    EXPECT_EQ(get(config("projects/project1.dat")), get(program.filePath("data/EmptyPro.dat")));
    EXPECT_EQ(get(config("template/Default.htm")), get(program.filePath("data/template/Default.htm")));
    // No dictionary is installed here; the spelling test covers the other case.
    EXPECT_FALSE(QFileInfo::exists(config("settings/addict.cfg")));
    EXPECT_TRUE(QFileInfo(config("settings/function.dat")).isWritable());
    // The backups hold copies of the user's pages: a fresh folder for the user alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(config("backups")).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
}

TEST_F(ConfigFolderTest, ASecondRunChangesNothing)
{
    run();
    // Taken after the first run, so the comparison covers only what the second one touches.
    const auto before = snapshot();
    run();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ConfigFolderTest, MissingFoldersAndTheDefaultTemplateComeBack)
{
    run();
    QDir(config("backups")).removeRecursively();
    QDir(config("template")).removeRecursively();
    run();
    EXPECT_TRUE(QFileInfo(config("backups")).isDir());
    EXPECT_TRUE(QFileInfo::exists(config("template/Default.htm")));
    // A user who chose another default template keeps the template folder as it is.
    TIniFile ini(config("settings/ORVHTML.ini"));
    ini.WriteString("Templates", "0", config("template/Mine.htm"));
    // Removed only after the setting names Mine.htm. With the default setting the next run would
    // bring the file back, as the first half of the test shows.
    QFile::remove(config("template/Default.htm"));
    run();
    EXPECT_FALSE(QFileInfo::exists(config("template/Default.htm")));
}

TEST_F(ConfigFolderTest, AnyOtherFirstVersionRunsTheDefaultsAgainKeepingOtherKeys)
{
    run();
    TIniFile ini(config("settings/ORVHTML.ini"));
    // "0.80" equals 0.8 as a number but not as text, and it still triggers the defaults, so the
    // comparison is one of strings.
    ini.WriteString("General", "firstversion", "0.80");
    ini.WriteString("Filters", "1", "*.mine;");
    ini.WriteString("Filters", "Current", "3");
    ini.WriteString("Options", "Language", "2");
    run();
    EXPECT_EQ(ini.ReadString("General", "firstversion", QString()), "0.8");
    // The defaults overwrite the keys they contain, such as this filter and the language, which
    // goes from 2 back to 1. Current is not among them and keeps its 3.
    EXPECT_EQ(ini.ReadString("Filters", "1", QString()), "*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;*.pl;*.cgi;*.js;");
    EXPECT_EQ(ini.ReadInteger("Filters", "Current", 0), 3);
    EXPECT_EQ(ini.ReadInteger("Options", "Language", 0), 1);
}

TEST_F(ConfigFolderTest, UserFunctionsAreCarriedOverFromAnOlderCommandFile)
{
    // Sections 100000 and 100200 are taken over. 99999 and 100201 lie just outside that range,
    // 100005 has no type, and 100007 has -1, which is treated the same as none.
    put(config("temp/function.dat"), "[99999]\ntype=0\npretext=~old~\n"
                                     "[100000]\ntype=2\nfunc=90;91;\ncaption=Mine\n"
                                     "[100005]\ncaption=no type\n"
                                     "[100007]\ntype=-1\ncaption=type -1\n"
                                     "[100200]\ntype=3\nfilename=tidy\n"
                                     "[100201]\ntype=0\n");
    run();
    const TIniFile dat(config("settings/function.dat"));
    EXPECT_EQ(dat.ReadInteger("100000", "type", -1), 2);
    EXPECT_EQ(dat.ReadString("100000", "func", QString()), "90;91;");
    EXPECT_EQ(dat.ReadString("100000", "caption", QString()), "Mine");
    // Keys the old section lacks stay as the shipped file has them.
    EXPECT_EQ(dat.ReadString("100000", "hint", QString()), "Insert an ESI date element");
    EXPECT_EQ(dat.ReadString("100200", "filename", QString()), "tidy");
    for (const char *untouched : {"99999", "100005", "100007", "100201"})
        EXPECT_FALSE(dat.SectionExists(untouched)) << untouched;

    // Only in the run that creates the command file.
    put(config("temp/function.dat"), "[100001]\ntype=0\n");
    // The command file exists by now, so the older one is not looked at again.
    run();
    EXPECT_FALSE(dat.SectionExists("100001"));
}

TEST_F(ConfigFolderTest, TheTagDatabaseIsCopiedOnlyWhereItsFilesAreMissing)
{
    // Stand-ins for the built files: the copy must not care what they hold.
    const QByteArray shippedTag = QByteArray("\xF6\x9E\x81\xF2\xF5", 5);
    const QByteArray shippedIndex = "HTML 4.01\r\n\ta~7~~~~~1\r\n";
    const QByteArray mineTag = "my own tag.dat";
    const QByteArray mineIndex = "my own tagonly.dat";
    put(program.filePath("data/tags/tag.dat"), shippedTag);
    put(program.filePath("data/tags/tagonly.dat"), shippedIndex);

    struct Case {
        const char *name;
        bool tagBefore, indexBefore;
    };
    // The mixed cases show that each file is decided by itself: one file of the user's neither
    // blocks the other copy nor gets replaced along with it.
    const Case cases[] = {
        {"a fresh folder", false, false},
        {"both files of the user's", true, true},
        {"only the user's tag.dat", true, false},
        {"only the user's tagonly.dat", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as a first run; the user's files have to be in place before run().
        QDir(program.filePath("configs")).removeRecursively();
        if (c.tagBefore)
            put(config("tags/tag.dat"), mineTag);
        if (c.indexBefore)
            put(config("tags/tagonly.dat"), mineIndex);
        run();
        EXPECT_EQ(get(config("tags/tag.dat")), c.tagBefore ? mineTag : shippedTag);
        EXPECT_EQ(get(config("tags/tagonly.dat")), c.indexBefore ? mineIndex : shippedIndex);
        EXPECT_TRUE(QFileInfo(config("tags/tag.dat")).isWritable());
    }
}

TEST_F(ConfigFolderTest, WithoutDataFilesTheSettingsAreStillWritten)
{
    QDir(program.filePath("data")).removeRecursively();
    const TConfigFolder c = run();
    EXPECT_FALSE(QFileInfo::exists(config("settings/function.dat")));
    EXPECT_FALSE(QFileInfo::exists(config("projects/project1.dat")));
    EXPECT_FALSE(QFileInfo::exists(config("tags/tag.dat")));
    // The folder is made even though there is nothing to copy into it.
    EXPECT_TRUE(QFileInfo(config("tags")).isDir());
    EXPECT_EQ(TIniFile(c.IniFileName).ReadString("General", "firstversion", QString()), "0.8");
}

TEST_F(ConfigFolderTest, TheSpellingConfigurationIsWrittenOnlyWithTheDictionary)
{
    // An empty file is enough, as only its presence decides. The main dictionary is named in the
    // program folder, the user's own in the configuration folder.
    put(program.filePath("dicts/American.dct"), "");
    run();
    const TIniFile cfg(config("settings/addict.cfg"));
    EXPECT_EQ(cfg.ReadString("default", "U_MU_DCT_0", QString()), "T" + program.filePath("dicts/American.dct"));
    EXPECT_EQ(cfg.ReadString("default", "M_DCT_0", QString()), "American English (US)");
    EXPECT_EQ(cfg.ReadString("default", "U_DCT_0", QString()), "T" + config("settings/default.udt"));
}

TEST_F(ConfigFolderTest, ASettingsFileThatCannotBeWrittenStopsTheRunWithTheError)
{
    // A plain file takes the name of the folder, so the settings file inside it cannot be created.
    put(config("settings"), "a file where the folder should be");
    EXPECT_THROW(run(), EIniFileError);
}

TEST_F(ConfigFolderTest, TheDefaultPanelsMatchTheTabs)
{
    const TConfigFolder c = run();
    const TIniFile ini(c.IniFileName);
    const QStringList tabs = ButtonTabCaptions(ini);
    ASSERT_EQ(tabs.size(), 11);
    EXPECT_EQ(tabs[2], "Tables & lists");
    EXPECT_EQ(PanelButtonCount(ini, PanelOfTab(int(tabs.size()) - 1)), 32);
    // One past the last tab: with 11 tabs the last index is 10, and index 11 has no buttons.
    EXPECT_EQ(PanelButtonCount(ini, PanelOfTab(int(tabs.size()))), 0);
    EXPECT_EQ(GetPanelButtonId(ini, 6, 15), 142);
    EXPECT_EQ(GetPanelButtonId(ini, 10, 6), 100000);
    // The last button is id<num-1>; an id<num> entry is no button.
    EXPECT_EQ(GetPanelButtonId(ini, 0, PanelButtonCount(ini, 0) - 1), 44);
    EXPECT_EQ(GetPanelButtonId(ini, 0, PanelButtonCount(ini, 0)), -1);
}

// A damaged button count is read as a bounded one, so start-up does not walk
// billions of settings before any window shows.
TEST(PanelButtonCount, DamagedCountsAreBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini(dir.filePath(QStringLiteral("settings")));
    // A count in range is kept, a negative or unreadable one becomes 0, and one that is too large
    // is cut to kMaxPanelButtons, whether it is 1000 or 2000000000.
    const struct {
        const char *Num;
        int Count;
    } cases[] = {{"7", 7}, {"-5", 0}, {"1000", kMaxPanelButtons}, {"2000000000", kMaxPanelButtons}, {"x", 0}};
    for (const auto &c : cases) {
        ini.WriteString(QStringLiteral("panel2"), QStringLiteral("num"), QString::fromLatin1(c.Num));
        EXPECT_EQ(PanelButtonCount(ini, 2), c.Count) << c.Num;
    }
}
