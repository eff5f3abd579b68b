#include "shell/common/backups.h"

#include "../hostile_files.h"
#include "../test_files.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;

namespace {

class Backups : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString configDir;
    std::unique_ptr<TIniFile> ini;

    void SetUp() override
    {
        configDir = dir.path() + QStringLiteral("/config/");
        ASSERT_TRUE(QDir().mkpath(configDir + QStringLiteral("backups")));
        ini = std::make_unique<TIniFile>(configDir + QStringLiteral("ORVHTML.ini"));
    }
    QStringList backups() const
    {
        return QDir(configDir + QStringLiteral("backups")).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
    }
};

TEST_F(Backups, EachSaveCopiesTheFileOnDiskUnderTheNextNumberAndLogsIt)
{
    const QString doc = dir.path() + QStringLiteral("/my site/index.htm");
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/my site")));
    // A document never saved has no file: no backup.
    Makebackup(*ini, configDir, true, doc);
    EXPECT_TRUE(backups().isEmpty());

    WriteFile(doc, "first");
    Makebackup(*ini, configDir, true, doc, QDateTime(QDate(2002, 3, 14), QTime(9, 5, 31)));
    EXPECT_EQ(backups(), QStringList({QStringLiteral("00000001.bak")}));
    EXPECT_EQ(ReadFile(BackupFileName(configDir, 1)), QByteArray("first"));
    EXPECT_EQ(QFileInfo(BackupFileName(configDir, 1)).lastModified(), QFileInfo(doc).lastModified());
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 0), 2);
    EXPECT_EQ(ReadFile(configDir + QStringLiteral("backups/access.log")),
              QByteArray("# This file keeps track of backup operations. DO NOT EDIT!\r\n03/14/02 09:05:31: OK ")
                  + doc.toUtf8() + " -> " + BackupFileName(configDir, 1).toUtf8() + "\r\n");

    // Off: nothing.
    Makebackup(*ini, configDir, false, doc);
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(Backups, TheLimitsRemoveOldCopiesButNeverTheNewest)
{
    struct Case {
        const char *name;
        int lastnum, maxnum, maxsize, saves, bytes;
        QStringList left;
    };
    const Case cases[] = {
        {"eleventh removes the first", 1, 10, 3, 11, 10,
         {"00000002.bak", "00000003.bak", "00000004.bak", "00000005.bak", "00000006.bak", "00000007.bak",
          "00000008.bak", "00000009.bak", "00000010.bak", "00000011.bak"}},
        {"round the wrap", kLastBackupNumber, 2, 3, 3, 10, {"00000001.bak", "00000002.bak"}},
        {"a large file alone stays", 1, 10, 1, 3, 700000, {"00000003.bak"}},
    };
    for (const Case &c : cases) {
        QDir(configDir + QStringLiteral("backups")).removeRecursively();
        QDir().mkpath(configDir + QStringLiteral("backups"));
        ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), c.lastnum);
        ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("maxnum"), c.maxnum);
        ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("maxsize"), c.maxsize);
        const QString doc = dir.filePath(QStringLiteral("doc.htm"));
        for (int i = 0; i < c.saves; ++i) {
            WriteFile(doc, QByteArray(c.bytes, char('a' + i)));
            // Distinct times, oldest first, as the size limit sorts them.
            QFile f(doc);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(i - 100), QFileDevice::FileModificationTime);
            f.close();
            Makebackup(*ini, configDir, true, doc);
        }
        EXPECT_EQ(backups(), c.left) << c.name;
    }
}

TEST_F(Backups, TheSizeLimitGoesByNumberAndTouchesOnlyItsOwnFiles)
{
    const QString folder = configDir + QStringLiteral("backups/");
    ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("maxnum"), 10);
    ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("maxsize"), 1);
    // Four earlier backups round the wrap (the newest is 2), each a third of the limit.
    const QByteArray third(1048576 / 3, 'o');
    for (int number : {kLastBackupNumber - 1, kLastBackupNumber, 1, 2})
        WriteFile(BackupFileName(configDir, number), third);
    ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 3);
    // A user's own files there are not ours: neither counted nor removed.
    WriteFile(folder + QStringLiteral("notes.bak"), QByteArray(4 * 1048576, 'n'));
    WriteFile(folder + QStringLiteral("123.bak"), "short name");
    WriteFile(folder + QStringLiteral("000000001.bak"), "long name");

    // An old document: its backup carries a time older than every other one.
    const QString doc = dir.filePath(QStringLiteral("old.htm"));
    WriteFile(doc, third);
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    Makebackup(*ini, configDir, true, doc);
    EXPECT_EQ(backups(), QStringList({QStringLiteral("000000001.bak"), QStringLiteral("00000001.bak"),
                                      QStringLiteral("00000002.bak"), QStringLiteral("00000003.bak"),
                                      QStringLiteral("123.bak"), QStringLiteral("notes.bak")}));
    EXPECT_EQ(ReadFile(BackupFileName(configDir, 3)), third);
    EXPECT_EQ(QFileInfo(BackupFileName(configDir, 3)).lastModified(), QDateTime(QDate(2001, 1, 1), QTime(12, 0)));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("notes.bak")).size(), 4 * 1048576);
}

