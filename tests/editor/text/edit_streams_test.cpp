/*
 * Checks that text streams and the core that consumes or backs them agree on content, position and
 * ends. Text is inserted into an editor core both whole and through streams, comparing the
 * resulting text and the recorded events. Streams over a core's rows and over plain memory are
 * then stepped, sought and read, with NUL characters and positions past the ends included. The
 * last test drives a cursor and a plain stream through the same pseudo-random moves and compares
 * them after each one.
 */
#include "editor/text/edit_streams.h"

#include "tests/editor/edit_test_support.h"
#include "editor/text/edit_core.h"
#include "editor/text/text_routines.h"
#include "tests/editor/string_ed_stream.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Step 0 inserts the text in one call and serves as the reference; any other step limits how much
// the source hands over per read. Recording starts before the insertion so that the returned
// events cover all of it, and two runs can be compared with ==.
TEvents InsertAndRecord(const QString &text, qint64 step)
{
    TSyntaxEditorCore core;
    TEvents events;
    RecordEvents(core, events);
    if (step == 0) {
        core.InsertText(text);
    } else {
        TThrottledSource source(text, step);
        core.InsertStream(source);
    }
    EXPECT_EQ(core.Text(), NormalizeText(text)) << "step " << step;
    EXPECT_TRUE(core.Store().CheckConsistency());
    return events;
}

} // namespace

// One text inserted whole and through streams of every read size gives the text
// normalising it whole gives, in the same pieces: a line-end pair at a piece's
// end is joined as inside a piece.
TEST(EdStreamInsert, LineEndPairsAtPieceEndsWhateverTheReadSize)
{
    // Sizes 1 and 2 make very many short reads; the other three fall just below, on and just above
    // 8192, so read ends drift against multiples of that number.
    const qint64 steps[] = {1, 2, 8191, 8192, 8193};
    for (const char *pair : {"\r\n", "\n\r", "\r\r", "\n\n"}) {
        // The pair starts at 8189 to 8195 and at 16381 to 16387. With the start at 8191, its first
        // character is the last before offset 8192 and its second lies just after, so the pair is
        // split there.
        for (int base : {8189, 16381}) {
            for (int at = base; at <= base + 6; ++at) {
                SCOPED_TRACE(testing::Message() << "pair " << (pair[0] == '\r' ? "CR" : "LF")
                                                << (pair[1] == '\r' ? "CR" : "LF") << " at " << at);
                // The second copy of the pair ends the text, so a line end with nothing after it
                // is covered too.
                QString text = QString(at, 'x') + pair + "tail" + pair;
                const TEvents whole = InsertAndRecord(text, 0);
                for (qint64 step : steps)
                    EXPECT_EQ(InsertAndRecord(text, step), whole) << "step " << step;
            }
        }
    }
}

TEST(EdStreamInsert, StreamReplacesTheSelectionAsOneStep)
{
    TSyntaxEditorCore core;
    LoadText(core, "keep [old] keep");
    // Offsets 5 to 10 cover "[old]", the end being exclusive.
    core.SetSelection(5, 10);
    TFastMemoryStream stream(u"new\r\ntext");
    core.InsertStream(stream);
    EXPECT_EQ(core.Text(), "keep new\rtext keep");
    TFastMemoryStream empty;
    core.SetSelection(0, 5);
    core.InsertStream(empty); // deletes the selection
    EXPECT_EQ(core.Text(), "new\rtext keep");
    // Each Undo takes back one insertion together with the deletion of the selection it replaced,
    // so two calls restore the loaded text.
    core.Undo();
    EXPECT_EQ(core.Text(), "keep new\rtext keep");
    core.Undo();
    EXPECT_EQ(core.Text(), "keep [old] keep");
}

