// Every match in a text in the stored form (each line end one CR), found as the
// editor's silent forward search finds them, and the hit line find in files
// writes for each: no editor control is needed, so a closed file is searched
// without loading it into one.
#pragma once

#include "editor/search/plain_text_search.h"
#include "editor/search/regexp_engine.h"
#include "editor/text/edit_core_hooks.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <vector>

namespace orv {

struct TStoredMatch {
    qint64 Start = 0;
    qint64 End = 0;
};

// One pattern, searched in one text after another with the editor's own
// engines: the plain search with a control's default word tests, or the
// regular-expression engine.
class TStoredTextSearch {
public:
    TStoredTextSearch(const QString &findWhat, bool regExp, bool matchCase, bool wholeWords);

    // The first match starting at or after from; false when there is none, as
    // for an empty text or pattern and from at or past the end. Raises
    // ERegExprError for a pattern or a match the engine cannot take.
    bool Next(QStringView text, qint64 from, TStoredMatch &match);

private:
    QString FFindWhat;
    bool FRegExp, FMatchCase, FWholeWords;
    TSearchCache FCache;
    TREParser FParser;
    TEditCoreHooks FWords;
};

// The hit line of a match from start to end: columns counted from the start of
// the match's first line, that line's number, and the text of the rows from the
// one holding the match start to the one holding its end, joined by LF and cut
// at the row cap. Rows are those a load cuts: at each CR, and every
// MaxRowLength characters of a longer line.
struct THitLine {
    int ColumnA = 0, ColumnB = 0, Line = 0;
    QString Text;
};

// Walks forward through one text, so that many hits cost one pass over it.
class TStoredHitLocator {
public:
    explicit TStoredHitLocator(QStringView text) : FText(text) {}
    THitLine Locate(qint64 start, qint64 end);

private:
    QStringView FText;
    // Line ends before this offset are counted.
    qint64 FCounted = 0;
    int FLine = 1;
    qint64 FLineStart = 0;
};

// The line a hit writes: columns, "~", the file name, "(", the line number, "): ", the text.
QString HitLineText(const THitLine &hit, const QString &fileName);

// What one text holds for a run: its hit lines, written for a file name, with
// the line number of each.
struct TFileHits {
    // False when the file could not be read.
    bool Read = true;
    // The engine's message when it could not go on in this text.
    QString Error;
    QStringList Lines;
    std::vector<int> LineNumbers;
};

// The hits of text, from one character after each match start on; with
// firstOnly the first alone. Stops early, with what it has, when cancelled is set.
TFileHits FindHits(TStoredTextSearch &search, QStringView text, const QString &fileName, bool firstOnly,
                   const std::atomic<bool> &cancelled);

// Reads a closed file as a load does and finds its hits; touches nothing but the
// file and its own state, so it may run on a worker thread.
TFileHits FindHitsInFile(const QString &fileName, const QString &findWhat, bool regExp, bool matchCase,
                         bool wholeWords, bool firstOnly, const std::atomic<bool> &cancelled);

} // namespace orv
