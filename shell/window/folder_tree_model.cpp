/*
 * Serves a tree of folder nodes held in memory to Qt views as a one-column model, filled one
 * folder at a time. Expanding a row, looking up a path, changing the filter and the watcher's
 * delayed news all end in readNode, which compares the names on disk with the node's children and
 * removes or inserts only the rows that differ. Nodes that stay keep their address, so the raw
 * pointers inside model indexes and the subtrees already read remain valid across a reread.
 * Watcher reports gather as paths in FPending until the single-shot timer passes them to
 * readChanged.
 */
#include "shell/window/folder_tree_model.h"

#include <QCollator>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

namespace orv {

namespace {

// A folder that keeps changing is read again this long after its first change.
constexpr int kChangeDelayMs = 1000;

} // namespace

TFolderTreeModel::TFolderTreeModel(QObject *parent)
    : QAbstractItemModel(parent), FRoot(std::make_unique<TNode>()),
      FFolderIcon(QFileIconProvider().icon(QFileIconProvider::Folder)), FWatcher(new QFileSystemWatcher(this)),
      FChanged(new QTimer(this))
{
    auto top = std::make_unique<TNode>();
    top->Name = QStringLiteral("/");
    top->Parent = FRoot.get();
    FRoot->Children.push_back(std::move(top));
    // The invisible root counts as read, so canFetchMore and fetchMore never try to read it; it
    // has no path of its own.
    FRoot->Read = true;
    FChanged->setSingleShot(true);
    FChanged->setInterval(kChangeDelayMs);
    connect(FChanged, &QTimer::timeout, this, [this] { readChanged(); });
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        FPending.insert(path);
        // Not restarted by later changes: a folder that never rests is still read once a delay.
        if (!FChanged->isActive())
            FChanged->start();
    });
}

TFolderTreeModel::~TFolderTreeModel() = default;

// An invalid index stands for the invisible root, as Qt's model convention has it for the top
// level.
TFolderTreeModel::TNode *TFolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TNode *>(index.internalPointer()) : FRoot.get();
}

// The row is not stored in the node but searched among its siblings, since insertions and removals
// shift it. The node must still be in its parent's Children.
QModelIndex TFolderTreeModel::indexOf(TNode *node) const
{
    if (!node || node == FRoot.get())
        return {};
    const auto &siblings = node->Parent->Children;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [node](const auto &n) { return n.get() == node; });
    return createIndex(int(at - siblings.begin()), 0, node);
}

// Built by walking up the parents, so it works only while the node is attached. Only "/" ends in a
// slash: below it "usr" gives "/usr", and "lib" below that gives "/usr/lib".
QString TFolderTreeModel::pathOf(const TNode *node) const
{
    if (!node || node == FRoot.get())
        return {};
    if (node->Parent == FRoot.get())
        return node->Name;
    const QString parent = pathOf(node->Parent);
    return parent.endsWith(u'/') ? parent + node->Name : parent + u'/' + node->Name;
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const TNode *node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->Children.size()))
        return {};
    return createIndex(row, 0, node->Children[size_t(row)].get());
}

QModelIndex TFolderTreeModel::index(const QString &path)
{
    // A relative path is taken from the current directory. Cleaning also resolves ".." and doubled
    // slashes, so each remaining part is a plain folder name; "/" itself leaves no parts and
    // yields the top node.
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir(path).absolutePath());
    TNode *node = FRoot->Children.front().get();
    for (const QString &part : clean.split(u'/', Qt::SkipEmptyParts)) {
        if (!node->Read)
            readNode(node);
        const auto find = [&part, node] {
            return std::find_if(node->Children.begin(), node->Children.end(),
                                [&part](const auto &n) { return n->Name == part; });
        };
        auto found = find();
        // A folder made since its parent was read is asked for before the
        // watcher's news of it has come: read the parent again.
        if (found == node->Children.end() && QFileInfo(pathOf(node) + u'/' + part).isDir()) {
            readNode(node);
            // The reread may have inserted or erased children, which invalidates the earlier
            // iterator, so the search runs again.
            found = find();
        }
        if (found == node->Children.end())
            return {};
        node = found->get();
    }
    return indexOf(node);
}

QModelIndex TFolderTreeModel::parent(const QModelIndex &child) const
{
    const TNode *node = nodeOf(child);
    if (!child.isValid() || node->Parent == FRoot.get())
        return {};
    return indexOf(node->Parent);
}

int TFolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->Children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TFolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    const TNode *node = nodeOf(parent);
    // A folder not read yet shows that it may be opened, as most can.
    return !node->Read || !node->Children.empty();
}

bool TFolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    return !nodeOf(parent)->Read;
}

void TFolderTreeModel::fetchMore(const QModelIndex &parent)
{
    TNode *node = nodeOf(parent);
    if (!node->Read)
        readNode(node);
}

QVariant TFolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TNode *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Name;
    case Qt::DecorationRole:
        return FFolderIcon;
    case Qt::ToolTipRole:
        return pathOf(node);
    default:
        return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString TFolderTreeModel::filePath(const QModelIndex &index) const
{
    return index.isValid() ? pathOf(nodeOf(index)) : QString();
}

