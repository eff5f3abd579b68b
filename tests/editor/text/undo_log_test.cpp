#include "editor/text/undo_log.h"

#include <gtest/gtest.h>

namespace {

// Records a group of one change, as typing one character records it.
void TypeGroup(TUndoStack &log, int id, qint64 at, const QString &text)
{
    log.PushGroupRun(umGroupBegin, id, at, at);
    log.PushChange(at, at, QString(), text, at + text.size(), at + text.size());
    log.PushGroupRun(umGroupEnd, id, at + text.size(), at + text.size());
}

constexpr int kGroupEntries = 12; // begin run 3, change 6, end run 3

} // namespace

TEST(UndoStack, PushPopAndSteps)
{
    TStack<int> stack;
    int freed = 0;
    stack.OnFreeItem = [&](int &) { ++freed; };
    EXPECT_THROW(stack.Pop(), ESyntaxEditor);
    EXPECT_THROW(stack.StepBack(), ESyntaxEditor);
    EXPECT_THROW(stack.StepForward(), ESyntaxEditor);
    for (int i = 1; i <= 4; ++i)
        stack.Push(i);
    EXPECT_EQ(stack.Depth(), 4);
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_THROW(stack.StepForward(), ESyntaxEditor);
    EXPECT_EQ(stack.StepBack(), 4);
    EXPECT_EQ(stack.StepBack(), 3);
    EXPECT_EQ(stack.Depth(), 2);
    EXPECT_TRUE(stack.CanRedo());
    EXPECT_EQ(stack.StepForward(), 3);
    EXPECT_EQ(stack.Depth(), 3);
    // A push drops the undone entries above the cursor, freeing each.
    stack.Push(9);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(stack.Size(), 4);
    EXPECT_EQ(stack.Item(stack.Top()), 9);
    EXPECT_FALSE(stack.CanRedo());
    // Everything undone, then a push: the new entry is the only one.
    while (stack.Depth() > 0)
        stack.StepBack();
    EXPECT_EQ(stack.Cursor(), stack.None);
    EXPECT_EQ(stack.StepForward(), 1); // from none to the bottom
    stack.StepBack();
    stack.Push(7);
    EXPECT_EQ(freed, 5);
    EXPECT_EQ(stack.Size(), 1);
    EXPECT_EQ(stack.Depth(), 1);
    EXPECT_EQ(stack.Pop(), 7); // not freed
    EXPECT_EQ(freed, 5);
    EXPECT_EQ(stack.Depth(), 0);
    try {
        stack.Pop();
        FAIL();
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), "Stack underflow");
    }
}

TEST(UndoStack, DestroyFreesWhatIsLeft)
{
    int freed = 0;
    {
        TStack<int> stack;
        stack.OnFreeItem = [&](int &) { ++freed; };
        stack.Push(1);
        stack.Push(2);
        stack.StepBack();
    }
    EXPECT_EQ(freed, 2);
}

TEST(UndoStack, ChangeAndGroupRuns)
{
    TUndoStack log;
    log.PushChange(1, 3, "old", QString::fromLatin1("n\0w", 3), 4, 4);
    ASSERT_EQ(log.Size(), 6);
    const TUndoEntry &m1 = log.Item(0);
    EXPECT_EQ(m1.Kind, ukMarker);
    EXPECT_EQ(m1.Value, umChange);
    EXPECT_EQ(m1.P2, ucTextChange);
    EXPECT_EQ(log.Item(1).Kind, ukSelection);
    EXPECT_EQ(log.Item(1).P2, 1);
    EXPECT_EQ(log.Item(1).P3, 3);
    EXPECT_EQ(log.Item(2).Kind, ukText);
    EXPECT_EQ(log.Item(2).Text, "old");
    EXPECT_EQ(log.Item(3).Text.size(), 3); // a NUL does not cut the text
    EXPECT_EQ(log.Item(4).P2, 4);
    EXPECT_EQ(log.Item(5).Value, umChange);

    log.PushGroupRun(umGroupBegin, ugTyping, 5, 6);
    ASSERT_EQ(log.Size(), 9);
    EXPECT_TRUE(log.Item(6).IsGroupMarker(umGroupBegin));
    EXPECT_EQ(log.Item(6).P2, ugTyping);
    EXPECT_EQ(log.Item(7).P3, 6);
    EXPECT_TRUE(log.Item(8).IsGroupMarker(umGroupBegin));
    EXPECT_EQ(log.Depth(), 9);
}

TEST(UndoStack, HistoryResultCodes)
{
    TUndoStack log;
    int id = -1;
    EXPECT_EQ(log.HistoryStep(uhRewind, id), uhRewound);
    EXPECT_TRUE(log.WalkAtEnd);
    EXPECT_EQ(log.HistoryStep(uhStepBack, id), uhNoGroup);
    EXPECT_EQ(log.HistoryStep(uhStepForward, id), uhNoGroup);
    EXPECT_EQ(log.HistoryStep(uhPeekBack, id), 0);
    EXPECT_EQ(log.HistoryStep(uhPeekForward, id), 0);
    EXPECT_EQ(log.HistoryStep(2, id), uhBadOperation);
    EXPECT_EQ(log.HistoryStep(64 | uhMerge, id), uhBadOperation);
    EXPECT_EQ(id, -1);
}

