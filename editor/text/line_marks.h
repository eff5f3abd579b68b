// Marked character ranges within one row (spelling marks): kept in start order,
// shifted with the row's text.
#pragma once

#include <QtGlobal>

#include <vector>

struct TLineMark {
    qint32 Start = 0;
    qint32 Length = 0;
    qint32 Data = 0;
    qint32 End() const { return Start + Length; }
    bool operator==(const TLineMark &) const = default;
};

class TLineMarks {
public:
    // Inserts in start order, before marks with an equal start; returns its index.
    int AddMark(qint32 start, qint32 length, qint32 data);
    // True when one mark covers position .. position + count: the first mark that
    // ends at or after position must start at or before it and reach the end.
    bool FindMark(qint32 position, qint32 count, qint32 &start, qint32 &length) const;
    // Removes every mark with start <= position <= end.
    void RemoveMarksAt(qint32 position);

    // count characters inserted at position: marks that end at or before it stay,
    // a mark it lies strictly inside grows, marks after it move; a mark starting
    // exactly there stays where it is.
    void ShiftForInsert(qint32 position, qint32 count);
    // count characters deleted at position. A mark starting at the position goes;
    // a mark around the range shrinks; marks after it move back. A mark cut at one
    // end keeps what is left of its text, and one wholly inside the range goes.
    void ShiftForDelete(qint32 position, qint32 count);
    // Moves every mark by delta (negative: towards the row's start).
    void Offset(qint32 delta);
    // Appends other's marks, which must all start at or after ours.
    void Append(const TLineMarks &other);

    bool Empty() const { return FMarks.empty(); }
    int Count() const { return int(FMarks.size()); }
    const TLineMark &operator[](int index) const { return FMarks[size_t(index)]; }
    const std::vector<TLineMark> &Marks() const { return FMarks; }
    size_t MemoryBytes() const { return sizeof(*this) + FMarks.capacity() * sizeof(TLineMark); }

private:
    std::vector<TLineMark> FMarks;
};
