// printf-like formatting with the program's own format grammar:
// %[index:][-][width][.precision]type, where type is d u e f g n s x and
// index, width and precision may be '*'. "%%" is a percent sign.
#pragma once

#include <QString>
#include <initializer_list>
#include <stdexcept>
#include <variant>

namespace orv {

class EFormatError : public std::runtime_error {
public:
    explicit EFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

class FormatArg {
public:
    FormatArg(int v) : value(qint64(v)) {}
    FormatArg(unsigned v) : value(qint64(v)) {}
    FormatArg(long v) : value(qint64(v)) {}
    FormatArg(long long v) : value(qint64(v)) {}
    FormatArg(unsigned long v) : value(qint64(v)) {}
    FormatArg(unsigned long long v) : value(qint64(v)) {}
    FormatArg(double v) : value(v) {}
    FormatArg(const QString &v) : value(v) {}
    FormatArg(const char *v) : value(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : value(QString(v)) {}

    std::variant<qint64, double, QString> value;
};

// Throws EFormatError for a malformed format, a missing argument or an
// argument whose kind does not fit its conversion.
QString Format(const QString &format, std::initializer_list<FormatArg> args);

} // namespace orv
