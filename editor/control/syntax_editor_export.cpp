// The HTML and RTF renderings of a range of the text, with the colours and font
// styles its style bytes stand for. Both come out as pure ASCII: every character
// passes an escape table, so the page is valid whatever the text holds.
#include "editor/control/syntax_editor.h"

#include "editor/scheme/scheme_font.h"

#include <QDate>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <array>
#include <vector>

#ifndef ORV_PROGRAM_VERSION
#define ORV_PROGRAM_VERSION "0"
#endif

namespace {

constexpr char16_t CRChar = 13;

// A display style as an export writes it: colours as plain 0x00BBGGRR values.
struct TExportStyle {
    quint8 FontStyle = 0;
    orv::TColor Fore = 0;
    orv::TColor Back = 0xFFFFFF;
};

// The display styles, resolved as painting resolves them: the default-colour
// flags fall back to style 0, and style 0's to the system colours.
struct TExportStyles {
    TExportStyle Style0;
    std::array<TExportStyle, 256> ByStyle{};
    std::array<TExportStyle, 256> ByToken{};
    std::array<bool, 256> InUse{};
};

TExportStyles ResolveStyles(const TSM_Settings &settings, const QPalette &palette)
{
    TExportStyles styles;
    const TStyleRecord s0 = settings.GetStyle(0);
    styles.Style0.FontStyle = s0.FontStyle;
    styles.Style0.Fore = orv::ColorToRGB(s0.DefaultForeground ? orv::clWindowText : s0.Foreground, palette);
    styles.Style0.Back = orv::ColorToRGB(s0.DefaultBackground ? orv::clWindow : s0.Background, palette);
    for (int k = 0; k < 256; ++k) {
        const TStyleRecord s = settings.GetStyle(k);
        TExportStyle &e = styles.ByStyle[size_t(k)];
        e.FontStyle = s.FontStyle;
        e.Fore = s.DefaultForeground ? styles.Style0.Fore : orv::ColorToRGB(s.Foreground, palette);
        e.Back = s.DefaultBackground ? styles.Style0.Back : orv::ColorToRGB(s.Background, palette);
        styles.InUse[size_t(k)] = s.Defined != 0;
    }
    styles.ByStyle[0] = styles.Style0;
    // Without highlighting every run paints in style 0.
    const bool highlight = (settings.Options & smoSyntaxHighlight) != 0;
    for (int t = 0; t < 256; ++t)
        styles.ByToken[size_t(t)] = highlight ? styles.ByStyle[settings.GetTokenStyle(t)] : styles.Style0;
    return styles;
}

// 0x00BBGGRR with red and blue exchanged, as HTML writes it.
quint32 HtmlColor(orv::TColor color)
{
    const quint32 c = quint32(color) & 0xFFFFFF;
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void AppendHex6(QByteArray &out, quint32 value)
{
    static const char digits[] = "0123456789abcdef";
    char hex[6];
    for (int k = 0; k < 6; ++k)
        hex[k] = digits[(value >> (20 - 4 * k)) & 0xF];
    out.append(hex, 6);
}

void AppendNumber(QByteArray &out, qint64 value)
{
    out.append(QByteArray::number(value));
}

// The code point at i (a surrogate pair counts as one); i moves past it. A lone
// surrogate gives U+FFFD.
char32_t TakeCodePoint(QStringView text, qsizetype &i)
{
    const char16_t c = text[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(c, text[i++].unicode());
    if (QChar::isSurrogate(c))
        return 0xFFFD;
    return c;
}

bool PlainInHtml(char16_t c)
{
    return c >= 32 && c < 127 && c != u'"' && c != u'<' && c != u'>' && c != u'&';
}

void AppendHtmlText(QByteArray &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        if (PlainInHtml(text[i].unicode())) {
            // Most of a page: copied as a run, a byte a character.
            qsizetype j = i + 1;
            while (j < text.size() && PlainInHtml(text[j].unicode()))
                ++j;
            const qsizetype at = out.size();
            out.resize(at + (j - i));
            char *to = out.data() + at;
            for (; i < j; ++i)
                *to++ = char(text[i].unicode());
            continue;
        }
        const char32_t u = TakeCodePoint(text, i);
        switch (u) {
        case 9:
        case 160: out.append("&nbsp;"); break;
        case u'"': out.append("&quot;"); break;
        case u'<': out.append("&lt;"); break;
        case u'>': out.append("&gt;"); break;
        case u'&': out.append("&amp;"); break;
        default:
            // Control characters (the CR among them) and DEL have no place in a page.
            if (u < 32 || u == 127)
                break;
            out.append("&#");
            AppendNumber(out, qint64(u));
            out.append(';');
            break;
        }
    }
}

void AppendRtfText(QByteArray &out, QStringView text)
{
    static const char digits[] = "0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case 0: continue;
        case 9: out.append("\\tab "); continue;
        case 12: out.append("\\page "); continue;
        case CRChar: out.append("\\line "); continue;
        case u'\'': out.append("\\'27"); continue;
        case u'\\': out.append("\\\\"); continue;
        case u'{': out.append("\\{"); continue;
        case u'}': out.append("\\}"); continue;
        default: break;
        }
        if (c < 32 || (c >= 128 && c <= 255)) {
            out.append("\\'");
            out.append(digits[c >> 4]);
            out.append(digits[c & 0xF]);
        } else if (c > 255) {
            out.append("\\u");
            AppendNumber(out, qint16(c));
            out.append('?');
        } else {
            out.append(char(c));
        }
    }
}

