// The undo log: a stack of entries with a cursor, so that undone entries stay
// for redo until a new change is recorded; groups of changes; the history walk.
#pragma once

#include "editor/text/syntax_editor_error.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <new>
#include <utility>
#include <vector>

inline const char *const SBadTransactionLogEntry = "Bad transaction log entry"; // 4199
inline const char *const SBadUndoStackState = "Bad do/undo stack state";    // 4200
inline const char *const SStackUnderflow = "Stack underflow";               // 4201

// A stack of items in push order with a cursor on the newest item in effect.
// Nodes are positions counted from the bottom (0); -1 is none.
template <class T>
class TStack {
public:
    using TNode = qsizetype;
    static constexpr TNode None = -1;

    TStack() = default;
    TStack(const TStack &) = delete;
    TStack &operator=(const TStack &) = delete;
    virtual ~TStack()
    {
        while (!FItems.empty()) {
            FreeItem(FItems.back());
            FItems.pop_back();
        }
    }

    // Discards the undone items above the cursor, then puts item on top.
    void Push(T item)
    {
        if (FCursor != Top()) {
            const TNode first = FCursor + 1;
            while (Top() >= first) {
                FreeItem(FItems.back());
                FItems.pop_back();
            }
            Discarded(first);
        }
        FItems.push_back(std::move(item));
        FCursor = Top();
    }

    // Room for extra more items at once, still growing by at least doubling so
    // that many small reservations stay cheap. The undone items above the
    // cursor go with the next push: they need no room.
    void Reserve(qsizetype extra)
    {
        const size_t needed = size_t(Depth()) + size_t(std::max<qsizetype>(extra, 0));
        if (needed > FItems.capacity())
            FItems.reserve(std::max(needed, 2 * FItems.capacity()));
    }

    // Removes the top item and hands it back without freeing it.
    T Pop()
    {
        if (FItems.empty())
            throw ESyntaxEditor(QString::fromLatin1(SStackUnderflow));
        T item = std::move(FItems.back());
        FItems.pop_back();
        if (FCursor > Top())
            FCursor = Top();
        Discarded(Top() + 1);
        return item;
    }

    // The cursor item; the cursor moves one down.
    T StepBack()
    {
        if (FCursor == None)
            throw ESyntaxEditor(QString::fromLatin1(SStackUnderflow));
        return FItems[size_t(FCursor--)];
    }

    // The cursor moves one up (to the bottom from none); its item.
    T StepForward()
    {
        if (FItems.empty() || FCursor == Top())
            throw ESyntaxEditor(QString::fromLatin1(SStackUnderflow));
        return FItems[size_t(++FCursor)];
    }

    bool CanRedo() const { return FCursor != Top(); }
    bool Empty() const { return FItems.empty(); }
    qsizetype Size() const { return qsizetype(FItems.size()); }
    TNode Bottom() const { return FItems.empty() ? None : 0; }
    TNode Cursor() const { return FCursor; }
    TNode Top() const { return qsizetype(FItems.size()) - 1; }
    // The number of items from the bottom up to and including the cursor.
    qsizetype Depth() const { return FCursor + 1; }
    const T &Item(TNode node) const { return FItems[size_t(node)]; }

    // Called for each item the stack discards or still holds when destroyed.
    std::function<void(T &)> OnFreeItem;

protected:
    void FreeItem(T &item)
    {
        if (OnFreeItem)
            OnFreeItem(item);
    }
    // Nodes from first up were removed.
    virtual void Discarded(TNode first) { Q_UNUSED(first); }

    std::vector<T> FItems;
    TNode FCursor = None;
};

enum TUndoEntryKind : qint32 { ukSelection = 0, ukText = 1, ukMarker = 5 };
// Marker values: a change, the begin and the end of a group.
enum TUndoMarker : qint32 { umChange = 0, umGroupBegin = 2, umGroupEnd = 3 };
// P2 of a change marker; group identifiers are 13 and up.
constexpr qint32 ucTextChange = 1;
constexpr qint32 ucFirstGroupId = 13;

