// The comma text form of a string list kept in one setting.
#include "platform/comma_text.h"

namespace orv {

namespace {

// Control characters count as blanks too, so a tab or a line end separates items and makes an item
// need quotes.
bool isSpace(QChar c) { return c.unicode() <= ' '; }

bool needsQuotes(const QString &item)
{
    for (QChar c : item)
        if (isSpace(c) || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    return false;
}

} // namespace

QStringList ParseCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isSpace(text[i]))
        ++i;
    while (i < n) {
        QString item;
        // A quote opens a quoted item only as its first character; in a"b it is plain text.
        // Without a closing quote the item runs to the end of the text.
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text[i++]);
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !isSpace(text[i]))
                item.append(text[i++]);
        }
        // An empty item is kept: in a,,b the second pass stops at once on the comma and adds an
        // empty string.
        items.append(item);
        while (i < n && isSpace(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            if (i == n)
                items.append(QString()); // a final comma stands for one more, empty item
            while (i < n && isSpace(text[i]))
                ++i;
        }
    }
    return items;
}

QString MakeCommaText(const QStringList &items)
{
    // Joined plainly, one empty item would give an empty text, which reads back as no items at
    // all.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString &item : items) {
        if (!needsQuotes(item)) {
            parts.append(item);
            continue;
        }
        // The item 5" pipe is written as "5"" pipe", which the parser turns back into the same
        // text.
        QString quoted = item;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(','));
}

} // namespace orv
