/*
 * Renders a date and time from a format string with the names, separators and clock texts of a
 * locale, and reads two kinds of date value: a signed day offset and a date in the locale's short
 * form. The renderer walks the format once, taking a quoted text, a run of one letter or a single
 * character at a time, and hands over its result only when the whole format has passed. The format
 * check runs that same renderer, so the two cannot disagree. Nothing is kept between calls, but
 * the check and the choice of century read the system clock.
 */
#include "aids/esi/esi_date_format.h"

namespace orv {

namespace {

// The first character of a Qt format that is no field letter and no quote.
QString separatorOf(const QString &qtFormat, const QString &fallback)
{
    // Gives "/" for "M/d/yy" and "." for "dd.MM.yyyy"; the fallback serves a format made of
    // letters and spaces alone.
    for (const QChar c : qtFormat)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return QString(c);
    return fallback;
}

// The locale's long time format without the time zone, which a page date never wants.
QString longTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Taking the "t" out of "HH:mm:ss t" leaves a space at the end, which the trim removes.
    format.remove(u't');
    return format.trimmed();
}

QString padded(int value, int width)
{
    // The width is a minimum: 5 at width 2 gives "05", and 12 at width 1 stays "12".
    return QString::number(value).rightJustified(width, u'0');
}

// How many times the character at i repeats, letter case ignored.
int runLength(const QString &format, qsizetype i)
{
    const QChar c = format[i].toUpper();
    int n = 1;
    while (i + n < format.size() && format[i + n].toUpper() == c)
        ++n;
    return n;
}

bool startsWithAt(const QString &format, qsizetype i, QLatin1String what)
{
    // Near the end of the format the view is shorter than what is looked for and so does not
    // match; callers need no length check.
    return QStringView(format).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// The format names a 12-hour clock anywhere outside quotes.
bool twelveHour(const QString &format)
{
    // The whole format is searched before rendering starts, since the hour comes before its marker
    // in "h:nn am/pm".
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (startsWithAt(format, i, QLatin1String("am/pm")) || startsWithAt(format, i, QLatin1String("a/p")) ||
                 startsWithAt(format, i, QLatin1String("ampm")))
            return true;
    }
    return false;
}

} // namespace

bool FormatEsiDateTime(const QString &format, const QDateTime &when, const QLocale &locale, QString &out)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const bool clock12 = twelveHour(format);
    const QString dateSeparator = separatorOf(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    const QString timeSeparator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    const bool pm = time.hour() >= 12;
    // On a 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = clock12 ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();

    QString result;
    // The last letter seen outside quotes; an "m" after "h" is the minute.
    QChar last;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                return false;
            // Quoted text leaves last alone, so in "h' h 'm" the m is still the minute.
            result += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        QChar token = c.toUpper();
        const bool letter = token >= u'A' && token <= u'Z';
        if (letter) {
            // In "hh:mm" the colon leaves last at H, so the m turns into N. That also sets last to
            // N, so in "hh:mm mm" the second pair is the month.
            if (token == u'M' && last == u'H')
                token = u'N';
            last = token;
        }
        // n chooses the form and is also the distance to step on, so a case that uses up another
        // number of characters than the run has to set it anew.
        int n = letter ? runLength(format, i) : 1;
        switch (token.unicode()) {
        case u'C':
            n = 1;
            result += locale.toString(date, QLocale::ShortFormat) + u' ' +
                      locale.toString(time, QLocale::ShortFormat);
            break;
        case u'D':
            if (n == 1 || n == 2)
                result += padded(date.day(), n);
            else if (n == 3)
                result += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                result += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                result += locale.toString(date, QLocale::ShortFormat);
            else
                result += locale.toString(date, QLocale::LongFormat);
            break;
        case u'M':
            if (n <= 2)
                result += padded(date.month(), n);
            else if (n == 3)
                result += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                result += locale.monthName(date.month(), QLocale::LongFormat);
            break;
        case u'Y':
            // For 2024, "y" and "yy" give 24, and three or more letters give 2024.
            result += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case u'H':
            result += padded(hour, n >= 2 ? 2 : 1);
            break;
        case u'N':
            result += padded(time.minute(), n >= 2 ? 2 : 1);
            break;
        case u'S':
            result += padded(time.second(), n >= 2 ? 2 : 1);
            break;
        case u'Z':
            result += padded(time.msec(), n >= 3 ? 3 : 1);
            break;
        case u'T':
            result += n == 1 ? locale.toString(time, QLocale::ShortFormat)
                             : locale.toString(time, longTimeFormat(locale));
            break;
        case u'A':
            if (startsWithAt(format, i, QLatin1String("am/pm"))) {
                // The marker is copied from the format to keep its letter case: in the afternoon
                // "AM/PM" gives the two characters from offset 3, "PM".
                const QString written = format.mid(i + (pm ? 3 : 0), 2);
                result += written;
                n = 5;
            } else if (startsWithAt(format, i, QLatin1String("a/p"))) {
                result += format[i + (pm ? 2 : 0)];
                n = 3;
            } else if (startsWithAt(format, i, QLatin1String("ampm"))) {
                result += pm ? locale.pmText() : locale.amText();
                n = 4;
            } else {
                result += c;
                n = 1;
            }
            break;
        case u'/':
            result += dateSeparator;
            break;
        case u':':
            result += timeSeparator;
            break;
        default:
            result += QStringView(format).mid(i, n);
        }
        i += n;
    }
    out = result;
    return true;
}

