/*
 * Keeps the marks of a row in one vector ordered by start and adjusts them as characters come and
 * go. The lookups rely on that order, and the shifts for inserted and deleted text preserve it.
 */
#include "editor/text/line_marks.h"

#include <algorithm>

int TLineMarks::AddMark(qint32 start, qint32 length, qint32 data)
{
    auto at = std::lower_bound(FMarks.begin(), FMarks.end(), start,
                               [](const TLineMark &m, qint32 s) { return m.Start < s; });
    at = FMarks.insert(at, TLineMark{start, length, data});
    return int(at - FMarks.begin());
}

bool TLineMarks::FindMark(qint32 position, qint32 count, qint32 &start, qint32 &length) const
{
    for (const TLineMark &m : FMarks) {
        if (m.End() < position)
            continue;
        if (m.Start <= position && m.End() >= position + count) {
            start = m.Start;
            length = m.Length;
            return true;
        }
        return false;
    }
    return false;
}

void TLineMarks::RemoveMarksAt(qint32 position)
{
    std::erase_if(FMarks, [position](const TLineMark &m) {
        return m.Start <= position && position <= m.End();
    });
}

void TLineMarks::ShiftForInsert(qint32 position, qint32 count)
{
    for (TLineMark &m : FMarks) {
        // For a mark from 4 to 7, inserting 2 characters at 2 moves its start to 6, and inserting
        // them at 5 makes it 5 long.
        if (m.Start > position)
            m.Start += count;
        else if (m.Start < position && position < m.End())
            m.Length += count;
    }
}

void TLineMarks::ShiftForDelete(qint32 position, qint32 count)
{
    const qint32 end = position + count;
    std::vector<TLineMark> kept;
    kept.reserve(FMarks.size());
    for (TLineMark m : FMarks) {
        if (m.Start == position && count > 0)
            continue;
        if (m.Start < position) {
            if (m.End() > end)
                m.Length -= count;
            else if (m.End() > position)
                m.Length = position - m.Start;
        } else if (m.Start >= end) {
            m.Start -= count;
        } else {
            // Starts inside the range: keep the text after it, if any.
            if (m.End() <= end)
                continue;
            // A mark from 4 to 10 with 2 to 5 deleted keeps 5 characters and now starts at 2,
            // where the text after the range has moved.
            m.Length = m.End() - end;
            m.Start = position;
        }
        kept.push_back(m);
    }
    FMarks = std::move(kept);
}

void TLineMarks::Offset(qint32 delta)
{
    for (TLineMark &m : FMarks)
        m.Start += delta;
}

void TLineMarks::Append(const TLineMarks &other)
{
    // Nothing is sorted here, so marks out of order would mislead AddMark's binary search and
    // FindMark's early stop.
    FMarks.insert(FMarks.end(), other.FMarks.begin(), other.FMarks.end());
}
