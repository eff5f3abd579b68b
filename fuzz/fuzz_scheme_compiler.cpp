// Any bytes as a scheme script: a compile that fails leaves the target empty; one
// that succeeds gives tables and settings that write, read back to the same
// written form, and colour the script's own text without fault.
#include "fuzz/fuzz_support.h"
#include "fuzz/scan_support.h"

#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/compiler/scheme_compiler.h"
#include "editor/text/syntax_editor_error.h"

#include <QBuffer>

#include <cstdint>
#include <vector>

namespace {

void read(const QByteArray &property, TTokenizerTables &tables, TSM_Settings &settings)
{
    QBuffer in;
    in.setData(property);
    in.open(QIODevice::ReadOnly);
    TParserDataContext context;
    context.Name = QStringLiteral("Fuzz");
    ReadParserData(in, tables, settings, context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray script(reinterpret_cast<const char *>(data), qsizetype(size));
    TSchemeTokenizer scheme;
    TSM_Settings settings;
    static const QByteArray empty = [] {
        TTokenizerTables t;
        TSM_Settings s;
        return orvfuzz::WriteScheme(t, s);
    }();
    {
        QBuffer in;
        in.setData(script);
        in.open(QIODevice::ReadOnly);
        TSchemeCompiler compiler(scheme.Tables, settings);
        // Includes come from the shipped schemes' folder, so their scripts compile.
        compiler.IncludeFolder = QStringLiteral(ORV_SCHEME_INCLUDE_DIR);
        try {
            compiler.Compile(in);
        } catch (const ESyntaxEditor &) {
            if (orvfuzz::WriteScheme(scheme.Tables, settings) != empty)
                __builtin_trap();
            return 0;
        }
    }

    // The first write may differ from later ones (see the compiled-scheme
    // target); from the second on, every other write gives the same bytes.
    std::vector<QByteArray> writes{orvfuzz::WriteScheme(scheme.Tables, settings)};
    for (int round = 0; round < 3; ++round) {
        TTokenizerTables again;
        TSM_Settings againSettings;
        try {
            read(writes.back(), again, againSettings);
        } catch (const ESyntaxEditor &) {
            __builtin_trap();
        }
        writes.push_back(orvfuzz::WriteScheme(again, againSettings));
    }
    if (writes[3] != writes[1])
        __builtin_trap();

    orvfuzz::TScanned scanned(scheme);
    scanned.Load(QString::fromLatin1(script.left(4096)));
    return 0;
}
