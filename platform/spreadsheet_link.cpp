/*
 * Connect tells the workbook kind from the file's first bytes and the zip entries, then keeps the
 * matching reader; Request asks that reader for one cell and normalizes its line breaks. Both
 * report failure by returning false with the reason in FError, and running out of memory is turned
 * into such a failure too. The row cursor tracks which stretch of rows is held during a forward
 * read, so that a lookup knows whether to answer, read on or start over. The remaining helpers
 * turn numbers, cell positions and refusals into text.
 */
#include "platform/spreadsheet_link.h"

#include "platform/delphi_format.h"
#include "platform/spreadsheet_readers.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <new>

namespace orv {

namespace {

const QByteArray compoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const QByteArray odsMimeType("application/vnd.oasis.opendocument.spreadsheet");

// Every line-break form as CR LF.
QString withCrLf(const QString &text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    // A CR takes a directly following LF with it, so "a\r\r\nb" gives two breaks, not three.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Rows before GapStart are already behind the reading position, so only a restart reaches them.
// Rows from GapStart up to RowFirst are known to be absent and count as found without cells. With
// GapStart 5 and a run of one row at 8, row 4 restarts, 6 is found empty and 9 needs another row.
TRowCursor::TSeek TRowCursor::Seek(qint64 row)
{
    if (Holds(row))
        return TSeek::Found;
    if (row < GapStart)
        return TSeek::Restart;
    if (RowCount > 0 ? row < RowFirst : Ended)
        return TSeek::Found; // a row the file leaves out
    return TSeek::NeedRow;
}

void TRowCursor::TakeRow(qint64 first, qint64 count)
{
    if (RowCount > 0)
        GapStart = SaturatingAdd(RowFirst, RowCount);
    // A run that claims to start before rows already taken is moved up to GapStart, so the
    // position never goes backwards.
    RowFirst = std::max(first, GapStart);
    RowCount = std::max<qint64>(count, 1);
}

// Needs a held run: unlike End, it computes GapStart without checking RowCount.
void TRowCursor::Pass()
{
    GapStart = SaturatingAdd(RowFirst, RowCount);
    RowCount = 0;
    Cells.clear();
}

void TRowCursor::End()
{
    if (RowCount > 0)
        GapStart = SaturatingAdd(RowFirst, RowCount);
    RowCount = 0;
    Cells.clear();
    Ended = true;
}

// Relies on Cells being sorted by First without overlaps, so the last run starting at or before
// the column is the only candidate. A run with First 2 and Count 3 covers column 4 (4 - 2 < 3) but
// not 5.
const TCellRun *TRowCursor::Find(qint64 column) const
{
    auto it = std::upper_bound(Cells.begin(), Cells.end(), column,
                               [](qint64 c, const TCellRun &run) { return c < run.First; });
    if (it == Cells.begin())
        return nullptr;
    --it;
    return column - it->First < it->Count ? &*it : nullptr;
}

QString CellNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    QString text = Format(QStringLiteral("%g"), {value});
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(u'.', point);
    return text;
}

bool SameSheetName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Letters have no zero digit, hence the n - 1 in both places: column 26 gives "Z", and 28 gives
// "B", then "A" in front, so "AB".
QString CellName(qint64 row, qint64 column)
{
    QString letters;
    for (qint64 n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters + QString::number(row);
}

QString CellTooLongText(const QString &where)
{
    return QStringLiteral("The text of %1 is longer than %2 characters").arg(where).arg(MaxCellText);
}

TSpreadsheetLink::TSpreadsheetLink(bool stripTrailingLineBreak) : FStripTrailingLineBreak(stripTrailingLineBreak) {}

// Defined here because the header only forward-declares TWorkbookReader, and unique_ptr needs the
// complete type to delete it.
TSpreadsheetLink::~TSpreadsheetLink() = default;

bool TSpreadsheetLink::Connect(const QString &fileName)
{
    Disconnect();
    FError.clear();
    const auto fail = [this](const QString &reason) {
        FError = reason;
        return false;
    };
    if (fileName.isEmpty())
        return fail(QStringLiteral("No workbook file was given"));
    const QFileInfo info(fileName);
    if (!info.exists())
        return fail(QStringLiteral("The file \"%1\" does not exist").arg(fileName));
    // A pipe or a device would block the open or never end.
    if (!info.isFile())
        return fail(QStringLiteral("\"%1\" is not a file").arg(fileName));
    const TFileHead start = ReadFileHead(fileName, 8);
    if (!start.ok())
        return fail(QStringLiteral("The file \"%1\" cannot be read: %2").arg(fileName, start.Error));
    const QByteArray &head = start.Bytes;
    if (head.startsWith(compoundFileMagic))
        return fail(QStringLiteral("The file is an .xls workbook or an encrypted one; only .ods and .xlsx "
                                   "workbooks can be read"));
    if (!head.startsWith("PK"))
        return fail(QStringLiteral("The file is not a workbook; only .ods and .xlsx workbooks can be read"));

    try {
        QString error;
        std::unique_ptr<TZipArchive> archive = TZipArchive::Open(fileName, error);
        if (!archive)
            return fail(QStringLiteral("The workbook's zip archive is damaged or cut short: %1").arg(error));
        std::unique_ptr<TWorkbookReader> reader;
        QByteArray mimeType;
        if (archive->Has(QStringLiteral("mimetype"))
            && !archive->ReadSmall(QStringLiteral("mimetype"), 200, mimeType, error))
            return fail(error);
        // The comparison below is exact, so surrounding whitespace must go first. A missing or
        // blank type falls through to the entry names.
        mimeType = mimeType.trimmed();
        if (mimeType == odsMimeType || mimeType == odsMimeType + "-template")
            reader = OpenOdsWorkbook(std::move(archive), error);
        else if (!mimeType.isEmpty())
            return fail(QStringLiteral("The file is an OpenDocument file of another kind (%1), not a spreadsheet")
                            .arg(QString::fromLatin1(mimeType.left(80))));
        else if (archive->Has(QStringLiteral("[Content_Types].xml")))
            reader = OpenXlsxWorkbook(std::move(archive), error);
        else if (archive->Has(QStringLiteral("content.xml")))
            reader = OpenOdsWorkbook(std::move(archive), error);
        else
            return fail(QStringLiteral("The zip archive holds no .ods or .xlsx workbook"));
        if (!reader)
            return fail(error);
        // Set only once everything has succeeded, so a failed Connect leaves the link
        // disconnected.
        FReader = std::move(reader);
        return true;
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("Out of memory while opening the workbook"));
    }
}

void TSpreadsheetLink::Disconnect()
{
    FReader.reset();
}

bool TSpreadsheetLink::Request(const QString &sheet, int row, int column, QString &text)
{
    text.clear();
    FError.clear();
    if (!FReader) {
        FError = QStringLiteral("No workbook is open");
        return false;
    }
    if (row < 1 || column < 1) {
        FError = QStringLiteral("Row %1, column %2 lies outside the sheet: rows and columns count from 1")
                     .arg(row)
                     .arg(column);
        return false;
    }
    try {
        QString raw;
        if (!FReader->Cell(sheet, row, column, raw, FError))
            return false;
        // Normalizing first lets one test cover every break form; "a\n\n" becomes two CR LF pairs
        // and loses just the last.
        text = withCrLf(raw);
        if (FStripTrailingLineBreak && text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        return true;
    } catch (const std::bad_alloc &) {
        // The reader is kept, so the link stays connected after a failed request.
        FError = QStringLiteral("Out of memory while reading the sheet");
        return false;
    }
}

} // namespace orv
