// Any bytes as a status line a server sends: the reason phrase read from it
// holds no control character, and a line built from a plain phrase gives that
// phrase back.
#include "platform/http_get.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString reason = orv::HttpReasonPhrase(bytes);
    for (const QChar c : reason)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            __builtin_trap();
    if (!bytes.startsWith("HTTP/") && !reason.isEmpty())
        __builtin_trap();

    // The bytes as the phrase of a well-formed line.
    QByteArray phrase = bytes;
    for (char &c : phrase)
        if (uchar(c) < 0x20 || c == 0x7f)
            c = 'x';
    phrase = phrase.trimmed();
    while (phrase.endsWith(' '))
        phrase.chop(1);
    const QString back = orv::HttpReasonPhrase("HTTP/1.1 404 " + phrase + "\r\n");
    if (back != QString::fromLatin1(phrase))
        __builtin_trap();
    return 0;
}
