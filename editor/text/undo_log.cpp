#include "editor/text/undo_log.h"

void TUndoStack::Clear()
{
    while (!FItems.empty()) {
        FreeItem(FItems.back());
        FItems.pop_back();
    }
    FCursor = None;
    GroupOpen = false;
    GroupId = 0;
    WalkPos = None;
    WalkAtEnd = false;
}

void TUndoStack::Discarded(TNode first)
{
    // A walk position among the discarded entries would name entries that a later
    // push reuses: put it back on the newest entry that is left.
    if (WalkPos != None && WalkPos >= first) {
        WalkPos = first - 1;
        WalkAtEnd = false;
    }
}

void TUndoStack::PushChange(qint64 anchorBefore, qint64 caretBefore, const QString &oldText,
                            const QString &newText, qint64 anchorAfter, qint64 caretAfter)
{
    Push(TUndoEntry::Marker(umChange, ucTextChange));
    Push(TUndoEntry::Selection(anchorBefore, caretBefore));
    Push(TUndoEntry::TextOf(oldText));
    Push(TUndoEntry::TextOf(newText));
    Push(TUndoEntry::Selection(anchorAfter, caretAfter));
    Push(TUndoEntry::Marker(umChange, ucTextChange));
}

void TUndoStack::PushGroupRun(qint32 value, int id, qint64 anchor, qint64 caret)
{
    Push(TUndoEntry::Marker(value, id));
    Push(TUndoEntry::Selection(anchor, caret));
    Push(TUndoEntry::Marker(value, id));
}

TUndoStack::TNode TUndoStack::FindBack(TNode from, qint32 value) const
{
    for (TNode n = std::min(from, Top()); n >= 0; --n)
        if (Item(n).IsGroupMarker(value))
            return n;
    return None;
}

TUndoStack::TNode TUndoStack::FindForward(TNode from, qint32 value) const
{
    for (TNode n = std::max<TNode>(from, 0); n <= Top(); ++n)
        if (Item(n).IsGroupMarker(value))
            return n;
    return None;
}

bool TUndoStack::SameSelection(TNode a, TNode b) const
{
    if (a < 0 || b < 0 || a > Top() || b > Top())
        return false;
    const TUndoEntry &x = Item(a);
    const TUndoEntry &y = Item(b);
    return x.Kind == ukSelection && y.Kind == ukSelection && x.P2 == y.P2 && x.P3 == y.P3;
}

int TUndoStack::HistoryStep(int operation, int &id)
{
    const bool merge = operation & uhMerge;
    switch (operation & ~uhMerge) {
    case uhRewind:
        WalkPos = FCursor;
        WalkAtEnd = Empty();
        return uhRewound;
    case uhPeekBack: {
        const TNode end = FindBack(WalkPos, umGroupEnd);
        if (end == None)
            return 0;
        id = int(Item(end).P2);
        return 1;
    }
    case uhPeekForward: {
        if (WalkAtEnd || Empty() || WalkPos == Top())
            return 0;
        const TNode begin = FindForward(WalkPos == None ? 0 : WalkPos, umGroupBegin);
        if (begin == None)
            return 0;
        id = int(Item(begin).P2);
        return 1;
    }
    case uhStepBack:
        return StepBackOverGroup(merge, id);
    case uhStepForward:
        return StepForwardOverGroup(merge, id);
    default:
        return uhBadOperation;
    }
}

int TUndoStack::StepBackOverGroup(bool merge, int &id)
{
    TNode end = FindBack(WalkPos, umGroupEnd);
    if (end == None) {
        WalkPos = None;
        return uhNoGroup;
    }
    const int result = int(Item(end).P2);
    for (;;) {
        id = int(end);
        // Back to the begin run's later marker, then to its earlier one, then one
        // further: the entry before the group.
        TNode begin = FindBack(end - 1, umGroupBegin);
        if (begin != None)
            begin = FindBack(begin - 1, umGroupBegin);
        WalkPos = begin == None || begin == 0 ? None : begin - 1;
        if (!merge || begin == None)
            break;
        // A group of the same id just before, ending with the selection this one
        // began with, is one step together with it (a run of typing).
        const TNode before = FindBack(WalkPos, umGroupEnd);
        if (before == None || Item(before).P2 != result || !SameSelection(before - 1, begin + 1))
            break;
        end = before;
    }
    return result;
}

int TUndoStack::StepForwardOverGroup(bool merge, int &id)
{
    // Once the walk has passed the newest entry there is nothing ahead of it; it
    // does not start over from the oldest.
    if (Empty() || WalkPos == Top() || WalkAtEnd)
        return uhNoGroup;
    TNode begin = FindForward(WalkPos == None ? 0 : WalkPos, umGroupBegin);
    if (begin == None)
        return uhNoGroup;
    const int result = int(Item(begin).P2);
    for (;;) {
        TNode end = FindForward(begin + 1, umGroupEnd);
        if (end != None)
            end = FindForward(end + 1, umGroupEnd);
        if (end == None) {
            WalkPos = None;
            WalkAtEnd = true;
            break;
        }
        id = int(end);
        WalkPos = end + 1 > Top() ? None : end + 1;
        WalkAtEnd = WalkPos == None;
        if (!merge || WalkAtEnd)
            break;
        const TNode next = FindForward(WalkPos, umGroupBegin);
        if (next == None || Item(next).P2 != result || !SameSelection(next + 1, end - 1))
            break;
        begin = next;
    }
    return result;
}