// The rows that hold a range, and the part of each inside it. The last row is
// the one holding the range's last character, so a range that ends after a CR
// does not add an empty line.
template <class Fn>
void ForEachRangeRow(TTextStore &store, qint64 start, qint64 end, Fn &&fn)
{
    if (store.RowCount() == 0)
        return;
    const TRowPos first = store.LocateOffset(start);
    if (first.Row < 0)
        return;
    const int lastRow = end > start ? store.LocateOffset(end - 1).Row : first.Row;
    TRowBlocks::TRowWalker walker = store.WalkRows(first.Row);
    qint64 rowStart = first.Start;
    for (;;) {
        const QStringView text = walker.Text();
        const qint64 from = std::clamp<qint64>(start - rowStart, 0, text.size());
        const qint64 to = std::clamp<qint64>(end - rowStart, from, text.size());
        const bool last = walker.Row() >= lastRow;
        fn(text, walker.Styles(), int(from), int(to), last);
        rowStart += text.size();
        if (last || !walker.Next())
            break;
    }
}

// A row's break: after its CR, and after the last row; a wrapped or cut row
// runs on into the next one.
bool RowBreaks(QStringView row, bool last)
{
    return last || (!row.isEmpty() && row.back().unicode() == CRChar);
}

// The markup that opens and closes bold, italic and underline.
struct TStyleWords {
    quint8 Bit;
    const char *On;
    const char *Off;
};
using TStyleWordSet = std::array<TStyleWords, 3>;
constexpr TStyleWordSet HtmlStyleTags{{{fsBold, "<B>", "</B>"}, {fsItalic, "<I>", "</I>"}, {fsUnderline, "<U>", "</U>"}}};
constexpr TStyleWordSet RtfStyleWords{
    {{fsBold, "\\b1 ", "\\b0 "}, {fsItalic, "\\i1 ", "\\i0 "}, {fsUnderline, "\\ul1 ", "\\ul0 "}}};

// Opens what the run's style has and is not open, closes what is open and it has not.
void SwitchFontStyles(QByteArray &out, quint8 &open, quint8 want, const TStyleWordSet &words)
{
    for (const TStyleWords &word : words) {
        const bool on = want & word.Bit;
        if (on != bool(open & word.Bit)) {
            out.append(on ? word.On : word.Off);
            open ^= word.Bit;
        }
    }
}

// Hands each run of equal style bytes in the range to run (with its style, or
// none on a row without style bytes), and writes the rows' breaks.
template <class Run, class RowDone>
void WriteRuns(TTextStore &store, qint64 start, qint64 end, const TExportStyles &styles, QByteArray &out,
               Run &&run, RowDone &&rowDone)
{
    ForEachRangeRow(store, start, end, [&](QStringView row, const quint8 *bytes, int from, int to, bool last) {
        if (!bytes) {
            run(row.mid(from, to - from), nullptr);
        } else {
            for (int i = from; i < to;) {
                int j = i + 1;
                while (j < to && bytes[j] == bytes[i])
                    ++j;
                run(row.mid(i, j - i), &styles.ByToken[bytes[i]]);
                i = j;
            }
        }
        if (RowBreaks(row, last))
            out.append("\r\n");
        rowDone();
    });
    if (store.RowCount() == 0)
        out.append("\r\n");
}

} // namespace

QByteArray TCustomSyntaxEditor::RichText(int format) const
{
    const auto [start, end] = FCore->SelRange();
    return RichText(format, start, end);
}

