// Any bytes as the backup log: the lines kept are lines of the input in their
// order, every comment among them; each copy is listed once, by a number the
// copy check found; every row's folder ends in "/"; the row order is a strict
// weak one on every column.
#include "platform/text_codec.h"
#include "tools/projects/backup_log.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines = orv::DecodeLineFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const orv::TBackupLogScan scan = orv::ScanBackupLog(lines, [](int number) { return number % 3 != 0; });
    qsizetype at = 0;
    for (const QString &kept : scan.Lines) {
        while (at < lines.size() && lines[at] != kept)
            ++at;
        if (at == lines.size())
            __builtin_trap();
        ++at;
    }
    for (const QString &line : lines) {
        qsizetype i = 0;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i < line.size() && line[i] == u'#' && !scan.Lines.contains(line))
            __builtin_trap();
    }
    std::set<int> numbers;
    for (const orv::TBackupRow &row : scan.Rows) {
        if (row.Number <= 0 || row.Number % 3 == 0 || !numbers.insert(row.Number).second)
            __builtin_trap();
        if (!row.Directory.isEmpty() && !row.Directory.endsWith(u'/'))
            __builtin_trap();
        orv::ParseBackupDate(row.Date);
    }
    const qsizetype n = std::min<qsizetype>(scan.Rows.size(), 16);
    for (int column = 0; column < 4; ++column)
        for (qsizetype i = 0; i < n; ++i)
            for (qsizetype j = 0; j < n; ++j) {
                const orv::TBackupRow &a = scan.Rows[i], &b = scan.Rows[j];
                const QString wa = a.Name.left(1), wb = b.Name.left(1);
                if (sign(orv::CompareBackupRows(a, b, wa, wb, column)) != -sign(orv::CompareBackupRows(b, a, wb, wa, column)))
                    __builtin_trap();
            }
    return 0;
}