// Typing a and then b: two groups of 14; stepping back with merging covers both,
// since the selection at the end of the first equals the one at the begin of the
// second; without merging only the second.
TEST(UndoStack, HistoryStepsMergeRunsOfTyping)
{
    TUndoStack log;
    TypeGroup(log, ugTyping, 0, "a");
    TypeGroup(log, ugTyping, 1, "b");
    int id = 0;
    ASSERT_EQ(log.HistoryStep(uhRewind, id), uhRewound);
    EXPECT_FALSE(log.WalkAtEnd);
    ASSERT_EQ(log.HistoryStep(uhPeekBack, id), 1);
    EXPECT_EQ(id, ugTyping);

    EXPECT_EQ(log.HistoryStep(uhStepBack, id), ugTyping);
    EXPECT_EQ(id, 2 * kGroupEntries - 1); // the second group's end marker
    EXPECT_EQ(log.WalkPos, kGroupEntries - 1);

    log.HistoryStep(uhRewind, id);
    EXPECT_EQ(log.HistoryStep(uhStepBack | uhMerge, id), ugTyping);
    EXPECT_EQ(id, kGroupEntries - 1); // the first group's end marker
    EXPECT_EQ(log.WalkPos, log.None);
    EXPECT_EQ(log.HistoryStep(uhStepBack, id), uhNoGroup);

    // Undo both (as the walk found), then step forward with merging: both again.
    while (log.Depth() > 0)
        log.StepBack();
    log.HistoryStep(uhRewind, id);
    ASSERT_EQ(log.HistoryStep(uhPeekForward, id), 1);
    EXPECT_EQ(id, ugTyping);
    EXPECT_EQ(log.HistoryStep(uhStepForward | uhMerge, id), ugTyping);
    EXPECT_EQ(id, 2 * kGroupEntries - 1);
    EXPECT_TRUE(log.WalkAtEnd);
    EXPECT_EQ(log.HistoryStep(uhPeekForward, id), 0);
    // Past the newest entry the walk does not start over from the oldest.
    EXPECT_EQ(log.HistoryStep(uhStepForward, id), uhNoGroup);

    log.HistoryStep(uhRewind, id);
    EXPECT_EQ(log.HistoryStep(uhStepForward, id), ugTyping);
    EXPECT_EQ(id, kGroupEntries - 1);
    EXPECT_FALSE(log.WalkAtEnd);
    EXPECT_EQ(log.WalkPos, kGroupEntries);
}

TEST(UndoStack, HistoryStepsDoNotMergeOtherGroups)
{
    struct Case {
        const char *name;
        int secondId;
        qint64 secondAt; // where the second group begins; 1 continues the first
        int expectedEnd;
    };
    const Case cases[] = {
        {"same id, selections meet", ugTyping, 1, kGroupEntries - 1},
        {"same id, caret moved between", ugTyping, 5, 2 * kGroupEntries - 1},
        {"other id", ugDelete, 1, 2 * kGroupEntries - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUndoStack log;
        TypeGroup(log, ugTyping, 0, "a");
        TypeGroup(log, c.secondId, c.secondAt, "b");
        int id = 0;
        log.HistoryStep(uhRewind, id);
        EXPECT_EQ(log.HistoryStep(uhStepBack | uhMerge, id), c.secondId);
        EXPECT_EQ(id, c.expectedEnd);
    }
}

TEST(UndoStack, EmptyingResetsTheGroupAndTheWalk)
{
    TUndoStack log;
    int freed = 0;
    log.OnFreeItem = [&](TUndoEntry &) { ++freed; };
    TypeGroup(log, ugTyping, 0, "a");
    log.GroupOpen = true;
    log.GroupId = ugInsertText;
    int id = 0;
    log.HistoryStep(uhRewind, id);
    log.Clear();
    EXPECT_EQ(freed, kGroupEntries);
    EXPECT_EQ(log.Depth(), 0);
    EXPECT_TRUE(log.Empty());
    EXPECT_FALSE(log.GroupOpen);
    EXPECT_EQ(log.GroupId, 0);
    EXPECT_EQ(log.WalkPos, log.None);
    // New entries after the emptying are walked from scratch.
    TypeGroup(log, ugTyping, 0, "x");
    EXPECT_EQ(log.HistoryStep(uhStepForward, id), ugTyping);
    EXPECT_EQ(id, kGroupEntries - 1);
}

TEST(UndoStack, PushOverUndoneEntriesLeavesNoStaleWalkPosition)
{
    TUndoStack log;
    TypeGroup(log, ugTyping, 0, "a");
    TypeGroup(log, ugTyping, 1, "b");
    int id = 0;
    log.HistoryStep(uhRewind, id); // WalkPos on the second group's end
    for (int i = 0; i < kGroupEntries; ++i)
        log.StepBack(); // the second group undone
    TypeGroup(log, ugDelete, 1, "c"); // discards it
    EXPECT_EQ(log.Size(), 2 * kGroupEntries);
    EXPECT_EQ(log.WalkPos, kGroupEntries - 1); // back on the newest entry left
    EXPECT_FALSE(log.WalkAtEnd);
    EXPECT_EQ(log.HistoryStep(uhStepBack, id), ugTyping);
    EXPECT_EQ(id, kGroupEntries - 1);
}
