// Any bytes as tidy's report: read in pieces cut where the first byte says, it
// gives the same lines as read whole; and those lines are what the program's
// own stream decoder and strings make of the report (UTF-8 where valid, else
// Windows-1252, CR dropped, blank lines left out, the located form rewritten).
// The same bytes as a page: what the checker's scans find lies on its lines, in order.
#include "tools/checker/checker_text.h"
#include "tools/checker/current_html.h"
#include "tools/checker/tidy_report.h"

#include "platform/text_codec.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char *const kFile = "dir/a \"b\".htm";

std::vector<std::string> readReport(const std::string &bytes, size_t piece)
{
    orv::TTidyReport report(kFile);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += piece)
        for (std::string &line : report.Add(std::string_view(bytes).substr(at, piece)))
            lines.push_back(std::move(line));
    for (std::string &line : report.Finish())
        lines.push_back(std::move(line));
    return lines;
}

// The lines as the program's Qt routines give them.
std::vector<std::string> expectedLines(const std::string &bytes)
{
    orv::Utf8StreamDecoder decoder;
    QString text;
    decoder.Add(bytes.data(), qsizetype(bytes.size()), text);
    decoder.Finish(text);
    text.remove(u'\r');
    static const QRegularExpression located(QStringLiteral("^line (\\d+) column (\\d+) - (.*)$"));
    const QString file = QString::fromUtf8(kFile);
    std::vector<std::string> lines;
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = located.match(line);
        const QString out = m.hasMatch() ? QStringLiteral("%1(%2): %3 (column %4)")
                                               .arg(file, m.captured(1), m.captured(3), m.captured(2))
                                         : file + QStringLiteral(": ") + line;
        lines.push_back(out.toStdString());
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = size_t(data[0] % 16) + 1;
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);

    const std::vector<std::string> whole = readReport(bytes, std::max<size_t>(bytes.size(), 1));
    if (readReport(bytes, piece) != whole)
        __builtin_trap();
    if (whole != expectedLines(bytes))
        __builtin_trap();

    // As the checker reads a page: UTF-16 by its characters.
    const std::string page = orv::PageMarkup(bytes, orv::PageEncoding(bytes));
    int lines = 1;
    for (size_t i = 0; i < page.size(); ++i)
        if (page[i] == '\n' || (page[i] == '\r' && (i + 1 >= page.size() || page[i + 1] != '\n')))
            ++lines;
    int last = 0;
    for (const orv::TMenuItem &item : orv::MenuItems(page)) {
        if (item.MenuLine < last || item.MenuLine > item.ItemLine || item.ItemLine > lines)
            __builtin_trap();
        last = item.MenuLine;
    }
    last = 0;
    for (const orv::TCanvasParagraph &p : orv::CanvasParagraphs(page)) {
        if (p.StartLine < last || p.StartLine > p.EndLine || p.EndLine > lines)
            __builtin_trap();
        last = p.EndLine;
    }
    return 0;
}
