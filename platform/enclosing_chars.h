// A text's enclosing characters taken off, as quoted names and values are read.
#pragma once

#include <QChar>
#include <QString>

namespace orv {

// The text without one leading and then one trailing occurrence of c
// ("\"a\"" gives a; a lone "\"" gives an empty text).
QString StripEnclosingChar(const QString &text, QChar c);

} // namespace orv
