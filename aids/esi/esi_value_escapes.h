// The two conversions between an ESI attribute value as written and the text the
// value editor shows: quotes and angle brackets cannot stand in a value, so they
// are written as apostrophes and braces there.
#pragma once

#include <QString>

namespace orv {

// Apostrophes become double quotes, "{" and "}" become "<" and ">"; their
// backslash forms give the character itself. Backslash pairs and the other
// escapes (\n, \t, \s, \#) stay as written.
QString UnescapeESIValue(const QString &value);

// The inverse for every text UnescapeESIValue can give. wasUnquoted: the value
// stood without quotes, so one that now needs them comes back wrapped in them.
QString EscapeESIValue(const QString &text, bool wasUnquoted);

} // namespace orv
