/*
 * Breaks text into the pieces the file elements work on: lines first, then the cells of a line,
 * with a strict integer reader for the range templates in the header. The functions share no state
 * and each makes one forward pass or a single conversion.
 */
#include "aids/esi/esi_cells.h"

namespace orv {

namespace {

bool isControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 31;
}

} // namespace

namespace esi_detail {

// On failure, as with empty text or "3x", value keeps what it held; " 7 " reads as 7.
bool ReadInteger(const QString &text, int &value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok)
        value = n;
    return ok;
}

} // namespace esi_detail

QStringList EsiTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is left here: "a\n\nb" gives "a", "" and "b", while
    // "a\n" gives just "a".
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QStringList SplitCSVLine(const QString &line, QChar quote, QChar separator)
{
    QStringList cells;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && isControl(line[i]))
        ++i;
    while (i < n) {
        QString cell;
        if (line[i] == quote) {
            ++i;
            while (i < n) {
                if (line[i] == quote) {
                    // Inside quotes a doubled quote is tested before the closing one, so "a""b" in
                    // quotes reads as a"b. Separators and control characters are kept here, and a
                    // missing closing quote lets the cell run to the line's end.
                    if (i + 1 < n && line[i + 1] == quote) {
                        cell += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
        } else {
            const qsizetype from = i;
            while (i < n && !isControl(line[i]) && line[i] != separator)
                ++i;
            cell = line.mid(from, i - from);
        }
        cells << cell;
        while (i < n && isControl(line[i]))
            ++i;
        // Taking just one separator keeps empty cells between two: a,,b gives three cells. After a
        // final separator the loop ends, so "a," gives one cell.
        if (i < n && line[i] == separator) {
            ++i;
            while (i < n && isControl(line[i]))
                ++i;
        }
    }
    return cells;
}

} // namespace orv
