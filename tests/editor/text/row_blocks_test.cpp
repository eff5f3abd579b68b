#include "editor/text/row_blocks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A plain model: one string per row, with the row's bookmark bits and a tag kept
// in its style bytes and marks, to see that they travel with the row.
struct TModelRow {
    QString Text;
    quint16 Bits = 0;
    int Tag = -1; // style byte value and mark data; -1: none
};

void CheckAgainst(const TRowBlocks &rows, const std::vector<TModelRow> &model)
{
    ASSERT_TRUE(rows.CheckConsistency());
    ASSERT_EQ(rows.RowCount(), int(model.size()));
    qint64 start = 0;
    for (size_t i = 0; i < model.size(); ++i) {
        const int r = int(i);
        ASSERT_EQ(rows.RowText(r), model[i].Text) << "row " << r;
        ASSERT_EQ(rows.RowStart(r), start);
        ASSERT_EQ(rows.Record(r).BookmarkBits, model[i].Bits);
        const quint8 *styles = rows.RowStyles(r);
        const TLineMarks *marks = rows.RowMarks(r);
        if (model[i].Tag < 0) {
            ASSERT_EQ(styles, nullptr);
            ASSERT_EQ(marks, nullptr);
        } else {
            ASSERT_NE(styles, nullptr);
            for (int k = 0; k < model[i].Text.size(); ++k)
                ASSERT_EQ(styles[k], quint8(model[i].Tag));
            ASSERT_NE(marks, nullptr);
            ASSERT_EQ((*marks)[0].Data, model[i].Tag);
        }
        start += model[i].Text.size();
    }
    ASSERT_EQ(rows.CharCount(), start);
}

} // namespace

TEST(RowBlocks, RandomReplacementsFollowAPlainModel)
{
    std::mt19937 rng(11);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    int nextTag = 0;
    for (int step = 0; step < 3000; ++step) {
        const int count = int(model.size());
        const int first = count ? int(rng() % (count + 1)) : 0;
        const int remove = first < count ? int(rng() % std::min(count - first + 1, step % 97 == 0 ? 4000 : 6)) : 0;
        const int add = step % 89 == 0 ? int(rng() % 900) : int(rng() % 5);
        std::vector<TModelRow> added;
        QString text;
        std::vector<TRowRecord> records;
        for (int k = 0; k < add; ++k) {
            TModelRow m;
            const int len = rng() % 8 == 0 ? 1500 + int(rng() % 548) : 1 + int(rng() % 60);
            m.Text = QString(len, QChar('a' + char(rng() % 26)));
            m.Bits = quint16(rng() % 2 ? bbContinuation : (rng() & bbBookmarkMask));
            text += m.Text;
            records.push_back({quint16(len), m.Bits, 0});
            added.push_back(m);
        }
        rows.ReplaceRows(first, remove, reinterpret_cast<const char16_t *>(text.utf16()),
                         records.data(), add);
        model.erase(model.begin() + first, model.begin() + first + remove);
        model.insert(model.begin() + first, added.begin(), added.end());
        // Give a few rows style bytes and a mark, and edit one row in place.
        if (!model.empty() && step % 3 == 0) {
            const int r = int(rng() % model.size());
            const int tag = nextTag++ % 200;
            std::vector<quint8> bytes(size_t(model[size_t(r)].Text.size()), quint8(tag));
            rows.SetRowStyles(r, bytes.data());
            auto marks = std::make_unique<TLineMarks>();
            marks->AddMark(0, 1, tag);
            rows.SetRowMarks(r, std::move(marks));
            model[size_t(r)].Tag = tag;
        }
        if (!model.empty() && step % 5 == 0) {
            const int r = int(rng() % model.size());
            QString &t = model[size_t(r)].Text;
            const int pos = int(rng() % t.size());
            const char16_t c = 'Z';
            if (t.size() > 1 && rng() % 2) {
                rows.SpliceRow(r, pos, 1, nullptr, 0);
                t.remove(pos, 1);
            } else {
                rows.SpliceRow(r, pos, 0, &c, 1);
                t.insert(pos, QChar(c));
            }
            rows.DropRowStyles(r);
            rows.SetRowMarks(r, nullptr);
            model[size_t(r)].Tag = -1;
        }
        if (step % 50 == 0 || step > 2950)
            CheckAgainst(rows, model);
        ASSERT_FALSE(HasFailure()) << "step " << step;
    }
    EXPECT_GT(rows.BlockCount(), 1);
}

