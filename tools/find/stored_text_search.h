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
#include <optional>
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

    // Whether NextInUtf8 finds in the UTF-8 bytes of a text what Next finds in
    // the text: a plain pattern that UTF-8 holds, without line ends, which the
    // stored form changes. Letter case folds only A to Z, and every word
    // character is ASCII, so bytes compare as the characters do.
    bool SearchesUtf8() const { return !FUtf8.isEmpty(); }
    // The byte offset of the first match starting at or after the byte offset
    // from, or -1; from is at a character.
    qsizetype NextInUtf8(const char *bytes, qsizetype size, qsizetype from) const;
    // The characters of a match.
    qsizetype MatchLength() const { return FFindWhat.size(); }
    // Whether the pattern is ASCII, and so found at the same bytes whether they
    // are read as UTF-8 or as Windows-1252.
    bool AsciiPattern() const { return FAscii; }

private:
    QString FFindWhat;
    bool FRegExp, FMatchCase, FWholeWords;
    // The pattern in UTF-8, upper case without match case; empty when the bytes
    // cannot be searched.
    QByteArray FUtf8;
    bool FAscii = false;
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

// The hit lines of matches found in the bytes of a UTF-8 text: lines counted in
// the bytes, and only a line holding a match decoded, to be cut into rows as
// TStoredHitLocator cuts the stored form. A match lies within one line.
class TUtf8HitLocator {
public:
    TUtf8HitLocator(const char *bytes, qsizetype size) : FBytes(bytes), FSize(size) {}
    // A match from the byte offset start on, characters long; starts come in order.
    THitLine Locate(qsizetype start, qsizetype characters);

private:
    const char *FBytes;
    qsizetype FSize;
    // Line ends before this byte are counted.
    qsizetype FCounted = 0;
    int FLine = 1;
    qsizetype FLineStart = 0;
    // A CR was met: line ends are then counted one by one.
    bool FSawCR = false;
    // The line decoded last, in the stored form (its line end one CR), and a byte
    // of it with the characters before it.
    qsizetype FDecodedStart = -1;
    QString FLineText;
    qsizetype FColumnByte = 0, FColumnChars = 0;
    // Walks that line, so that many hits in a long line cost one pass over it.
    std::optional<TStoredHitLocator> FLineHits;
};

// The line a hit writes: columns, "~", the file name, "(", the line number, "): ", the text.
QString HitLineText(const THitLine &hit, const QString &fileName);

// The text a hit line shows for columns a to b of one line of a text in the
// stored form, with its line end (a CR) when it has one: what FindHits writes
// for that hit. Null when the line is shorter.
QString HitTextInLine(QStringView line, int columnA, int columnB);
// The same for a line of a closed file read again and decoded as a load decodes
// it; null when the file cannot be read or has no such column.
QString HitTextInFile(const QString &fileName, int line, int columnA, int columnB);

// What one text holds for a run: its hit lines, written for a file name, with
// the line number of each.
struct TFileHits {
    // False when the file could not be read.
    bool Read = true;
    // The engine's message when it could not go on in this text.
    QString Error;
    QStringList Lines;
    std::vector<int> LineNumbers;
    // Which file was read, as SameFileKey tells; empty for a text not read from a file.
    QString Key;
};

// The hits of text, from one character after each match start on; with
// firstOnly the first alone. Stops early, with what it has, when cancelled is set.
TFileHits FindHits(TStoredTextSearch &search, QStringView text, const QString &fileName, bool firstOnly,
                   const std::atomic<bool> &cancelled);

// FindHits over the UTF-8 bytes of a text (past its BOM), for a search that
// SearchesUtf8: the same hits, hit lines and line numbers.
TFileHits FindHitsInUtf8(const TStoredTextSearch &search, const char *bytes, qsizetype size,
                         const QString &fileName, bool firstOnly, const std::atomic<bool> &cancelled);

// Reads a closed file as a load does and finds its hits; touches nothing but the
// file and its own state, so it may run on a worker thread.
TFileHits FindHitsInFile(const QString &fileName, const QString &findWhat, bool regExp, bool matchCase,
                         bool wholeWords, bool firstOnly, const std::atomic<bool> &cancelled);

} // namespace orv
