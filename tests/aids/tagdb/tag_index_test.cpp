#include "aids/tagdb/tag_index.h"
#include "platform/tag_file_codec.h"
#include "platform/text_codec.h"
#include "shell/common/tag_tree.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orv;

namespace {

// The lines as the list of strings gave them, and in tag order.
QStringList splitLines(const QByteArray &bytes)
{
    return SplitTagLines(DecodeText(bytes).text);
}
QStringList sortedLines(const QByteArray &bytes)
{
    QStringList lines = splitLines(bytes);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return CompareTagText(a, b) < 0; });
    return lines;
}
// Lines that compare equal may stand in either order: compare them by tag order alone.
bool sameOrder(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (CompareTagText(a[i], b[i]) != 0)
            return false;
    return true;
}

} // namespace

// The index keeps the lines and their tag order whatever the file holds:
// names sharing more than the first sixteen characters, letter case, "~",
// characters that lower to ASCII (the Kelvin sign), line ends of every form,
// a NUL, a BOM and Windows-1252.
TEST(TagIndex, LinesAndTheirOrderAreThoseOfTheStringLists)
{
    const QByteArray longA = "\tabcdefghijklmnopqrstuvwxyz~8~~~~~1";
    const QByteArray longB = "\tabcdefghijklmnopqrstuvwxya~8~~~~~1";
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"plain", "\tdiv~15~~~~~1\r\n\ta~15~~~~~1\r\n\tabbr~15~~~~~1\r\n"},
        {"case and tilde", "\tB~8\r\n\ta~8\r\n\tb~8\r\n\tA~8\r\n\ta_~8\r\n\ta~\r\n\ta\r\n"},
        {"past sixteen", longA + "\r\n" + longB + "\r\n" + longA.left(17) + "\r\n" + longA.left(16) + "\r\n" +
                             longA.left(15) + "\r\n" + longA + "\r\n"},
        {"line ends", "\tb~8\r\ta~8\n\tc~8\r\n\r\n\n\td~8"},
        {"a NUL ends the text", QByteArray("\tb~8\r\n\ta~8\r\n\0\tz~8\r\n", 19)},
        {"non-ASCII", "\t\xE2\x84\xAA" "elvin~8\r\n\tkelvin~8\r\n\tj~8\r\n\t\xC3\xA9t\xC3\xA9~8\r\n\tz~8\r\n"},
        {"BOM", "\xEF\xBB\xBF\tb~8\r\n\ta~8\r\n"},
        {"Windows-1252", "\t\xE9t\xE9~8\r\n\tz~8\r\n\te~8\r\n"},
        {"empty", ""},
        {"repeated", "\tx~8\r\n\tx~8\r\n\tX~8\r\n\tx~8\r\n\tw~8\r\n\tx~8\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTagIndex index;
        index.Assign(c.bytes);
        EXPECT_EQ(index.Count(), splitLines(c.bytes).size());
        QStringList inFileOrder;
        index.ForEachLine([&](const QString &line) { inFileOrder.append(line); });
        EXPECT_EQ(inFileOrder, splitLines(c.bytes));
        const QStringList sorted = index.SortedLines();
        EXPECT_TRUE(sameOrder(sorted, sortedLines(c.bytes))) << sorted.join(u'|').toStdString();
        // The search finds the first line not before each line, and nothing past the last.
        for (const QString &line : sorted) {
            const QString found = index.LowerBound(line);
            EXPECT_EQ(CompareTagText(found, line), 0) << line.toStdString();
        }
        EXPECT_TRUE(index.LowerBound(QStringLiteral("\x7F\x7F")).isNull());
    }
}
