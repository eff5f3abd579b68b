/*
 * Exercises CopyOrMoveFiles on real files in a temporary tree, covering plain copies and moves,
 * name conflicts, drops that must change nothing, and sources that are not regular files. The
 * fixture passes a callback that records the name of each conflicting file and replies from a
 * scripted queue, so a test fixes the answers first, runs the drop, then compares the questions,
 * the result lists and the disk. Files left by one drop are the starting state of the next within
 * a test, so the order of the steps matters.
 */
#include "shell/common/file_drops.h"

#include "../test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <deque>

#include <sys/stat.h>

using namespace orv;

namespace {

class FileDrops : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString from, to;
    // Names of the existing files the callback was asked about, in order. It grows across drops
    // until a test clears it.
    QStringList asked;
    // Replies for the coming conflicts, taken from the front. Once it is empty the callback
    // answers kDropNo, so an unexpected question cannot cause an overwrite.
    std::deque<int> answers;

    void SetUp() override
    {
        from = root.filePath(QStringLiteral("from"));
        to = root.filePath(QStringLiteral("to"));
        QDir().mkpath(from);
        QDir().mkpath(to);
    }
    // The name may hold subfolders: "img/logo.png" first creates "img", since writing a file does
    // not create its folder. The full path is returned so that it can be dropped directly.
    QString put(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(folder + u'/' + name).absolutePath());
        WriteFile(folder + u'/' + name, bytes);
        return folder + u'/' + name;
    }
    // An empty target means the folder "to"; the callback gets the existing file's path and keeps
    // just its last part.
    TDropResult drop(const QStringList &names, bool move, const QString &target = QString())
    {
        return CopyOrMoveFiles(names, target.isEmpty() ? to : target, move, [this](const QString &existing) {
            asked << QFileInfo(existing).fileName();
            if (answers.empty())
                return int(kDropNo);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
};

} // namespace

TEST_F(FileDrops, CopiesAndMovesFilesAndWholeFolders)
{
    const QString a = put(from, QStringLiteral("a.htm"), "A");
    const QString site = from + QStringLiteral("/site");
    put(site, QStringLiteral("index.htm"), "I");
    put(site, QStringLiteral("img/logo.png"), "P");
    // A folder without files shows that folders are created for themselves and not merely as
    // parents of copied files.
    QDir().mkpath(site + QStringLiteral("/empty"));

    TDropResult r = drop({a, site}, false);
    EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(u'\n').toStdString();
    EXPECT_EQ(ReadFile(to + QStringLiteral("/a.htm")), "A");
    EXPECT_EQ(ReadFile(to + QStringLiteral("/site/img/logo.png")), "P");
    EXPECT_TRUE(QFileInfo(to + QStringLiteral("/site/empty")).isDir());
    EXPECT_EQ(ReadFile(a), "A") << "a copy leaves the source";

    const QString other = root.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // The copies still lie in "to", so the move goes to a fresh folder; otherwise it would raise
    // conflicts and the check that nothing was asked would fail.
    r = drop({a, site}, true, other);
    EXPECT_TRUE(r.Errors.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(site));
    EXPECT_EQ(ReadFile(other + QStringLiteral("/site/index.htm")), "I");
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FileDrops, AConflictAsksAndNothingIsOverwrittenUnasked)
{
    QStringList names;
    for (const char *n : {"1.htm", "2.htm", "3.htm", "4.htm"}) {
        names << put(from, QString::fromLatin1(n), "new");
        put(to, QString::fromLatin1(n), "old");
    }
    // No, Yes, then Yes to all covers the rest without asking.
    answers = {kDropNo, kDropYes, kDropYesToAll};
    TDropResult r = drop(names, false);
    EXPECT_EQ(asked, QStringList({"1.htm", "2.htm", "3.htm"}));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/1.htm")), "old");
    for (const char *n : {"2.htm", "3.htm", "4.htm"})
        EXPECT_EQ(ReadFile(to + u'/' + QString::fromLatin1(n)), "new") << n;
    // Just 1.htm was refused; the files replaced after Yes or Yes to all do not count as skipped.
    EXPECT_EQ(r.Skipped.size(), 1);

    // A move answered No keeps the source; No to all keeps every one; Cancel stops.
    for (const QString &n : names)
        WriteFile(n, "newer");
    asked.clear();
    answers = {kDropNoToAll};
    r = drop(names, true);
    EXPECT_EQ(asked.size(), 1);
    for (const QString &n : names)
        EXPECT_EQ(ReadFile(n), "newer");
    // The target still holds "new" from the first drop while the source holds "newer", which tells
    // an untouched target from a replaced one.
    EXPECT_EQ(ReadFile(to + QStringLiteral("/4.htm")), "new");

    asked.clear();
    answers = {kDropCancel};
    r = drop(names, true);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(names[1]));

    // A moved file that replaces another is gone from its folder only once it arrived.
    answers = {kDropYes};
    r = drop({names[0]}, true);
    EXPECT_EQ(ReadFile(to + QStringLiteral("/1.htm")), "newer");
    EXPECT_FALSE(QFileInfo::exists(names[0]));
    EXPECT_TRUE(QDir(to).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")).isEmpty());
}

TEST_F(FileDrops, DropsThatMustDoNothing)
{
    const QString a = put(to, QStringLiteral("a.htm"), "A");
    const QString site = from + QStringLiteral("/site");
    put(site, QStringLiteral("x.htm"), "X");

    // Into its own folder: nothing asked, nothing changed.
    TDropResult r = drop({a}, true);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(r.Skipped, QStringList({a}));
    EXPECT_EQ(ReadFile(a), "A");

    // A folder into itself or below itself.
    r = drop({site}, false, site + QStringLiteral("/"));
    // Either list may report the folder here, but exactly one entry must.
    EXPECT_EQ(r.Skipped.size() + r.Errors.size(), 1);
    QDir().mkpath(site + QStringLiteral("/sub"));
    r = drop({site}, true, site + QStringLiteral("/sub"));
    EXPECT_EQ(r.Errors.size(), 1);
    EXPECT_EQ(ReadFile(site + QStringLiteral("/x.htm")), "X");

    // A target that vanished, and a source that did.
    r = drop({a}, false, root.filePath(QStringLiteral("gone")));
    ASSERT_EQ(r.Errors.size(), 1);
    EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("gone")));
    r = drop({from + QStringLiteral("/missing.htm")}, false);
    ASSERT_EQ(r.Errors.size(), 1);
    EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("missing.htm")));

    // A file never replaces a folder.
    QDir().mkpath(to + QStringLiteral("/b.htm"));
    // The answer queue is empty, so a question would be answered No; the drop must report an error
    // instead.
    r = drop({put(from, QStringLiteral("b.htm"), "B")}, false);
    EXPECT_EQ(r.Errors.size(), 1);
    EXPECT_TRUE(QFileInfo(to + QStringLiteral("/b.htm")).isDir());
}

