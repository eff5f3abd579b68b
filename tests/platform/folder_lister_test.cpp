/*
 * Checks the folder walk against real files, links and permissions in a temporary folder that is
 * new for each test. The fixture builds the tree, the lister walks it from the root, and results
 * are compared as paths relative to that root, order included. The walk that must meet a locked
 * folder goes through a helper, which under root forks an unprivileged child and gets the listing
 * back through a pipe. Other tests cover extension filters, a missing root, cancelling and a
 * folder of 20000 files.
 */
#include "../test_files.h"
#include "platform/folder_lister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;

namespace {

class FolderLister : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    void file(const QString &relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        WriteFile(path(relative), "x");
    }
    void link(const QString &target, const QString &relative)
    {
        // A failed assertion here leaves only this helper: the test is marked failed but goes on
        // with the link missing.
        ASSERT_TRUE(QFile::link(target, path(relative))) << qPrintable(relative);
    }
    QStringList relativeNames(const QStringList &files) const
    {
        QStringList names;
        // The extra 1 drops the slash after the root: with root "/tmp/x" (6 characters),
        // "/tmp/x/a/one.htm" is cut at 7 and gives "a/one.htm".
        for (const QString &name : files)
            names << name.mid(dir.path().size() + 1);
        return names;
    }
};

TEST_F(FolderLister, LinksAreFollowedAndEachFolderIsEnteredOnce)
{
    file(QStringLiteral("a/one.htm"));
    file(QStringLiteral("b/two.htm"));
    file(QStringLiteral("top.htm"));
    link(path(QStringLiteral("a")), QStringLiteral("a/loop"));           // a loop onto itself
    link(dir.path(), QStringLiteral("b/up"));                              // a link to an ancestor
    link(path(QStringLiteral("b")), QStringLiteral("c1"));                 // b reached twice more
    link(path(QStringLiteral("b")), QStringLiteral("c2"));
    link(path(QStringLiteral("a/one.htm")), QStringLiteral("linked.htm")); // a file through a link
    // Its target is never created, so the name must turn up neither among the files nor among the
    // unreadable folders.
    link(path(QStringLiteral("gone")), QStringLiteral("dangling"));

    const TFolderListing listing = TFolderLister().List(dir.path());
    // A folder's own files come before those of its subfolders, each group by name. Files are not
    // merged as folders are: a/one.htm also appears as linked.htm, while b's file is listed once
    // although c1, c2 and b/up lead to folders too.
    EXPECT_EQ(relativeNames(listing.Files),
              (QStringList{QStringLiteral("linked.htm"), QStringLiteral("top.htm"), QStringLiteral("a/one.htm"),
                           QStringLiteral("b/two.htm")}));
    EXPECT_TRUE(listing.Unreadable.isEmpty());
    EXPECT_FALSE(listing.Cancelled);

    TFolderLister flat;
    flat.Recursive = false;
    EXPECT_EQ(relativeNames(flat.List(dir.path()).Files),
              (QStringList{QStringLiteral("linked.htm"), QStringLiteral("top.htm")}));
}

TEST_F(FolderLister, ExtensionListsFilterTheFiles)
{
    for (const char *name : {"a.htm", "b.HTML", "c.html.bak", "d.css", "e.pl", "noext", "sub/f.shtml"})
        file(QString::fromLatin1(name));
    struct Case {
        QStringList lists;
        QStringList expected;
    };
    // No list means no filter. Case is ignored and only the last extension counts, so c.html.bak
    // fails "*.html". The name without an extension passes with the lists that end in a semicolon,
    // and not with "*.gif", which has none.
    const Case cases[] = {
        {{}, {"a.htm", "b.HTML", "c.html.bak", "d.css", "e.pl", "noext", "sub/f.shtml"}},
        {{"*.htm;*.html;*.shtml;"}, {"a.htm", "b.HTML", "noext", "sub/f.shtml"}},
        {{"*.HTM;"}, {"a.htm", "noext"}},
        {{"*.pl;", "*.css;"}, {"d.css", "e.pl", "noext"}},
        {{"*.gif"}, {}},
    };
    for (const Case &c : cases) {
        TFolderLister lister;
        lister.ExtensionLists = c.lists;
        EXPECT_EQ(relativeNames(lister.List(dir.path()).Files), c.expected) << qPrintable(c.lists.join(u' '));
    }
}

