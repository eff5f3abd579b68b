/*
 * Finds the links in a page's text with one compiled pattern per tag and attribute pair, and can
 * follow them into the HTML files they lead to. The constructor compiles the pairs. A run takes a
 * file's text from the host's open documents or else from disk, searches it pair by pair, turns a
 * raw link into a target and adds it when the options let it pass and it is new. The recursive run
 * uses the result list as its own queue, so what one pass adds is what the next one reads.
 */
#include "shell/common/link_collection.h"

#include "platform/extension_lists.h"
#include "platform/hex_digit.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "shell/common/file_types.h"
#include "platform/link_paths.h"
#include "shell/common/tag_strings.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orv {

// Compiled once by the constructor; collectWith lends Grep a text for the length of one search.
struct TLinkCollector::TPairGrep {
    QString Pair;
    TGrep Grep;
};

namespace {

// A file read as the editor reads it; false with the reason when it cannot be.
bool readPage(const QString &fileName, QString &text, QString &reason)
{
    // Tested before reading, so a folder gets a reason of its own and not that of a failed read.
    if (QFileInfo(fileName).isDir()) {
        reason = Translate(QStringLiteral("Is a folder"));
        return false;
    }
    const TWholeFile file = ReadWholeFile(fileName, kDocumentReadLimit);
    if (!file.ok()) {
        reason = file.Error;
        return false;
    }
    text = DecodeText(file.Bytes).text;
    return true;
}

// Each "%" with two hex digits as the byte it stands for, the bytes read as UTF-8;
// a "%" without them stays, and a link whose bytes are no UTF-8 stays as written.
QString percentDecoded(const QString &link)
{
    if (!link.contains(u'%'))
        return link;
    const QByteArray raw = link.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Both digits must be there: a "%4" that ends the link is copied as it stands. For "%20"
        // the byte 32 is added and i moves on by 2, the loop's own step passing the third
        // character.
        if (raw[i] == '%' && i + 2 < raw.size()) {
            const int high = HexDigitValue(char16_t(uchar(raw[i + 1])));
            const int low = HexDigitValue(char16_t(uchar(raw[i + 2])));
            if (high >= 0 && low >= 0) {
                bytes += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += raw[i];
    }
    // It is all or nothing: a lone "%E4" is no UTF-8, so the link comes back unchanged, with its
    // other escapes still coded.
    return IsValidUtf8(bytes.constData(), bytes.size()) ? QString::fromUtf8(bytes) : link;
}

} // namespace

std::vector<qsizetype> LineStarts(const QString &text)
{
    std::vector<qsizetype> starts{0};
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        // A pair of different line-end characters is one line end.
        if (i + 1 < n && (s[i + 1].unicode() == u'\r' || s[i + 1].unicode() == u'\n') && s[i + 1].unicode() != c)
            ++i;
        starts.push_back(i + 1);
    }
    return starts;
}

