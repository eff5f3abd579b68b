// Any bytes as a text file sent in ASCII, cut into two reads anywhere: every
// line end goes out as one CR LF, no CR or LF stands alone, and the cut changes
// nothing.
#include "platform/ftp_client.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    char held = 0;
    const QByteArray whole = orv::AsciiLines(bytes, held, true);
    if (held)
        std::abort();
    const qsizetype cut = size ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    QByteArray split = orv::AsciiLines(bytes.first(cut), held, false);
    split += orv::AsciiLines(bytes.sliced(cut), held, true);
    if (split != whole || held)
        std::abort();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole[i] == '\r' && (i + 1 >= whole.size() || whole[i + 1] != '\n'))
            std::abort();
        if (whole[i] == '\n' && (i == 0 || whole[i - 1] != '\r'))
            std::abort();
    }
    return 0;
}