TEST(EdStream, StepsThroughRows)
{
    TSyntaxEditorCore core;
    LoadText(core, "ab\rc");
    TEdStream stream(&core);
    EXPECT_EQ(stream.Size(), 4);
    // Never placed: moves are ignored.
    stream.SetCharPos(3);
    stream.NextChar();
    stream.PrevChar();
    EXPECT_EQ(stream.GetCharPos(), 0);
    char16_t buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 0);

    // Placing the stream is what makes moves and reads work. The characters are a at 0, b at 1, CR
    // at 2 and c at 3.
    stream.SetLinePos(0, 0, 0);
    stream.SetCharPos(3);
    EXPECT_EQ(stream.CurrentChar(), u'c');
    stream.PrevChar();
    EXPECT_EQ(stream.CurrentChar(), CR);
    EXPECT_EQ(stream.GetCharPos(), 2);
    stream.NextChar();
    EXPECT_EQ(stream.CurrentChar(), u'c');
    stream.NextChar();
    // The first step from c reaches the end at 4; the second must not go beyond it, or the
    // PrevChar below would not return to c.
    stream.NextChar();
    EXPECT_EQ(stream.GetCharPos(), 4);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.CurrentChar(), 0);
    stream.PrevChar();
    EXPECT_EQ(stream.CurrentChar(), u'c');
    EXPECT_FALSE(stream.AtEnd());

    // Reading crosses rows and stops at the end.
    stream.Seek(1, soBeginning);
    EXPECT_EQ(stream.Read(buffer, 8), 3);
    EXPECT_EQ(QStringView(buffer, 3), u"b\rc");
    EXPECT_TRUE(stream.AtEnd());
    // The read left the position at 4, so going back 2 gives 2, the CR.
    stream.Seek(-2, soCurrent);
    EXPECT_EQ(stream.CurrentChar(), CR);
    // Moves past either end keep the position asked for and stand at the end.
    stream.SetCharPos(-3);
    EXPECT_EQ(stream.GetCharPos(), -3);
    EXPECT_EQ(stream.CurrentChar(), u'a');
    stream.SetCharPos(10);
    EXPECT_EQ(stream.CurrentChar(), 0);
    EXPECT_THROW(stream.Write(buffer, 1), EStreamError);
}

TEST(EdStream, SeekFromTheEndCountsBackwards)
{
    TSyntaxEditorCore core;
    LoadText(core, "0123456789");
    TEdStream stream(&core);
    stream.SetLinePos(0, 0, 0);
    // With soEnd this stream subtracts the offset: 10 - 1 = 9. The memory stream below adds it, so
    // the sign matters when one replaces the other.
    EXPECT_EQ(stream.Seek(1, soEnd), 9);
    EXPECT_EQ(stream.CurrentChar(), u'9');
    EXPECT_EQ(stream.Seek(0, soCurrent), 9);
    // Without a core the stream behaves as an empty one.
    TEdStream none(nullptr);
    EXPECT_EQ(none.Seek(1, soEnd), 0);
    EXPECT_TRUE(none.AtEnd());
}

TEST(EdStream, EndIsFoundWithAtEndNotWithANul)
{
    TSyntaxEditorCore core;
    // The explicit length keeps the embedded and final NULs, which would otherwise end the literal
    // early. CurrentChar gives 0 both for these and at the end, so the loop can only stop on
    // AtEnd.
    LoadText(core, QString::fromLatin1("a\0\rb\0", 5));
    TEdStream stream(&core);
    stream.SetLinePos(0, 0, 0);
    QString read;
    while (!stream.AtEnd()) {
        read += QChar(stream.CurrentChar());
        stream.NextChar();
    }
    EXPECT_EQ(read, QString::fromLatin1("a\0\rb\0", 5));
    // A stream placed on a later row reads from there.
    TEdStream second(&core);
    // The arguments are row, offset in the row and the position where the row starts: row 1 starts
    // at 3, so offset 1 is position 4, the final NUL.
    second.SetLinePos(1, 1, 3);
    EXPECT_EQ(second.GetCharPos(), 4);
    EXPECT_EQ(second.CurrentChar(), 0);
    EXPECT_FALSE(second.AtEnd());
}

TEST(EdStream, FollowsEditsMadeWhileItIsPlaced)
{
    TSyntaxEditorCore core;
    LoadText(core, "abc");
    TEdStream stream(&core);
    stream.SetLinePos(0, 1, 0);
    EXPECT_EQ(stream.CurrentChar(), u'b');
    core.SetSelection(0, 0);
    core.InsertText(u"X");
    EXPECT_EQ(stream.CurrentChar(), u'a'); // same row and offset, new characters
}

TEST(FastMemoryStream, ReadsTheCallersText)
{
    const QString text = QString::fromLatin1("ab\0c", 4);
    TFastMemoryStream stream(text);
    EXPECT_EQ(stream.Size(), 4);
    char16_t buffer[8];
    EXPECT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(stream.CurrentChar(), u'c');
    EXPECT_EQ(stream.Read(buffer, 8), 1);
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(stream.Seek(-2, soEnd), 2);
    EXPECT_EQ(stream.CurrentChar(), 0);
    stream.PrevChar();
    EXPECT_EQ(stream.CurrentChar(), u'b');
    // A seek past the end is clamped to the size, 4, where the row stream keeps the position asked
    // for.
    EXPECT_EQ(stream.Seek(100, soBeginning), 4);
    EXPECT_THROW(stream.Write(buffer, 1), EStreamError);
    // New text also rewinds the stream to 0.
    stream.SetText(u"zz");
    EXPECT_EQ(stream.GetCharPos(), 0);
    EXPECT_EQ(stream.Size(), 2);
}

