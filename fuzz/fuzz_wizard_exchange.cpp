// The wizard exchange file as both sides read it: any bytes give a text with
// no Ctrl-Z in it, and a text the format can hold (no CR directly before an
// LF, clean UTF-8, no leading byte-order mark) reads back the same after a
// wizard writes it.
#include "platform/wizard_exchange.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = orv::ReadExchangeText(bytes);
    if (text.contains(QChar(26)))
        std::abort();
    const QByteArray written = text.toUtf8();
    const bool representable = !text.contains(QStringLiteral("\r\n")) && !text.startsWith(QChar(0xFEFF)) &&
                               QString::fromUtf8(written) == text;
    if (representable && orv::ReadExchangeText(written + "\r\n") != text)
        std::abort();
    return 0;
}
