#include "platform/ftp_listing.h"

#include <QRegularExpression>

namespace orv {

namespace {

// Type and permissions, links, owner, an optional group, size, month, day,
// time or year, and the one blank before the name.
const QRegularExpression &unixHead()
{
    static const QRegularExpression head(QStringLiteral(
        R"(^[-dlbcpsDLBCPS][-rwxsStTlL]{9}[+.@]?\s+\d+\s+\S+\s+(?:\S+\s+)?\d+\s+\S+\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4})\s)"));
    return head;
}

// Date, time, "<DIR>" or the size, and the blanks before the name.
const QRegularExpression &dosHead()
{
    static const QRegularExpression head(
        QStringLiteral(R"(^\d{1,2}-\d{1,2}-\d{2,4}\s+\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?\s+(?:<DIR>|\d+)\s+)"));
    return head;
}

QString nameOf(const QString &line)
{
    QRegularExpressionMatch m = unixHead().match(line);
    if (m.hasMatch()) {
        QString name = line.mid(m.capturedEnd());
        if (line.at(0).toLower() == QLatin1Char('l')) {
            const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow > 0)
                name.truncate(arrow);
        }
        return name;
    }
    m = dosHead().match(line);
    return m.hasMatch() ? line.mid(m.capturedEnd()) : QString();
}

} // namespace

QStringList ParseFtpListing(const QByteArray &answer)
{
    QStringList names;
    const QString text = QString::fromUtf8(answer);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString name = nameOf(line);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        names << name;
    }
    return names;
}

} // namespace orv