int LineOfOffset(const std::vector<qsizetype> &lineStarts, qsizetype offset)
{
    return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

QString TLinkCollector::LinkPattern(const QString &tag, const QString &attribute)
{
    // Any white space before the attribute; a double-quoted, a single-quoted and an
    // unquoted value, each class taking every character from U+00FF up.
    const QString head = QStringLiteral("(<") + CaseInsensitivePattern(tag) + QStringLiteral("[^>]*\\s")
                         + CaseInsensitivePattern(attribute);
    // Each alternative opens an outer group and a value group, which puts the values in groups 2,
    // 4 and 6. The classes leave out their own closing quote and the control characters, and the
    // unquoted one also the space, ">" and the backslash. The "+" means an empty value is no
    // match.
    return head + QStringLiteral("=\"([#-\\x{10FFFF}! ]+)\"[^>]*>)|") + head
           + QStringLiteral("='([ -&(-\\x{10FFFF}]+)'[^>]*>)|") + head
           + QStringLiteral("=([!#-=?-\\[\\]-\\x{10FFFF}]+)[^>]*>)");
}

QString TLinkCollector::LinkTarget(const QString &document, const QString &link, const QString &defaultName)
{
    QString target = link;
    // The fragment goes before the query: "p.htm?id=3#top" becomes "p.htm?id=3", then "p.htm". A
    // bare "#top" leaves nothing, and the caller skips it.
    qsizetype cut = target.lastIndexOf(QLatin1Char('#'));
    if (cut >= 0)
        target.truncate(cut);
    cut = target.lastIndexOf(QLatin1Char('?'));
    if (cut >= 0)
        target.truncate(cut);
    if (target.isEmpty())
        return QString();
    target = WithLinkScheme(target);
    // An address returns here, so its percent escapes stay as written.
    if (IsUrl(target))
        return target;
    // Decoded only after the cuts, so a "%23" in a file name becomes "#" without being taken for
    // the start of a fragment.
    target = ResolveLinkPath(document, percentDecoded(target));
    // A name without an extension counts as a folder: one ending in "docs" gets "/index.htm" added
    // when that is the default name.
    if (FileExtension(target).isEmpty()) {
        if (!target.endsWith(QLatin1Char('/')))
            target += QLatin1Char('/');
        target += defaultName;
    }
    return target;
}

TLinkCollector::TLinkCollector(const TIniFile &ini, TLinkCollectorHost host) : FHost(std::move(host)), FTypes(ini)
{
    const QString pairs = ini.ReadString(QStringLiteral("General"), QStringLiteral("LinkedFiles"),
                                         QLatin1String(kDefaultLinkedFiles));
    for (const QString &pair : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype comma = pair.indexOf(QLatin1Char(','));
        QString failure;
        auto entry = std::make_unique<TPairGrep>();
        entry->Pair = pair;
        // Turns down "a", ",href" and "a,": no comma, nothing before it, or nothing after it.
        if (comma <= 0 || comma + 1 >= pair.size()) {
            failure = Translate(QStringLiteral("it needs a tag and an attribute parted by \",\"."));
        } else {
            // Caught per entry, so one pattern that does not compile costs only its own pair.
            try {
                entry->Grep.SetRegExp(LinkPattern(pair.left(comma).trimmed(), pair.mid(comma + 1).trimmed()));
            } catch (const ERegErr &e) {
                failure = e.text;
            }
        }
        if (failure.isEmpty()) {
            FPairs.push_back(std::move(entry));
        } else if (FHost.ReportError) {
            FHost.ReportError(TranslateFormat(QStringLiteral("The linked-files entry \"%s\" is skipped: %s"),
                                              {pair, failure}));
        }
    }
}

// Defined here because destroying FPairs needs the complete TPairGrep, which the header only
// declares.
TLinkCollector::~TLinkCollector() = default;

// The tests add up: an address that also counts as an image needs both Pictures and Addresses.
bool TLinkCollector::accepted(const QString &target, const TLinkCollectOptions &options) const
{
    if (!options.Pictures && IsImageFile(target))
        return false;
    if (!options.Other && FTypes.IsOtherFile(target))
        return false;
    if (!options.Addresses && IsUrl(target))
        return false;
    return true;
}

void TLinkCollector::collectWith(TGrep &grep, const QString &document, const QString &text,
                                 const std::vector<qsizetype> &lineStarts, TLinkList &result,
                                 const TLinkList &known, const TLinkCollectOptions &options)
{
    grep.SetText(text);
    try {
        while (grep.Find()) {
            // Only one alternative takes part in a match, so two of these groups are empty and the
            // sum is the value found.
            const QString link = grep.GetSub(2).Text + grep.GetSub(4).Text + grep.GetSub(6).Text;
            const QString target = LinkTarget(document, link, options.DefaultName);
            if (target.isEmpty() || !accepted(target, options))
                continue;
            if (known.Contains(target) || result.Contains(target))
                continue;
            // StartPos counts from 1 and LineOfOffset from 0, hence the - 1. The line is the one
            // where the tag opens, even if the attribute stands further down.
            result.Add(target, TMsgInfo{document, target, LineOfOffset(lineStarts, grep.GetSub(0).StartPos - 1),
                                        IsProtocolRelativeLink(link)});
        }
    } catch (const ERegErr &e) {
        // The engine's match limit: this pattern ends for this page, the others go on.
        if (FHost.AddMarker)
            FHost.AddMarker(QStringLiteral("3~") + document + QStringLiteral(": ") + e.text);
    }
    // Also reached after a caught error, so a pair's pattern does not hold on to the page between
    // runs.
    grep.SetText(QString());
}

void TLinkCollector::CollectLinksByPattern(const QString &document, const QString &text, TLinkList &result,
                                           const TLinkList &known, const TLinkCollectOptions &options,
                                           const QString &pattern)
{
    TGrep grep;
    // Outside the try of collectWith: a pattern that does not compile throws ERegErr to the
    // caller.
    grep.SetRegExp(pattern);
    collectWith(grep, document, text, LineStarts(text), result, known, options);
}

void TLinkCollector::CollectLinksOfFile(const QString &file, TLinkList &result, const TLinkList &known,
                                        const TLinkCollectOptions &options)
{
    QString text;
    // The editor's text comes first, so unsaved changes count; the disk is read only when no tab
    // holds the file.
    if (!FHost.OpenDocumentText || !FHost.OpenDocumentText(file, text)) {
        QString reason;
        if (!QFileInfo::exists(file)) {
            if (FHost.AddMarker)
                FHost.AddMarker(QStringLiteral("3~") + file + QStringLiteral(": File Not Found"));
            return;
        }
        if (!readPage(file, text, reason)) {
            if (FHost.AddMarker)
                FHost.AddMarker(QStringLiteral("3~") + file + QStringLiteral(": ") + reason);
            return;
        }
    }
    const std::vector<qsizetype> lineStarts = LineStarts(text);
    for (const auto &pair : FPairs)
        collectWith(pair->Grep, file, text, lineStarts, result, known, options);
}

void TLinkCollector::CollectLinksRecursive(const QString &start, int levels, TLinkList &result,
                                           const TLinkList &known, const TLinkCollectOptions &options)
{
    // Entries already in result before the call are not scanned, though they still count as
    // duplicates.
    int first = result.Count();
    result.Add(start, TMsgInfo{start, QString(), 0});
    // With levels 0 only the start file is read; with 1 also the HTML files it links to. A
    // negative number leaves just the start entry.
    for (int pass = 0; pass <= levels; ++pass) {
        // Fixed before the pass: entries added during it wait for the next one, which keeps the
        // levels apart.
        const int last = result.Count();
        for (int i = first; i < last; ++i) {
            // Copied: the list grows while the file is scanned.
            const QString entry = result.Lines()[i];
            if (!IsUrl(entry) && FTypes.IsHtmlFile(entry))
                CollectLinksOfFile(entry, result, known, options);
        }
        if (last == result.Count())
            break;
        first = last;
    }
}

} // namespace orv
