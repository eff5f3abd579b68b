// Reading an indented list as a tree.
#include "shell/common/indented_lines.h"

#include <vector>

namespace orv {

void ReadIndentedLines(const QStringList &lines,
                       const std::function<void(qsizetype index, qsizetype parent, const QString &text)> &add)
{
    // parentOf[i] is the parent of line i, so climbing is a walk through this list.
    std::vector<qsizetype> parentOf;
    parentOf.reserve(size_t(lines.size()));
    int previous = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &raw = lines[i];
        const int lineNo = int(i + 1);
        if (raw.size() == 1 && raw[0] == QChar(26))
            break;
        int n = 0;
        while (n < raw.size() && (raw[n] == u' ' || raw[n] == u'\t'))
            ++n;
        // Stays so for a line one level deeper. A first line with one blank lands at the top as
        // well, since last is still -1.
        qsizetype parent = last;
        if (n <= previous && last >= 0) {
            // The same level climbs once, to the parent of the line before. After levels 0, 1, 2 a
            // line at level 0 climbs 3 times, from index 2 over 1 and 0 to -1.
            for (int up = previous - n + 1; up > 0; --up) {
                // More levels up than the lines above have.
                if (parent < 0)
                    throw ETreeViewError(QStringLiteral("Invalid TreeNode Level"), lineNo);
                parent = parentOf[size_t(parent)];
            }
        } else if (n > previous + 1) {
            throw ETreeViewError(QStringLiteral("Invalid TreeNode Level"), lineNo);
        }
        parentOf.push_back(parent);
        add(i, parent, raw.mid(n));
        last = i;
        previous = n;
    }
}

} // namespace orv
