// The message lists of the lower tab row (search hits, link check, validation,
// ESI and Perl messages), their line format, and the named line marks that let a
// line find its place in an open document after edits.
//
// A line is head "~" text. The head is "a,b" for a search hit (characters a to
// b-1 of the message are the hit) and a digit otherwise. The text may begin with
// a location, file "(" line "): ", where an ESI line may name two files joined by
// "|" (the compiled document, then the file shown). A message holding " * " is an alarm.
#pragma once

#include "platform/win_colors.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

class QTimer;
class TCustomSyntaxEditor;

namespace orv {

class TDocumentHost;
class TEditorEntry;
class TGrep;

// One list's lines, held compactly so that its memory follows the number of
// lines rather than their length: each file name once, a row's text once for
// the hits in a row in turn, Latin-1 bytes where the text holds only such
// characters. A line comes back as the same UTF-16 units it went in as.
//
// With ReadBack set, a search hit's long text is kept as its first
// ExcerptLength characters only, what the list shows of it, so that the memory
// follows the number of hits alone; the whole line is read back when asked for.
class TMessageList {
public:
    static constexpr int ExcerptLength = 200;
    // The text of the hit at columns a to b of a file's line (from 1), as the
    // search wrote it; null when it cannot be had.
    using TReadBack = std::function<QString(const QString &fileName, int line, int columnA, int columnB)>;
    TReadBack ReadBack;

    TMessageList() = default;
    TMessageList(std::initializer_list<QString> lines);
    TMessageList(const QStringList &lines); // NOLINT: lists of lines convert both ways
    TMessageList &operator=(const QStringList &lines);
    TMessageList &operator=(std::initializer_list<QString> lines) { return *this = QStringList(lines); }
    // A copy keeps each line's file name as it was written for it.
    TMessageList(const TMessageList &other) { appendAll(other); }
    TMessageList &operator=(const TMessageList &other)
    {
        if (this != &other) {
            clear();
            appendAll(other);
        }
        return *this;
    }
    TMessageList(TMessageList &&) noexcept = default;
    TMessageList &operator=(TMessageList &&) noexcept = default;

    qsizetype size() const { return qsizetype(FLines.size()); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return FLines.empty(); }
    QString at(qsizetype i) const;
    QString operator[](qsizetype i) const { return at(i); }
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    // The line as held: at(i), with the text of a long hit cut to its excerpt.
    // Its head and location are the line's own. With maxLength, only its first
    // maxLength characters, so a row's drawing copies no more than it shows.
    QString storedAt(qsizetype i, qsizetype maxLength = -1) const;
    // The line holds an excerpt of its text.
    bool isCut(qsizetype i) const { return FLines[size_t(i)].FullLength >= 0; }
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }

    void append(const QString &line);
    void append(const QStringList &lines);
    // A line written for a file: when its text (after the head) begins with that
    // name, the name ends there, whatever "(n): " it holds.
    void append(const QString &line, const QString &fileName);
    void append(const QStringList &lines, const QString &fileName);
    // The length of the file name the line's text begins with, as it was
    // written for it; -1 for a line added without one.
    qsizetype fileNameLength(qsizetype i) const;
    TMessageList &operator<<(const QString &line)
    {
        append(line);
        return *this;
    }
    void removeAt(qsizetype i);
    QString takeAt(qsizetype i);
    // Removes the lines the test takes, in one pass; gives them back in order.
    // The test and the lines given back are the lines as held (storedAt).
    QStringList takeIf(const std::function<bool(const QString &line)> &take);
    void clear();

    QStringList toStringList() const;
    operator QStringList() const { return toStringList(); } // NOLINT
    bool contains(const QString &line) const;
    template <typename Separator>
    QString join(const Separator &separator) const
    {
        return toStringList().join(separator);
    }
    template <typename Part>
    QStringList filter(const Part &part) const
    {
        return toStringList().filter(part);
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        const_iterator(const TMessageList *list, qsizetype i) : FList(list), FIndex(i) {}
        QString operator*() const { return FList->at(FIndex); }
        const_iterator &operator++()
        {
            ++FIndex;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return FIndex == other.FIndex; }
        bool operator!=(const const_iterator &other) const { return FIndex != other.FIndex; }

    private:
        const TMessageList *FList;
        qsizetype FIndex;
    };
    using iterator = const_iterator;
    using value_type = QString;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const TMessageList &a, const TMessageList &b) { return a.toStringList() == b.toStringList(); }
    friend bool operator==(const TMessageList &a, const QStringList &b);

private:
    // Characters in the pool: Length units at Pos of chunk Chunk, a byte each unless Wide.
    struct TPiece {
        qint32 Chunk = 0;
        qint32 Pos = 0;
        qint32 Length = 0;
        bool Wide = false;
    };
    struct TLine {
        TPiece Head, Rest; // up to and including the "~"; after the file name
        qint32 File = -1;  // into FFiles, -1 for none
        // The length of the message a cut Rest holds the start of; -1 when whole.
        qint32 FullLength = -1;
        // File is the name the line was written for, not one read from its text.
        bool Named = false;
    };
    void appendLine(const QString &line, const QString *fileName);
    void appendAll(const TMessageList &other);
    TPiece store(QStringView text);
    void appendTo(QChar *out, const TPiece &piece) const;
    qint32 fileIndex(QStringView name);

    // In blocks: growing never copies the lines nor needs room for twice them.
    std::deque<TLine> FLines;
    // Fixed chunks, so that growing never copies what is held nor needs twice its room.
    std::vector<std::unique_ptr<char[]>> FChunks;
    qint32 FChunkUsed = 0, FChunkRoom = 0;
    QStringList FFiles;
    QHash<QString, qint32> FFileIndex;
    // The rest of the line added last, so that the next hit in the same row shares it.
    QString FLastRest;
    TPiece FLastRestPiece;
    qint32 FLastFullLength = -1;
};

