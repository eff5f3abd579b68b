// The two workbook formats behind the spreadsheet link, and the row cursor they
// share: a sheet is read forward one row element at a time, so a request costs
// the rows up to the cell and memory stays that of one row.
#pragma once

#include "platform/spreadsheet_link.h"
#include "platform/spreadsheet_zip.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace orv {

class TWorkbookReader {
public:
    virtual ~TWorkbookReader() = default;
    // The cell's text, line breaks as the file has them; row and column from 1.
    virtual bool Cell(const QString &sheet, qint64 row, qint64 column, QString &text, QString &error) = 0;
};

std::unique_ptr<TWorkbookReader> OpenOdsWorkbook(std::unique_ptr<TZipArchive> archive, QString &error);
std::unique_ptr<TWorkbookReader> OpenXlsxWorkbook(std::unique_ptr<TZipArchive> archive, QString &error);

// A number as the macro language writes one: the shortest general form with up
// to 15 significant digits, with the user's decimal separator.
QString CellNumberText(double value);

bool SameSheetName(QStringView a, QStringView b);

// "B12" for row 12, column 2.
QString CellName(qint64 row, qint64 column);

// Sums of counts read from a file stop at a bound no sheet reaches.
inline qint64 SaturatingAdd(qint64 a, qint64 b)
{
    constexpr qint64 limit = qint64(1) << 50;
    return a >= limit - b ? limit : a + b;
}

// Cells of one row element that share a text, in column order; empty cells
// are not kept.
struct TCellRun {
    qint64 First = 0;
    qint64 Count = 1;
    QString Text;
    qint64 SharedString = -1;  // .xlsx: the shared string the cell refers to
    bool BadReference = false; // .xlsx: a shared-string index that is no number
    bool TooLong = false;      // its text passed MaxCellText
};

// Where a forward read of a sheet stands: the row element in hand (it may lie
// ahead of the rows asked for) and the empty rows known before it.
struct TRowCursor {
    qint64 GapStart = 1;               // rows from here up to RowFirst hold nothing
    qint64 RowFirst = 0, RowCount = 0; // the row element in hand; count 0: none
    std::vector<TCellRun> Cells;
    bool Ended = false;                // the sheet's rows are all read

    enum class TSeek { Found, Restart, NeedRow };
    // Found: the row is in hand (RowCount > 0) or known empty. Restart: the row
    // lies behind the read. NeedRow: read the next row element, then ask again.
    TSeek Seek(qint64 row);
    // A row element of the given span was read (its first row clamped after
    // the previous one, so the read only moves forward).
    void TakeRow(qint64 first, qint64 count);
    // The row element in hand is passed over unread: its rows lie behind.
    void Pass();
    void End();
    // The row element in hand ends before the row.
    bool Behind(qint64 row) const { return RowCount > 0 && SaturatingAdd(RowFirst, RowCount) <= row; }
    bool Holds(qint64 row) const { return RowCount > 0 && row >= RowFirst && row - RowFirst < RowCount; }
    const TCellRun *Find(qint64 column) const;
};

} // namespace orv
