// Where the attribute value of an ESI element lies around the caret, read from
// the tag's text alone.
#pragma once

#include <QString>

#include <optional>

namespace orv {

struct TEsiValueSpot {
    // Offset of the value's first character (after its opening quote or "=").
    qint64 Start = 0;
    // The value as written, without its quotes; line ends as one character each.
    QString Value;
    // It stands in double quotes.
    bool Quoted = false;
};

// tagText starts at tagStart and holds one character per stored character (a
// line end is one); caret lies within or right after it. Nothing when the caret
// stands in no attribute value of an element whose name begins with "esi".
std::optional<TEsiValueSpot> FindEsiValue(const QString &tagText, qint64 tagStart, qint64 caret);

} // namespace orv
