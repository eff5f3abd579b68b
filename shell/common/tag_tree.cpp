// The tag tree without widgets, and the order of the sorted tag lists.
#include "shell/common/tag_tree.h"

#include "shell/common/indented_lines.h"

#include <algorithm>

namespace orv {

bool NodeNameIs(QStringView text, QStringView name)
{
    const qsizetype tilde = text.indexOf(u'~');
    // Only the first "~" ends the name, so "a~b~c" is found as "A", and a text that starts with
    // "~" has an empty name.
    return QStringView(text).left(tilde < 0 ? text.size() : tilde).compare(name, Qt::CaseInsensitive) == 0;
}

namespace {

// The -1 for "~" lies below every character code, even 0, so no other character can sort before
// it.
int sortKey(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'~')
        return -1;
    // Tag data is ASCII nearly always; the rest goes through the full case map.
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u;
    return int(c.toLower().unicode());
}

} // namespace

// The first differing key decides: "b~" against "base~" compares -1 with 97 at index 1, so "b~"
// goes first. When one text is the start of the other, the shorter goes first.
int CompareTagText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ka = sortKey(a[i]), kb = sortKey(b[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The result equals the list's size when every entry is less than key, so check it before using it
// as an index.
qsizetype TagLowerBound(const QStringList &sorted, QStringView key)
{
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), key,
                                     [](const QString &entry, QStringView k) { return CompareTagText(entry, k) < 0; });
    return qsizetype(at - sorted.begin());
}

void TTagTree::Clear()
{
    FNodes.clear();
}

void TTagTree::LoadFromStrings(const QStringList &lines)
{
    FNodes.clear();
    FNodes.reserve(size_t(lines.size()));
    // Children stores the reader's index, so that index must equal the position of the node just
    // pushed.
    ReadIndentedLines(lines, [this](qsizetype index, qsizetype parent, const QString &text) {
        FNodes.push_back(TTagNode{text, int(parent), {}});
        if (parent >= 0)
            FNodes[size_t(parent)].Children.append(int(index));
    });
}

int TTagTree::FindChildNode(int node, QStringView name) const
{
    // A node of -1 is accepted, so the result of a failed lookup can go straight into the next
    // one.
    if (node < 0 || node >= Count())
        return -1;
    for (int child : FNodes[size_t(node)].Children)
        if (NodeNameIs(FNodes[size_t(child)].Text, name))
            return child;
    return -1;
}

} // namespace orv
