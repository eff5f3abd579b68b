// Small pieces the fuzz targets share: reading the input as a stream of
// choices, and writing a scheme's compiled form.
#pragma once

#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/tokenizer_tables.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace orvfuzz {

// The input read front to back; past its end every choice is 0.
class TInput {
public:
    TInput(const std::uint8_t *data, std::size_t size) : FData(data), FSize(size) {}
    bool Done() const { return FPos >= FSize; }
    unsigned Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // Low byte first: the operands of | may be read in either order.
    unsigned Word()
    {
        const unsigned low = Byte();
        return low | Byte() << 8;
    }

private:
    const std::uint8_t *FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

inline QByteArray WriteScheme(const TTokenizerTables &tables, TSM_Settings &settings)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteParserData(out, tables, settings, QStringLiteral("Fuzz"));
    return out.data();
}

} // namespace orvfuzz
