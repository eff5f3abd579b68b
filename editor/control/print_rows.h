// Print rows: how one stored row is cut into the rows of a print run when long
// rows are wrapped to the paper's width.
#pragma once

#include <QStringView>

#include <vector>

class TSM_Settings;

// One print row: a piece of its stored row's characters.
struct TPrintPiece {
    int Start = 0;
    int Length = 0;
};

// The print width in columns: what lies between the text's left edge and the
// right edge, less one column, and never less than one.
int PrintColumns(int textLeft, int right, int charWidth);

// The pieces of a stored row, cut at blanks (code 32 or less) so that each fits
// `columns`; a row's CR stays with its last piece. Every piece holds at least one
// character, so the cutting always ends; an empty row is one empty piece.
std::vector<TPrintPiece> SplitPrintRow(QStringView text, bool expands, int columns, const TSM_Settings &settings);
