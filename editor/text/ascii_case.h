// Letter-case folding of A to Z only, as the keyword tries and the searches compare text.
#pragma once

#include <QString>

constexpr char16_t LowerCaseAZ(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

constexpr char16_t UpperCaseAZ(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

inline QString UpperCaseAZ(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        c = QChar(UpperCaseAZ(c.unicode()));
    return upper;
}
