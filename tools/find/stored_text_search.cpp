#include "tools/find/stored_text_search.h"

#include "editor/text/edit_streams.h"
#include "editor/text/text_file_io.h"
#include "editor/text/text_loader.h"
#include "editor/text/text_routines.h"
#include "editor/text/text_store.h"

#include <QFile>

#include <algorithm>

namespace orv {

namespace {

// The longest row the store keeps; a hit's text is cut there.
constexpr qint64 RowCap = MaxRowLength;

// A text buffer larger than this goes after its file, so that one huge file
// does not hold its memory for the rest of the run.
constexpr qsizetype KeptTextChars = qsizetype(16) << 20;

// The next CR in text from `from` on, before `limit`; -1 for none.
qint64 nextLineEnd(QStringView text, qint64 from, qint64 limit)
{
    const qint64 at = text.first(std::min<qint64>(limit, text.size())).indexOf(QChar(CR), from);
    return at;
}

} // namespace

TStoredTextSearch::TStoredTextSearch(const QString &findWhat, bool regExp, bool matchCase, bool wholeWords)
    : FFindWhat(findWhat), FRegExp(regExp), FMatchCase(!regExp && matchCase), FWholeWords(!regExp && wholeWords)
{
}

bool TStoredTextSearch::Next(QStringView text, qint64 from, TStoredMatch &match)
{
    const qint64 length = text.size();
    if (length == 0 || FFindWhat.isEmpty() || from >= length)
        return false;
    TFastMemoryStream stream(text);
    stream.SetCharPos(from);
    if (FRegExp) {
        if (!FParser.Compile(FFindWhat))
            throw ERegExprError(FParser.ErrorCode(), TREParser::ErrorText(FParser.ErrorCode()));
        if (!FParser.Execute(stream, true))
            return false;
        match.Start = FParser.GetPosition(0);
        match.End = std::max(match.Start, FParser.GetPosition(FParser.MatchCount()));
        return true;
    }
    const qint64 found =
        FindPlainText(FWords, stream, length - 1, FCache, FWholeWords, FMatchCase, false, from, FFindWhat);
    if (found >= length)
        return false;
    match.Start = found;
    match.End = found + FFindWhat.size();
    return true;
}

THitLine TStoredHitLocator::Locate(qint64 start, qint64 end)
{
    if (start < FCounted) {
        FCounted = 0;
        FLine = 1;
        FLineStart = 0;
    }
    // The end of a text whose last line end is its last character lies in the
    // last row, as the rows hold it: that line end starts no line of its own.
    const qint64 counted = start == FText.size() && start > 0 && FText[start - 1] == QChar(CR) ? start - 1 : start;
    for (qint64 cr = nextLineEnd(FText, FCounted, counted); cr >= 0; cr = nextLineEnd(FText, cr + 1, counted)) {
        ++FLine;
        FLineStart = cr + 1;
    }
    FCounted = counted;
    const qint64 rowStart = FLineStart + (start - FLineStart) / RowCap * RowCap;

    // The row holding the match's end; at the end of the text, the last row.
    const qint64 last = std::min(std::max(start, end), FText.size() - 1);
    qint64 lastLineStart = FLineStart;
    for (qint64 cr = nextLineEnd(FText, start, last); cr >= 0; cr = nextLineEnd(FText, cr + 1, last))
        lastLineStart = cr + 1;
    const qint64 lastRowStart = lastLineStart + (last - lastLineStart) / RowCap * RowCap;
    const qint64 lastRowLimit = std::min(lastRowStart + RowCap, FText.size());
    const qint64 lineEnd = nextLineEnd(FText, lastRowStart, lastRowLimit);
    qint64 textEnd = lineEnd >= 0 ? lineEnd : lastRowLimit;
    textEnd = std::min(textEnd, rowStart + RowCap);

    THitLine hit;
    hit.ColumnA = int(start - FLineStart + 1);
    hit.ColumnB = int(end - FLineStart + 1);
    hit.Line = FLine;
    hit.Text = FText.sliced(rowStart, std::max<qint64>(0, textEnd - rowStart)).toString();
    hit.Text.replace(QChar(CR), QChar(LF));
    return hit;
}

QString HitLineText(const THitLine &hit, const QString &fileName)
{
    const QString a = QString::number(hit.ColumnA), b = QString::number(hit.ColumnB),
                  line = QString::number(hit.Line);
    QString text;
    text.reserve(a.size() + b.size() + fileName.size() + line.size() + hit.Text.size() + 6);
    text.append(a).append(u',').append(b).append(u'~').append(fileName).append(u'(').append(line);
    text.append(QStringLiteral("): ")).append(hit.Text);
    return text;
}

TFileHits FindHits(TStoredTextSearch &search, QStringView text, const QString &fileName, bool firstOnly,
                   const std::atomic<bool> &cancelled)
{
    TFileHits hits;
    TStoredHitLocator locator(text);
    TStoredMatch match;
    try {
        for (qint64 from = 0; !cancelled.load(std::memory_order_relaxed) && search.Next(text, from, match);
             from = match.Start + 1) {
            const THitLine hit = locator.Locate(match.Start, match.End);
            hits.Lines << HitLineText(hit, fileName);
            hits.LineNumbers.push_back(hit.Line);
            if (firstOnly)
                break;
        }
    } catch (const ERegExprError &error) {
        hits.Error = error.Message();
    }
    return hits;
}

TFileHits FindHitsInFile(const QString &fileName, const QString &findWhat, bool regExp, bool matchCase,
                         bool wholeWords, bool firstOnly, const std::atomic<bool> &cancelled)
{
    // One buffer a thread, so that file after file reuses its memory.
    thread_local TStoredText text;
    if (cancelled.load(std::memory_order_relaxed))
        return {};
    try {
        QFile file;
        OpenForLoading(file, fileName);
        ReadStoredText(file, text);
    } catch (const ESyntaxEditor &) {
        TFileHits failed;
        failed.Read = false;
        return failed;
    }
    TStoredTextSearch search(findWhat, regExp, matchCase, wholeWords);
    TFileHits hits = FindHits(search, text.View(), fileName, firstOnly, cancelled);
    if (text.Capacity() > KeptTextChars)
        text.Release();
    return hits;
}

} // namespace orv
