#include "platform/file_replacement.h"

#include "../kept_file.h"
#include "../test_files.h"
#include "platform/macro_recorder.h"
#include "platform/spell_checker.h"
#include "platform/wizard_exchange.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include <grp.h>
#include <sys/wait.h>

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

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;

struct TWriter {
    uid_t Uid;
    gid_t Gid;
    std::vector<gid_t> Groups;
};

// Replaces the file's text as the given user, in a process of its own; true
// when the replacement reported success.
bool replaceAs(const TWriter &writer, const QString &name, const QByteArray &text)
{
    if (writer.Uid == ::geteuid())
        return [&] {
            TReplaceFailure failure;
            return ReplaceFileBytes(name, text, failure);
        }();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool asked = ::setgroups(writer.Groups.size(), writer.Groups.data()) == 0 &&
                           ::setresgid(writer.Gid, writer.Gid, writer.Gid) == 0 &&
                           ::setresuid(writer.Uid, writer.Uid, writer.Uid) == 0;
        TReplaceFailure failure;
        ::_exit(asked && ReplaceFileBytes(name, text, failure) ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// A saved file stays whose it was: the superuser's save of another user's page
// does not take it over, and a user who may not give a new file the owner
// writes in place after the copy, leaving owner, group and mode as they were.
TEST(FileReplacement, TheOwnerAndGroupAreKept)
{
    ASSERT_EQ(::geteuid(), uid_t(0)) << "the writers are other users: the test runs as root";
    struct Case {
        const char *what;
        TWriter writer;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"root saves nobody's private page", {0, 0, {}}, kNobody, kNogroup, 0640},
        {"root saves a set-user-id file of nobody's", {0, 0, {}}, kNobody, kNogroup, 04755},
        {"nobody saves root's open page in an open folder", {kNobody, kNogroup, {}}, 0, 0, 0666},
        {"nobody saves its page of a group it belongs to", {kNobody, kNogroup, {kUsers}}, kNobody, kUsers, 0664},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString name = dir.filePath(QStringLiteral("page.htm"));
        WriteFile(name, "old text\n");
        const QByteArray path = QFile::encodeName(name);
        ASSERT_EQ(::chown(path.constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        const ino_t inode = statOf(name).st_ino;

        EXPECT_TRUE(replaceAs(c.writer, name, "new text\n"));
        const struct stat st = statOf(name);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadFile(name), QByteArray("new text\n"));
        // Only a writer that cannot give the owner writes in place.
        EXPECT_EQ(st.st_ino == inode, c.writer.Uid != 0 && c.owner != c.writer.Uid);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("page.htm")});
    }
}

// The platform's writers of users' and own files replace through it: each file
// keeps its mode and the text its other name sees.
TEST(FileReplacementCallers, KeepModeAndLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *Name;
        std::function<void(const QString &)> Write;
    } writers[] = {
        {"macro", [](const QString &name) { TMacroRecorder().SaveToFile(name); }},
        {"wizard exchange",
         [](const QString &name) {
             QString error;
             EXPECT_TRUE(WriteExchangeFile(name, QStringLiteral("new"), error)) << error.toStdString();
         }},
    };
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.Name);
        const QString name = dir.filePath(QString::fromUtf8(writer.Name));
        ExpectModeAndLinksKept(name, "old", [&] { writer.Write(name); });
    }
    // The user's words, beside the spelling options.
    TSpellChecker checker;
    checker.SetConfigurationFile(dir.filePath(QStringLiteral("addict.cfg")));
    ExpectModeAndLinksKept(dir.filePath(QStringLiteral("default.udt")), "qwzzy\n",
                           [&] { checker.AddWord(QStringLiteral("zorbl")); });
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("default.udt"))), QByteArray("zorbl\n"));
}
