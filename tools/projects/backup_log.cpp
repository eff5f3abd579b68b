/*
 * Turns the text of the backup log into rows that can be restored, and puts such rows in order for
 * display. ScanBackupLog reads from the last line to the first, so the newest record of a copy
 * number wins, and it leaves the question whether a copy exists to its caller. ParseBackupDate
 * gives CompareBackupRows real times to compare, since the log's month-first text would not sort
 * by year.
 */
#include "tools/projects/backup_log.h"

#include "platform/text_codec.h"
#include "shell/common/sortable_list.h"

#include <QRegularExpression>
#include <algorithm>
#include <QSet>

namespace orv {

namespace {

const QString kOk = QStringLiteral(": OK ");
const QString kArrow = QStringLiteral(" -> ");

// Blanks may stand before the "#". An empty or blank line is no comment, so the scan drops it.
bool isComment(const QString &line)
{
    for (const QChar c : line) {
        if (c == u'#')
            return true;
        if (c != u' ' && c != u'\t')
            return false;
    }
    return false;
}

// The first eight characters of the copy's file name as a number; 0 when they are none.
int copyNumber(const QString &backupPath)
{
    // Either kind of slash ends the folder part. Without one the result is -1 and the name starts
    // at 0. For example, "backups/00000012" gives 12.
    const qsizetype slash = std::max(backupPath.lastIndexOf(u'/'), backupPath.lastIndexOf(u'\\'));
    const QString digits = backupPath.mid(slash + 1, 8);
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number > 0 ? number : 0;
}

} // namespace

QStringList SplitFileLines(const QByteArray &bytes)
{
    return SplitTextLines(DecodeText(bytes).text);
}

TBackupLogScan ScanBackupLog(const QStringList &lines, const std::function<bool(int number)> &hasCopy)
{
    TBackupLogScan scan;
    QSet<int> seen;
    QStringList kept;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines[i];
        if (isComment(line)) {
            kept << line;
            continue;
        }
        // In "01/02/24 10:00:00: OK /a/b.htm -> /c/00000012" the mark is found at 17, the source
        // starts at 22, the arrow is at 30 and the copy's path starts at 34.
        const qsizetype ok = line.indexOf(kOk);
        // Our copies' paths hold no arrow; a source name may.
        const qsizetype arrow = line.lastIndexOf(kArrow);
        // This also catches a missing arrow, whose position is -1.
        if (ok < 0 || arrow < ok + kOk.size())
            continue;
        const QString backupPath = line.mid(arrow + kArrow.size()).trimmed();
        const QString source = line.mid(ok + kOk.size(), arrow - ok - kOk.size()).trimmed();
        const int number = copyNumber(backupPath);
        if (number == 0 || seen.contains(number))
            continue;
        // Noted before the copy is looked for, so older records of a missing copy are dropped
        // without asking hasCopy again.
        seen.insert(number);
        if (!hasCopy(number))
            continue;
        kept << line;
        // A source without a slash gives -1, which makes the folder empty and the whole text the
        // name.
        const qsizetype slash = source.lastIndexOf(u'/');
        TBackupRow row;
        row.Name = source.mid(slash + 1);
        row.Directory = source.left(slash + 1);
        row.Date = line.left(ok).trimmed();
        row.Number = number;
        scan.Rows << row;
    }
    // The lines were gathered backwards and return to log order here, while Rows stays newest
    // first.
    std::reverse(kept.begin(), kept.end());
    scan.Lines = kept;
    return scan;
}

std::optional<QDateTime> ParseBackupDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // 69 becomes 2069 and 70 becomes 1970.
    const int yy = m.captured(3).toInt();
    const QDate date(yy < 70 ? 2000 + yy : 1900 + yy, m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits only, so a month 13 or an hour 25 is turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

int CompareBackupRows(const TBackupRow &a, const TBackupRow &b, const QString &warningA, const QString &warningB,
                      int column)
{
    const int byName = CompareTextNoCase(a.Name, b.Name);
    switch (column) {
    case 1:
        if (const int c = CompareTextNoCase(a.Directory, b.Directory))
            return c;
        return byName;
    case 2: {
        const std::optional<QDateTime> x = ParseBackupDate(a.Date), y = ParseBackupDate(b.Date);
        if (x && y && *x != *y)
            return *x < *y ? -1 : 1;
        // A date that parses goes before one that does not. Equal dates, or two unreadable ones,
        // fall through to the name.
        if (x.has_value() != y.has_value())
            return x ? -1 : 1;
        return byName;
    }
    case 3:
        if (const int c = CompareTextNoCase(warningA, warningB))
            return c;
        return byName;
    default:
        if (byName)
            return byName;
        return CompareTextNoCase(a.Directory, b.Directory);
    }
}

} // namespace orv