TEST_F(Backups, ACopyThatFailsLeavesTheBackupOfItsNumberWholeAndTheSaveGoesOn)
{
    const QString log = configDir + QStringLiteral("backups/access.log");
    // Reading this file fails from its first byte on.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    ASSERT_TRUE(QFileInfo(unreadable).isFile());
    WriteFile(BackupFileName(configDir, 4), "the old backup 4");
    ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 4);
    EXPECT_NO_THROW(Makebackup(*ini, configDir, true, unreadable));
    EXPECT_EQ(ReadFile(BackupFileName(configDir, 4)), QByteArray("the old backup 4"));
    EXPECT_TRUE(ReadFile(log).endsWith(QByteArray("FAILED ") + unreadable.toUtf8() + " -> "
                                       + BackupFileName(configDir, 4).toUtf8() + "\r\n"));
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 0), 5);

    // A folder in the way of the next one: logged as failed, nothing thrown, the folder stays.
    const QString doc = dir.filePath(QStringLiteral("doc.htm"));
    WriteFile(doc, "document");
    ASSERT_TRUE(QDir().mkpath(BackupFileName(configDir, 5)));
    EXPECT_NO_THROW(Makebackup(*ini, configDir, true, doc));
    EXPECT_TRUE(QFileInfo(BackupFileName(configDir, 5)).isDir());
    EXPECT_TRUE(ReadFile(log).endsWith(QByteArray("FAILED ") + doc.toUtf8() + " -> "
                                       + BackupFileName(configDir, 5).toUtf8() + "\r\n"));

    // A good copy replaces an older backup of its number.
    ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 4);
    EXPECT_NO_THROW(Makebackup(*ini, configDir, true, doc));
    EXPECT_EQ(ReadFile(BackupFileName(configDir, 4)), QByteArray("document"));
    EXPECT_TRUE(ReadFile(log).endsWith(QByteArray("OK ") + doc.toUtf8() + " -> "
                                       + BackupFileName(configDir, 4).toUtf8() + "\r\n"));
    // No temporary copies are left behind.
    EXPECT_EQ(QDir(configDir + QStringLiteral("backups")).entryList(QDir::Files).size(), 2);
}

// A page whose file became a pipe, a device, a folder or a 3 GB file is not
// copied: the call returns at once and the backup of its number stays whole.
TEST_F(Backups, AHostileFileIsNotCopied)
{
    WriteFile(BackupFileName(configDir, 7), "the old backup 7");
    for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("page"), QStringLiteral(".htm"))) {
        SCOPED_TRACE(hostile.Kind);
        ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 7);
        EXPECT_NO_THROW(Makebackup(*ini, configDir, true, hostile.Name));
        EXPECT_EQ(ReadFile(BackupFileName(configDir, 7)), QByteArray("the old backup 7"));
    }
    EXPECT_EQ(backups(), QStringList({QStringLiteral("00000007.bak")}));
}

} // namespace

namespace {

mode_t modeOf(const QString &name)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0) << name.toStdString();
    return st.st_mode & 07777;
}

} // namespace

// Whoever shares the configuration folder sees no more of a page through its
// backup than through the page, and the log that names every saved file is
// the user's alone; the umask does not widen either.
TEST_F(Backups, ABackupHasThePagesPermissionsAndTheLogIsPrivate)
{
    const mode_t oldMask = ::umask(022);
    const QString doc = dir.path() + QStringLiteral("/page.htm");
    WriteFile(doc, "private");
    const mode_t modes[] = {0600, 0640, 0444, 0644, 0755};
    int number = 1;
    for (const mode_t mode : modes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), mode), 0);
        Makebackup(*ini, configDir, true, doc);
        EXPECT_EQ(modeOf(BackupFileName(configDir, number)), mode);
        ++number;
    }
    // The same number again: the new copy's bits, not the old one's.
    ini->WriteInteger(QStringLiteral("backup"), QStringLiteral("lastnum"), 1);
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0600), 0);
    Makebackup(*ini, configDir, true, doc);
    EXPECT_EQ(modeOf(BackupFileName(configDir, 1)), mode_t(0600));
    EXPECT_EQ(modeOf(configDir + QStringLiteral("backups/access.log")), mode_t(0600));
    ::umask(oldMask);
}
