#include "editor/text/text_store.h"

#include "editor/text/text_routines.h"
#include "editor/text/undo_log.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char16_t *Chars(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// Appends raw text the way a load does: normalised in pieces of at most 8192.
void Append(TTextStore &store, const QString &raw)
{
    qint64 at = store.CharCount();
    for (qsizetype pos = 0; pos < raw.size();) {
        const qsizetype len = NormalizedChunkLength(Chars(raw) + pos, raw.size() - pos, 8192);
        const QString piece = NormalizeText(QStringView(raw).mid(pos, len));
        store.PlacePiece(at, Chars(piece), piece.size());
        at += piece.size();
        pos += len;
    }
}

std::vector<int> RowLengths(const TTextStore &store)
{
    std::vector<int> lengths;
    for (int r = 0; r < store.RowCount(); ++r)
        lengths.push_back(store.RowLength(r));
    return lengths;
}

std::vector<bool> Continuations(const TTextStore &store)
{
    std::vector<bool> result;
    for (int r = 0; r < store.RowCount(); ++r)
        result.push_back(store.RowBookmarkBits(r) & bbContinuation);
    return result;
}

void Type(TTextStore &store, qint64 at, char16_t c)
{
    store.PlacePiece(at, &c, 1);
}

} // namespace

TEST(TextStore, OffsetsAndRowLookups)
{
    struct Case {
        const char *name;
        QString text;
        qint64 offset;
        TRowPos expected;
    };
    const Case cases[] = {
        {"empty text", "", 0, {-1, 0, 0}},
        {"after a final CR: the empty last line", "ab\r", 3, {0, 1, 0}},
        {"before the final CR", "ab\r", 2, {0, 0, 0}},
        {"end without a line end", "ab", 2, {0, 0, 0}},
        {"start of the second row", "abc\rde", 4, {1, 1, 4}},
        {"on the CR", "abc\rde", 3, {0, 0, 0}},
        {"end of the second row", "abc\rde", 6, {1, 1, 4}},
        {"past the end", "abc\rde", 99, {1, 1, 4}},
        {"before the start", "abc\rde", -5, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTextStore store;
        Append(store, c.text);
        const TRowPos p = store.LocateOffset(c.offset);
        EXPECT_EQ(p.Row, c.expected.Row);
        EXPECT_EQ(p.Index, c.expected.Index);
        EXPECT_EQ(p.Start, c.expected.Start);
    }
    TTextStore store;
    Append(store, "abc\rde");
    EXPECT_EQ(store.CharCount(), 6);
    EXPECT_EQ(store.RowCount(), 2);
    const TRowPos last = store.RowAt(5);
    EXPECT_EQ(last.Row, 1);
    EXPECT_EQ(last.Index, 1);
    EXPECT_EQ(last.Start, 4);
    EXPECT_EQ(store.RowAt(0).Start, 0);
    EXPECT_EQ(store.RowStartOffset(1), 4);
    EXPECT_EQ(store.RowStartOffset(-1), 0);
}

TEST(TextStore, LongLinesAreCutIntoContinuationRows)
{
    TTextStore store;
    Append(store, QString(5000, 'x'));
    EXPECT_EQ(RowLengths(store), (std::vector<int>{2047, 2047, 906}));
    EXPECT_EQ(Continuations(store), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(store.LongestRow(), 2047);

    // A piece of exactly one full row, with and without its line end.
    TTextStore exact;
    Append(exact, QString(2047, 'y') + "\r" + QString(2046, 'z') + "\r");
    EXPECT_EQ(RowLengths(exact), (std::vector<int>{2047, 1, 2047}));
    EXPECT_EQ(Continuations(exact), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(exact.CheckConsistency());
}

TEST(TextStore, JoiningTwoLinesBreaksTheRowAtTheCap)
{
    TTextStore store;
    Append(store, QString(1500, 'a') + "\r" + QString(1500, 'b') + "\rend");
    store.DeleteRange(1500, 1501);
    EXPECT_EQ(RowLengths(store), (std::vector<int>{2047, 954, 3}));
    EXPECT_EQ(Continuations(store), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(store.Text(), QString(1500, 'a') + QString(1500, 'b') + "\rend");
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(TextStore, TypingIntoAFullRowKeepsTheOverflowInOneRow)
{
    TTextStore store;
    QString model = QString(5000, 'x');
    Append(store, model);
    for (int i = 0; i < 10; ++i) {
        Type(store, 10 + i, 'T');
        model.insert(10 + i, 'T');
    }
    // The first key breaks the row after itself; the rest go in place at the
    // start of the row after it.
    EXPECT_EQ(RowLengths(store), (std::vector<int>{11, 2046, 2047, 906}));
    EXPECT_EQ(Continuations(store), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(store.Text(), model);
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(TextStore, RowFlagsAfterEdits)
{
    TTextStore store;
    Append(store, "abc\rd\te\rf\rg\rh\ri\rj\r");
    for (int r = 0; r < store.RowCount(); ++r)
        store.SetRowFlags(r, 0);

    // One character inside a row goes in place: flags added, style bytes dropped.
    store.SetRowFlags(0, rfScanPending);
    const quint8 styles[4] = {1, 2, 3, 4};
    store.SetRowStyles(0, styles);
    TStoreEdit edit = store.PlacePiece(1, u"q", 1);
    EXPECT_TRUE(edit.InPlace);
    EXPECT_EQ(edit.FirstRow, 0);
    EXPECT_EQ(store.RowFlags(0), rfScanPending | rfRepaint | rfRescan | rfSpellPending);
    EXPECT_EQ(store.RowStyles(0), nullptr);
    store.PlacePiece(1, u"\t", 1);
    EXPECT_TRUE(store.RowFlags(0) & rfHasTab);

    // A piece cuts new rows with flags 11 (and TAB), and the rescan flag reaches
    // visibleRows + 2 rows from the first new one.
    for (int r = 0; r < store.RowCount(); ++r)
        store.SetRowFlags(r, 0);
    const qint64 at = store.RowStartOffset(2);
    edit = store.PlacePiece(at, u"n\tw\rx", 5, 3);
    EXPECT_FALSE(edit.InPlace);
    EXPECT_EQ(edit.FirstRow, 2);
    EXPECT_EQ(edit.LastRow, 3);
    EXPECT_EQ(store.RowText(2), u"n\tw\r");
    EXPECT_EQ(store.RowFlags(2), rfRepaint | rfRescan | rfSpellPending | rfHasTab);
    EXPECT_EQ(store.RowFlags(3), rfRepaint | rfRescan | rfSpellPending);
    EXPECT_EQ(store.RowFlags(4), rfRescan);
    EXPECT_EQ(store.RowFlags(6), rfRescan);
    EXPECT_EQ(store.RowFlags(7), 0);
    // In a batch painted whole afterwards the flags stay on the new rows.
    for (int r = 0; r < store.RowCount(); ++r)
        store.SetRowFlags(r, 0);
    edit = store.PlacePiece(store.RowStartOffset(2), u"m\rv", 3, TTextStore::EditedRowsOnly);
    EXPECT_EQ(edit.FirstRow, 2);
    EXPECT_EQ(edit.LastRow, 3);
    EXPECT_EQ(store.RowText(3), u"vn\tw\r");
    EXPECT_EQ(store.RowFlags(3), rfRepaint | rfRescan | rfSpellPending | rfHasTab);
    EXPECT_EQ(store.RowFlags(4), 0);
    // So do the in-row edits of such a batch, which otherwise flag the rows after
    // each row they cut anew.
    for (int r = 0; r < store.RowCount(); ++r)
        store.SetRowFlags(r, 0);
    const TTextStore::TInRowEdit edits[] = {{store.RowStartOffset(2), 1, u"ab", 2}};
    for (const int visible : {3, int(TTextStore::EditedRowsOnly)}) {
        SCOPED_TRACE(visible);
        ASSERT_EQ(store.EditInRows(edits, 1, visible, nullptr, nullptr), 1);
        EXPECT_EQ(store.RowFlags(2), rfRepaint | rfRescan | rfSpellPending);
        EXPECT_EQ(store.RowFlags(3), visible == 3 ? rfRescan : 0);
        for (int r = 0; r < store.RowCount(); ++r)
            store.SetRowFlags(r, 0);
    }

    // A deletion builds one row with flags 11.
    for (int r = 0; r < store.RowCount(); ++r)
        store.SetRowFlags(r, 0);
    ASSERT_EQ(store.RowText(2), u"abb\r");
    edit = store.DeleteRange(store.RowStartOffset(2) + 1, store.RowStartOffset(2) + 3);
    EXPECT_EQ(store.RowText(2), u"a\r");
    EXPECT_EQ(store.RowFlags(2), rfRepaint | rfRescan | rfSpellPending);
    EXPECT_TRUE(store.CheckConsistency());
}

// Edits made together inside one full row, backwards through the text: a
// deletion late in the row, then a piece early in it that the deletion made room
// for. Taken in text order the row would pass the cap between the two; the row
// ends as the edits one by one leave it.
TEST(TextStore, EditsInAFullRowMadeBackwardsKeepItsLength)
{
    TTextStore store;
    const QString row = QString(MaxRowLength, u'a');
    Append(store, row + QStringLiteral("rest\r"));
    ASSERT_EQ(store.RowLength(0), MaxRowLength);
    const QString piece(20, u'b');
    const TTextStore::TInRowEdit edits[] = {
        {1500, 30, nullptr, 0},
        {100, 0, reinterpret_cast<const char16_t *>(piece.utf16()), int(piece.size())},
    };
    ASSERT_EQ(store.EditInRows(edits, 2, TTextStore::EditedRowsOnly, nullptr, nullptr), 2);
    QString expected = row + QStringLiteral("rest\r");
    expected.remove(1500, 30);
    expected.insert(100, piece);
    EXPECT_EQ(store.Text(), expected);
    EXPECT_EQ(store.RowLength(0), MaxRowLength - 10);
    EXPECT_EQ(store.RowText(1), u"rest\r");
    EXPECT_TRUE(store.CheckConsistency());
}

// A piece that overfills a full row breaks it after itself when both parts fit,
// so that the characters after it keep the room it took and the next pieces put
// there (keys typed on, a conversion going forwards through one long line) fit
// in place; else at the cap.
TEST(TextStore, APieceThatOverfillsAFullRowBreaksItAfterItself)
{
    struct TCase {
        int Pos;
        int Count;
        int FirstRow; // its length after the piece
    } const cases[] = {
        {100, 8, 108},                     // after the piece
        {5, 2, 7},                         // near the row's start
        {2040, 10, MaxRowLength},          // the piece's end lies past the cap
        {100, 1, 101},                     // a typed character
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Pos * 100 + c.Count);
        TTextStore store;
        const QString row = QString(MaxRowLength, u'a');
        Append(store, row + QStringLiteral("rest\r"));
        ASSERT_EQ(store.RowCount(), 2);
        const QString piece(c.Count, u'b');
        store.PlacePiece(c.Pos, reinterpret_cast<const char16_t *>(piece.utf16()), piece.size());
        QString expected = row + QStringLiteral("rest\r");
        expected.insert(c.Pos, piece);
        EXPECT_EQ(store.Text(), expected);
        EXPECT_EQ(store.RowLength(0), c.FirstRow);
        EXPECT_TRUE(store.CheckConsistency());
        if (c.FirstRow == MaxRowLength)
            continue;
        // The next piece after it goes into the rest in place: no new row.
        const int rows = store.RowCount();
        store.PlacePiece(c.Pos + c.Count + 1, reinterpret_cast<const char16_t *>(piece.utf16()), piece.size());
        expected.insert(c.Pos + c.Count + 1, piece);
        EXPECT_EQ(store.Text(), expected);
        EXPECT_EQ(store.RowCount(), rows);
        EXPECT_TRUE(store.CheckConsistency());
    }
}

TEST(TextStore, BookmarkBitsAndMarksStayWithTheFirstRow)
{
    TTextStore store;
    Append(store, "first\rhello world\rlast\r");
    store.SetRowBookmarkBits(1, 0x5);
    auto marks = std::make_unique<TLineMarks>();
    marks->AddMark(6, 5, 9); // "world"
    store.SetRowMarks(1, std::move(marks));

    // Placing at the row's start: the first new row keeps bits and (shifted) marks.
    store.PlacePiece(6, u"XY", 2);
    EXPECT_EQ(store.RowText(1), u"XYhello world\r");
    EXPECT_EQ(store.RowBookmarkBits(1), 0x5);
    ASSERT_NE(store.RowMarks(1), nullptr);
    EXPECT_EQ((*store.RowMarks(1))[0].Start, 8);

    // Deleting inside the row, keeping its start: marks move back.
    store.DeleteRange(7, 9);
    EXPECT_EQ(store.RowText(1), u"Xello world\r");
    ASSERT_NE(store.RowMarks(1), nullptr);
    EXPECT_EQ((*store.RowMarks(1))[0].Start, 6);

    // Deleting the line end before the row: the joined row takes the first row's
    // bits and marks; those of the row joined to it go.
    store.SetRowBookmarkBits(0, 0x2);
    store.DeleteRange(5, 6);
    EXPECT_EQ(store.RowText(0), u"firstXello world\r");
    EXPECT_EQ(store.RowBookmarkBits(0), 0x2);
    EXPECT_EQ(store.RowMarks(0), nullptr);

    // Deleting from a row's start with the row's own text after it: marks go.
    auto more = std::make_unique<TLineMarks>();
    more->AddMark(2, 2, 1);
    store.SetRowMarks(1, std::move(more));
    store.DeleteRange(store.RowStartOffset(1), store.RowStartOffset(1) + 1);
    EXPECT_EQ(store.RowText(1), u"ast\r");
    EXPECT_EQ(store.RowMarks(1), nullptr);
}

TEST(TextStore, LongestRowFollowsItsRules)
{
    TTextStore store;
    EXPECT_EQ(store.LongestRow(), 1); // a new store
    Append(store, "abcd\rxy\r");
    EXPECT_EQ(store.LongestRow(), 5);
    Type(store, 1, 'q'); // the longest row grows in place
    EXPECT_EQ(store.LongestRow(), 6);
    store.DeleteRange(0, 3); // the longest row changes: recounted
    EXPECT_EQ(store.LongestRow(), 3);
    store.SetLongestRow(100);
    store.DeleteRange(0, 1); // changes a row shorter than the value: kept
    EXPECT_EQ(store.LongestRow(), 100);
    store.SetLongestRow(0);
    Type(store, 0, 'z');
    EXPECT_EQ(store.LongestRow(), 3); // recounted: every row is at least 0 long
    store.DeleteRange(0, store.CharCount());
    EXPECT_EQ(store.RowCount(), 0);
    EXPECT_EQ(store.CharCount(), 0);
    EXPECT_EQ(store.LongestRow(), 0);
    EXPECT_EQ(store.ComputeLongestRow(), 0);
}

TEST(TextStore, EmptyingAndFreeingRows)
{
    TTextStore store;
    Append(store, "a\rb\rc\r");
    TStoreEdit edit = store.DeleteRange(0, store.CharCount());
    EXPECT_TRUE(edit.Emptied);
    EXPECT_EQ(edit.RemovedRows, 3);
    EXPECT_EQ(store.Text(), "");
    EXPECT_EQ(store.DeleteRange(0, 0).RemovedRows, 0);

    Append(store, "a\rb\rc\r");
    edit = store.DeleteRange(2, 6); // to the end: the row before loses its successors
    EXPECT_EQ(edit.FirstRow, -1);
    EXPECT_FALSE(edit.Emptied);
    EXPECT_EQ(store.Text(), "a\r");
    Append(store, "b\rc\r");
    store.FreeRows(1);
    EXPECT_EQ(store.Text(), "a\r");
    EXPECT_TRUE(store.CheckConsistency());
}

TEST(TextStore, AnchorsFollowTheRows)
{
    TTextStore store;
    Append(store, "0\r1\r2\r3\r4\r");
    TRowAnchor follow, drop(TRowAnchor::apDrop), before, after;
    for (TRowAnchor *a : {&follow, &drop, &before, &after})
        store.AddAnchor(a);
    follow.Row = 2;
    drop.Row = 2;
    before.Row = 0;
    after.Row = 4;
    // Row "1" becomes the rows x, y, 1: the rows after it move down by two.
    store.PlacePiece(2, u"x\ry\r", 4);
    EXPECT_EQ(before.Row, 0);
    EXPECT_EQ(follow.Row, 4);
    EXPECT_EQ(drop.Row, 4);
    EXPECT_EQ(after.Row, 6);
    // Deleting row "2": rows 2 and 3 become the one row "3".
    store.DeleteRange(store.RowStartOffset(4), store.RowStartOffset(5));
    EXPECT_EQ(store.RowText(4), u"3\r");
    EXPECT_EQ(follow.Row, 4); // the row put in its place
    EXPECT_EQ(drop.Row, -1);
    EXPECT_EQ(after.Row, 5);
    // Deleting to the end: nothing takes their place, so they go to the last row.
    store.DeleteRange(store.RowStartOffset(4), store.CharCount());
    EXPECT_EQ(follow.Row, 3);
    EXPECT_EQ(after.Row, 3);
    EXPECT_EQ(before.Row, 0);
    for (TRowAnchor *a : {&follow, &drop, &before, &after})
        store.RemoveAnchor(a);
    store.DeleteRange(0, store.CharCount());
    EXPECT_EQ(follow.Row, 3); // no longer followed
}

TEST(TextStore, UndoLogDetachedAndPutBack)
{
    TTextStore store;
    ASSERT_NE(store.UndoLog(), nullptr);
    store.UndoLog()->PushChange(0, 0, "", "a", 1, 1);
    std::unique_ptr<TUndoStack> kept = store.SetUndoLog(nullptr);
    EXPECT_EQ(store.UndoLog(), nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Depth(), 6);
    TUndoStack *raw = kept.get();
    EXPECT_EQ(store.SetUndoLog(std::move(kept)), nullptr);
    EXPECT_EQ(store.UndoLog(), raw);
    EXPECT_EQ(store.UndoLog()->Depth(), 6);
}

TEST(TextStore, SmallFields)
{
    TTextStore store;
    EXPECT_EQ(store.SelLineStyle, lsCRLF);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(store.GetBookmarkColumn(i), 0);
    store.SetBookmarkColumn(3, 17);
    store.SetBookmarkColumn(10, 5); // out of range: ignored
    EXPECT_EQ(store.GetBookmarkColumn(3), 17);
    EXPECT_EQ(store.GetBookmarkColumn(10), 0);
    TSyntaxEditorCore *control = reinterpret_cast<TSyntaxEditorCore *>(&store);
    store.AttachControl(control);
    store.AttachControl(control);
    EXPECT_EQ(store.Controls().size(), 1u);
}

// The primitives against a plain string: random pieces with every kind of line
// end, rows at and around the cap, typing, deletions of every size.
TEST(TextStore, RandomEditsFollowAPlainString)
{
    std::mt19937 rng(2047);
    auto randomRaw = [&]() {
        QString raw;
        const int parts = 1 + int(rng() % 6);
        for (int p = 0; p < parts; ++p) {
            switch (rng() % 12) {
            case 0: raw += "\r"; break;
            case 1: raw += "\n"; break;
            case 2: raw += "\r\n"; break;
            case 3: raw += "\n\r"; break;
            case 4: raw += "\t"; break;
            case 5: raw += QChar(0); break;
            case 6: raw += QString(2040 + int(rng() % 12), 'L'); break;
            case 7: raw += QString(2045 + int(rng() % 4), 'M') + "\r\n"; break;
            case 8: raw += QString(int(rng() % 5000), 'N'); break;
            default: raw += QString(1 + int(rng() % 30), QChar('a' + char(rng() % 26))); break;
            }
        }
        return raw;
    };
    TTextStore store;
    QString model;
    for (int step = 0; step < 2500; ++step) {
        const qint64 size = model.size();
        const unsigned kind = rng() % 10;
        if (kind < 3 && size < 120000) {
            const QString raw = randomRaw();
            const qint64 at = qint64(rng() % (size + 1));
            const qsizetype limit = rng() % 2 ? 8192 : 3 + rng() % 3000;
            qint64 pos = at;
            for (qsizetype i = 0; i < raw.size();) {
                const qsizetype len = NormalizedChunkLength(Chars(raw) + i, raw.size() - i, limit);
                const QString piece = NormalizeText(QStringView(raw).mid(i, len));
                store.PlacePiece(pos, Chars(piece), piece.size(), int(rng() % 5));
                pos += piece.size();
                i += len;
            }
            model.insert(at, NormalizeText(raw));
        } else if (kind < 6) {
            const qint64 at = qint64(rng() % (size + 1));
            const char16_t c = rng() % 8 == 0 ? CR : (rng() % 8 == 0 ? TAB : char16_t('t'));
            Type(store, at, c);
            model.insert(at, QChar(c));
        } else if (size > 0) {
            qint64 start = qint64(rng() % size);
            qint64 len = kind < 8 ? 1 : (kind == 8 ? qint64(rng() % 100) : qint64(rng() % (size / 3 + 1)));
            if (rng() % 4 == 0) {
                // Around a row boundary: the CR at a row's end, or a row's start.
                const TRowPos p = store.LocateOffset(start);
                start = p.Start + store.RowLength(p.Row) - (rng() % 2);
            }
            start = std::min(start, size);
            len = std::min(len, size - start);
            const TStoreEdit edit = store.DeleteRange(start, start + len);
            if (len > 0 && len == size) {
                ASSERT_TRUE(edit.Emptied);
            }
            model.remove(start, len);
        }
        ASSERT_EQ(store.CharCount(), model.size()) << "step " << step;
        if (store.RowCount() > 0) {
            ASSERT_EQ(store.LongestRow(), store.ComputeLongestRow()) << "step " << step;
        }
        if (step % 25 == 0 || step > 2480) {
            ASSERT_TRUE(store.CheckConsistency()) << "step " << step;
            ASSERT_EQ(store.Text(), model) << "step " << step;
            // Lookups against a walk over the rows.
            for (int probe = 0; probe < 10 && store.RowCount() > 0; ++probe) {
                const qint64 offset = qint64(rng() % (model.size() + 1));
                qint64 start = 0;
                int row = 0;
                while (row + 1 < store.RowCount() && offset >= start + store.RowLength(row))
                    start += store.RowLength(row++);
                const TRowPos p = store.LocateOffset(offset);
                ASSERT_EQ(p.Row, row);
                ASSERT_EQ(p.Start, start);
                ASSERT_EQ(store.RowStartOffset(row), start);
            }
        }
    }
}
