// The tree of the project pane and of the hidden tag tree, loaded and saved as indented text.
//
// A small stand-in: the full control (sorting handlers, scrolling while
// dragging) comes with the project-pane work; this one holds what the main
// window's start and close need.
#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <stdexcept>

namespace orv {

class ETreeViewError : public std::runtime_error {
public:
    explicit ETreeViewError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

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
    // level deeper than the one before raises "Invalid TreeNode Level"; the
    // nodes before it stay.
    void LoadFromStrings(const QStringList &lines);
    QStringList SaveToStrings() const;
    // Raises EFOpenError when the file cannot be read.
    void LoadFromFile(const QString &fileName);
    // Lines end with CR LF; the file is replaced whole or not at all. Raises
    // ETreeViewError when it cannot be written.
    void SaveToFile(const QString &fileName) const;

    // Every level sorted by node text, without regard to case.
    bool SortAll();

    // The image of a node as an index into the tree's image strip (-1 none).
    static int ImageIndex(const QTreeWidgetItem *node);
    void SetImageIndex(QTreeWidgetItem *node, int image);
    static int Level(const QTreeWidgetItem *node);

    // The strip the image indexes point into.
    void SetImages(const QList<QIcon> &images) { FImages = images; }

private:
    QList<QIcon> FImages;
};

} // namespace orv