// A cursor reads what the stream itself would read, step for step: inside the
// characters the stream lends, across the block boundaries of a long text, and
// past either end, where the stream's own rules decide.
TEST(StreamCursor, ReadsWhatTheStreamReads)
{
    QString text;
    // Every seventh line has 2100 characters, more than one row holds, and the others have 0 to
    // 49, so the text mixes cut, short and empty lines.
    for (int i = 0; text.size() < 40000; ++i)
        text += QString(i % 7 == 0 ? 2100 : i % 50, QChar(u'a' + i % 26)) + QChar(CR);
    TSyntaxEditorCore core;
    LoadText(core, text);
    ASSERT_GT(core.Store().Rows().BlockCount(), 3);
    const QString loaded = core.Text();

    // A fixed seed makes a failure repeatable. The runs share it by reference, so each one
    // continues the sequence with different moves.
    quint32 seed = 99;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder gives 0 to bound - 1.
        return (seed >> 8) % bound;
    };
    // Direct is moved by its own methods and read only through the cursor, so both must start at
    // the same position. A failed ASSERT leaves just this lambda, and the remaining runs still
    // take place.
    auto run = [&](TCustomEdStream &direct, TCustomEdStream &read, qint64 size, const char *name) {
        SCOPED_TRACE(name);
        TStreamCursor cursor(read);
        for (int step = 0; step < 20000; ++step) {
            switch (next(8)) {
            case 0: {
                // Near a block boundary or an end as often as anywhere.
                const qint64 to = next(3) == 0 ? qint64(next(quint32(size + 8))) - 4 : qint64(next(24)) * 6144 - 2;
                direct.SetCharPos(to);
                cursor.SetCharPos(to);
                break;
            }
            case 1:
            case 2:
                direct.NextChar();
                cursor.NextChar();
                break;
            case 3:
                direct.PrevChar();
                cursor.PrevChar();
                break;
            case 4: {
                qint64 count = 0;
                const char16_t *chars = cursor.WindowChars(count);
                // Count is how many characters may be read through the pointer, so n never exceeds
                // it. If it is 0, nothing is compared and Skip(0) leaves the cursor in place.
                const qint64 n = std::min<qint64>(count, next(3000));
                for (qint64 i = 0; i < n; ++i) {
                    ASSERT_EQ(chars[i], direct.CurrentChar()) << "window at " << cursor.GetCharPos() + i;
                    direct.NextChar();
                }
                // Direct has already taken n single steps; the cursor catches up in one.
                cursor.Skip(n);
                break;
            }
            default: {
                // The value 1 occurs nowhere in the text and is not the 0 given at the end, so a
                // ReadCurrent that left c unset would fail the comparison.
                char16_t c = 1;
                const bool more = cursor.ReadCurrent(c);
                ASSERT_EQ(more, !direct.AtEnd()) << "at " << direct.GetCharPos();
                ASSERT_EQ(c, direct.CurrentChar()) << "at " << direct.GetCharPos();
                ASSERT_EQ(cursor.AtEnd(), direct.AtEnd());
                ASSERT_EQ(cursor.CurrentChar(), direct.CurrentChar());
                break;
            }
            }
            ASSERT_EQ(cursor.GetCharPos(), direct.GetCharPos()) << "step " << step;
        }
        // The position of the stream under the cursor is compared only after Sync has brought it
        // up to date.
        cursor.Sync();
        EXPECT_EQ(read.GetCharPos(), direct.GetCharPos());
    };
    {
        TEdStream direct(&core), read(&core);
        // Both row streams need placing first, since an unplaced one ignores moves and the run
        // would compare nothing useful.
        direct.SetLinePos(0, 0, 0);
        read.SetLinePos(0, 0, 0);
        run(direct, read, loaded.size(), "rows");
    }
    {
        TFastMemoryStream direct(loaded), read(loaded);
        run(direct, read, loaded.size(), "memory");
    }
    {
        StringEdStream direct(loaded), read(loaded);
        run(direct, read, loaded.size(), "no window");
    }
}
