// The comma text form of a string list kept in one setting, as in
// Common,Font,"Tables & lists": items are separated by commas (or by blanks
// outside quotes), an item holding a blank, comma or quote is written in double
// quotes, and a quote inside quotes is doubled.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

QStringList ParseCommaText(const QString &text);
QString MakeCommaText(const QStringList &items);

} // namespace orv
