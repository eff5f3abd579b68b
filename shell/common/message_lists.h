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

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;
class TCustomSyntaxEditor;

namespace orv {

class TDocumentHost;
class TEditorEntry;
class TGrep;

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
    QStringList SearchResults, LinkCheckResults, ValidateResults, EsiMessages, PerlMessages;
    // Set whenever a line is added; the tools that report "No messages" clear it.
    bool MarkersChanged = false;
    // A list's lines changed, so its view can recount: at once for a removal,
    // once per turn of the event loop for lines added.
    std::function<void(int kind)> OnListChanged;

    // The list of that kind; null for any other number.
    QStringList *GetMessageList(int kind);
    // The kind of one of our lists, else 0.
    int KindOf(const QStringList *list) const;
    // Appends the line to the kind's list and sets MarkersChanged; nothing for a kind without a list.
    // The view hears of it on the next turn of the event loop, so a run of lines costs one refresh.
    void AddMarker(const QString &line, int kind);
    // The same for a batch of lines, in order.
    void AddMarkers(const QStringList &lines, int kind);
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
bool ParseMessageLine(const QString &text, int &line, QString &filePart, TGrep *grep = nullptr);

// The line as the lower tab draws it.
struct TMessageLineParts {
    QString Location; // up to and including the first "): "; on tab 5 without its first name and "|"
    QString Message;  // the rest
    // The hit of a search line, within Message; length 0 for none and on alarm lines.
    int BoldStart = 0;
    int BoldLength = 0;
    bool Alarm = false;
};
TMessageLineParts SplitMessageLine(const QString &line, int kind);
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
bool RemoveMessagesOf(TMessageLists &lists, const QString &fileName, QStringList &list);
// The same on the kind's list, or on all five for kind 0, and deletes the marks
// those lines laid in the open documents, so the next run lays fresh ones.
bool RemoveMessages(TDocumentHost &host, const QString &fileName, int kind);
// Deletes every mark of the kind from every open document, then empties its list.
void ClearMessages(TDocumentHost &host, int kind);
// The jump from a line of tab kind to its place: activates (opening if needed)
// the file, selects the hit (or puts the caret at the line) through the first of
// the marks 2 to 6 for that line, and focuses the editor. False when the line
// names no place or the place was not found.
bool JumpToMessageLine(TDocumentHost &host, const QString &line, int kind);

} // namespace orv
