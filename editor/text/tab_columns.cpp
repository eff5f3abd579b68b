// The text form of tab stops.
#include "editor/text/tab_columns.h"

#include "editor/text/syntax_editor_error.h"

namespace {

// Parsing walks the text once, checking each entry before storing it zero-based in a local array,
// and writing turns such an array back into text. A negative entry both fills the unused slots and
// ends the list, so "4; 8" is stored as 3, 7, -1 and so on, and comes back as "4 8".
bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u';';
}

} // namespace

void ParseTabColumns(const QString &text, TTabColumnArray &columns)
{
    TTabColumnArray parsed;
    parsed.fill(-1);
    int count = 0;
    qint64 previous = 0;
    qsizetype i = 0;
    for (;;) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        // Tested only once another entry has begun, so separators after the 32nd stop are accepted
        // and the store below stays inside the array.
        if (count >= int(parsed.size()))
            throw ESyntaxEditor(QStringLiteral("Too many tab stops - maximum of %1").arg(parsed.size()));
        if (text[i] < u'0' || text[i] > u'9')
            throw ESyntaxEditor(QStringLiteral("Tab stop column value expected"));
        qint64 value = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            // Saturate: a huge number is still a column, and never wraps below the last.
            value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), 0x7FFFFFFF);
            ++i;
        }
        if (i < text.size() && !isSeparator(text[i]))
            throw ESyntaxEditor(QStringLiteral("Tab stop column value expected"));
        // Compares values as typed, before 1 is taken off; "5 1" therefore fails here for its
        // order, not below for being too small.
        if (count > 0 && value <= previous)
            throw ESyntaxEditor(QStringLiteral("Tab columns must be in order and unique"));
        if (value <= 1)
            throw ESyntaxEditor(QStringLiteral("Tab column must be > 1"));
        // Wider rows than this cannot be expanded in bounded room.
        if (value > MaxTabStopColumn)
            throw ESyntaxEditor(QStringLiteral("Tab column must be <= %1").arg(MaxTabStopColumn));
        parsed[size_t(count++)] = qint32(value - 1);
        previous = value;
    }
    // Reached only when no entry threw, which keeps the caller's columns whole on failure; blank
    // text gets here too and clears every stop.
    columns = parsed;
}

QString TabColumnsText(const TTabColumnArray &columns)
{
    QString text;
    for (qint32 column : columns) {
        if (column < 0)
            break;
        if (!text.isEmpty())
            text += u' ';
        // Widened before adding, so even the largest qint32 column cannot overflow.
        text += QString::number(qint64(column) + 1);
    }
    return text;
}
