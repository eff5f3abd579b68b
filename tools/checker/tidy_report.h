// tidy's report turned into the checker's lines, one message a line.
#pragma once

#include "platform/text_codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace orv {

// "line L column C - Kind: text" becomes "<file>(L): Kind: text (column C)",
// any other line "<file>: text"; a blank line gives a null string (nothing to report).
QString ReportLine(const QString &fileName, QStringView tidyLine);

// Reads tidy's report as it arrives: UTF-8 where the bytes form it, a CR dropped,
// a line only reported once its line feed came (or the report ended).
class TTidyReport {
public:
    explicit TTidyReport(const QString &fileName);

    // The report lines that the bytes complete.
    QStringList Add(const QByteArray &bytes);
    // The last line, when the report ended without a line feed.
    QStringList Finish();

private:
    void takeLines(QStringList &lines);

    QString FFileName;
    Utf8StreamDecoder FDecoder;
    QString FPending;
};

} // namespace orv
