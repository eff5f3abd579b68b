// The folder tree's model: the folders below "/", each read when it is first
// shown and again only when the system reports a change in it, at most once a
// second while it keeps changing, and only its subfolders' names: a busy folder
// full of files costs one read of its names, not a look at every entry.
#pragma once

#include <QAbstractItemModel>
#include <QDir>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace orv {

class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TFolderTreeModel(QObject *parent = nullptr);
    ~TFolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    // The node of a folder, reading the folders on its way that were not read
    // yet; invalid when the folder is not there (or hidden while hidden folders are not shown).
    QModelIndex index(const QString &path);
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString filePath(const QModelIndex &index) const;
    // QDir::Hidden shows the folders whose names begin with a dot; a change reads
    // every folder read so far again.
    QDir::Filters filter() const { return FFilters; }
    void setFilter(QDir::Filters filters);

    // How many times folders were read, for tests.
    int Reads() const { return FReads; }

signals:
    // A folder was read the first time, or read again and its subfolders had
    // changed; sent from the event loop.
    void directoryLoaded(const QString &path);

private:
    struct TNode {
        QString Name;
        TNode *Parent = nullptr;
        std::vector<std::unique_ptr<TNode>> Children;
        bool Read = false;
    };
    TNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(TNode *node) const;
    QString pathOf(const TNode *node) const;
    // The subfolder names on disk, sorted as the tree shows them.
    QStringList readNames(const QString &path);
    // Reads the node's folder and brings its children in line with it.
    void readNode(TNode *node);
    void forgetWatches(const TNode *node);
    void readChanged();
    TNode *findPath(const QString &path) const;
    bool lessThan(const QString &a, const QString &b) const;

    std::unique_ptr<TNode> FRoot;   // invisible; its one child is "/"
    QDir::Filters FFilters = QDir::AllDirs | QDir::NoDotAndDotDot;
    QIcon FFolderIcon;
    QFileSystemWatcher *FWatcher = nullptr;
    QTimer *FChanged = nullptr;
    QSet<QString> FPending;
    int FReads = 0;
};

} // namespace orv
