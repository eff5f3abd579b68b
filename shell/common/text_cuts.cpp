// Small text cuts that many routines share.
#include "shell/common/text_cuts.h"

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

QString CutAtLastDelimiter(QChar delimiter, const QString &text)
{
    const qsizetype p = text.lastIndexOf(delimiter);
    return p < 0 ? text : text.left(p);
}

qsizetype IndexOfExact(const QStringList &list, const QString &text)
{
    return list.indexOf(text);
}

} // namespace orv
