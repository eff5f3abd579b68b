// The lines of a closed file as the file elements take them, without holding the
// file: a first pass learns the encoding (UTF-16 included) and counts the lines,
// a second decodes only the lines a range asks for. The lines are those EsiTextLines gives for the
// file's text as a document would load it.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace orv {

// The lines a range takes and where they start.
struct TEsiLines {
    int Count = 0;
    // Line number (from 1) of Lines[0].
    int First = 1;
    QStringList Lines;
};

// The lines first..last (as EsiLineTaken reads them) of count: from and to, or from > to when none.
void EsiTakenRange(int count, int first, int last, int &from, int &to);

// The range's lines of a text already in memory.
TEsiLines EsiRangeOfText(const QString &text, int first, int last);

class TEsiFileLines {
public:
    // False when the file is not a regular file that can be read.
    bool Open(const QString &fileName);
    // The lines the range takes; false when the file could not be read again, or
    // when a line passes the cell limit (TooLongLine then names it).
    bool Read(int first, int last, TEsiLines &lines);
    // The line (from 1) the last Read refused as longer than MaxCellText; 0 if none.
    int TooLongLine() const { return FTooLongLine; }

private:
    char16_t unitAt(const char *data, qsizetype i) const;
    qsizetype unitsOf(const char *data, qsizetype size) const;
    QString decode(const QByteArray &bytes) const;

    QString FFileName;
    int FCount = 0;
    int FTooLongLine = 0;
    // Bytes per code unit: 2 for UTF-16, whose line ends are 16-bit units.
    qsizetype FUnit = 1;
    bool FBigEndian = false;
    bool FUtf8 = true;
    // Where the text starts: after a byte-order mark.
    qint64 FTextStart = 0;
    // The offset of line k * kCheckpointLines + 1, so a range starts reading near its first line.
    std::vector<qint64> FCheckpoints;
};

} // namespace orv