bool CheckDateFormat(const QString &format, const QLocale &locale)
{
    QString ignored;
    return FormatEsiDateTime(format, QDateTime::currentDateTime(), locale, ignored);
}

bool ParseEsiDayOffset(const QString &value, double &days)
{
    if (value.size() < 2 || (value[0] != u'+' && value[0] != u'-'))
        return false;
    const QString rest = value.mid(1);
    qsizetype point = rest.indexOf(u'.');
    if (point < 0)
        point = rest.indexOf(u',');
    const QString whole = point < 0 ? rest : rest.left(point);
    const QString fraction = point < 0 ? QString() : rest.mid(point + 1);
    const auto digits = [](const QString &s) {
        for (const QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    // Turns down "+.5", "+1." and "+1.5.2", the last because its fraction still holds a point.
    if (whole.isEmpty() || !digits(whole) || !digits(fraction) || (point >= 0 && fraction.isEmpty()))
        return false;
    // Whole days beyond any calendar are no offset either.
    if (whole.size() > 7)
        return false;
    double amount = whole.toDouble();
    if (!fraction.isEmpty())
        amount += QString(QStringLiteral("0.") + fraction.left(15)).toDouble();
    days = value[0] == u'-' ? -amount : amount;
    return true;
}

namespace {

// A two-digit year means the one within fifty years of today.
QDateTime nearestCentury(const QDateTime &read, const QString &format)
{
    const int year = read.date().year();
    // Qt reads a two-digit year as 19xx, so only years in that range can need moving, and "yyyy"
    // states the century itself.
    if (format.contains(QLatin1String("yyyy")) || year < 1900 || year >= 2000)
        return read;
    const int current = QDate::currentDate().year();
    // With 2025 as the current year, 1924 becomes 2024 and stays there, while 1980 becomes 2080,
    // which is past 2075 and goes back to 1980.
    int candidate = current / 100 * 100 + (year - 1900);
    if (candidate > current + 50)
        candidate -= 100;
    else if (candidate <= current - 50)
        candidate += 100;
    return read.addYears(candidate - year);
}

} // namespace

bool ParseEsiLocalDate(const QString &value, const QLocale &locale, QDateTime &when)
{
    const QString text = value.trimmed();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // The whole text has to match a format, so both forms with a time are tried before the date
    // alone, which then means midnight.
    for (const QString &timeFormat : {locale.timeFormat(QLocale::ShortFormat), longTimeFormat(locale)}) {
        const QDateTime dt = locale.toDateTime(text, shortDate + u' ' + timeFormat);
        if (dt.isValid()) {
            when = nearestCentury(dt, shortDate);
            return true;
        }
    }
    const QDate date = locale.toDate(text, shortDate);
    if (!date.isValid())
        return false;
    when = nearestCentury(QDateTime(date, QTime(0, 0)), shortDate);
    return true;
}

} // namespace orv
