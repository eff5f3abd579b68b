// The text form of a scheme's tab stops: columns counted from 1, separated by blanks
// or ";". The editor's TabColumns property and the script compiler share it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

using TTabColumnArray = std::array<qint32, 32>;

// The largest tab column of the text form, counted from 1.
constexpr qint32 MaxTabStopColumn = 2047;

// Parses the text into stored columns (value - 1 each, -1 in the rest). Raises
// ESyntaxEditor for a 33rd entry, an entry that is not a number, an entry not above
// the one before, a column of 1 or less and one above MaxTabStopColumn; the columns
// are then left unchanged.
void ParseTabColumns(const QString &text, TTabColumnArray &columns);

// The stored columns plus 1, separated by one blank, up to the first unused entry.
QString TabColumnsText(const TTabColumnArray &columns);
