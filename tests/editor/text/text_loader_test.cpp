#include "editor/text/text_loader.h"

#include "editor/text/block_arena.h"
#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"
#include "editor/text/text_file_io.h"
#include "editor/text/text_routines.h"
#include "platform/text_codec.h"
#include "tests/test_files.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using orv::TextEncoding;

namespace {

// What a control holds after a load, and what it reported on the way.
struct TLoaded {
    QString Text;
    std::vector<std::array<int, 3>> Rows; // length, bookmark bits, flags
    int LongestRow = 0;
    qint64 LineEnds = 0;
    std::vector<std::pair<qint64, qint64>> Changes;
};

TLoaded Snapshot(TSyntaxEditorCore &core, std::vector<std::pair<qint64, qint64>> changes)
{
    TLoaded r;
    const TTextStore &store = core.Store();
    r.Text = store.Text();
    for (int row = 0; row < store.RowCount(); ++row)
        r.Rows.push_back({store.RowLength(row), store.RowBookmarkBits(row), store.RowFlags(row)});
    r.LongestRow = store.LongestRow();
    r.LineEnds = store.LineEndCount();
    r.Changes = std::move(changes);
    EXPECT_TRUE(store.CheckConsistency());
    return r;
}

// The text inserted as the insertion path brings a stream in, after a text of
// its own, which is what a load must leave and report.
TLoaded Inserted(const QString &text)
{
    TSyntaxEditorCore core;
    core.InsertText(u"old\rtext");
    std::vector<std::pair<qint64, qint64>> changes;
    core.OnTextChange = [&](qint64 start, qint64 extent) { changes.emplace_back(start, extent); };
    core.SetSelection(-1, 0, true);
    core.AppendMode = true;
    TFastMemoryStream stream(text);
    core.InsertStream(stream);
    core.AppendMode = false;
    return Snapshot(core, std::move(changes));
}

TLoaded Loaded(const QByteArray &bytes, TTextFileIO *ioOut = nullptr)
{
    TSyntaxEditorCore core;
    core.InsertText(u"old\rtext");
    std::vector<std::pair<qint64, qint64>> changes;
    core.OnTextChange = [&](qint64 start, qint64 extent) { changes.emplace_back(start, extent); };
    TTextFileIO io(core);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    io.LoadFromStream(buffer);
    if (ioOut) {
        ioOut->Encoding = io.Encoding;
        ioOut->Bom = io.Bom;
        ioOut->LoadedLineEnds = io.LoadedLineEnds;
    }
    EXPECT_FALSE(core.Modified());
    return Snapshot(core, std::move(changes));
}

void ExpectSame(const TLoaded &got, const TLoaded &want)
{
    ASSERT_EQ(got.Text.size(), want.Text.size());
    EXPECT_TRUE(got.Text == want.Text);
    ASSERT_EQ(got.Rows.size(), want.Rows.size());
    for (size_t i = 0; i < got.Rows.size(); ++i)
        ASSERT_EQ(got.Rows[i], want.Rows[i]) << "row " << i;
    EXPECT_EQ(got.LongestRow, want.LongestRow);
    EXPECT_EQ(got.LineEnds, want.LineEnds);
    EXPECT_EQ(got.Changes, want.Changes);
}

// ASCII lines of 99 characters and an LF, then what is put at the given byte
// offsets (each replaces the filler there), up to size bytes.
QByteArray Filler(qsizetype size, const std::vector<std::pair<qsizetype, QByteArray>> &puts)
{
    QByteArray bytes(size, 'x');
    for (qsizetype i = 99; i < size; i += 100)
        bytes[i] = '\n';
    for (const auto &[at, what] : puts)
        bytes.replace(at, what.size(), what);
    return bytes;
}

constexpr qsizetype B = kLoadReadBytes;
constexpr qsizetype P = 8192; // the insertion path's piece length

} // namespace

