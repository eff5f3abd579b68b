// The tag tree: the tag database's definitions or its tag names as a tree of
// texts, without widgets; its node-name test and the order of the sorted tag lists.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace orv {

// True when the text up to its first "~" (all of it without one) is name,
// case ignored: how a tree node is found by its name.
bool NodeNameIs(QStringView text, QStringView name);

// The order of tagonly.dat's index and of the Code Quick list: case ignored,
// and "~" below every other character, so that "b~" comes before "base~".
int CompareTagText(QStringView a, QStringView b);
// The first entry of a list sorted in that order that is not less than key.
qsizetype TagLowerBound(const QStringList &sorted, QStringView key);

struct TTagNode {
    QString Text;
    int Parent = -1;
    QList<int> Children;
};

class TTagTree {
public:
    void Clear();
    // Levels by leading TABs or blanks, as the indented lists of the project tree.
    // A level jump raises ETreeViewError; the lines before it stay loaded.
    void LoadFromStrings(const QStringList &lines);

    int Count() const { return int(FNodes.size()); }
    bool IsEmpty() const { return FNodes.empty(); }
    // Nodes are numbered in tree order: 0 is the first node, 1 the second.
    const TTagNode &Node(int index) const { return FNodes[size_t(index)]; }
    // The first child of node whose name is name (NodeNameIs); -1 for none or no node.
    int FindChildNode(int node, QStringView name) const;

private:
    std::vector<TTagNode> FNodes;
};

} // namespace orv