QByteArray TCustomSyntaxEditor::RichText(int format, qint64 start, qint64 end, QIODevice *sink) const
{
    // Only the style bytes change here: the scan brings them up to date.
    auto *self = const_cast<TCustomSyntaxEditor *>(this);
    self->RescanAll();
    TTextStore &store = self->Store();
    start = std::clamp<qint64>(start, 0, store.CharCount());
    end = std::clamp<qint64>(end, start, store.CharCount());
    const TExportStyles styles = ResolveStyles(*FSettings, palette());
    const QFont editorFont = font();
    QByteArray out;
    // With a sink the text goes out in pieces of about this size, so that a
    // large page is never held whole; the rest is returned.
    constexpr qsizetype piece = qsizetype(1) << 20;
    // Most characters come out as one byte; the markup adds a little.
    out.reserve(sink ? piece + 4096
                     : qsizetype(std::min<qint64>(end - start, qint64(1) << 30) * 11 / 10 + 1024));
    const auto spill = [&] {
        if (!sink || out.size() < piece)
            return;
        if (sink->write(out) != out.size())
            throw EFileSaveError(QStringLiteral("Could not save text to stream"));
        out.resize(0);
    };

    if (format & 4) {
        out.append("<HTML><HEAD>\r\n");
        out.append("<META NAME=\"GENERATOR\" CONTENT=\"Orvane HTML " ORV_PROGRAM_VERSION "\">\r\n");
        out.append("<TITLE>");
        AppendHtmlText(out, TitleFileName());
        out.append("</TITLE>\r\n");
        out.append("<META NAME=\"Date\" CONTENT=\"");
        AppendHtmlText(out, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        out.append("\">\r\n");
        out.append("</HEAD>\r\n");
        out.append("<BODY TEXT=\"#");
        AppendHex6(out, HtmlColor(styles.Style0.Fore));
        out.append("\" BGCOLOR=\"#");
        AppendHex6(out, HtmlColor(styles.Style0.Back));
        out.append("\">\r\n");
        out.append("<PRE><FONT FACE=\"");
        AppendHtmlText(out, editorFont.family());
        out.append("\">\r\n");
        orv::TColor color = styles.Style0.Fore;
        quint8 open = 0;
        WriteRuns(store, start, end, styles, out, [&](QStringView chars, const TExportStyle *s) {
            if (s) {
                if (s->Fore != color) {
                    out.append("</FONT><FONT COLOR=\"#");
                    AppendHex6(out, HtmlColor(s->Fore));
                    out.append("\">");
                    color = s->Fore;
                }
                SwitchFontStyles(out, open, s->FontStyle, HtmlStyleTags);
            }
            AppendHtmlText(out, chars);
        }, spill);
        out.append("</PRE></FONT></BODY></HTML>\r\n");
        return out;
    }

    // RTF: the font, then the colour table: style 0's colours, then those of
    // every style in use, each once, at most 256 entries.
    std::vector<orv::TColor> table{styles.Style0.Fore, styles.Style0.Back};
    auto indexOf = [&](orv::TColor c) {
        const auto it = std::find(table.begin(), table.end(), c);
        return it == table.end() ? -1 : int(it - table.begin());
    };
    for (int k = 0; k < 256; ++k) {
        if (!styles.InUse[size_t(k)])
            continue;
        const TExportStyle &s = styles.ByStyle[size_t(k)];
        for (const orv::TColor c : {s.Fore, s.Back})
            if (table.size() < 256 && indexOf(c) < 0)
                table.push_back(c);
    }
    out.append("{\\rtf1 \\deff1{\\fonttbl {\\f1 \\fnil\\fcharset");
    AppendNumber(out, FSettings->FontCharSet);
    out.append(' ');
    AppendRtfText(out, editorFont.family());
    out.append(";}}\r\n");
    out.append("{\\colortbl");
    for (const orv::TColor c : table) {
        out.append("\\red");
        AppendNumber(out, c & 0xFF);
        out.append("\\green");
        AppendNumber(out, (c >> 8) & 0xFF);
        out.append("\\blue");
        AppendNumber(out, (c >> 16) & 0xFF);
        out.append(';');
    }
    out.append("}\r\n");
    const int pointSize = editorFont.pointSize() > 0 ? editorFont.pointSize() : std::max(1, FSettings->FontSize);
    out.append("{\\f1\\fs");
    AppendNumber(out, 2 * pointSize);
    out.append("\\cf0\\cb1 ");
    orv::TColor fore = styles.Style0.Fore;
    orv::TColor back = styles.Style0.Back;
    quint8 open = 0;
    WriteRuns(store, start, end, styles, out, [&](QStringView chars, const TExportStyle *s) {
        if (s) {
            SwitchFontStyles(out, open, s->FontStyle, RtfStyleWords);
            if (s->Fore != fore) {
                const int k = indexOf(s->Fore);
                out.append("\\cf");
                AppendNumber(out, std::max(k, 0));
                out.append(' ');
                fore = k < 0 ? table[0] : s->Fore;
            }
            if (s->Back != back) {
                const int k = indexOf(s->Back);
                out.append("\\cb");
                AppendNumber(out, k < 0 ? 1 : k);
                out.append(' ');
                back = k < 0 ? table[1] : s->Back;
            }
        }
        AppendRtfText(out, chars);
    }, spill);
    out.append("}}");
    return out;
}

void TCustomSyntaxEditor::ExportHTML(QIODevice &stream)
{
    const auto [start, end] = FCore->SelRange();
    const QByteArray bytes = RichText(4, start, end, &stream);
    if (stream.write(bytes) != bytes.size())
        throw EFileSaveError(QStringLiteral("Could not save text to stream"));
}

void TCustomSyntaxEditor::ExportRTF(QIODevice &stream)
{
    const auto [start, end] = FCore->SelRange();
    const QByteArray bytes = RichText(2, start, end, &stream);
    if (stream.write(bytes) != bytes.size())
        throw EFileSaveError(QStringLiteral("Could not save text to stream"));
}
