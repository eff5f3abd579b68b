// Any bytes as a server's LIST answer: no name is empty, "." or "..", or holds
// a line end, and there are never more names than lines.
#include "platform/ftp_listing.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = orv::ParseFtpListing(answer);
    if (names.size() > answer.count('\n') + 1)
        std::abort();
    for (const QString &name : names)
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('\n')))
            std::abort();
    return 0;
}