// Undo group identifiers.
enum : int {
    ugDrop = 13,
    ugTyping = 14,
    ugDelete = 15,
    ugPaste = 16,
    ugCut = 17,
    ugTemplate = 18,
    ugIndent = 19,
    ugUnindent = 20,
    ugDeletePrevWord = 21,
    ugDeleteNextWord = 22,
    ugReplace = 23,
    ugInsertText = 24,
    ugProgram = 34,
};

// History walk operations and results.
enum : int {
    uhRewind = 1,
    uhPeekBack = 4,
    uhPeekForward = 8,
    uhStepBack = 16,
    uhStepForward = 32,
    uhMerge = 0x1000000,
    uhRewound = 8000,
    uhBadOperation = 8001,
    uhNoGroup = 8002,
};

// One entry: a selection {P2 anchor, P3 caret}, a text, or a marker {Value, P2}.
// A text entry's text stands where the others keep P2 and P3, which it has no
// use for: a replace-all records six entries a change, and each is read by
// its kind.
struct TUndoEntry {
    qint32 Value = 0;
    qint32 Kind = ukSelection;
    union {
        struct {
            qint64 P2;
            qint64 P3;
        };
        QString Text; // a text entry's text, counted by its length; empty for none
    };

    TUndoEntry() : P2(0), P3(0) {}
    TUndoEntry(const TUndoEntry &other) : Value(other.Value), Kind(other.Kind)
    {
        if (Kind == ukText)
            new (&Text) QString(other.Text);
        else
            P2 = other.P2, P3 = other.P3;
    }
    TUndoEntry(TUndoEntry &&other) noexcept : Value(other.Value), Kind(other.Kind)
    {
        if (Kind == ukText)
            new (&Text) QString(std::move(other.Text));
        else
            P2 = other.P2, P3 = other.P3;
    }
    TUndoEntry &operator=(const TUndoEntry &other)
    {
        if (this != &other) {
            TUndoEntry copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    TUndoEntry &operator=(TUndoEntry &&other) noexcept
    {
        if (this != &other) {
            this->~TUndoEntry();
            new (this) TUndoEntry(std::move(other));
        }
        return *this;
    }
    ~TUndoEntry()
    {
        if (Kind == ukText)
            Text.~QString();
    }

    static TUndoEntry Selection(qint64 anchor, qint64 caret) { return TUndoEntry(0, ukSelection, anchor, caret); }
    static TUndoEntry TextOf(const QString &text)
    {
        TUndoEntry entry;
        entry.Kind = ukText;
        new (&entry.Text) QString(text);
        return entry;
    }
    static TUndoEntry Marker(qint32 value, qint64 code) { return TUndoEntry(value, ukMarker, code, 0); }

    bool IsMarker() const { return Kind == ukMarker; }
    bool IsGroupMarker(qint32 value) const
    {
        return Kind == ukMarker && Value == value && P2 >= ucFirstGroupId;
    }

private:
    TUndoEntry(qint32 value, qint32 kind, qint64 p2, qint64 p3) : Value(value), Kind(kind), P2(p2), P3(p3) {}
};
static_assert(sizeof(TUndoEntry) == 32);

class TUndoStack : public TStack<TUndoEntry> {
public:
    bool GroupOpen = false;
    int GroupId = 0;
    TNode WalkPos = None;
    bool WalkAtEnd = false;

    // Empties the log: every entry freed, the open group closed, the walk reset.
    void Clear();

    // The six entries of one change, oldest first.
    void PushChange(qint64 anchorBefore, qint64 caretBefore, const QString &oldText,
                    const QString &newText, qint64 anchorAfter, qint64 caretAfter);
    // A group begin (umGroupBegin) or end (umGroupEnd) run: marker, selection, marker.
    void PushGroupRun(qint32 value, int id, qint64 anchor, qint64 caret);

    // The history walk over whole groups; see the operation and result codes.
    // Steps put the node of the group's end marker into id, peeks its group id.
    int HistoryStep(int operation, int &id);

protected:
    void Discarded(TNode first) override;

private:
    TNode FindBack(TNode from, qint32 value) const;
    TNode FindForward(TNode from, qint32 value) const;
    bool SameSelection(TNode a, TNode b) const;
    int StepBackOverGroup(bool merge, int &id);
    int StepForwardOverGroup(bool merge, int &id);
};
