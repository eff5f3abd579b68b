// Small text cuts that many routines share.
#include "shell/common/text_cuts.h"

namespace orv {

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
