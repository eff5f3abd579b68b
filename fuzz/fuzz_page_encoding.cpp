// Any bytes as a page: the encoding the checker picks for tidy is the one the
// program loads the page in.
#include "tools/checker/checker_text.h"

#include "platform/text_codec.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QByteArray q(bytes.data(), qsizetype(size));
    const orv::TPageEncoding expected = [&] {
        switch (orv::DecodeText(q).encoding) {
        case orv::TextEncoding::Utf8: return orv::TPageEncoding::Utf8;
        case orv::TextEncoding::Utf16LE: return orv::TPageEncoding::Utf16LE;
        case orv::TextEncoding::Utf16BE: return orv::TPageEncoding::Utf16BE;
        case orv::TextEncoding::Windows1252: break;
        }
        return orv::TPageEncoding::Windows1252;
    }();
    if (orv::PageEncoding(bytes) != expected)
        __builtin_trap();
    if (orv::IsUtf8(bytes) != orv::IsValidUtf8(q.constData(), q.size()))
        __builtin_trap();
    return 0;
}