// Root reads every folder: then the walk runs in a child process as an ordinary user.
TFolderListing listAsUser(const QString &root)
{
    if (geteuid() != 0)
        return TFolderLister().List(root);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        int status = 1;
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            const TFolderListing listing = TFolderLister().List(root);
            // A form feed parts the two lists and a newline the names, so no path in the tree may
            // hold either.
            const QByteArray out = (listing.Files.join(u'\n') + u'\f' + listing.Unreadable.join(u'\n')).toUtf8();
            status = write(fds[1], out.constData(), size_t(out.size())) == out.size() ? 0 : 1;
        }
        _exit(status);
    }
    // While the parent holds its own write end open, the read loop below would never see the end
    // of the data.
    close(fds[1]);
    QByteArray in;
    char buffer[4096];
    // Reading comes before waiting: a child with more output than the pipe holds would block in
    // write and never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        in.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const QStringList parts = QString::fromUtf8(in).split(u'\f');
    TFolderListing listing;
    // A child that failed before writing leaves one empty part, and the caller gets an empty
    // listing.
    if (parts.size() == 2) {
        listing.Files = parts[0].split(u'\n', Qt::SkipEmptyParts);
        listing.Unreadable = parts[1].split(u'\n', Qt::SkipEmptyParts);
    }
    return listing;
}

TEST_F(FolderLister, UnreadableFoldersAreSkippedAndNamed)
{
    file(QStringLiteral("open/a.htm"));
    file(QStringLiteral("shut/b.htm"));
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    // A temporary folder is open to its owner alone, so the child's user could not even enter the
    // root without this.
    for (const QString &folder : {dir.path(), path(QStringLiteral("open"))})
        QFile::setPermissions(folder, all);
    QFile::setPermissions(path(QStringLiteral("open/a.htm")), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(path(QStringLiteral("shut")), QFileDevice::WriteOwner);
    const TFolderListing listing = listAsUser(dir.path());
    // Restored before the checks, so that an ordinary user can remove the temporary folder
    // afterwards.
    QFile::setPermissions(path(QStringLiteral("shut")), all);
    EXPECT_EQ(relativeNames(listing.Files), QStringList{QStringLiteral("open/a.htm")});
    EXPECT_EQ(listing.Unreadable, QStringList{path(QStringLiteral("shut"))});
}

TEST_F(FolderLister, AMissingRootIsNamedAndAWalkCanBeCancelled)
{
    const TFolderListing missing = TFolderLister().List(path(QStringLiteral("nothing")));
    EXPECT_TRUE(missing.Files.isEmpty());
    EXPECT_EQ(missing.Unreadable, QStringList{path(QStringLiteral("nothing"))});

    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("f%1/a.htm").arg(i));
    int asked = 0;
    TFolderLister lister;
    // Answers no twice and yes from the third call on, which must stop the walk before all five
    // files are found.
    lister.Cancelled = [&asked] { return ++asked > 2; };
    const TFolderListing cut = lister.List(dir.path());
    EXPECT_TRUE(cut.Cancelled);
    EXPECT_LT(cut.Files.size(), 5);
}

TEST_F(FolderLister, AFolderOfTwentyThousandFilesIsListedWhole)
{
    QDir().mkpath(path(QStringLiteral("many")));
    for (int i = 0; i < 20000; ++i) {
        // Padding to five digits makes name order equal number order (7 becomes 00007.htm), which
        // the first and last checks rely on.
        const QByteArray name = QFile::encodeName(path(QStringLiteral("many/%1.htm").arg(i, 5, 10, QLatin1Char('0'))));
        const int fd = creat(name.constData(), 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    const TFolderListing listing = TFolderLister().List(dir.path());
    ASSERT_EQ(listing.Files.size(), 20000);
    EXPECT_TRUE(listing.Files.first().endsWith(QLatin1String("many/00000.htm")));
    EXPECT_TRUE(listing.Files.last().endsWith(QLatin1String("many/19999.htm")));
}

} // namespace
