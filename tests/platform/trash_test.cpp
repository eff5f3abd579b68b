/*
 * Moves a file and a folder to the trash of a made-up account and checks where they land. HOME and
 * the current folder are pointed at temporary folders first and put back at the end, since the
 * whole process shares them.
 */
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// An account whose home has no ".local" yet: the home trash is made, and
// nothing lands in the working folder.
TEST(Trash, AHomeWithoutATrashGetsOneAndTheWorkingFolderStaysClean)
{
    QTemporaryDir home, work, files;
    const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
    const QString oldCwd = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    // Without this variable the trash belongs under .local/share in HOME, where the test looks for
    // it.
    qunsetenv("XDG_DATA_HOME");
    QDir::setCurrent(work.path());
    const QString file = files.filePath(QStringLiteral("a.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\r\nb");
    }
    ASSERT_TRUE(QDir().mkpath(files.filePath(QStringLiteral("folder/inner"))));
    QString error;
    EXPECT_TRUE(MoveToTrash(file, error)) << error.toStdString();
    EXPECT_TRUE(MoveToTrash(files.filePath(QStringLiteral("folder")), error)) << error.toStdString();
    const QString trash = home.filePath(QStringLiteral(".local/share/Trash/"));
    QFile kept(trash + QStringLiteral("files/a.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("a\r\nb"));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("info/a.txt.trashinfo")));
    EXPECT_TRUE(QFileInfo(trash + QStringLiteral("files/folder/inner")).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));
    // Hidden entries are listed too, because a stray ".local" would otherwise go unseen.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // A missing file must fail and fill in the error text.
    EXPECT_FALSE(MoveToTrash(files.filePath(QStringLiteral("missing")), error));
    EXPECT_FALSE(error.isEmpty());

    QDir::setCurrent(oldCwd);
    qputenv("HOME", oldHome);
    // A null value means the variable was not set before, so it stays unset rather than becoming
    // empty.
    if (!oldData.isNull())
        qputenv("XDG_DATA_HOME", oldData);
}

} // namespace