TEST(RowBlocks, OffsetLookupMatchesAWalk)
{
    std::mt19937 rng(5);
    TRowBlocks rows;
    QString text;
    std::vector<TRowRecord> records;
    for (int i = 0; i < 20000; ++i) {
        const int len = 1 + int(rng() % 40);
        text += QString(len, QChar('x'));
        records.push_back({quint16(len), 0, 0});
    }
    rows.ReplaceRows(0, 0, reinterpret_cast<const char16_t *>(text.utf16()), records.data(),
                     int(records.size()));
    ASSERT_TRUE(rows.CheckConsistency());
    std::vector<qint64> starts;
    qint64 s = 0;
    for (const TRowRecord &r : records) {
        starts.push_back(s);
        s += r.Length;
    }
    for (int probe = 0; probe < 5000; ++probe) {
        // Random offsets, and runs of neighbouring ones that the remembered place serves.
        qint64 offset = probe % 2 ? qint64(rng() % (s + 1)) : std::min<qint64>(s, probe * 37);
        qint64 rowStart = -1;
        const int row = rows.RowAtOffset(offset, &rowStart);
        const int expected = offset >= s ? int(records.size()) - 1
                                         : int(std::upper_bound(starts.begin(), starts.end(), offset)
                                               - starts.begin()) - 1;
        ASSERT_EQ(row, expected) << offset;
        ASSERT_EQ(rowStart, starts[size_t(expected)]);
    }
    EXPECT_EQ(rows.Text(5, 9), "xxxx");
    EXPECT_EQ(rows.Text(s - 2, s + 10), "xx");
    EXPECT_EQ(rows.RowAtOffset(-3), 0);
}

