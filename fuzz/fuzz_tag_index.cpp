// The index tagonly.dat in memory. Any bytes give the lines the list of strings
// gives, in file order; in tag order each line comes after the one before it,
// and the search for a line finds one equal to it.
#include "aids/tagdb/tag_index.h"
#include "platform/tag_file_codec.h"
#include "platform/text_codec.h"
#include "shell/common/tag_tree.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    orv::TTagIndex index;
    index.Assign(bytes);
    const QStringList lines = orv::SplitTagLines(orv::DecodeText(bytes).text);
    QStringList inFileOrder;
    index.ForEachLine([&](const QString &line) { inFileOrder.append(line); });
    if (inFileOrder != lines || index.Count() != lines.size())
        __builtin_trap();
    const QStringList sorted = index.SortedLines();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i > 0 && orv::CompareTagText(sorted[i - 1], sorted[i]) > 0)
            __builtin_trap();
        if (orv::CompareTagText(index.LowerBound(sorted[i]), sorted[i]) != 0)
            __builtin_trap();
    }
    return 0;
}
