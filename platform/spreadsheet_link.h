// The spreadsheet link: cells of a workbook file (.ods or .xlsx) read straight
// from its zip archive, one cell at a time, without a spreadsheet program.
#pragma once

#include <QString>

#include <memory>

namespace orv {

class TWorkbookReader;

// Longer cell texts are refused: a few bytes of markup can ask for gigabytes
// of repeated blanks, and a file can hold one text of gigabytes.
inline constexpr qsizetype MaxCellText = qsizetype(1) << 24;

// The refusal of a text past MaxCellText; where names the cell ("cell B1 of sheet \"S\"").
QString CellTooLongText(const QString &where);

class TSpreadsheetLink {
public:
    // stripTrailingLineBreak: a cell text ending in a line break gives it without
    // that one line break.
    explicit TSpreadsheetLink(bool stripTrailingLineBreak = true);
    ~TSpreadsheetLink();
    TSpreadsheetLink(const TSpreadsheetLink &) = delete;
    TSpreadsheetLink &operator=(const TSpreadsheetLink &) = delete;

    // Opens the workbook file; the name is only ever a path. False, with
    // ErrorText saying why, when it is not a workbook this link reads.
    // A link already connected is disconnected first.
    bool Connect(const QString &fileName);
    // Closes the workbook; a link not connected is left as it is.
    void Disconnect();
    bool Connected() const { return FReader != nullptr; }

    // The text of one cell: sheet by name without regard to letter case (empty
    // for the active sheet, else the first), row and column from 1. Line breaks
    // come as CR LF. A cell beyond the sheet's data is empty. False, with
    // ErrorText saying why, when the sheet is missing or damaged.
    bool Request(const QString &sheet, int row, int column, QString &text);

    // Why the last Connect or Request failed.
    const QString &ErrorText() const { return FError; }

private:
    std::unique_ptr<TWorkbookReader> FReader;
    QString FError;
    bool FStripTrailingLineBreak;
};

} // namespace orv
