/*
 * Picks the quote character by what the value holds, and rewrites the value only when neither kind
 * fits.
 */
#include "platform/attribute_quotes.h"

namespace orv {

QString QuotedAttributeValue(const QString &value)
{
    if (!value.contains(u'"'))
        return u'"' + value + u'"';
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    QString escaped = value;
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return u'"' + escaped + u'"';
}

} // namespace orv