void TFolderTreeModel::setFilter(QDir::Filters filters)
{
    if (filters == FFilters)
        return;
    // Set before any rereading, because readNames takes the hidden flag from here.
    FFilters = filters;
    // Every folder read so far, parents before their children.
    std::vector<TNode *> read;
    std::vector<TNode *> todo{FRoot->Children.front().get()};
    while (!todo.empty()) {
        TNode *node = todo.back();
        todo.pop_back();
        if (!node->Read)
            continue;
        read.push_back(node);
        for (const auto &child : node->Children)
            todo.push_back(child.get());
    }
    for (TNode *node : read)
        if (findPath(pathOf(node)) == node)
            readNode(node);
}

// Numbers compare by value and case is ignored, so "img2" comes before "img10". Names the collator
// holds equal, such as "Docs" and "docs", are ordered by plain comparison, so two different names
// never tie and the binary search in readNode finds the exact one.
bool TFolderTreeModel::lessThan(const QString &a, const QString &b) const
{
    static const QCollator collator = [] {
        QCollator c;
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

QStringList TFolderTreeModel::readNames(const QString &path)
{
    ++FReads;
    QStringList names;
    // The entries' types come with the names; only links are looked up.
    QDirIterator it(path, (FFilters & QDir::Hidden) | QDir::AllDirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    std::sort(names.begin(), names.end(), [this](const QString &a, const QString &b) { return lessThan(a, b); });
    return names;
}

void TFolderTreeModel::readNode(TNode *node)
{
    const QString path = pathOf(node);
    // A folder that has vanished reads as empty, so its children are removed below; its own node
    // goes when its parent is read.
    const QStringList names = QFileInfo(path).isDir() ? readNames(path) : QStringList();
    const QModelIndex parent = indexOf(node);
    const bool first = !node->Read;
    bool changed = false;
    // Set before the row signals go out, so a view that asks canFetchMore in answer to them gets
    // false and does not start a second read.
    node->Read = true;
    // Children no longer there go; their subtrees stop being watched.
    const QSet<QString> present(names.begin(), names.end());
    // Backwards, so that erasing a row does not shift those still to be visited.
    for (int row = int(node->Children.size()) - 1; row >= 0; --row) {
        TNode *child = node->Children[size_t(row)].get();
        if (present.contains(child->Name))
            continue;
        changed = true;
        beginRemoveRows(parent, row, row);
        // Must come before the erase, as the watched paths are built from the nodes.
        forgetWatches(child);
        node->Children.erase(node->Children.begin() + row);
        endRemoveRows();
    }
    // New ones come in at their place in the order.
    for (const QString &name : names) {
        // The children are already in lessThan order, so this gives the insertion row: "a3" among
        // "a2" and "a10" goes to row 1. A name found there already keeps its node and subtree.
        const auto at = std::lower_bound(node->Children.begin(), node->Children.end(), name,
                                         [this](const auto &n, const QString &v) { return lessThan(n->Name, v); });
        if (at != node->Children.end() && (*at)->Name == name)
            continue;
        const int row = int(at - node->Children.begin());
        changed = true;
        beginInsertRows(parent, row, row);
        auto child = std::make_unique<TNode>();
        child->Name = name;
        child->Parent = node;
        node->Children.insert(node->Children.begin() + row, std::move(child));
        endInsertRows();
    }
    // Checked on every read, not just the first, because the watcher drops a folder that was
    // deleted, even if it has since been made again.
    if (!path.isEmpty() && !FWatcher->directories().contains(path))
        FWatcher->addPath(path);
    // Queued, so receivers run after the current walk or reread is over. The path is captured by
    // value because the node may be gone by then.
    if (first || changed)
        QMetaObject::invokeMethod(this, [this, path] { emit directoryLoaded(path); }, Qt::QueuedConnection);
}

// Unread nodes have no watch to remove. Pending changes of the subtree are dropped along with the
// watches.
void TFolderTreeModel::forgetWatches(const TNode *node)
{
    if (node->Read) {
        const QString path = pathOf(node);
        FPending.remove(path);
        if (FWatcher->directories().contains(path))
            FWatcher->removePath(path);
    }
    for (const auto &child : node->Children)
        forgetWatches(child.get());
}

// Unlike the path lookup in index, this reads nothing from disk: a folder not in the tree gives
// nullptr.
TFolderTreeModel::TNode *TFolderTreeModel::findPath(const QString &path) const
{
    TNode *node = FRoot->Children.front().get();
    for (const QString &part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        const auto found = std::find_if(node->Children.begin(), node->Children.end(),
                                        [&part](const auto &n) { return n->Name == part; });
        if (found == node->Children.end())
            return nullptr;
        node = found->get();
    }
    return node;
}

void TFolderTreeModel::readChanged()
{
    // The set is emptied first, so forgetWatches can remove paths from FPending without disturbing
    // this loop, and later reports start a new batch.
    const QSet<QString> pending = std::exchange(FPending, {});
    for (const QString &path : pending) {
        // Looked up by path each time, since reading one pending folder may have removed the node
        // of another.
        TNode *node = findPath(path);
        if (node && node->Read)
            readNode(node);
    }
}

} // namespace orv
