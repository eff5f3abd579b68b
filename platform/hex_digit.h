// The value of one hexadecimal digit, for the readers of escapes and colours.
#pragma once

#include <QChar>

namespace orv {

// 0–15 for 0-9, a-f and A-F; -1 for any other character.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

inline int HexDigitValue(QChar c) { return HexDigitValue(c.unicode()); }

} // namespace orv
