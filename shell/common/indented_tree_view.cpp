// The tree of the project pane, loaded and saved as indented text.
#include "shell/common/indented_tree_view.h"

#include "platform/file_open_error.h"
#include "platform/file_replacement.h"
#include "platform/scope_exit.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QCollator>
#include <QFile>
#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <vector>

namespace orv {

namespace {

// Distance from the top or bottom edge within which a drag scrolls the tree.
constexpr int kDragScrollMargin = 20;

// Reorders only the direct children, each taking its own subtree along. Nodes taken out lose their
// expanded and selected state, which CustomSortAll puts back.
void sortLevel(QTreeWidgetItem *parent, const TTVCompare &compare, qintptr data)
{
    if (parent->childCount() < 2)
        return;
    QList<QTreeWidgetItem *> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return compare(a, b, data) < 0;
    });
    parent->addChildren(children);
}

// Puts the sort type back when the load ends, however it ends; that sorts.
class SortTypeHold {
public:
    explicit SortTypeHold(THETreeView &tree) : FTree(tree), FSaved(tree.SortType()) { tree.SetSortType(stNone); }
    // With stNone in place a sorting FSaved counts as a change, so SetSortType does sort. A
    // comparison must not throw here: an exception leaving a destructor ends the program.
    ~SortTypeHold() { FTree.SetSortType(FSaved); }

private:
    THETreeView &FTree;
    TSortType FSaved;
};

QStringList splitLines(const QString &text)
{
    QString unified = text;
    // CR LF goes first, else each would become two line ends with an empty line between them.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    // The last line end leaves one empty piece: "a\r\nb\r\n" splits into a, b and an empty text.
    // Only that piece goes, so a blank line before it stays.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

THETreeView::THETreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Qt's own column sorting stays off, as it would put the nodes in its order instead of the one
    // CustomSortAll made.
    setSortingEnabled(false);
    setAutoScroll(true);
    setAutoScrollMargin(kDragScrollMargin);
}

int THETreeView::Level(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

int THETreeView::ImageIndex(const QTreeWidgetItem *node)
{
    const QVariant v = node->data(0, kNodeImageRole);
    return v.isValid() ? v.toInt() : -1;
}

void THETreeView::SetImageIndex(QTreeWidgetItem *node, int image)
{
    node->setData(0, kNodeImageRole, image);
    // An index outside the strip is kept as data but shows no icon. The icon is chosen now, so
    // SetImages has to come first.
    node->setIcon(0, image >= 0 && image < FImages.size() ? FImages[image] : QIcon());
}

void THETreeView::LoadFromStrings(const QStringList &lines, const QVariantList &objects)
{
    clear();
    const SortTypeHold hold(*this);
    // nodes[i] is the node of line i, so the parent index from ReadIndentedLines finds its node
    // directly.
    std::vector<QTreeWidgetItem *> nodes;
    nodes.reserve(size_t(lines.size()));
    ReadIndentedLines(lines, [&](qsizetype index, qsizetype parent, const QString &text) {
        auto *node = new QTreeWidgetItem(QStringList{text});
        if (index < objects.size())
            node->setData(0, Qt::UserRole, objects[index]);
        if (parent >= 0)
            nodes[size_t(parent)]->addChild(node);
        else
            addTopLevelItem(node);
        nodes.push_back(node);
    });
}

QStringList THETreeView::SaveToStrings() const
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *node, int level) {
        // One blank for each level, the form ReadIndentedLines takes back; the nodes' data and
        // images are not saved.
        lines << QString(level, u' ') + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), level + 1);
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i), 0);
    return lines;
}

void THETreeView::LoadFromFile(const QString &fileName)
{
    // Read before anything is cleared, so a file that cannot be read leaves the tree as it was.
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok())
        throw EFOpenError(fileName, file.Error);
    const QString text = DecodeText(file.Bytes).text;
    // Has to be turned on again on both ways out, or the tree would stay unpainted after a bad
    // line.
    setUpdatesEnabled(false);
    try {
        LoadFromStrings(splitLines(text));
    } catch (...) {
        setUpdatesEnabled(true);
        throw;
    }
    setUpdatesEnabled(true);
}

void THETreeView::SaveToFile(const QString &fileName) const
{
    QByteArray bytes;
    for (const QString &line : SaveToStrings())
        bytes += line.toUtf8() + "\r\n";
    TReplaceFailure failure;
    if (!ReplaceFileBytes(fileName, bytes, failure))
        throw ETreeViewError(QStringLiteral("Unable to write to %1").arg(fileName));
}

void THETreeView::SetSortType(TSortType value)
{
    // Setting the same value again does not sort; nodes added since then need SortAll.
    if (value == FSortType)
        return;
    FSortType = value;
    // The value decides only whether to sort. The order is that of CustomSortAll for all three:
    // the top level by text, the levels below by OnCompare when it is set.
    if (((value == stData || value == stBoth) && OnCompare) || value == stText || value == stBoth)
        SortAll();
}

bool THETreeView::SortAll()
{
    return CustomSortAll(nullptr, 0);
}

bool THETreeView::CustomSortAll(const TTVCompare &compare, qintptr data)
{
    // Taking nodes out to reorder them forgets which were open, selected and current:
    // those come back afterwards, and the handlers hear nothing of the shuffle.
    QList<QTreeWidgetItem *> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded())
            expanded << *it;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QTreeWidgetItem *const current = currentItem();
    // Declared before restore and so destroyed after it: the signals stay blocked while the state
    // is put back.
    const QSignalBlocker quiet(this);
    const TScopeExit restore([&] {
        for (QTreeWidgetItem *node : std::as_const(expanded))
            node->setExpanded(true);
        // NoUpdate moves the current node without touching the selection, which is restored on its
        // own below.
        if (current)
            setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem *node : selected)
            node->setSelected(true);
    });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const TTVCompare byText = [&collator](const QTreeWidgetItem *a, const QTreeWidgetItem *b, qintptr) {
        return collator.compare(a->text(0), b->text(0));
    };
    sortLevel(invisibleRootItem(), compare ? compare : byText, data);
    const TTVCompare &children = compare ? compare : OnCompare ? OnCompare : byText;
    // Tree order, each node's children sorted before they are walked.
    QList<QTreeWidgetItem *> pending;
    // Pushed last to first, since takeLast works from the end. With A (children a1, a2) and B on
    // top the list is B, A; taking A leaves B, a2, a1, so the walk goes A, a1, a2, B.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        pending << topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        sortLevel(node, children, data);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending << node->child(i);
    }
    return true;
}

} // namespace orv
