// The tree of the project pane and of the hidden tag tree, loaded and saved as indented text.
#include "shell/indented_tree_view.h"

#include "platform/file_open_error.h"
#include "platform/text_codec.h"

#include <QCollator>
#include <QFile>
#include <QHeaderView>
#include <QSaveFile>

#include <algorithm>
#include <functional>

namespace orv {

namespace {

// Takes the children out, sorts them and puts them back before going one level deeper. The sort is
// stable, so nodes whose texts compare equal, such as "Index" and "index", keep their order.
void sortChildren(QTreeWidgetItem *parent, const QCollator &collator)
{
    QList<QTreeWidgetItem *> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return collator.compare(a->text(0), b->text(0)) < 0;
    });
    parent->addChildren(children);
    for (QTreeWidgetItem *child : children)
        sortChildren(child, collator);
}

QStringList splitLines(const QString &text)
{
    QString unified = text;
    // CR LF goes first; replacing single CRs first would turn each pair into two line breaks.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    // A final line break leaves one empty entry, which would load as a nameless node. Only that
    // one is dropped; empty lines further up stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

THETreeView::THETreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSortingEnabled(false);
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
    // The number is stored even when no image belongs to it; the icon is then empty, but
    // ImageIndex still returns the number.
    node->setData(0, kNodeImageRole, image);
    node->setIcon(0, image >= 0 && image < FImages.size() ? FImages[image] : QIcon());
}

// Rebuilds the tree from lines whose count of leading blanks or tabs is their level, a tab
// counting as one. Between lines, last is the node added most recently and previous its
// indentation. A line may go at most one level deeper than the one before it. The old nodes are
// cleared first, so after an exception the tree holds just the lines read so far.
void THETreeView::LoadFromStrings(const QStringList &lines)
{
    clear();
    int previous = 0;
    QTreeWidgetItem *last = nullptr;
    for (const QString &raw : lines) {
        // A line of just character 26, the old end-of-file mark, ends the input.
        if (raw.size() == 1 && raw[0] == QChar(26))
            break;
        int n = 0;
        while (n < raw.size() && (raw[n] == u' ' || raw[n] == u'\t'))
            ++n;
        const QString text = raw.mid(n);
        QTreeWidgetItem *parent = nullptr;
        if (n <= previous && last) {
            parent = last;
            // Climbs from the last node to the new node's parent. After a line at level 2, one at
            // level 1 takes 2 - 1 + 1 = 2 steps and reaches the level 0 node; an equal level takes
            // one step, to the shared parent. Ending on null means a top-level node.
            for (int up = previous - n + 1; up > 0; --up) {
                if (!parent)
                    throw ETreeViewError(QStringLiteral("Invalid TreeNode Level"));
                parent = parent->parent();
            }
        } else {
            if (n > previous + 1)
                throw ETreeViewError(QStringLiteral("Invalid TreeNode Level"));
            parent = last;
        }
        auto *node = new QTreeWidgetItem(QStringList{text});
        if (parent)
            parent->addChild(node);
        else
            addTopLevelItem(node);
        last = node;
        previous = n;
    }
}

QStringList THETreeView::SaveToStrings() const
{
    QStringList lines;
    // Writes each node before its children, one blank per level, which is the order and form
    // LoadFromStrings needs. Images are not written.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *node, int level) {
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(fileName, file.errorString());
    // Read and decoded before the tree is touched, so a file that cannot be opened leaves the old
    // nodes in place.
    const QString text = DecodeText(file.readAll()).text;
    setUpdatesEnabled(false);
    try {
        LoadFromStrings(splitLines(text));
    } catch (...) {
        // Without this a bad line would leave the widget no longer repainting.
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
    // QSaveFile replaces the target only in commit, which is reached only after a complete write;
    // a failure before that keeps the old file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ETreeViewError(QStringLiteral("Unable to write to %1").arg(fileName));
}

bool THETreeView::SortAll()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Starts at the invisible root so that the top-level nodes are sorted too.
    sortChildren(invisibleRootItem(), collator);
    return true;
}

} // namespace orv
