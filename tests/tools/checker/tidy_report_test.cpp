#include "tools/checker/tidy_report.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(TidyReport, EachLineTakesTheCheckersForm)
{
    const QString file = QStringLiteral("/site/my page.htm");
    struct Case {
        const char *tidy;
        const char *expected; // nullptr: nothing reported
    } cases[] = {
        {"line 3 column 4 - Warning: missing </b> before </p>",
         "/site/my page.htm(3): Warning: missing </b> before </p> (column 4)"},
        {"line 120 column 17 - Error: <foo> is not recognized!",
         "/site/my page.htm(120): Error: <foo> is not recognized! (column 17)"},
        // A text that itself holds the located form is not read twice.
        {"line 1 column 1 - Info: line 2 column 3 - x", "/site/my page.htm(1): Info: line 2 column 3 - x (column 1)"},
        {"This document has errors that must be fixed before",
         "/site/my page.htm: This document has errors that must be fixed before"},
        {"Document: Can't open configuration file \"x\"", "/site/my page.htm: Document: Can't open configuration file \"x\""},
        // Only the whole located form counts: these are other lines.
        {"line 3 - Warning: x", "/site/my page.htm: line 3 - Warning: x"},
        {"  line 3 column 4 - Warning: x", "/site/my page.htm:   line 3 column 4 - Warning: x"},
        {"line x column 4 - Warning: x", "/site/my page.htm: line x column 4 - Warning: x"},
        {"", nullptr},
        {"   \t", nullptr},
    };
    for (const Case &c : cases) {
        const QString got = ReportLine(file, QString::fromUtf8(c.tidy));
        if (c.expected)
            EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.tidy;
        else
            EXPECT_TRUE(got.isNull()) << c.tidy;
    }
}

// The report reaches us in pieces that may split a line, a CR LF or a UTF-8 sequence.
TEST(TidyReport, LinesAreReportedWhenTheirLineFeedComes)
{
    const QByteArray report = "line 2 column 5 - Warning: value \"caf\xc3\xa9\"\r\n"
                              "\r\n"
                              "Info: done\n"
                              "line 9 column 1 - Warning: last";
    const QStringList expected = {
        QString::fromUtf8("p.htm(2): Warning: value \"caf\xc3\xa9\" (column 5)"),
        QStringLiteral("p.htm: Info: done"),
        QStringLiteral("p.htm(9): Warning: last (column 1)"),
    };
    for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), report.size()}) {
        TTidyReport reader(QStringLiteral("p.htm"));
        QStringList got;
        QList<qsizetype> countAfter;
        for (qsizetype at = 0; at < report.size(); at += piece) {
            got << reader.Add(report.mid(at, piece));
            countAfter << got.size();
        }
        EXPECT_EQ(got.size(), 2) << "the last line has no line feed yet, piece " << piece;
        got << reader.Finish();
        EXPECT_EQ(got, expected) << piece;
        // Nothing is reported before its line feed: the first line only once its LF is in.
        const qsizetype firstLf = report.indexOf('\n');
        for (qsizetype i = 0; i < countAfter.size(); ++i) {
            const qsizetype end = qMin((i + 1) * piece, report.size());
            if (end <= firstLf) {
                EXPECT_EQ(countAfter[i], 0) << piece << " at " << end;
            }
        }
    }
}

TEST(TidyReport, BytesThatAreNoUtf8ReadAsWindows1252)
{
    TTidyReport reader(QStringLiteral("p.htm"));
    QStringList got = reader.Add("value \"caf\xe9\"\n\xc3");
    got << reader.Finish();
    EXPECT_EQ(got, (QStringList{QString::fromUtf8("p.htm: value \"caf\xc3\xa9\""), QString::fromUtf8("p.htm: \xc3\x83")}));
}

} // namespace
