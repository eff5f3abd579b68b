/*
 * Checks how names are made absolute and clean, when two names mean the same file, and which paths
 * are absolute. The first and last tests use paths that need not exist. The second creates real
 * files and links, since SameFile goes by what is on disk when both names exist.
 */
#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns void because ASSERT_TRUE leaves a function by a plain return; after a failure here the
// calling test still goes on.
void put(const QString &name)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(FileNames, FullFileNameIsAbsoluteAndClean)
{
    // Relative names start from the current folder, so their expected values are built from it at
    // run time.
    const QString here = QDir::currentPath();
    struct Case {
        QString path, full;
    } cases[] = {
        {"/site/./a/../b.htm", "/site/b.htm"},
        {"/site//img/", "/site/img"},
        {"/../x.htm", "/x.htm"}, // ".." in the root stays there
        {"/a/../../../x.htm", "/x.htm"},
        {"/..", "/"},
        {"a/b.htm", QDir::cleanPath(here + "/a/b.htm")},
        {"../b.htm", QDir::cleanPath(here + "/../b.htm")},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FullFileName(c.path), c.full) << c.path.toStdString();
    EXPECT_EQ(AddSlash("/site"), "/site/");
    EXPECT_EQ(AddSlash("/site/"), "/site/");
    // Empty text stays empty, as a slash would turn it into the root folder.
    EXPECT_EQ(AddSlash(""), "");
}

TEST(FileNames, SameFileByDeviceAndInode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString a = dir.filePath("a.htm");
    put(a);
    // Needs a file system that tells letter case apart; otherwise this would be a.htm again.
    put(dir.filePath("A.htm"));
    put(dir.filePath("copy.htm"));
    ASSERT_TRUE(QFile::link(a, dir.filePath("link.htm")));
    // Leads from sub back to the folder above, so sub/up/a.htm reaches a.htm by a longer path.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("sub/up")));
    // A hard link is a second name for the same inode; resolving paths would not show that the two
    // are one file.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.filePath("hard.htm")).constData()), 0);

    struct Case {
        QString a, b;
        bool same;
    } cases[] = {
        {a, a, true},
        {a, dir.filePath("sub/../a.htm"), true},
        {a, dir.filePath("link.htm"), true},   // a symbolic link resolves to the file
        {a, dir.filePath("sub/up/a.htm"), true},
        {a, dir.filePath("hard.htm"), true},
        {a, dir.filePath("A.htm"), false},     // letter case counts
        {a, dir.filePath("copy.htm"), false},  // equal content is not the same file
        // With a name that does not exist, the full names compare exactly.
        {dir.filePath("gone.htm"), dir.filePath("sub/../gone.htm"), true},
        {dir.filePath("gone.htm"), dir.filePath("GONE.htm"), false},
        {a, dir.filePath("gone.htm"), false},
        {dir.filePath("link.htm"), dir.filePath("gone.htm"), false},
        {"", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.a + " | " + c.b).toStdString());
        EXPECT_EQ(SameFile(c.a, c.b), c.same);
        // Asked both ways round, so the answer cannot depend on which of the two is the link or
        // the name that does not exist.
        EXPECT_EQ(SameFile(c.b, c.a), c.same);
        // The key a list finds its duplicates by says the same.
        EXPECT_EQ(SameFileKey(c.a) == SameFileKey(c.b), c.same);
    }
}

TEST(FileNames, AbsoluteIsALeadingSlash)
{
    // The first character alone decides: "~" is not expanded, and a drive letter or backslash does
    // not make a path absolute.
    struct Case {
        const char *path;
        bool absolute;
    } cases[] = {
        {"/a", true}, {"/", true}, {"//host/a", true}, {"a", false}, {"", false},
        {"./a", false}, {"../a", false}, {"~/a", false}, {"C:/a", false}, {"\\a", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
    }
}
