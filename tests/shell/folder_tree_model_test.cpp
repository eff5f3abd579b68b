#include "shell/window/folder_tree_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

QStringList ChildNames(const TFolderTreeModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.data(model.index(row, 0, parent)).toString();
    return names;
}

// Runs the event loop until done() holds or the deadline passes.
template <class F>
bool WaitFor(F done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

// The tree holds folders only, in name order without regard to case, hidden ones only while they are asked for; a path
// finds its node and the node its path.
TEST(FolderTreeModel, FoldersByPathInTheTreeOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    for (const char *name : {"b", "A", "d2", ".hidden", "c/d/e"})
        ASSERT_TRUE(QDir().mkpath(root + u'/' + QLatin1String(name)));
    QFile file(root + QStringLiteral("/file.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TFolderTreeModel model;
    EXPECT_EQ(model.columnCount(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.filePath(model.index(0, 0)), QStringLiteral("/"));
    const QModelIndex top = model.index(root);
    ASSERT_TRUE(top.isValid());
    EXPECT_EQ(model.filePath(top), root);
    // Read when the tree opens it.
    EXPECT_TRUE(model.canFetchMore(top));
    model.fetchMore(top);
    EXPECT_EQ(ChildNames(model, top), (QStringList{"A", "b", "c", "d2"}));
    const QModelIndex deep = model.index(root + QStringLiteral("/c/d/e/"));
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(model.filePath(deep), root + QStringLiteral("/c/d/e"));
    EXPECT_EQ(model.filePath(model.parent(deep)), root + QStringLiteral("/c/d"));
    EXPECT_FALSE(model.index(root + QStringLiteral("/file.htm")).isValid());
    EXPECT_FALSE(model.index(root + QStringLiteral("/missing")).isValid());
    EXPECT_FALSE(model.index(root + QStringLiteral("/.hidden")).isValid());
    // Not read yet: it may have children; read and empty: it has none.
    const QModelIndex e = model.index(root + QStringLiteral("/c/d/e"));
    EXPECT_TRUE(model.hasChildren(e));
    EXPECT_TRUE(model.canFetchMore(e));
    model.fetchMore(e);
    EXPECT_FALSE(model.hasChildren(e));

    model.setFilter(model.filter() | QDir::Hidden);
    EXPECT_EQ(ChildNames(model, model.index(root)), (QStringList{".hidden", "A", "b", "c", "d2"}));
    model.setFilter(model.filter() & ~QDir::Hidden);
    EXPECT_EQ(ChildNames(model, model.index(root)), (QStringList{"A", "b", "c", "d2"}));
}

// A folder is read when first shown and again only when its contents change:
// files coming and going read it once per burst and change no row; a new or
// removed folder shows as its own row, the nodes beside it kept.
TEST(FolderTreeModel, AFolderIsReadOncePerChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/keep/inner")));
    TFolderTreeModel model;
    QSignalSpy loaded(&model, &TFolderTreeModel::directoryLoaded);
    const QModelIndex top = model.index(root);
    ASSERT_TRUE(top.isValid());
    const QModelIndex inner = model.index(root + QStringLiteral("/keep/inner"));
    ASSERT_TRUE(inner.isValid());
    const QPersistentModelIndex keep = model.index(root + QStringLiteral("/keep"));
    ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0; }));
    const int reads = model.Reads();

    // A burst of files in the folder: one read, no row added or removed. Rows
    // change elsewhere, in the busy folders above it.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    const auto inRoot = [&](const QSignalSpy &spy) {
        int n = 0;
        for (const QList<QVariant> &args : spy)
            n += model.filePath(args.at(0).value<QModelIndex>()) == root;
        return n;
    };
    for (int k = 0; k < 50; ++k) {
        QFile file(root + QStringLiteral("/f%1.tmp").arg(k));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::remove(file.fileName());
    }
    ASSERT_TRUE(WaitFor([&] { return model.Reads() > reads; }));
    // Read once a delay while the changes go on, not once a change.
    WaitFor([] { return false; }, 1500);
    EXPECT_LT(model.Reads() - reads, 10);
    EXPECT_EQ(inRoot(inserted), 0);
    EXPECT_EQ(inRoot(removed), 0);

    // A new folder and a removed one.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("added")));
    ASSERT_TRUE(WaitFor([&] { return ChildNames(model, model.index(root)).contains(QStringLiteral("added")); }));
    EXPECT_EQ(inRoot(inserted), 1);
    EXPECT_TRUE(keep.isValid());
    EXPECT_EQ(model.filePath(keep), root + QStringLiteral("/keep"));
    ASSERT_TRUE(QDir(root).rmdir(QStringLiteral("added")));
    ASSERT_TRUE(WaitFor([&] { return !ChildNames(model, model.index(root)).contains(QStringLiteral("added")); }));
    EXPECT_EQ(inRoot(removed), 1);
    EXPECT_TRUE(keep.isValid());
    // A removed folder that was read takes its subtree with it.
    ASSERT_TRUE(QDir(root + QStringLiteral("/keep")).removeRecursively());
    ASSERT_TRUE(WaitFor([&] { return !keep.isValid(); }));
    EXPECT_FALSE(model.index(root + QStringLiteral("/keep/inner")).isValid());
}
