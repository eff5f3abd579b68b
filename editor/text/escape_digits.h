// The digits of the numeric escapes in character groups and patterns.
#pragma once

// The value of a hex digit, -1 for another character.
constexpr int HexDigitValue(char16_t c)
{
    return (c >= u'0' && c <= u'9')   ? c - u'0'
           : (c >= u'a' && c <= u'f') ? c - u'a' + 10
           : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                      : -1;
}

constexpr bool IsOctalDigit(char16_t c) { return c >= u'0' && c <= u'7'; }
