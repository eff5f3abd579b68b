/*
 * Fills a TFileListing from a folder of real files and checks which ones are listed, their fields,
 * the total size and the sort orders. SetUp builds the folder afresh for each fixture test, mixing
 * files to be listed with ones to be left out, so adding a file there changes the counts and
 * totals expected below. Other tests call ListFolder directly to check links, device and inode
 * numbers and its name filter. The last test needs no folder and covers type names, number texts
 * and compares.
 */
#include "platform/file_listing.h"

#include "platform/folder_lister.h"
#include "../test_files.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

class FileListingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TFileListing listing;
    // 3221225472 bytes, more than a signed 32-bit number holds, so a size or total cut to 32 bits
    // would show up.
    static constexpr qint64 kBig = 3LL << 30;

    void SetUp() override
    {
        WriteFile(path("a.htm"), QByteArray(10, 'a'));
        WriteFile(path("B.HTM"), QByteArray(20, 'b'));
        WriteFile(path("c.html"), QByteArray(30, 'c'));
        WriteFile(path("readonly.htm"), QByteArray(5, 'r'));
        QFile::setPermissions(path("readonly.htm"), QFile::ReadOwner | QFile::ReadUser);
        WriteFile(path("~orvtemp.htm"), "preview");
        WriteFile(path(".hidden.htm"), "dot");
        // A folder whose name matches the mask, so that leaving it out depends on what it is and
        // not on how it is called.
        QDir(dir.path()).mkdir(QStringLiteral("sub.htm"));
        QFile big(path("big.htm"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(kBig)); // sparse: no disk space is taken
        big.close();
        QFile::link(path("a.htm"), path("link.htm"));
        QFile::link(path("gone"), path("broken.htm"));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < listing.Count(); ++i)
            list << listing.GetName(i);
        return list;
    }
};

TEST_F(FileListingTest, FillListsTheMatchingFilesWithTheirSizes)
{
    EXPECT_EQ(listing.Fill(dir.path(), QStringLiteral("*.htm")), 5);
    // Key 1 sorts by name without regard to case, key 2 by size; true means ascending. The checks
    // below go by position, so the order has to be fixed first.
    listing.SortBy(1, true);
    // No preview copy, dot file, folder, broken link or other extension; a link counts as its file.
    EXPECT_EQ(names(), QStringList({"a.htm", "B.HTM", "big.htm", "link.htm", "readonly.htm"}));
    EXPECT_EQ(listing.Total, 10 + 20 + kBig + 10 + 5);
    EXPECT_EQ(listing.Dir, dir.path());
    EXPECT_EQ(listing.GetFullName(0), dir.path() + QStringLiteral("/a.htm"));
    const TFileObject &big = listing.Item(2);
    EXPECT_EQ(big.Size, kBig);
    EXPECT_EQ(big.ImageIndex, -1);
    EXPECT_EQ(big.Date, QFileInfo(path("big.htm")).lastModified());
    EXPECT_EQ(big.TypeName, GetShellTypeName(QStringLiteral("x.htm")));
    EXPECT_FALSE(big.TypeName.isEmpty());
    EXPECT_EQ(big.Attr, 0);
    // Only the Windows read-only bit, and only when the user cannot write (root can).
    EXPECT_EQ(listing.Item(4).Attr, ::access(QFile::encodeName(path("readonly.htm")), W_OK) == 0 ? 0 : faReadOnly);

    // Size descending, then name ascending, gives name order.
    listing.SortBy(2, false);
    // The ends of the size order are big.htm with 3 GB and readonly.htm with 5 bytes.
    EXPECT_EQ(listing.Item(0).Name, QStringLiteral("big.htm"));
    EXPECT_EQ(listing.Item(4).Name, QStringLiteral("readonly.htm"));
    listing.SortBy(1, true);
    EXPECT_EQ(names(), QStringList({"a.htm", "B.HTM", "big.htm", "link.htm", "readonly.htm"}));
    listing.SortBy(1, false);
    EXPECT_EQ(names().first(), QStringLiteral("readonly.htm"));
    listing.SortBy(9, true); // an unknown key leaves the order
    EXPECT_EQ(names().first(), QStringLiteral("readonly.htm"));

    // Every file but the hidden and preview ones; a second fill starts over.
    EXPECT_EQ(listing.Fill(dir.path() + u'/', QString()), 6);
    // Full names must hold one slash between folder and file, whether or not the folder came with
    // its own.
    EXPECT_EQ(listing.GetFullName(0), dir.path() + u'/' + listing.GetName(0));
    // Both masks fit c.html, which must still be listed and counted once.
    EXPECT_EQ(listing.Fill(dir.path(), QStringLiteral("*.html;*.HTML")), 1);
    EXPECT_EQ(listing.Total, 30);
    listing.ClearItems();
    EXPECT_EQ(listing.Count(), 0);
}

