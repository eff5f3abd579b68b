// One to-do item and the texts it lives in: the comment read back into an item,
// the comments found in a document's text, and the spans and lines a changed
// item replaces in a document or in a project's to-do file. No window here.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace orv {

struct TTodoItem;

inline constexpr qint32 kTodoTrackData = 90;

struct Item {
    bool Done = false;
    QString Text;
    quint16 Priority = 0; // 0: none, else 1 to 9
    // Comment items: the document's name; file items: the project's name.
    QString Origin;
    QString Owner;
    QString Category;
    // The data-90 track at the comment in its open document's editor; -1: none.
    int Track = -1;
    bool FromTdo = false;
    // The comment or line as found or last written: the key it is found again by.
    QString Raw;
    // The comment's offset in the scanned text; -1 for file items.
    qint64 Position = -1;
};

// The comment this item is written as.
QString TodoCommentOf(const Item &item);
TTodoItem TodoFields(const Item &item);

// The item a comment or to-do file line holds, or none when it cannot be read.
// text is the whole comment, kept as Raw.
std::optional<Item> ParseTodoComment(const QString &text, bool fromFile, int track, qint64 position,
                                     const QString &origin);

struct TTodoHit {
    qsizetype Position = 0;
    QString Raw;
};
// The to-do comments of a text whose line ends are single characters (CR or LF):
// every "<!-- TODO " (any case) whose "-->" follows on the same line, then every
// "<!-- DONE " alike, each at the offset of its "<".
std::vector<TTodoHit> ScanTodoComments(QStringView text);
// Whether a text may hold a to-do comment at all; cheaper than the scan.
bool MayHoldTodoComments(QStringView text);

// The first offset at or after from where pattern occurs, A to Z folded; -1 for none.
qsizetype FindNoCase(QStringView text, QStringView pattern, qsizetype from);

// Without the blanks and control characters at both ends, as lines and fields are read.
QString TrimBlanks(QStringView text);

// The lines of a to-do file, blank ones kept; a last line end gives no empty line.
QStringList SplitTdoLines(QStringView text);
// The lines with one item's line replaced by newText: the first line whose trimmed
// text equals raw (A to Z folded) is replaced, or removed for an empty newText; an
// empty raw appends newText. None when raw matches no line.
std::optional<QStringList> ReplaceTdoLine(const QStringList &lines, const QString &raw, const QString &newText);

// Where an open document's comment is rewritten: the span must start at the
// track's offset, read raw there (A to Z folded) and end with "-->".
bool CommentAt(QStringView text, qsizetype trackStart, const QString &raw);

// Reads a to-do file's lines through the platform codec; a missing file has none.
// False, with the reason, when it exists but cannot be read.
bool ReadTdoFile(const QString &fileName, QStringList &lines, QString &error);
// Writes the lines in UTF-8, each ended by CR LF, atomically; the reason on failure.
bool WriteTdoFile(const QString &fileName, const QStringList &lines, QString &error);

} // namespace orv
