// Word wrap: where a text line is cut into rows, and the rebuild of a run of
// lines in the text store. A line is every character up to and including its CR;
// it is kept as one row, or as a first row and continuation rows.
#pragma once

#include "editor/text/text_routines.h"
#include "editor/text/text_store.h"

#include <QStringView>

#include <functional>
#include <vector>

// A line this long or longer is cut into rows whether word wrap is on or not.
constexpr int LongLineLength = MaxRowLength + 1;

// Chunks of this many characters are measured at once.
constexpr int WrapMeasureChunk = 5;

// The word-break procedure: code 0 gives the length of a row whose text starts at
// lpch and of which ichCurrent characters fit, with cch characters left in the
// line; code 1 the end of the word at ichCurrent and the blanks after it; code 2
// whether the character at ichCurrent is a blank (1) or not (0).
using TWordBreakProc = std::function<int(const char16_t *lpch, int ichCurrent, int cch, int code)>;

// A character code of 32 or less, or 160.
constexpr bool IsWrapBlank(char16_t c)
{
    return c <= 32 || c == 160;
}

int DefaultWordBreak(const char16_t *lpch, int ichCurrent, int cch, int code);

// How lines are measured and cut.
struct TWrapLayout {
    // Rows stay narrower than this many pixels; below 1 it counts as 8.
    int WrapWidth = 8;
    bool WordWrap = false;
    // With this on, a line that starts with one of OverrideChars is not wrapped.
    bool WrapOverride = false;
    TCharSet OverrideChars;
    // Fixed pitch: CharWidth pixels per character, by arithmetic. Otherwise
    // Measure gives the pixel width of a run of characters.
    bool FixedPitch = true;
    int CharWidth = 7;
    std::function<int(QStringView run)> Measure;
    // The pixel advance of a blank; a TAB is as wide as the blanks it stands for.
    int BlankWidth = 7;
    // The display column at which the character after a TAB at `column` stands;
    // none: every 4 columns.
    std::function<int(int column)> NextTabStop;
    // None: DefaultWordBreak.
    TWordBreakProc WordBreak;
};

// Whether the line must be cut at all: word wrap on and the line not exempt, or
// the line at least LongLineLength characters long.
bool LineNeedsSplit(QStringView line, const TWrapLayout &layout);

// Whether the line is cut to the wrap width: word wrap on and the line not exempt.
bool LineWraps(QStringView line, const TWrapLayout &layout);

// The lengths of the rows the line is cut into; they add up to the line's length,
// none is 0 and none passes MaxRowLength. A line that does not wrap is cut at
// the row cap only.
void SplitLine(QStringView line, const TWrapLayout &layout, std::vector<int> &lengths);

// How many characters from the start of `text` fit in one row (at least 1, at
// most MaxRowLength and the text's length), before the word break.
int FittingLength(QStringView text, const TWrapLayout &layout);

// What a rebuild did.
struct TRewrapStats {
    int Lines = 0;      // lines looked at
    int RowsBefore = 0; // rows those lines had
    int RowsAfter = 0;  // rows they have now
    int RecutLines = 0; // lines whose rows changed
    int FirstRow = -1;  // the first row of the first line
    int EndRow = -1;    // the row after the last line
    bool ReachedLongest = false; // a new row is at least as long as the longest row was

    TRewrapStats &operator+=(const TRewrapStats &other);
};

// Rebuilds the rows of every line from the line holding row `from` (the first when
// negative) to the line holding row `to` (the last when negative or past the end).
// Each line's rows are joined and cut anew: the first row keeps the line's
// bookmark bits (those of its continuation rows included), every further row is a
// continuation; the rows keep the line's flags, get the repaint flag, and the TAB
// flag when they hold a TAB; style bytes follow their characters when every row
// of the line had them; marks go to the row holding them, and a mark that a new
// row boundary cuts is dropped, its row left awaiting a spelling check. A line
// whose rows come out as they were keeps them and is only marked for repainting.
TRewrapStats RewrapLines(TTextStore &store, int from, int to, const TWrapLayout &layout);
