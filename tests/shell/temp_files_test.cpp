/*
 * Checks that TTempFileList gives out names without taking over existing files and deletes only
 * what is on its list. Reserve picks and creates a file, AddTempFile lists a path, and DeleteAll
 * removes the files and empties the list.
 */
#include "shell/common/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// A failed assertion leaves only this helper; the calling test goes on.
void put(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker keeps a missing file apart from an empty one.
QByteArray get(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(TempFiles, AUsersFileOfTheWantedNameIsNeverTouched)
{
    QTemporaryDir dir;
    const QString wanted = dir.filePath("~orvtemp.htm");
    put(wanted, "the user's own page");
    put(dir.filePath("~orvtemp-2.htm"), "another of the user's");

    TTempFileList temps;
    const QString name = temps.Reserve(wanted);
    // The plain name and "-2" are taken, so the count goes on to "-3".
    EXPECT_EQ(name, dir.filePath("~orvtemp-3.htm"));
    EXPECT_TRUE(QFileInfo::exists(name));
    put(name, "preview copy");
    // Asking again gives the same copy, which is ours to overwrite.
    EXPECT_EQ(temps.Reserve(wanted), name);

    temps.DeleteAll();
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(get(wanted), "the user's own page");
    EXPECT_EQ(get(dir.filePath("~orvtemp-2.htm")), "another of the user's");
    EXPECT_TRUE(temps.Files().isEmpty());
}

TEST(TempFiles, AFreeNameIsUsedAsItIsAndDeletedAtExit)
{
    QTemporaryDir dir;
    TTempFileList temps;
    const QString name = temps.Reserve(dir.filePath("sub/../temp.htm"));
    EXPECT_EQ(name, dir.filePath("temp.htm"));
    // Different spellings of one path make one entry, and the list comes back sorted.
    temps.AddTempFile(name);
    temps.AddTempFile(dir.filePath("./temp.htm"));
    temps.AddTempFile(dir.filePath("b.htm"));
    temps.AddTempFile(dir.filePath("a.htm"));
    EXPECT_EQ(temps.Files(), QStringList({dir.filePath("a.htm"), dir.filePath("b.htm"), dir.filePath("temp.htm")}));
    QDir(dir.path()).mkdir("b.htm"); // a folder of that name is left alone
    // a.htm was listed but not created, so deleting must also cope with a file that does not
    // exist.
    temps.DeleteAll();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("temp.htm")));
    EXPECT_TRUE(QFileInfo(dir.filePath("b.htm")).isDir());
}

TEST(TempFiles, NoNameWhereNothingCanBeCreated)
{
    QTemporaryDir dir;
    TTempFileList temps;
    // A missing folder is not created; the empty name reports the failure.
    EXPECT_TRUE(temps.Reserve(dir.filePath("missing folder/temp.htm")).isEmpty());
    EXPECT_TRUE(temps.Files().isEmpty());
}
