/*
 * Strips a copy, front before back, so the second test sees the already shortened text.
 */
#include "platform/enclosing_chars.h"

namespace orv {

QString StripEnclosingChar(const QString &text, QChar c)
{
    QString s = text;
    if (s.startsWith(c))
        s.remove(0, 1);
    if (s.endsWith(c))
        s.chop(1);
    return s;
}

} // namespace orv