TEST(RowBlocks, EmptyHasNoRows)
{
    TRowBlocks rows;
    qint64 start = 7;
    EXPECT_EQ(rows.RowAtOffset(0, &start), -1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(rows.Text(0, 10), "");
    EXPECT_EQ(rows.RowStart(0), 0);
}

TEST(RowBlocks, WalkerStepsThroughBlocksAndWritesStyles)
{
    // Rows of distinct text in several blocks; styles in one block only, and there
    // on every third row, so a styled block also holds rows without styles.
    TRowBlocks rows;
    QString text;
    std::vector<TRowRecord> records;
    for (int i = 0; i < 1500; ++i) {
        const QString row = QString::number(i) + QString(i % 7, QChar('a' + i % 26));
        text += row;
        records.push_back({quint16(row.size()), 0, quint16(i % 3 == 0 ? rfRescan : 0)});
    }
    auto put = [&rows](int at, const QString &t, const std::vector<TRowRecord> &r) {
        rows.ReplaceRows(at, 0, reinterpret_cast<const char16_t *>(t.utf16()), r.data(), int(r.size()));
    };
    put(0, text, records);
    for (int r = 0; r < 300; r += 3) {
        std::vector<quint8> bytes(size_t(rows.RowLength(r)), quint8(r % 251));
        rows.SetRowStyles(r, bytes.data());
    }
    // Grow a middle block past its limit so that it splits.
    const int before = rows.BlockCount();
    std::vector<TRowRecord> extra(400, TRowRecord{2, 0, 0});
    put(700, QString(800, QChar('z')), extra);
    ASSERT_GT(rows.BlockCount(), before);
    ASSERT_TRUE(rows.CheckConsistency());
    const int count = rows.RowCount();

    for (const int first : {0, 1, 383, 384, 699, 700, 1099, 1100, count - 1}) {
        TRowBlocks::TRowWalker walk = rows.WalkRows(first);
        int r = first;
        for (;;) {
            ASSERT_EQ(walk.Row(), r);
            ASSERT_EQ(walk.Text(), rows.RowText(r)) << "from " << first << " at " << r;
            ASSERT_EQ(walk.Flags(), rows.RowFlags(r));
            ASSERT_EQ(walk.Styles(), rows.RowStyles(r)) << "from " << first << " at " << r;
            if (!walk.Next())
                break;
            ++r;
        }
        ASSERT_EQ(r, count - 1) << "from " << first;
        ASSERT_EQ(walk.Row(), count - 1);
    }

    // Writing through the walker: every second row from 200 gets bytes and a flag,
    // in blocks with and without a style array.
    TRowBlocks::TRowWalker walk = rows.WalkRows(200);
    do {
        const int r = walk.Row();
        if (r % 2 == 0) {
            quint8 *bytes = walk.WritableStyles();
            std::fill_n(bytes, walk.Length(), quint8(r % 253));
            walk.MarkStyled();
            walk.SetFlags(quint16(walk.Flags() | rfRepaint));
        }
    } while (walk.Next());
    ASSERT_TRUE(rows.CheckConsistency());
    for (int r = 0; r < count; ++r) {
        const quint8 *bytes = rows.RowStyles(r);
        const bool written = r >= 200 && r % 2 == 0;
        const bool earlier = r < 300 && r % 3 == 0;
        ASSERT_EQ(bytes != nullptr, written || earlier) << r;
        ASSERT_EQ(bool(rows.RowFlags(r) & rfRepaint), written) << r;
        const quint8 expected = written ? quint8(r % 253) : quint8(r % 251);
        for (int k = 0; bytes && k < rows.RowLength(r); ++k)
            ASSERT_EQ(bytes[k], expected) << r;
    }
}

namespace {

// Rows of distinct characters, every other one with style bytes that differ per
// character, so that a byte moved to the wrong place shows.
void FillDistinct(TRowBlocks &rows, int count)
{
    QString text;
    std::vector<TRowRecord> records;
    for (int i = 0; i < count; ++i) {
        QString row;
        for (int k = 0; k < 20 + i % 37; ++k)
            row += QChar(char16_t(u'!' + (i * 31 + k) % 90));
        text += row;
        records.push_back({quint16(row.size()), 0, 0});
    }
    rows.ReplaceRows(0, 0, reinterpret_cast<const char16_t *>(text.utf16()), records.data(), count);
    for (int r = 0; r < count; r += 2) {
        std::vector<quint8> bytes(size_t(rows.RowLength(r)));
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = quint8((r * 7 + int(k)) % 251 + 1);
        rows.SetRowStyles(r, bytes.data());
    }
}

void ExpectSameRows(const TRowBlocks &made, const TRowBlocks &expected)
{
    ASSERT_TRUE(made.CheckConsistency());
    ASSERT_EQ(made.RowCount(), expected.RowCount());
    ASSERT_EQ(made.CharCount(), expected.CharCount());
    EXPECT_EQ(made.Text(0, made.CharCount()), expected.Text(0, expected.CharCount()));
    for (int r = 0; r < made.RowCount(); ++r) {
        ASSERT_EQ(made.RowLength(r), expected.RowLength(r)) << "row " << r;
        ASSERT_EQ(made.Record(r).EndState, expected.Record(r).EndState) << "row " << r;
        const quint8 *a = made.RowStyles(r);
        const quint8 *b = expected.RowStyles(r);
        ASSERT_EQ(a == nullptr, b == nullptr) << "row " << r;
        if (a) {
            ASSERT_TRUE(std::equal(a, a + made.RowLength(r), b)) << "row " << r;
        }
    }
}

} // namespace

// Many places of one block spliced in one pass leave what splicing each place on
// its own leaves: growing, shrinking, keeping the length, or a mix, past the
// arrays' room and past the block's size.
TEST(RowBlocks, SplicingManyPlacesLeavesWhatSplicingEachLeaves)
{
    struct TCase {
        const char *Name;
        int Remove;  // at each place
        int Insert;  // at each place; a mix alternates Remove and Insert
        int Every;   // a place on every this many rows of the block
        int PerRow;  // places in one row
        bool Mix = false;
    };
    const TCase cases[] = {
        {"longer", 3, 5, 2, 1},
        {"much longer", 2, 400, 3, 1},
        {"shorter", 6, 1, 2, 1},
        {"same length", 4, 4, 1, 2},
        {"inserts only", 0, 3, 1, 3},
        {"deletions only", 5, 0, 2, 2},
        {"a mix", 4, 1, 1, 2, true},
        {"one place", 1, 2, 1000, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TRowBlocks made;
        TRowBlocks expected;
        FillDistinct(made, 1500);
        FillDistinct(expected, 1500);
        // The block that holds row 500, from its first row to its last.
        const char16_t *chars = nullptr;
        qint64 blockStart = 0, blockLength = 0;
        ASSERT_TRUE(made.TextWindow(made.RowStart(500), chars, blockStart, blockLength));
        const int firstRow = made.RowAtOffset(blockStart);
        const int lastRow = made.RowAtOffset(blockStart + blockLength - 1);
        ASSERT_GT(lastRow - firstRow, 10);
        const QString insert = QString(std::max(c.Insert, c.Remove), QChar(u'#'));
        std::vector<TRowBlocks::TRowSplice> splices;
        for (int row = firstRow; row <= lastRow; row += c.Every) {
            const int length = made.RowLength(row);
            for (int k = 0; k < c.PerRow; ++k) {
                // The first place at the row's start, the next ones further on.
                const int pos = k * (length / c.PerRow);
                const bool other = c.Mix && (splices.size() % 2 == 1);
                const int remove = other ? c.Insert : c.Remove;
                const int count = other ? c.Remove : c.Insert;
                if (pos + remove > length || (k > 0 && pos < splices.back().Pos + splices.back().Remove))
                    continue;
                splices.push_back({row, pos, remove, reinterpret_cast<const char16_t *>(insert.utf16()), count});
            }
        }
        // Row by row from the last place, so that the places before keep their positions.
        for (auto s = splices.rbegin(); s != splices.rend(); ++s)
            expected.SpliceRow(s->Row, s->Pos, s->Remove, s->Insert, s->InsertCount);
        made.SpliceRows(splices.data(), int(splices.size()));
        ExpectSameRows(made, expected);
    }
}

// A row's record holds each field over its whole range, next to the others at
// theirs, and an end state past the numbers a record holds reads as unknown.
TEST(RowBlocks, RecordsHoldEachFieldOverItsRange)
{
    struct Case {
        const char *Name;
        int Length;
        quint16 Bits;
        quint16 Flags;
        quint16 EndState;
        quint16 ReadState;
    };
    const Case cases[] = {
        {"all low", 1, 0, 0, 0, 0},
        {"longest row", kRecordLengthLimit, 0xFFFF, rfPublicMask, kEndStateLimit, kEndStateLimit},
        {"bookmarks only", 7, bbBookmarkMask, 0, 1, 1},
        {"continuation and the bits past the strip", kRecordLengthLimit - 1, bbContinuation | 0xC000,
         rfRescan | rfHasTab, 2, 2},
        {"end state past the limit", 3, 0, rfRepaint, quint16(kEndStateLimit + 1), 0},
        {"end state at the top", 3, 0x0201, rfScanPending, 0xFFFF, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRowBlocks rows;
        const QString text = QString(c.Length, 'a') + QString(5, 'b');
        const TRowRecord records[] = {{quint16(c.Length), 0, 0}, {5, 0, 0}};
        rows.ReplaceRows(0, 0, reinterpret_cast<const char16_t *>(text.utf16()), records, 2);
        rows.SetRowBookmarkBits(0, c.Bits);
        rows.SetRowFlags(0, c.Flags);
        std::vector<quint8> bytes(size_t(c.Length), 9);
        rows.SetRowStyles(0, bytes.data());
        rows.SetRowMarks(0, [] {
            auto marks = std::make_unique<TLineMarks>();
            marks->AddMark(0, 1, 5);
            return marks;
        }());
        TRowBlocks::TRowWalker walk = rows.WalkRows(0);
        walk.SetEndState(c.EndState);
        EXPECT_EQ(rows.RowLength(0), c.Length);
        EXPECT_EQ(rows.Record(0).BookmarkBits, c.Bits);
        EXPECT_EQ(rows.RowFlags(0), c.Flags);
        EXPECT_EQ(walk.EndState(), c.ReadState);
        EXPECT_NE(rows.RowStyles(0), nullptr);
        EXPECT_NE(rows.RowMarks(0), nullptr);
        // The next row's record is untouched by this one's.
        EXPECT_EQ(rows.RowLength(1), 5);
        EXPECT_EQ(rows.Record(1).BookmarkBits, 0);
        EXPECT_EQ(rows.RowFlags(1), 0);
        EXPECT_EQ(rows.RowStyles(1), nullptr);
        EXPECT_TRUE(rows.CheckConsistency());
    }
}
