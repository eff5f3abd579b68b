#include "tools/find/stored_text_search.h"

#include "editor/text/edit_streams.h"
#include "editor/text/text_routines.h"
#include "editor/text/text_store.h"

#include <algorithm>

namespace orv {

namespace {

// The longest row the store keeps; a hit's text is cut there.
constexpr qint64 RowCap = MaxRowLength;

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
    for (qint64 cr = nextLineEnd(FText, FCounted, start); cr >= 0; cr = nextLineEnd(FText, cr + 1, start)) {
        ++FLine;
        FLineStart = cr + 1;
    }
    FCounted = start;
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

} // namespace orv
