// Small text cuts that many routines share.
#pragma once

#include "platform/enclosing_chars.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace orv {

// The text before the last occurrence of delimiter; the whole text when it does not occur.
QString CutAtLastDelimiter(QChar delimiter, const QString &text);

// Index of the first entry equal to text, letter case significant; -1 when none.
qsizetype IndexOfExact(const QStringList &list, const QString &text);

} // namespace orv