// Only regular files and folders are copied: a link to a device or a pipe, dropped
// alone or inside a folder, is named and leaves nothing behind, and the rest goes.
TEST_F(FileDrops, DevicesAndPipesAreNamedNotCopied)
{
    const QString site = from + QStringLiteral("/site");
    put(site, QStringLiteral("x.htm"), "X");
    const QString zero = from + QStringLiteral("/zero.htm");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Reading /dev/zero never reaches an end, so a copy that followed this link would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), site + QStringLiteral("/inner.htm")));
    const QString pipe = from + QStringLiteral("/pipe.htm");
    // Opening a pipe for reading normally blocks until a writer appears, so it has to be
    // recognised before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const TDropResult r = drop({zero, pipe, site}, false);
    // Errors follow the order of the dropped names, and the folder's error names the entry inside
    // it, not the folder.
    ASSERT_EQ(r.Errors.size(), 3) << r.Errors.join(u'\n').toStdString();
    EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("zero.htm")));
    EXPECT_TRUE(r.Errors[1].contains(QStringLiteral("pipe.htm")));
    EXPECT_TRUE(r.Errors[2].contains(QStringLiteral("inner.htm")));
    for (const char *name : {"zero.htm", "pipe.htm", "site/inner.htm"})
        EXPECT_FALSE(QFileInfo::exists(to + u'/' + QLatin1String(name))) << name;
    EXPECT_EQ(ReadFile(to + QStringLiteral("/site/x.htm")), "X");
}
