#include "tools/checker/tidy_report.h"

#include <QRegularExpression>

namespace orv {

QString ReportLine(const QString &fileName, QStringView tidyLine)
{
    if (tidyLine.trimmed().isEmpty())
        return QString();
    static const QRegularExpression located(QStringLiteral("^line (\\d+) column (\\d+) - (.*)$"));
    const QRegularExpressionMatch m = located.match(tidyLine);
    if (m.hasMatch())
        return QStringLiteral("%1(%2): %3 (column %4)").arg(fileName, m.captured(1), m.captured(3), m.captured(2));
    return fileName + QStringLiteral(": ") + tidyLine.toString();
}

TTidyReport::TTidyReport(const QString &fileName) : FFileName(fileName) {}

void TTidyReport::takeLines(QStringList &lines)
{
    qsizetype start = 0;
    for (qsizetype lf = FPending.indexOf(u'\n'); lf >= 0; lf = FPending.indexOf(u'\n', start)) {
        const QString line = ReportLine(FFileName, QStringView(FPending).sliced(start, lf - start));
        if (!line.isNull())
            lines << line;
        start = lf + 1;
    }
    FPending.remove(0, start);
}

QStringList TTidyReport::Add(const QByteArray &bytes)
{
    QString text;
    FDecoder.Add(bytes.constData(), bytes.size(), text);
    text.remove(u'\r');
    FPending += text;
    QStringList lines;
    takeLines(lines);
    return lines;
}

QStringList TTidyReport::Finish()
{
    QString text;
    FDecoder.Finish(text);
    text.remove(u'\r');
    FPending += text;
    QStringList lines;
    takeLines(lines);
    const QString last = ReportLine(FFileName, FPending);
    FPending.clear();
    if (!last.isNull())
        lines << last;
    return lines;
}

} // namespace orv
