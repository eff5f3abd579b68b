// printf-like formatting with the program's own format grammar.
#include "platform/delphi_format.h"

#include <cmath>
#include <vector>

namespace orv {

namespace {

// Because this does not return, callers can end a branch with it; the floating-point case relies
// on that to leave v unset on its failing path.
[[noreturn]] void invalid(const QString &format)
{
    throw EFormatError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void missing(const QString &format)
{
    throw EFormatError(QStringLiteral("No argument for format '%1'").arg(format));
}

// A comma goes before a digit when the digits still to come, itself included, are a multiple of
// three: 1234567 gets them at i = 1 and i = 4, giving 1,234,567. The i > 0 test keeps 123456 from
// starting with one.
QString groupThousands(const QString &digits)
{
    // digits: an unsigned integer part
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Works on the magnitude, so grouping sees no minus sign, and puts the sign back at the end.
QString fixed(double v, int prec, bool thousands)
{
    QString s = QString::number(std::fabs(v), 'f', prec);
    if (thousands) {
        qsizetype dot = s.indexOf(QLatin1Char('.'));
        QString ip = dot < 0 ? s : s.left(dot);
        s = groupThousands(ip) + (dot < 0 ? QString() : s.mid(dot));
    }
    // The sign depends on the rounded text, not on v: -0.001 with two decimals comes out as 0.00,
    // without a minus.
    bool nonZero = false;
    for (QChar ch : s)
        nonZero = nonZero || (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'));
    bool negative = std::signbit(v) && nonZero;
    return negative ? QLatin1Char('-') + s : s;
}

QString scientific(double v, int prec)
{
    // Delphi: d.ddd...E+ddd with prec significant digits, exponent at least 3 digits.
    if (prec < 1 || prec > 18)
        prec = 15;
    // Qt counts the digits after the point while prec counts all significant ones, hence the - 1:
    // 1234.5 with prec 3 is 1.23E+03 here and 1.23E+003 after the padding below.
    QString s = QString::number(v, 'E', prec - 1);
    qsizetype e = s.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        QString mant = s.left(e);
        QChar sign = s[e + 1];
        QString exp = s.mid(e + 2);
        while (exp.size() < 3)
            exp.prepend(QLatin1Char('0'));
        s = mant + QLatin1Char('E') + sign + exp;
    }
    return s;
}

QString general(double v, int prec)
{
    // A precision left out arrives as -1 and takes the default of 15, as do 0 and anything above
    // 18, which is not clamped.
    if (prec < 1 || prec > 18)
        prec = 15;
    QString s = QString::number(v, 'G', prec);
    qsizetype e = s.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        QString mant = s.left(e);
        QChar sign = s[e + 1];
        QString exp = s.mid(e + 2);
        // Drops the exponent's leading zeros but keeps its last digit: 1E+06 becomes 1E+6.
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + sign + exp;
    }
    return s;
}

} // namespace

// One pass over the text, with i as the read position and next as the argument counter; the
// lambdas below move both. A '*' takes its argument when it is read, so "%*.*f" consumes width,
// precision and then value. Arguments left over at the end are ignored.
QString Format(const QString &format, std::initializer_list<FormatArg> argList)
{
    const std::vector<FormatArg> args(argList);
    QString out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;

    auto takeArg = [&]() -> const FormatArg & {
        if (next >= args.size())
            missing(format);
        return args[next++];
    };
    // No conversion between kinds: a double given to %d or to a '*' throws, just as an integer
    // given to %f does.
    auto takeInt = [&]() -> qint64 {
        const FormatArg &a = takeArg();
        if (!std::holds_alternative<qint64>(a.value))
            invalid(format);
        return std::get<qint64>(a.value);
    };
    // Returns false, with value set to 0, when neither digits nor '*' stand here.
    auto readNumber = [&](qint64 &value) -> bool {
        if (i < n && format[i] == QLatin1Char('*')) {
            ++i;
            value = takeInt();
            return true;
        }
        bool any = false;
        value = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense, so they are kept out.
        while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
            value = value * 10 + (format[i].unicode() - '0');
            // Checked after each digit, so value cannot overflow however long the digit run is. A
            // number from '*' skips this limit and may be negative.
            if (value > 1000000)
                invalid(format);
            ++i;
            any = true;
        }
        return any;
    };

    while (i < n) {
        QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            invalid(format);
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // The first number may be an index or a width, and what follows decides: in "%1:5d" the
        // ':' makes 1 the index, and 5 is then read as the width.
        qint64 number = 0;
        bool haveNumber = readNumber(number);
        if (i < n && format[i] == QLatin1Char(':')) {
            if (!haveNumber)
                number = 0;
            // Indexes count from 0 and move the shared counter, so "%1:s %s" takes arguments 1 and
            // 2. A negative index from '*' becomes 0.
            next = size_t(std::max<qint64>(number, 0));
            ++i;
            haveNumber = false;
        }
        bool left = false;
        // The '-' must come before the width; in "%5-d" it is reached as the type and throws.
        if (!haveNumber && i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        qint64 width = -1;
        if (haveNumber)
            width = number;
        else if (readNumber(number))
            width = number;
        // -1 stands for no precision, which each conversion treats in its own way; a bare '.'
        // means 0.
        qint64 prec = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(prec))
                prec = 0;
        }
        if (i >= n)
            invalid(format);
        const QChar type = format[i].toLower();
        ++i;

        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u':
        case 'x': {
            qint64 v = takeInt();
            bool negative = false;
            QString digits;
            if (type == QLatin1Char('x')) {
                // Negative values print as their 64-bit two's complement, so -1 gives sixteen F.
                digits = QString::number(quint64(v), 16).toUpper();
            } else if (type == QLatin1Char('u')) {
                digits = QString::number(quint32(v));
            } else {
                negative = v < 0;
                // Negated as unsigned, because the lowest qint64 has no positive counterpart and
                // negating it signed would overflow.
                digits = QString::number(negative ? -quint64(v) : quint64(v));
            }
            // Precision is a minimum count of digits without the sign: "%.3d" turns -5 into -005.
            while (prec > 0 && digits.size() < prec)
                digits.prepend(QLatin1Char('0'));
            piece = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n': {
            const FormatArg &a = takeArg();
            double v;
            if (std::holds_alternative<double>(a.value))
                v = std::get<double>(a.value);
            else
                invalid(format);
            // For f and n the precision defaults to 2 and is capped at 18; n also groups, so
            // 1234.5 gives 1,234.50.
            if (type == QLatin1Char('e'))
                piece = scientific(v, int(prec));
            else if (type == QLatin1Char('g'))
                piece = general(v, int(prec));
            else
                piece = fixed(v, prec < 0 ? 2 : int(std::min<qint64>(prec, 18)),
                              type != QLatin1Char('f'));
            break;
        }
        case 's': {
            const FormatArg &a = takeArg();
            if (!std::holds_alternative<QString>(a.value))
                invalid(format);
            piece = std::get<QString>(a.value);
            if (prec >= 0 && piece.size() > prec)
                piece.truncate(prec);
            break;
        }
        default:
            invalid(format);
        }
        // Width pads but does not cut, and a negative one from '*' has no effect.
        if (width > piece.size()) {
            QString pad(width - piece.size(), QLatin1Char(' '));
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

} // namespace orv
