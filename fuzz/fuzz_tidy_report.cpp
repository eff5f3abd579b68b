// Any bytes as tidy's report: read in pieces cut where the first byte says, it
// gives the same lines as read whole; every line names the file, holds no line
// end and is no blank one, and no line of the report gives more than one line.
#include "tools/checker/tidy_report.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace {

QStringList readReport(const QByteArray &bytes, qsizetype piece)
{
    orv::TTidyReport report(QStringLiteral("dir/a \"b\".htm"));
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        lines << report.Add(bytes.mid(at, piece));
    lines << report.Finish();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 16) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    const QStringList whole = readReport(bytes, qMax<qsizetype>(bytes.size(), 1));
    if (readReport(bytes, piece) != whole)
        __builtin_trap();
    if (whole.size() > bytes.count('\n') + 1)
        __builtin_trap();
    const QString prefix = QStringLiteral("dir/a \"b\".htm");
    for (const QString &line : whole) {
        if (line.contains(u'\n') || line.contains(u'\r') || !line.startsWith(prefix))
            __builtin_trap();
        const QString rest = line.mid(prefix.size());
        if (!rest.startsWith(QStringLiteral(": ")) && !rest.startsWith(u'('))
            __builtin_trap();
        if (line.mid(prefix.size() + 2).trimmed().isEmpty())
            __builtin_trap();
    }
    return 0;
}
