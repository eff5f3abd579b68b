// Letter-case folding of A to Z only, as the keyword tries and the searches compare text.
#pragma once

constexpr char16_t LowerCaseAZ(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}
