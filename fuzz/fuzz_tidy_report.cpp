// Any bytes as tidy's report: read in pieces cut where the first byte says, it
// gives the same lines as read whole; and those lines are what the program's
// own stream decoder and strings make of the report (UTF-8 where valid, else
// Windows-1252, CR dropped, blank lines left out, the located form rewritten).
// The same bytes as a page: what the checker's scans find lies on its lines, in
// order; its separately checked parts lie in it, in order, blanking them keeps
// its lines, and the page of parts maps each of its lines to one of the page's.
#include "tools/checker/checker_text.h"
#include "tools/checker/current_html.h"
#include "tools/checker/page_parts.h"
#include "tools/checker/tidy_report.h"

#include "platform/text_codec.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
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
    const orv::TPageEncoding encoding = orv::PageEncoding(bytes);
    const std::string page = orv::PageMarkup(bytes, encoding);
    const auto lineCount = [](const std::string &text) {
        int n = 1;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++n;
        return n;
    };
    const int lines = lineCount(page);
    int last = 0;
    for (const orv::TMenuItem &item : orv::MenuItems(page)) {
        if (item.MenuLine < last || item.MenuLine > item.ItemLine || item.ItemLine > lines)
            __builtin_trap();
        last = item.MenuLine;
    }
    const orv::TCustomElements custom = orv::CustomElements(page);
    for (const std::vector<std::string> *names : {&custom.Inline, &custom.Block})
        for (const std::string &name : *names)
            if (name.find('-') == std::string::npos ||
                std::count(custom.Inline.begin(), custom.Inline.end(), name) +
                        std::count(custom.Block.begin(), custom.Block.end(), name) != 1)
                __builtin_trap();
    last = 0;
    for (const orv::TCanvasParagraph &p : orv::CanvasParagraphs(page, custom.Block)) {
        if (p.StartLine < last || p.StartLine > p.EndLine || p.EndLine > lines)
            __builtin_trap();
        last = p.EndLine;
    }

    const std::vector<orv::TPagePart> parts = orv::SeparateParts(page);
    size_t end = 0;
    last = 1;
    for (const orv::TPagePart &part : parts) {
        if (part.Begin < end || part.End < part.Begin || part.End > page.size() || part.Line < last ||
            part.Line > lines)
            __builtin_trap();
        end = part.End;
        last = part.Line;
    }
    const std::string blanked = orv::BlankParts(bytes, encoding, parts);
    if (lineCount(orv::PageMarkup(blanked, encoding)) != lines ||
        (encoding == orv::TPageEncoding::Windows1252 && blanked.size() != bytes.size()))
        __builtin_trap();
    const orv::TPartsPage partsPage = orv::PartsPage(bytes, page, encoding, parts);
    if (!parts.empty()) {
        if (int(partsPage.PageLine.size()) != lineCount(orv::PageMarkup(partsPage.Bytes, encoding)))
            __builtin_trap();
        for (size_t l = 1; l < partsPage.PageLine.size(); ++l)
            if (partsPage.PageLine[l] < 1 || partsPage.PageLine[l] > lines)
                __builtin_trap();
    }
    return 0;
}