TEST_F(FileListingTest, AFolderThatCannotBeReadListsNothing)
{
    // Puts items in the listing first, so the zeros below also prove that a failed fill clears
    // what was there.
    listing.Fill(dir.path(), QString());
    EXPECT_EQ(listing.Fill(path("missing"), QString()), 0);
    EXPECT_EQ(listing.Total, 0);
    // A path that leads to a file instead of a folder counts as unreadable too.
    EXPECT_EQ(listing.Fill(path("a.htm"), QString()), 0);
    EXPECT_FALSE(ListFolder(path("missing"), [](const TFolderEntry &) {}));
}

TEST_F(FileListingTest, TheListerFollowsLinksAndNamesEachFolderByDeviceAndInode)
{
    // The link is reported as a folder under its own name, but with the device and inode of real.
    // A caller can thus tell that two paths lead to the same folder.
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    QFile::link(path("real"), path("sub.htm/back"));
    QList<TFolderEntry> entries;
    ASSERT_TRUE(ListFolder(path("sub.htm"), [&](const TFolderEntry &e) { entries << e; }));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Name, QStringLiteral("back"));
    EXPECT_TRUE(entries[0].IsDir);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path("real")), &st), 0);
    EXPECT_EQ(entries[0].Device, st.st_dev);
    EXPECT_EQ(entries[0].Inode, st.st_ino);
    // The filter is asked first; unwanted names are not looked at.
    int seen = 0;
    ListFolder(dir.path(), [&](const TFolderEntry &) { ++seen; },
               [](const QString &name) { return name == QLatin1String("a.htm"); });
    EXPECT_EQ(seen, 1);
}

TEST(FileListingRoutines, TypeNamesNumbersAndCompares)
{
    // The name comes from the extension alone, in either letter case, and the file need not exist.
    EXPECT_EQ(GetShellTypeName(QStringLiteral("/no/such/page.HTML")), GetShellTypeName(QStringLiteral("x.html")));
    EXPECT_FALSE(GetShellTypeName(QStringLiteral("picture.png")).isEmpty());
    EXPECT_EQ(GetShellTypeName(QStringLiteral("x.orvnosuchextension")), QString());
    EXPECT_EQ(GetShellTypeName(QStringLiteral("Makefile")), QString());
    // A dot in a folder's name is not taken for the start of an extension.
    EXPECT_EQ(GetShellTypeName(QStringLiteral("dir.d/Makefile")), QString());
    EXPECT_LE(GetShellTypeName(QStringLiteral("x.htm")).size(), 80);

    // Holds the default locale in force now. The default is shared by the whole process, so it is
    // set back after the number checks to leave other tests unaffected.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatThousands(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(FormatThousands(999), QStringLiteral("999"));
    EXPECT_EQ(FormatThousands(3LL << 30), QStringLiteral("3,221,225,472"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatThousands(-1234567), QStringLiteral("-1.234.567"));
    QLocale::setDefault(saved);

    EXPECT_EQ(CompareInt(2, 1), 1);
    EXPECT_EQ(CompareInt(1, 2), -1);
    EXPECT_EQ(CompareInt(5, 5), 0);
    // 3LL << 31 is 6442450944. Cut to 32 bits it would become -2147483648 and compare as less than
    // 1, so the arguments must stay 64 bits wide.
    EXPECT_EQ(CompareInt(3LL << 31, 1), 1);
}

} // namespace
