#include "platform/file_replacement.h"

#include "../test_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

struct stat statOf(const QString &name)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0) << name.toStdString();
    return st;
}

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// The mode stays what it was, bit for bit: no write bit added (the superuser
// may write a read-only file, and QSaveFile would give it the owner's write bit).
TEST(FileReplacement, TheModeIsKeptExactly)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("page.htm"));
    for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0640), mode_t(0604), mode_t(0755), mode_t(01700)}) {
        SCOPED_TRACE(mode);
        QFile::remove(name);
        WriteFile(name, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode), 0);
        TReplaceFailure failure;
        const bool writable = ::access(QFile::encodeName(name).constData(), W_OK) == 0;
        EXPECT_EQ(ReplaceFileBytes(name, "new", failure), writable);
        EXPECT_EQ(ReadFile(name), writable ? QByteArray("new") : QByteArray("old"));
        if (!writable) {
            EXPECT_EQ(failure.Cause(), QStringLiteral("permission denied"));
        }
        EXPECT_EQ(statOf(name).st_mode & 07777, mode);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("page.htm")});
    }
}

// A file of two names is written in place: the other name sees the new text, and
// the copy of the old bytes goes after the write.
TEST(FileReplacement, AHardLinkKeepsBothNames)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.htm"));
    const QString second = dir.filePath(QStringLiteral("b.htm"));
    WriteFile(first, "a longer old text\n");
    ASSERT_EQ(::chmod(QFile::encodeName(first).constData(), 0604), 0);
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
    const ino_t inode = statOf(first).st_ino;
    for (const QByteArray &text : {QByteArray("short\n"), QByteArray(100000, 'x'), QByteArray()}) {
        TReplaceFailure failure;
        ASSERT_TRUE(ReplaceFileBytes(first, text, failure)) << failure.Cause().toStdString();
        EXPECT_EQ(ReadFile(second), text);
        EXPECT_EQ(statOf(first).st_ino, inode);
        EXPECT_EQ(statOf(second).st_nlink, nlink_t(2));
        EXPECT_EQ(statOf(first).st_mode & 07777, mode_t(0604));
        EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm")}));
    }
    // Cancelled: nothing reaches the file.
    {
        TFileReplacement file(first);
        file.Write("never", 5);
        file.Cancel();
    }
    EXPECT_EQ(ReadFile(second), QByteArray());
}

// An in-place write the system refuses half-way puts the old bytes back and
// removes their copy; the cause is named.
TEST(FileReplacement, AFailedInPlaceWriteLeavesTheOldText)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.htm"));
    const QString second = dir.filePath(QStringLiteral("b.htm"));
    const QByteArray old(1000, 'o');
    WriteFile(first, old);
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    TReplaceFailure failure;
    const bool written = ReplaceFileBytes(first, QByteArray(10000, 'n'), failure);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(failure.Cause(), QStringLiteral("the file is larger than the system allows"));
    EXPECT_TRUE(failure.KeptIn.isEmpty());
    EXPECT_EQ(ReadFile(second), old);
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm")}));
}
