/*
 * Checks how a list of marks, each with a start, a length and a data value, stays sorted and
 * follows edits of the text. The shift tests build a one-mark list per table case, apply a single
 * insert or delete and compare the whole mark, data included.
 */
#include "editor/text/line_marks.h"

#include <gtest/gtest.h>

namespace {

TLineMarks MarksOf(std::initializer_list<TLineMark> marks)
{
    TLineMarks m;
    for (const TLineMark &x : marks)
        m.AddMark(x.Start, x.Length, x.Data);
    return m;
}

} // namespace

TEST(LineMarks, AddKeepsStartOrderNewBeforeEqual)
{
    TLineMarks m;
    // Starts added as 5, 1, 5 must read back with data 2, 3, 1, since the later mark at 5 goes
    // before the earlier one.
    m.AddMark(5, 2, 1);
    m.AddMark(1, 1, 2);
    m.AddMark(5, 3, 3);
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m[0].Data, 2);
    EXPECT_EQ(m[1].Data, 3);
    EXPECT_EQ(m[2].Data, 1);
}

TEST(LineMarks, ShiftForInsert)
{
    struct Case {
        const char *name;
        qint32 pos, count;
        TLineMark before, after;
    };
    // The mark covers 4 to 9. Two characters inserted at 5 lengthen it to 8, at 1 they move it to
    // 6, and exactly at 4 they neither move nor lengthen it.
    const Case cases[] = {
        {"after the mark", 10, 2, {4, 6, 0}, {4, 6, 0}},
        {"inside after first letter", 5, 2, {4, 6, 0}, {4, 8, 0}},
        {"at its first letter", 4, 2, {4, 6, 0}, {4, 6, 0}},
        {"before it", 1, 2, {4, 6, 0}, {6, 6, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLineMarks m = MarksOf({c.before});
        m.ShiftForInsert(c.pos, c.count);
        ASSERT_EQ(m.Count(), 1);
        EXPECT_EQ(m[0], c.after);
    }
}

TEST(LineMarks, ShiftForDeleteKeepsWhatIsLeftOfTheText)
{
    struct Case {
        const char *name;
        qint32 pos, count;
        TLineMark before;
        bool kept;
        TLineMark after;
    };
    // A mark at 2 of length 4 covers 2 to 5. Deleting 1 to 3 leaves two of its characters, which
    // move to 1. A delete that begins exactly at the mark's start drops it, even when only one
    // character goes.
    const Case cases[] = {
        {"ends before", 8, 2, {2, 4, 0}, true, {2, 4, 0}},
        {"ends right at the range", 6, 2, {2, 4, 0}, true, {2, 4, 0}},
        {"contains the range", 3, 2, {2, 4, 0}, true, {2, 2, 0}},
        {"starts at the range", 2, 1, {2, 4, 0}, false, {}},
        {"after the range", 0, 2, {4, 3, 7}, true, {2, 3, 7}},
        {"last characters deleted", 4, 5, {2, 4, 0}, true, {2, 2, 0}},
        {"starts inside, ends after", 1, 3, {2, 4, 0}, true, {1, 2, 0}},
        {"wholly inside", 1, 8, {2, 4, 0}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLineMarks m = MarksOf({c.before});
        m.ShiftForDelete(c.pos, c.count);
        ASSERT_EQ(m.Count(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(m[0], c.after);
        }
    }
}

TEST(LineMarks, FindAndRemove)
{
    TLineMarks m = MarksOf({{2, 3, 0}, {8, 2, 0}});
    qint32 s = -1, l = -1;
    // The asked range 3 to 4 lies within the mark, and the call gives back the mark's own start
    // and length.
    EXPECT_TRUE(m.FindMark(3, 2, s, l));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(l, 3);
    EXPECT_FALSE(m.FindMark(3, 3, s, l)); // runs past the mark's end
    EXPECT_FALSE(m.FindMark(6, 1, s, l));
    m.RemoveMarksAt(5); // a mark ending right before the position counts
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m[0].Start, 8);
}
