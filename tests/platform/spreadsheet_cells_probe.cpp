// Cells of a workbook through the spreadsheet link, as the macro language will
// read them, for a look by hand:
//   orv_spreadsheet_cells_probe FILE [SHEET] R,C | R1,C1:R2,C2 ...
//   orv_spreadsheet_cells_probe --write-samples FOLDER   (the tests' two workbooks)
// Each cell is printed on a line of its own, CR and LF shown as \r and \n.
#include "platform/spreadsheet_link.h"
#include "workbook_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

// Backslashes are doubled before the other replacements add their own, so the output can be read
// without doubt: a CR prints as \r, while a backslash followed by the letter r prints as \\r. In
// the other order both would look alike.
QString visible(const QString &text)
{
    QString out = text;
    out.replace(u'\\', QLatin1String("\\\\")).replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
    out.replace(u'\t', QLatin1String("\\t"));
    return out;
}

int writeSamples(const QString &folder)
{
    QDir().mkpath(folder);
    const QString ods = QDir(folder).filePath(QStringLiteral("sample.ods"));
    const QString xlsx = QDir(folder).filePath(QStringLiteral("sample.xlsx"));
    if (!orvtest::WriteZip(ods, orvtest::OdsSample()) || !orvtest::WriteZip(xlsx, orvtest::XlsxSample())) {
        std::fprintf(stderr, "cannot write the samples into %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(ods), qPrintable(xlsx));
    return 0;
}

} // namespace

// The exit status is 0 when no request failed, 1 when the connection, a cell or the writing of the
// samples failed, and 2 for arguments that cannot be used.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--write-samples"))
        return writeSamples(args[1]);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s FILE [SHEET] R,C | R1,C1:R2,C2 ...\n"
                             "       %s --write-samples FOLDER\n",
                     argv[0], argv[0]);
        return 2;
    }
    const QString file = args.takeFirst();
    static const QRegularExpression range(QStringLiteral("^(\\d+),(\\d+)(?::(\\d+),(\\d+))?$"));
    QString sheet;
    // The sheet is optional and is told apart by not looking like a cell, so a sheet called 1,2
    // cannot be named here. Left out, it stays empty, which Request takes as the active sheet.
    if (!range.match(args.first()).hasMatch())
        sheet = args.takeFirst();

    orv::TSpreadsheetLink link;
    if (!link.Connect(file)) {
        std::printf("Could not connect: %s\n", qPrintable(link.ErrorText()));
        return 1;
    }
    int status = 0;
    for (const QString &arg : std::as_const(args)) {
        const QRegularExpressionMatch m = range.match(arg);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "not a cell or range: %s\n", qPrintable(arg));
            return 2;
        }
        const int r1 = m.captured(1).toInt(), c1 = m.captured(2).toInt();
        // The pattern matches the second corner whole or not at all. For 2,3 both captures are
        // empty and the range shrinks to that one cell; 2,3:4,3 covers rows 2 to 4 of column 3.
        const int r2 = m.captured(3).isEmpty() ? r1 : m.captured(3).toInt();
        const int c2 = m.captured(4).isEmpty() ? c1 : m.captured(4).toInt();
        // Both ends are included; a second corner above or left of the first reads nothing.
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                QString text;
                if (link.Request(sheet, r, c, text)) {
                    std::printf("%s!%d,%d = \"%s\"\n", qPrintable(sheet), r, c, qPrintable(visible(text)));
                } else {
                    std::printf("%s!%d,%d failed: %s\n", qPrintable(sheet), r, c, qPrintable(link.ErrorText()));
                    // A failed cell marks the exit status but does not stop the rest.
                    status = 1;
                }
            }
    }
    link.Disconnect();
    return status;
}