// Message kinds: also the index of the lower tab showing the list.
enum : int { mkSearchResults = 2, mkLinkCheckResults = 3, mkValidateResults = 4, mkEsiMessages = 5, mkPerlMessages = 6 };

class TMessageLists {
public:
    // grep: the main window's pattern component, which finds the lines' locations.
    explicit TMessageLists(TGrep *grep = nullptr);
    ~TMessageLists();
    TMessageLists(const TMessageLists &) = delete;
    TMessageLists &operator=(const TMessageLists &) = delete;

    TGrep *Grep = nullptr;
    TMessageList SearchResults, LinkCheckResults, ValidateResults, EsiMessages, PerlMessages;
    // Set whenever a line is added; the tools that report "No messages" clear it.
    bool MarkersChanged = false;
    // A list's lines changed, so its view can recount: at once for a removal,
    // once per turn of the event loop for lines added.
    std::function<void(int kind)> OnListChanged;

    // The list of that kind; null for any other number.
    TMessageList *GetMessageList(int kind);
    // The kind of one of our lists, else 0.
    int KindOf(const TMessageList *list) const;
    // Appends the line to the kind's list and sets MarkersChanged; nothing for a kind without a list.
    // The view hears of it on the next turn of the event loop, so a run of lines costs one refresh.
    // fileName: the file the line was written for (TMessageList::append), when known.
    void AddMarker(const QString &line, int kind, const QString &fileName = QString());
    // The same for a batch of lines, in order.
    void AddMarkers(const QStringList &lines, int kind, const QString &fileName = QString());
    // Tells the view now; a refresh the kind's added lines were waiting for is then not needed.
    void ListChanged(int kind);
    // Tells the views of every kind with lines added since they last heard.
    void FlushChanges();

private:
    void refreshLater(int kind);

    unsigned FPendingKinds = 0; // bit per kind
    std::unique_ptr<QTimer> FRefresh;
};

// Everything after the first "~" (the whole line when it holds none).
QString MessageText(const QString &line);
// Everything before the first "~".
QString MessageHead(const QString &line);

// Finds the first "(" digits-or-minus "):" in text with grep (a component of its
// own when null). filePart is everything before it, so a whole line keeps its
// head there; line is the number, -1 when it holds a "-" or does not convert.
// False, outputs untouched, when there is no location.
// With nameEnd (the end of the file name in text, TMessageList::fileNameLength
// plus what precedes the text) the location is only looked for right there.
bool ParseMessageLine(const QString &text, int &line, QString &filePart, TGrep *grep = nullptr,
                      qsizetype nameEnd = -1);

// The line as the lower tab draws it.
struct TMessageLineParts {
    QString Location; // up to and including the first "): "; on tab 5 without its first name and "|"
    QString Message;  // the rest
    // The hit of a search line, within Message; length 0 for none and on alarm lines.
    int BoldStart = 0;
    int BoldLength = 0;
    bool Alarm = false;
};
// nameLength: the length of the file name the text begins with, where known
// (TMessageList::fileNameLength); the location is then looked for after it.
TMessageLineParts SplitMessageLine(const QString &line, int kind, qsizetype nameLength = -1);
// The location's colour on each tab: navy, blue, maroon, teal; the text colour on tab 6.
TColor LocationColor(int kind);

// The mark a kind's line at a document line lays: kind digit + "linemark" + line.
QString LineMarkName(int kind, int line);
// The offset where the document line (from 1; 0 and below: the first) begins,
// found by counting line ends, so long lines split into several rows and word
// wrap do not matter. A line past the end gives the last line's start.
qint64 LineStartOffset(TCustomSyntaxEditor &editor, int line);
// Lays kind's mark for the line unless a mark of that name exists already.
void SetLineMarker(int kind, TCustomSyntaxEditor &editor, int line);
// SetLineMarker for each line, in the order given, with one walk over the rows
// for all of them: a checker's thousands of lines for one page.
void SetLineMarkers(int kind, TCustomSyntaxEditor &editor, const std::vector<int> &lines);
// Lays a Perl mark at the line when the file is open.
void MarkErrorLine(TDocumentHost &host, int line, const QString &fileName);

// True when text (a line without its head) belongs to the file: it begins with
// exactly the name followed by "(", ":" or "|". An empty name takes every line.
bool MessageBelongsTo(const QString &text, const QString &fileName);
// Lays the marks of the kind's lines that point into the document. A two-name
// line counts for the file it shows (its second name), where the jump looks.
void RestoreLineMarkers(TMessageLists &lists, TEditorEntry &entry, int kind);
// Deletes the lines of the file (every line for an empty name) from one list;
// true when any went.
bool RemoveMessagesOf(TMessageLists &lists, const QString &fileName, TMessageList &list);
// The same on the kind's list, or on all five for kind 0, and deletes the marks
// those lines laid in the open documents, so the next run lays fresh ones.
bool RemoveMessages(TDocumentHost &host, const QString &fileName, int kind);
// Deletes every mark of the kind from every open document, then empties its list.
void ClearMessages(TDocumentHost &host, int kind);
// The jump from a line of tab kind to its place: activates (opening if needed)
// the file, selects the hit (or puts the caret at the line) through the first of
// the marks 2 to 6 for that line, and focuses the editor. False when the line
// names no place or the place was not found.
// nameLength as for SplitMessageLine.
bool JumpToMessageLine(TDocumentHost &host, const QString &line, int kind, qsizetype nameLength = -1);

} // namespace orv
