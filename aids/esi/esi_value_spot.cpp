#include "aids/esi/esi_value_spot.h"

namespace orv {

namespace {

// Blanks part attributes; an element written over several lines has line ends there.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

std::optional<TEsiValueSpot> FindEsiValue(const QString &tagText, qint64 tagStart, qint64 caret)
{
    if (caret < tagStart || tagText.isEmpty())
        return std::nullopt;
    QString tag = tagText;
    qint64 start = tagStart;
    QString before = tag.left(caret - tagStart);
    // An earlier tag that ends before the caret is no part of this one.
    const qsizetype lastClose = before.lastIndexOf(u'>');
    if (lastClose >= 0) {
        before.remove(0, lastClose + 1);
        tag.remove(0, lastClose + 1);
        start += lastClose + 1;
    }
    if (!before.toLower().startsWith(QStringLiteral("<esi")))
        return std::nullopt;

    // Positions of the last quote, blank and "=" before the caret, -1 when none;
    // blanks and "=" count only outside quotes.
    bool inQuotes = false;
    qsizetype quote = -1, blank = -1, equals = -1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QChar c = before[i];
        if (c == u'"') {
            inQuotes = !inQuotes;
            quote = i;
        } else if (!inQuotes && isBlank(c)) {
            blank = i;
        } else if (!inQuotes && c == u'=') {
            equals = i;
        }
    }

    if (inQuotes) {
        const qsizetype close = tag.indexOf(u'"', quote + 1);
        if (equals < 0 || blank < 0 || close < 0)
            return std::nullopt;
        return TEsiValueSpot{start + quote + 1, tag.mid(quote + 1, close - quote - 1), true};
    }
    if (blank < 0 || equals <= blank || before.endsWith(u'"'))
        return std::nullopt;
    QString value = tag.mid(equals + 1);
    // The caret between "=" and an opening quote stands before a quoted value.
    if (value.startsWith(u'"')) {
        const qsizetype close = value.indexOf(u'"', 1);
        if (close < 0)
            return std::nullopt;
        return TEsiValueSpot{start + equals + 2, value.mid(1, close - 1), true};
    }
    for (qsizetype i = 0; i < value.size(); ++i)
        if (isBlank(value[i])) {
            value.truncate(i);
            break;
        }
    const qsizetype gt = value.indexOf(u'>');
    if (gt >= 0)
        value.truncate(gt);
    return TEsiValueSpot{start + equals + 1, value, false};
}

} // namespace orv
