// Reading an indented list as a tree: each line's parent by its leading blanks
// and TABs. The project tree and the tag tree both load through it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace orv {

class ETreeViewError : public std::runtime_error {
public:
    // line: the 1-based line of the text that was refused, 0 when no line is to blame.
    explicit ETreeViewError(const QString &message, int line = 0)
        : std::runtime_error(message.toStdString()), text(message), Line(line) {}
    QString text;
    int Line;
};

// Hands each line to add with its index, the index of its parent line (-1 at
// the top) and its text without the indent. A line one level deeper than the
// one before is its child; the same or a shallower level makes a sibling there.
// A line of the single character 26 ends the list. A jump of more than one
// level raises "Invalid TreeNode Level" with its line number, after the lines
// before it were handed on.
void ReadIndentedLines(const QStringList &lines,
                       const std::function<void(qsizetype index, qsizetype parent, const QString &text)> &add);

} // namespace orv
