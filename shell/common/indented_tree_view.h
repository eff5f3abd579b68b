// The tree of the project pane, loaded and saved as indented text, sorted level
// by level, scrolled while something is dragged near its edges.
#pragma once

#include "shell/common/indented_lines.h"

#include <QStringList>
#include <QTreeWidget>
#include <QVariantList>
#include <functional>

namespace orv {

enum TSortType { stNone, stData, stText, stBoth };

// <0, 0 or >0 as a sorts before, with or after b; data is what CustomSortAll was handed.
using TTVCompare = std::function<int(const QTreeWidgetItem *a, const QTreeWidgetItem *b, qintptr data)>;

// Roles of a node's data.
inline constexpr int kNodeImageRole = Qt::UserRole + 1;
inline constexpr int kNodeSelectedImageRole = Qt::UserRole + 2;
inline constexpr int kNodeStateImageRole = Qt::UserRole + 3;

class THETreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit THETreeView(QWidget *parent = nullptr);

    // One node per line, its level the count of leading blanks and tabs. A
    // line of the single character 26 ends the list. A line more than one
    // level deeper than the one before raises "Invalid TreeNode Level" with its
    // line number; the nodes before it stay. objects[i], when given, becomes the
    // data (Qt::UserRole) of line i's node. The tree is sorted afterwards when
    // SortType asks for it, also after a bad line.
    void LoadFromStrings(const QStringList &lines, const QVariantList &objects = {});
    QStringList SaveToStrings() const;
    // Raises EFOpenError when the file cannot be read.
    void LoadFromFile(const QString &fileName);
    // Lines end with CR LF; the file is replaced whole or not at all. Raises
    // ETreeViewError when it cannot be written.
    void SaveToFile(const QString &fileName) const;

    // Setting a sorting value sorts every level: stText and stBoth by text,
    // stData and stBoth when OnCompare is set.
    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType value);

    // CustomSortAll in the default order.
    bool SortAll();
    // Sorts the top level with compare, or by text without regard to case when
    // none is given; then the children of every node, in tree order, with
    // compare, else OnCompare, else by text. Equal nodes keep their order.
    bool CustomSortAll(const TTVCompare &compare, qintptr data);

    // The order of the children of a node when CustomSortAll is given none.
    TTVCompare OnCompare;
    // Kept for the caller.
    QString PrintOutTitle;

    // The image of a node as an index into the tree's image strip (-1 none).
    static int ImageIndex(const QTreeWidgetItem *node);
    void SetImageIndex(QTreeWidgetItem *node, int image);
    static int Level(const QTreeWidgetItem *node);

    // The strip the image indexes point into.
    void SetImages(const QList<QIcon> &images) { FImages = images; }

private:
    QList<QIcon> FImages;
    TSortType FSortType = stNone;
};

} // namespace orv
