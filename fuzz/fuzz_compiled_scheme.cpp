// Any bytes given to the compiled-scheme reader either raise, leaving the scheme empty,
// or fill a scheme that can be written and read again without end. The input is taken
// both as a whole property and as a section stream inside a sound container, so
// that the fuzzer reaches the section reader without having to satisfy the decoder.
#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/scheme_compressor.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/tokenizer_tables.h"
#include "fuzz/fuzz_support.h"

#include <QBuffer>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

QByteArray compress(const QByteArray &plain)
{
    QBuffer in;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor c;
    c.StreamMode = 1;
    c.InputStream = &in;
    c.OutputStream = &out;
    c.Compress();
    return out.data();
}

// True when the read filled the scheme.
bool read(const QByteArray &property, TTokenizerTables &tables, TSM_Settings &settings)
{
    QBuffer in;
    in.setData(property);
    in.open(QIODevice::ReadOnly);
    TParserDataContext context;
    context.Name = QStringLiteral("Fuzz");
    try {
        ReadParserData(in, tables, settings, context);
    } catch (const ESyntaxEditor &) {
        if (!tables.Keywords.IsEmpty() || tables.StatesWithTables != TByteSet()
            || tables.StartStates != TByteSet{0} || tables.AnchorSet != TByteSet{0}
            || settings.StreamVersion != std::numeric_limits<qint32>::max())
            __builtin_trap();
        return false;
    }
    return true;
}

void check(const QByteArray &property)
{
    TTokenizerTables tables;
    TSM_Settings settings;
    if (!read(property, tables, settings))
        return;
    // An old version reads nothing and has nothing to compare.
    if (property.size() >= 2 && quint8(property[0]) + 256 * quint8(property[1]) < OldestReadableTableVersion)
        return;
    // The first write may still differ from the input's form (a context set equal
    // to the start states is left out and then reads back empty), and the key map
    // turns the order of its second strokes on each write; from the second write on,
    // every other write gives the same bytes.
    std::vector<QByteArray> writes{orvfuzz::WriteScheme(tables, settings)};
    for (int round = 0; round < 3; ++round) {
        TTokenizerTables again;
        TSM_Settings againSettings;
        if (!read(writes.back(), again, againSettings))
            __builtin_trap();
        writes.push_back(orvfuzz::WriteScheme(again, againSettings));
    }
    if (writes[3] != writes[1])
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes);
    QByteArray property;
    property.append(char(ParserTableVersion & 0xFF)).append(char(ParserTableVersion >> 8));
    property.append(4, '\0');
    property.append(compress(bytes));
    check(property);
    return 0;
}
