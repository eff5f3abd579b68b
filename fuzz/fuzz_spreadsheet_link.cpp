// Any bytes as a workbook: the first byte picks the whole input as the file
// (0), the XML parts of an .ods (1: content.xml, settings.xml) or of an .xlsx
// (2: the first sheet, the shared strings, the workbook, the second sheet),
// the parts split by 0xFF 0xFE. Every failure carries a reason and gives no
// text, and a grid of cells read in one connection, forwards and back and
// across sheets, equals each cell read in a connection of its own.
#include "platform/spreadsheet_link.h"
#include "tests/platform/workbook_files.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <cstdint>
#include <unistd.h>

namespace {

const QString &fileName()
{
    static const QString name = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/orv_fuzz_spreadsheet_%1").arg(::getpid());
        QDir().mkpath(dir);
        return dir + QStringLiteral("/fuzz.bin");
    }();
    return name;
}

bool writeInput(const QByteArray &input)
{
    const int kind = input.isEmpty() ? 0 : static_cast<unsigned char>(input[0]) % 3;
    const QByteArray rest = input.mid(1);
    if (kind == 0) {
        QFile f(fileName());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(rest) == rest.size();
    }
    const QList<QByteArray> parts = rest.split('\xFF');
    QList<QByteArray> pieces;
    // Split on 0xFF 0xFE only: a lone 0xFF stays in its part.
    QByteArray current;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (parts[i].startsWith('\xFE')) {
                pieces << current;
                current = parts[i].mid(1);
                continue;
            }
            current += '\xFF';
        }
        current += parts[i];
    }
    pieces << current;
    orvtest::TZipEntries entries;
    if (kind == 1) {
        entries.push_back({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"});
        entries.push_back({QStringLiteral("content.xml"), pieces.value(0)});
        if (pieces.size() > 1)
            entries.push_back({QStringLiteral("settings.xml"), pieces.value(1)});
    } else {
        entries = orvtest::XlsxEntries({{"Sheet1", pieces.value(0)}, {"Sheet2", pieces.value(3)}}, QByteArray(), 1);
        for (auto &[name, bytes] : entries) {
            if (name == QLatin1String("xl/sharedStrings.xml"))
                bytes = pieces.value(1);
            else if (name == QLatin1String("xl/workbook.xml") && pieces.size() > 2)
                bytes = pieces.value(2);
        }
    }
    return orvtest::WriteZip(fileName(), entries);
}

struct TCell {
    const char *Sheet;
    int Row, Column;
};

// Forwards, back, across sheets and past the data.
const TCell grid[] = {
    {"", 1, 1},  {"", 1, 2},  {"", 2, 1},       {"", 3, 3},       {"", 1, 1},       {"sheet1", 1, 1}, {"SHEET2", 2, 2},
    {"", 5, 1},  {"", 4, 2},  {"Sheet1", 2, 3}, {"Sheet1", 1, 2}, {"Table1", 1, 1}, {"", 40, 1},      {"", 1000, 3},
    {"", 6, 40}, {"x", 1, 1}, {"", 0, 1},
};

struct TResult {
    bool Ok;
    QString Text;
    bool operator==(const TResult &) const = default;
};

TResult request(orv::TSpreadsheetLink &link, const TCell &cell)
{
    QString text = QStringLiteral("\x01unset");
    const bool ok = link.Request(QString::fromLatin1(cell.Sheet), cell.Row, cell.Column, text);
    if (!ok && (link.ErrorText().isEmpty() || !text.isEmpty()))
        __builtin_trap();
    // Line breaks come only as CR LF, and no trailing one.
    for (qsizetype i = 0; i < text.size(); ++i)
        if ((text[i] == u'\r') != (i + 1 < text.size() && text[i + 1] == u'\n' && text[i] == u'\r')
            || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            __builtin_trap();
    if (text.endsWith(QLatin1String("\r\n")))
        __builtin_trap();
    return {ok, text};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!writeInput(input))
        return 0;
    orv::TSpreadsheetLink link;
    if (!link.Connect(fileName())) {
        if (link.ErrorText().isEmpty() || link.Connected())
            __builtin_trap();
        return 0;
    }
    std::vector<TResult> inOne;
    for (const TCell &cell : grid)
        inOne.push_back(request(link, cell));
    link.Disconnect();
    for (size_t i = 0; i < std::size(grid); ++i) {
        orv::TSpreadsheetLink fresh;
        if (!fresh.Connect(fileName()))
            __builtin_trap();
        if (!(request(fresh, grid[i]) == inOne[i]))
            __builtin_trap();
    }
    return 0;
}
