// Any bytes given to the container decoder either raise the compressor's exception or
// decode to exactly the size in their header; what decodes packs and unpacks to itself.
#include "editor/scheme/scheme_compressor.h"

#include <QBuffer>

#include <cstdint>

namespace {

QByteArray run(const QByteArray &input, bool compress)
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor compressor;
    compressor.StreamMode = 1;
    compressor.InputStream = &in;
    compressor.OutputStream = &out;
    const qint64 written = compress ? compressor.Compress() : compressor.Decompress();
    if (written != out.data().size())
        __builtin_trap();
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray container(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray plain;
    try {
        plain = run(container, false);
    } catch (const ECompressorException &) {
        return 0;
    }
    const quint32 stored = quint32(data[4]) | quint32(data[5]) << 8 | quint32(data[6]) << 16
                           | quint32(data[7]) << 24;
    if (quint32(plain.size()) != stored)
        __builtin_trap();
    if (run(run(plain, true), false) != plain)
        __builtin_trap();
    return 0;
}
