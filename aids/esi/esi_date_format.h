// The date and time formats of "esidate": its specifiers rendered with the
// user's locale, and the reading of its "date" offsets.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orv {

// The date formatted; false (out untouched) when the format does not apply, as an
// unclosed quote does not. Letters count in either case; "m" right after an hour
// specifier is the minute.
bool FormatEsiDateTime(const QString &format, const QDateTime &when, const QLocale &locale, QString &out);
// The format applies to the current time.
bool CheckDateFormat(const QString &format, const QLocale &locale = QLocale());

// "+n", "-n", "+n.d" or "-n,d": an offset in days; false for anything else.
bool ParseEsiDayOffset(const QString &value, double &days);

// The value read as a date, with optional time, in the locale's short formats.
bool ParseEsiLocalDate(const QString &value, const QLocale &locale, QDateTime &when);

} // namespace orv
