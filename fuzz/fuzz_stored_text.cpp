// Any bytes read flat give the text, encoding and BOM a load into a control
// gives; and a search over the flat text finds the matches a search over the
// control's rows finds, with hit lines that match the rows, and so does a
// search in the file's bytes where it can be made. The first byte picks
// the search's flags, the next up to eight bytes (ending at a NUL) its pattern.
#include "editor/search/plain_text_search.h"
#include "editor/search/regexp_engine.h"
#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"
#include "editor/text/text_file_io.h"
#include "editor/text/text_loader.h"
#include "tools/find/stored_text_search.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The first match from `from` on over the control's rows, as its silent search finds it.
bool nextInRows(TSyntaxEditorCore &core, const QString &pattern, bool regExp, bool matchCase, bool wholeWords,
                qint64 from, TSearchCache &cache, TREParser &parser, orv::TStoredMatch &match)
{
    const qint64 length = core.Store().CharCount();
    if (length == 0 || from >= length)
        return false;
    TEdStream stream(&core);
    stream.SetLinePos(0, 0, 0);
    stream.SetCharPos(from);
    if (regExp) {
        if (!parser.Compile(pattern) || !parser.Execute(stream, true))
            return false;
        match.Start = parser.GetPosition(0);
        match.End = std::max(match.Start, parser.GetPosition(parser.MatchCount()));
        return true;
    }
    TEditCoreHooks words;
    const qint64 found = FindPlainText(words, stream, length - 1, cache, wholeWords, matchCase, false, from, pattern);
    if (found >= length)
        return false;
    match.Start = found;
    match.End = found + pattern.size();
    return true;
}

// The hit's first line number and text, walked through the rows.
orv::THitLine hitInRows(const TTextStore &store, qint64 start, qint64 end)
{
    const TRowPos first = store.LocateOffset(start);
    orv::THitLine hit;
    hit.Line = 1;
    qint64 lineStart = 0, rowStart = 0;
    for (int row = 0; row < first.Row; ++row) {
        rowStart += store.RowLength(row);
        if (store.RowEndsInCR(row)) {
            ++hit.Line;
            lineStart = rowStart;
        }
    }
    const int lastRow = std::max(first.Row, store.LocateOffset(std::max(start, end)).Row);
    qint64 textEnd = store.RowStartOffset(lastRow) + store.RowLength(lastRow) - (store.RowEndsInCR(lastRow) ? 1 : 0);
    textEnd = std::min<qint64>(textEnd, first.Start + MaxRowLength);
    hit.ColumnA = int(start - lineStart + 1);
    hit.ColumnB = int(end - lineStart + 1);
    hit.Text = store.Text(first.Start, std::max(first.Start, textEnd));
    hit.Text.replace(u'\r', u'\n');
    return hit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    std::size_t at = 1;
    QString pattern;
    while (at < size && at < 9 && data[at] != 0)
        pattern += QChar(char16_t(data[at++]));
    if (at < size && data[at] == 0)
        ++at;
    QByteArray bytes(reinterpret_cast<const char *>(data + at), qsizetype(size - at));

    TSyntaxEditorCore core;
    TTextFileIO io(core);
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        io.LoadFromStream(buffer);
    }
    TStoredText stored;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const TTextFormat format = ReadStoredText(buffer, stored);
    check(format.Encoding == io.Encoding && format.Bom == io.Bom);
    check(stored.View() == core.Store().Text());

    const bool regExp = flags & 1, matchCase = flags & 2, wholeWords = flags & 4;
    TREParser compiles;
    if (pattern.isEmpty() || (regExp && !compiles.Compile(pattern)))
        return 0;
    orv::TStoredTextSearch search(pattern, regExp, matchCase && !regExp, wholeWords && !regExp);
    if (!regExp) {
        // The bytes searched as they are give the decoded text's hits; and a
        // file whose bytes hold no ASCII pattern has no hit in any 8-bit reading.
        const QString name = QStringLiteral("f");
        const std::atomic<bool> never = false;
        const orv::TFileHits decoded = orv::FindHits(search, stored.View(), name, false, never);
        const qsizetype utf8 = StoredUtf8Start(bytes.constData(), bytes.size());
        if (search.SearchesUtf8() && utf8 >= 0) {
            const orv::TFileHits inBytes =
                orv::FindHitsInUtf8(search, bytes.constData() + utf8, bytes.size() - utf8, name, false, never);
            check(inBytes.Lines == decoded.Lines && inBytes.LineNumbers == decoded.LineNumbers);
        }
        const qsizetype start = StoredUtf8Start(bytes.constData(), bytes.size(), false);
        if (search.AsciiPattern() && start >= 0
            && search.NextInUtf8(bytes.constData() + start, bytes.size() - start, 0) < 0)
            check(decoded.Lines.isEmpty());
    }
    orv::TStoredHitLocator locator(stored.View());
    TSearchCache cache;
    TREParser parser;
    qint64 from = 0;
    for (int hits = 0; hits < 64; ++hits) {
        orv::TStoredMatch flat, rows;
        bool inFlat = false, inRows = false;
        try {
            inFlat = search.Next(stored.View(), from, flat);
        } catch (const ERegExprError &) {
            return 0;
        }
        try {
            inRows = nextInRows(core, pattern, regExp, matchCase && !regExp, wholeWords && !regExp, from, cache, parser,
                                rows);
        } catch (const ERegExprError &) {
            return 0;
        }
        check(inFlat == inRows);
        if (!inFlat)
            break;
        check(flat.Start == rows.Start && flat.End == rows.End);
        const orv::THitLine a = locator.Locate(flat.Start, flat.End);
        const orv::THitLine b = hitInRows(core.Store(), rows.Start, rows.End);
        check(a.Line == b.Line && a.ColumnA == b.ColumnA && a.ColumnB == b.ColumnB && a.Text == b.Text);
        from = flat.Start + 1;
    }
    return 0;
}
