// How the lower tab row draws one message line: the line cut into runs of text,
// each with its colour and weight, and the painter that puts them in a row.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QPainter;
class QRect;

namespace orv {

struct TMessageRun {
    QString Text;
    QColor Color; // invalid: the row's own text colour (normal or selected)
    bool Bold = false;
};

// A line longer than this shows its start and a mark that it was cut: no
// list row is that wide, and measuring a line costs its length.
inline constexpr qsizetype kMessageShownLength = 4096;
// What MessageRuns needs of a line to give the runs of the whole line: its start
// and one character that tells it goes on.
inline constexpr qsizetype kMessageRunsLength = kMessageShownLength + 1;

// The runs of a line on tab kind: the location in its tab's colour, then the
// message, its hit (head a,b) bold, or all of it red on an alarm line. A selected
// row keeps the selection's text colour, and its hit stays bold.
// nameLength: the length of the file name the line was written for, where known
// (TMessageList::fileNameLength).
QList<TMessageRun> MessageRuns(const QString &line, int kind, bool selected, qsizetype nameLength = -1);

// Draws the runs from 2 pixels right of the rect's left edge, shifted left by
// shift, with the painter's font and pen for runs without a colour of their own.
void PaintMessageRuns(QPainter &painter, const QRect &rect, const QList<TMessageRun> &runs, int shift);

} // namespace orv