// Whatever falls on a read boundary or a piece boundary, a load leaves the rows,
// counts and change reports that inserting the decoded text leaves, and finds the
// encoding the whole-text check finds.
TEST(TextLoader, EdgesAtPieceBoundariesLoadAsInserted)
{
    const struct {
        const char *Name;
        QByteArray Bytes;
        TextEncoding Encoding;
    } cases[] = {
        {"CR LF across a read and a piece", Filler(B + 5000, {{B - 1, "\r\n"}, {P - 1, "\r\n"}, {2 * P - 1, "\n\r"}}),
         TextEncoding::Utf8},
        {"line-end runs at piece ends", Filler(3 * P + 10, {{P - 2, "\r\n\r"}, {2 * P - 1, "\r\r\n"}, {3 * P - 3, "\n\n\r\n"}}),
         TextEncoding::Utf8},
        {"surrogate pair across a read", Filler(B + 100, {{B - 2, "\xF0\x9F\x98\x80"}, {P - 1, "\xF0\x9F\x98\x80"}}),
         TextEncoding::Utf8},
        {"three-byte letter across a read", Filler(B + 100, {{B - 1, "\xE2\x82\xAC"}}), TextEncoding::Utf8},
        {"invalid sequence across a read", Filler(B + 100, {{B - 1, "\xE2x"}, {10, "\xC3\xA9"}}),
         TextEncoding::Windows1252},
        {"invalid byte far in", Filler(2 * B + 7, {{2 * B + 3, "\xFF"}}), TextEncoding::Windows1252},
        {"truncated sequence at the end", Filler(B + 3, {{B + 2, "\xE2"}}), TextEncoding::Windows1252},
        {"row cut on a piece boundary", QByteArray("abc\n") + QByteArray(3 * P, 'y') + "\r\n", TextEncoding::Utf8},
        {"rows of 2046, 2047 and 2048 before line ends",
         QByteArray(2046, 'a') + "\r\n" + QByteArray(2047, 'b') + "\r\n" + QByteArray(2048, 'c') + "\n"
             + QByteArray(2047, '\t') + "\r",
         TextEncoding::Utf8},
        {"one long line", QByteArray(B + 12345, 'z'), TextEncoding::Utf8},
        {"empty", QByteArray(), TextEncoding::Utf8},
        {"a lone line end", "\n", TextEncoding::Utf8},
        {"control characters", QByteArray("a\0b\x1b\x07\r", 6), TextEncoding::Utf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const orv::DecodedText decoded = orv::DecodeText(c.Bytes);
        ASSERT_EQ(decoded.encoding, c.Encoding);
        TSyntaxEditorCore core;
        TTextFileIO io(core);
        const TLoaded got = Loaded(c.Bytes, &io);
        EXPECT_EQ(io.Encoding, c.Encoding);
        ExpectSame(got, Inserted(decoded.text));
    }
}

// Byte-order marks: UTF-8 with a second U+FEFF kept, UTF-16 in both orders
// across a read boundary, and an odd-sized UTF-16 file read as 8-bit text.
TEST(TextLoader, ByteOrderMarks)
{
    QString big;
    for (int i = 0; big.size() < B; ++i)
        big += QStringLiteral("line %1 caf\u00e9 \U0001F600\r\n").arg(i);
    const struct {
        const char *Name;
        QByteArray Bytes;
        TextEncoding Encoding;
        bool Bom;
    } cases[] = {
        {"UTF-8, a second BOM", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\n"), TextEncoding::Utf8, true},
        {"UTF-8, invalid after the BOM", QByteArray("\xEF\xBB\xBFx\xFF"), TextEncoding::Windows1252, false},
        {"UTF-16LE", orv::EncodeText(big, TextEncoding::Utf16LE, true).bytes, TextEncoding::Utf16LE, true},
        {"UTF-16BE", orv::EncodeText(big, TextEncoding::Utf16BE, true).bytes, TextEncoding::Utf16BE, true},
        {"UTF-16LE, odd size", QByteArray("\xFF\xFEx\0y", 5), TextEncoding::Windows1252, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const orv::DecodedText decoded = orv::DecodeText(c.Bytes);
        TSyntaxEditorCore core;
        TTextFileIO io(core);
        const TLoaded got = Loaded(c.Bytes, &io);
        EXPECT_EQ(io.Encoding, c.Encoding);
        EXPECT_EQ(io.Bom, c.Bom);
        EXPECT_EQ(decoded.encoding, c.Encoding);
        ExpectSame(got, Inserted(decoded.text));
    }
}

namespace {

// A device that says it holds size bytes but gives out only the first part of
// them, then either ends or fails.
class TShortDevice : public QIODevice {
public:
    TShortDevice(QByteArray bytes, qint64 claimed, bool fails)
        : FBytes(std::move(bytes)), FClaimed(claimed), FFails(fails) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return FClaimed; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, FBytes.size() - pos());
        if (n <= 0) {
            if (FFails) {
                setErrorString(QStringLiteral("Input/output error"));
                return -1;
            }
            return 0;
        }
        std::memcpy(data, FBytes.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBytes;
    qint64 FClaimed;
    bool FFails;
};

} // namespace

// A file that gives fewer bytes than it had when opened, or fails while it is
// read, leaves the text, its modified state and its encoding as they were, and
// reports nothing but the error.
TEST(TextLoader, ShortOrFailingReadLeavesTheText)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "ends early");
        TSyntaxEditorCore core;
        core.InsertText(u"kept\rtext");
        TTextFileIO io(core);
        io.Encoding = TextEncoding::Utf16LE;
        int changes = 0;
        core.OnTextChange = [&](qint64, qint64) { ++changes; };
        TShortDevice device(Filler(B + 500, {}), 3 * B, fails);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        try {
            io.LoadFromStream(device);
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError &e) {
            EXPECT_TRUE(e.Message().contains(fails ? QStringLiteral("Input/output error")
                                                   : QStringLiteral("shorter")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(core.Text(), QStringLiteral("kept\rtext"));
        EXPECT_TRUE(core.Modified());
        EXPECT_EQ(io.Encoding, TextEncoding::Utf16LE);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(core.Store().CheckConsistency());
    }
}

// A file over the read size loads from disk as from memory, and a reload of a
// second file replaces it whole.
TEST(TextLoader, FilesLoadAsStreams)
{
    QTemporaryDir dir;
    const QByteArray first = Filler(2 * B + 17, {{B - 1, "\r\n"}, {5, "\xC3\xA9"}});
    const QByteArray second = "short\r\nfile";
    WriteFile(dir.filePath("a.html"), first);
    WriteFile(dir.filePath("b.html"), second);
    TSyntaxEditorCore core;
    TTextFileIO io(core);
    io.LoadFromFile(dir.filePath("a.html"));
    EXPECT_TRUE(core.Text() == NormalizeText(orv::DecodeText(first).text));
    EXPECT_EQ(io.LoadedLineEnds, TLineEnds::Mixed);
    io.LoadFromFile(dir.filePath("b.html"));
    EXPECT_EQ(core.Text(), QStringLiteral("short\rfile"));
    EXPECT_EQ(io.LoadedLineEnds, TLineEnds::CRLF);
    EXPECT_EQ(io.SaveBytes(), second);
    EXPECT_TRUE(core.Store().CheckConsistency());
}

// Read flat for a reader that only reads, a text is what a load leaves in the
// rows, in the encoding a load finds; one buffer serves texts of any size in
// turn, and a read that fails leaves it empty.
TEST(TextLoader, StoredTextIsTheLoadedText)
{
    QString big;
    for (int i = 0; big.size() < B; ++i)
        big += QStringLiteral("line %1 caf\u00e9\n\r\U0001F600\r\n").arg(i);
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"line ends across reads and pieces", Filler(B + 5000, {{B - 1, "\r\n"}, {P - 1, "\r\n"}, {2 * P - 1, "\n\r"}})},
        {"line-end runs at piece ends", Filler(3 * P + 10, {{P - 2, "\r\n\r"}, {2 * P - 1, "\r\r\n"}, {3 * P - 3, "\n\n\r\n"}})},
        {"invalid byte far in", Filler(2 * B + 7, {{2 * B + 3, "\xFF"}, {10, "\r\n\r"}})},
        {"truncated sequence at the end", Filler(B + 3, {{B + 2, "\xE2"}})},
        {"empty", QByteArray()},
        {"UTF-8, a second BOM", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n")},
        {"UTF-8, invalid after the BOM", QByteArray("\xEF\xBB\xBFx\xFF\r")},
        {"UTF-16LE", orv::EncodeText(big, TextEncoding::Utf16LE, true).bytes},
        {"UTF-16BE", orv::EncodeText(big, TextEncoding::Utf16BE, true).bytes},
        {"UTF-16LE, odd size", QByteArray("\xFF\xFEx\0y", 5)},
        {"control characters and tabs", QByteArray("a\0b\x1b\t\x07\n\r\n", 9)},
        {"Windows-1252", QByteArray("caf\xe9 \x81\x8d\x8f\x90\x9d\r\n")},
        {"UTF-8 sequences across sixteen-byte steps",
         QByteArray(15, 'a') + "\xc3\xa9" + QByteArray(14, 'b') + "\xf0\x9f\x98\x80" + QByteArray(13, 'c') + "\xe2\x82\xac"},
        {"an overlong sequence after sixteen ASCII bytes", QByteArray(16, 'a') + "\xc0\xaf" + QByteArray(20, 'b')},
        {"a cut sequence after thirty-one ASCII bytes", QByteArray(31, 'a') + "\xe2\x82" + QByteArray(20, 'b')},
        {"UTF-8 after sixty-four ASCII bytes and more", QByteArray(79, 'a') + "\xc3\xa9" + QByteArray(130, 'b') + "\xe2\x82\xac"},
        {"an overlong sequence after seventy ASCII bytes", QByteArray(70, 'a') + "\xc0\xaf" + QByteArray(100, 'b')},
    };
    TStoredText stored;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSyntaxEditorCore core;
        TTextFileIO io(core);
        const TLoaded loaded = Loaded(c.Bytes, &io);
        QByteArray copy = c.Bytes;
        QBuffer buffer(&copy);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const TTextFormat format = ReadStoredText(buffer, stored);
        EXPECT_EQ(format.Encoding, io.Encoding);
        EXPECT_EQ(format.Bom, io.Bom);
        // Where the UTF-8 text starts in the bytes held whole: past its BOM, and
        // nowhere when they are read in another encoding.
        const bool utf8 = io.Encoding == TextEncoding::Utf8;
        EXPECT_EQ(StoredUtf8Start(c.Bytes.constData(), c.Bytes.size()), utf8 ? (io.Bom ? 3 : 0) : -1);
        const bool utf16 = io.Encoding == TextEncoding::Utf16LE || io.Encoding == TextEncoding::Utf16BE;
        EXPECT_EQ(StoredUtf8Start(c.Bytes.constData(), c.Bytes.size(), false) < 0, utf16);
        ASSERT_EQ(stored.View().size(), loaded.Text.size());
        EXPECT_TRUE(stored.View() == loaded.Text);
    }
    TShortDevice device(Filler(B + 500, {}), 3 * B, true);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_THROW(ReadStoredText(device, stored), EFOpenError);
    EXPECT_TRUE(stored.View().isEmpty());
}

// A large text takes its blocks from arenas, with room for its styles; the
// store's edits, style writes and the freeing of the rows work on them as on
// blocks of the heap (which the sanitizer checks: no arena array reaches free()).
TEST(TextLoader, ALargeTextHeldInArenasTakesEveryEdit)
{
    std::mt19937 rng(11);
    QString raw;
    while (raw.size() < TTextLoader::kArenaAfterChars + 400000) {
        raw += QString(int(rng() % 120), QChar('a' + char(rng() % 26)));
        raw += rng() % 9 == 0 ? QStringLiteral("\t\r\n") : QStringLiteral("\n");
        if (rng() % 400 == 0)
            raw += QString(3000, 'L');
    }
    TTextLoader loader(rfRescan);
    loader.Add(raw);
    loader.Finish();
    auto store = std::make_unique<TTextStore>();
    store->AdoptRows(loader.Rows());
    QString model = NormalizeText(raw);
    ASSERT_TRUE(store->Text() == model);
    ASSERT_FALSE(InBlockArena(store->RowText(0).utf16()));
    const void *arenaRow = store->RowText(store->RowCount() - 1).utf16();
    ASSERT_TRUE(InBlockArena(arenaRow));

    // Every row styled, one byte per character from its row number.
    auto styleOf = [](int row, int i) { return quint8(row * 3 + i); };
    {
        auto walk = store->WalkRows(0);
        do {
            quint8 *s = walk.WritableStyles();
            for (int i = 0; i < walk.Length(); ++i)
                s[i] = styleOf(walk.Row(), i);
            walk.MarkStyled();
        } while (walk.Next());
    }
    for (int row = 0; row < store->RowCount(); row += 97) {
        const quint8 *s = store->RowStyles(row);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < store->RowLength(row); ++i)
            ASSERT_EQ(s[i], styleOf(row, i)) << row;
    }

    const QString piece = QStringLiteral("new\rpiece\tof text\r");
    for (int step = 0; step < 400; ++step) {
        const qint64 size = model.size();
        const qint64 at = qint64(rng() % quint64(size + 1));
        switch (rng() % 5) {
        case 0: { // typing
            const char16_t c = rng() % 6 == 0 ? CR : char16_t('t');
            store->PlacePiece(at, &c, 1);
            model.insert(at, QChar(c));
            break;
        }
        case 1: { // a piece, or a large one that splits blocks
            const QString text = rng() % 4 == 0 ? QString(20000, 'P') : piece;
            store->PlacePiece(at, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
            model.insert(at, text);
            break;
        }
        case 2: { // a deletion, now and then of many blocks
            const qint64 len = std::min(size - at, rng() % 8 == 0 ? qint64(rng() % 200000) : qint64(rng() % 50));
            store->DeleteRange(at, at + len);
            model.remove(at, len);
            break;
        }
        case 3: { // one character replaced inside its row
            const TRowPos p = store->LocateOffset(at);
            if (p.Row < 0 || at + 1 >= p.Start + store->RowLength(p.Row) || store->RowMarks(p.Row))
                break;
            const char16_t x = u'x';
            const TTextStore::TInRowEdit edit{at, 1, &x, 1};
            if (store->EditInRows(&edit, 1, 1, nullptr, nullptr) == 1)
                model.replace(at, 1, QChar(x));
            break;
        }
        default: { // new styles for a row
            const int row = int(rng() % quint64(store->RowCount()));
            std::vector<quint8> bytes(size_t(store->RowLength(row)), quint8(step));
            store->SetRowStyles(row, bytes.data());
            ASSERT_EQ(store->RowStyles(row)[0], quint8(step));
            break;
        }
        }
        if (step % 50 == 0 || step == 399) {
            ASSERT_TRUE(store->CheckConsistency()) << "step " << step;
            ASSERT_TRUE(store->Text() == model) << "step " << step;
        }
    }
    store.reset();
    // Its last array freed, each region went back.
    EXPECT_FALSE(InBlockArena(arenaRow));
}
