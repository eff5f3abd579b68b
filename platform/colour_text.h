// Colour values (0x00BBGGRR, system colours from 0x80000000) and their text form
// in settings: a colour constant's name, or a number.
#pragma once

#include <QString>

namespace orv {

constexpr qint32 clNone = 0x1FFFFFFF;
constexpr qint32 clSystemColor = qint32(0x80000000u);

// The name of a colour constant (any letter case) to its value.
bool IdentToColor(const QString &name, qint32 &color);
// The constant's name ("clFuchsia"), or false when the value has none.
bool ColorToIdent(qint32 color, QString &name);

// The name when the value has one, else "$" and eight hex digits.
QString ColorToString(qint32 color);
// A name, or a decimal or "$" hex number; false for any other text.
bool TryStringToColor(const QString &text, qint32 &color);

} // namespace orv
