#include "editor/text/text_routines.h"

#include <QIODevice>

qsizetype NormalizeText(char16_t *dest, const char16_t *source, qsizetype count)
{
    qsizetype out = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = source[i];
        if (c == CR || c == LF) {
            if (i + 1 < count && IsLineEndPair(c, source[i + 1]))
                ++i;
            dest[out++] = CR;
        } else {
            dest[out++] = c;
        }
    }
    dest[out] = 0;
    return out;
}

QString NormalizeText(QStringView source)
{
    QString result(source.size() + 1, Qt::Uninitialized);
    const qsizetype n = NormalizeText(reinterpret_cast<char16_t *>(result.data()), source.utf16(),
                                      source.size());
    result.truncate(n);
    return result;
}

qsizetype NormalizedChunkLength(const char16_t *text, qsizetype available, qsizetype limit)
{
    Q_ASSERT(limit >= 3);
    if (available <= limit)
        return available;
    qsizetype length = limit;
    if (text[length - 1] == CR)
        --length;
    // Walk the line ends the way the normaliser pairs them (left to right), so
    // that the cut never falls between the two characters of a pair.
    qsizetype i = length;
    while (i > 0 && (text[i - 1] == CR || text[i - 1] == LF))
        --i;
    // text[i .. length) is a run of line-end characters ending at the cut.
    while (i + 1 < length) {
        i += IsLineEndPair(text[i], text[i + 1]) ? 2 : 1;
    }
    // i == length - 1: the last character of the piece starts a token; when it
    // pairs with the character after the cut, leave it for the next piece.
    if (i == length - 1 && IsLineEndPair(text[i], text[i + 1]))
        --length;
    return length;
}

QString ReverseString(QStringView s)
{
    QString result(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        result[s.size() - 1 - i] = s[i];
    return result;
}

TCharSet CharSetFromString(QStringView s)
{
    TCharSet set;
    for (QChar c : s)
        set.set(CharSetIndex(c.unicode()));
    return set;
}

bool StreamWriteChar(QIODevice &stream, char c)
{
    return stream.write(&c, 1) == 1;
}
