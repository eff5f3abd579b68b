#include "editor/text/text_file_io.h"

#include "editor/text/edit_core.h"
#include "editor/text/text_routines.h"
#include "tests/editor/round_trip_cases.h"
#include "tests/hostile_files.h"
#include "tests/test_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using orv::TextEncoding;

namespace {

// Every byte value but CR and LF, cut into four lines.
QList<QByteArray> EightBitLines()
{
    QList<QByteArray> lines(4);
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            lines[b / 64].append(char(b));
    return lines;
}

// Every character U+0000..U+00FF but CR and LF, and some beyond, in four lines.
QList<QString> UnicodeLines()
{
    QList<QString> lines(4);
    for (int c = 0; c < 256; ++c)
        if (c != '\r' && c != '\n')
            lines[c / 64].append(QChar(c));
    lines[3].append(QString::fromUtf8("\u20ac\u2713\u4e2d\U0001F600\uFFFD"));
    return lines;
}

struct TRoundTrip {
    TextEncoding Encoding;
    bool Bom;
    const char *LineEnd;
    bool FinalLineEnd;
};

QByteArray FileBytes(const TRoundTrip &c)
{
    QByteArray out;
    if (c.Encoding == TextEncoding::Windows1252) {
        const QList<QByteArray> lines = EightBitLines();
        for (int i = 0; i < lines.size(); ++i)
            out += lines[i] + (i + 1 < lines.size() || c.FinalLineEnd ? c.LineEnd : "");
        return out;
    }
    const QList<QString> lines = UnicodeLines();
    QString text;
    for (int i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || c.FinalLineEnd ? c.LineEnd : "");
    orv::EncodedText encoded = orv::EncodeText(text, c.Encoding, c.Bom);
    EXPECT_TRUE(encoded.ok());
    return encoded.bytes;
}

} // namespace

// An unedited file whose line ends are of one form is written back byte for
// byte, and the encoding and BOM found on loading are the ones kept.
TEST(TextFileIO, RoundTripsEveryEncodingAndLineEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TEncodingCase &e : RoundTripEncodings) {
        for (const TLineEndCase &l : RoundTripLineEnds) {
            for (bool final : {false, true}) {
                const TRoundTrip c{e.Encoding, e.Bom, l.LineEnd, final};
                SCOPED_TRACE(testing::Message()
                             << orv::EncodingName(c.Encoding).toStdString() << " bom " << c.Bom
                             << " line end " << QByteArray(c.LineEnd).toHex().constData()
                             << " final " << final);
                const QByteArray bytes = FileBytes(c);
                WriteFile(dir.filePath("in"), bytes);
                TSyntaxEditorCore core;
                core.InsertText(u"old text");
                TTextFileIO io(core);
                io.LoadFromFile(dir.filePath("in"));
                EXPECT_FALSE(core.Modified());
                EXPECT_EQ(core.SelRange(), std::make_pair(qint64(0), qint64(0)));
                EXPECT_EQ(io.Encoding, c.Encoding);
                EXPECT_EQ(io.Bom, c.Bom);
                EXPECT_EQ(io.SaveFormat, l.Format);
                if (l.Format == sfTEXT) {
                    EXPECT_EQ(core.Store().SelLineStyle, l.Style);
                }
                EXPECT_EQ(core.Store().LineEndCount(), final ? 4 : 3);
                io.SaveToFile(dir.filePath("out"));
                EXPECT_EQ(ReadFile(dir.filePath("out")), bytes);
                // Over the file itself as well.
                io.SaveToFile(dir.filePath("in"));
                EXPECT_EQ(ReadFile(dir.filePath("in")), bytes);
            }
        }
    }
}

// A text whose only line end is LF CR is that form, not a mix, and is written
// back as it came, unedited byte for byte and edited in the same form, in every
// encoding; the counts name the most frequent form of a mix.
TEST(TextFileIO, LfCrFilesKeepTheirForm)
{
    const struct {
        const char *Text;
        TLineEnds Kind, Dominant;
    } counts[] = {
        {"a\n\rb\n\r", TLineEnds::LFCR, TLineEnds::LFCR},
        {"a\n\rb\n\rc\r\n", TLineEnds::Mixed, TLineEnds::LFCR},
        {"a\n\rb\r\n", TLineEnds::Mixed, TLineEnds::CRLF},
        {"a\n\rb\rc\r", TLineEnds::Mixed, TLineEnds::CR},
        {"a\r\n", TLineEnds::CRLF, TLineEnds::CRLF},
        {"a", TLineEnds::None, TLineEnds::None},
    };
    for (const auto &c : counts) {
        const TLineEndCount n = CountLineEnds(QString::fromLatin1(c.Text));
        EXPECT_EQ(n.Kind(), c.Kind) << QByteArray(c.Text).toHex().constData();
        EXPECT_EQ(n.Dominant(), c.Dominant) << QByteArray(c.Text).toHex().constData();
    }

    QTemporaryDir dir;
    const QString name = dir.filePath("f");
    for (const TEncodingCase &e : RoundTripEncodings) {
        for (const bool final : {false, true}) {
            SCOPED_TRACE(testing::Message() << orv::EncodingName(e.Encoding).toStdString() << " bom " << e.Bom
                                            << " final " << final);
            const QString text = QStringLiteral("<p>one</p>\n\r\n\r<p>two</p>") + QString::fromUtf16(final ? u"\n\r" : u"");
            const QByteArray bytes = orv::EncodeText(text, e.Encoding, e.Bom).bytes;
            WriteFile(name, bytes);
            TSyntaxEditorCore core;
            TTextFileIO io(core);
            io.LoadFromFile(name);
            EXPECT_EQ(io.LoadedLineEnds, TLineEnds::LFCR);
            EXPECT_EQ(io.SaveFormat, sfTEXT);
            io.SaveToFile(name);
            EXPECT_EQ(ReadFile(name), bytes);
            core.SetSelection(0, 0);
            core.InsertText(u"x\r");
            io.SaveToFile(name);
            EXPECT_EQ(ReadFile(name), orv::EncodeText(QStringLiteral("x\n\r") + text, e.Encoding, e.Bom).bytes);
            // A load of another form forgets it.
            WriteFile(name, "a\r\nb");
            io.LoadFromFile(name);
            io.SaveToFile(name);
            EXPECT_EQ(ReadFile(name), QByteArray("a\r\nb"));
        }
    }
}

// Mixed line ends come back in the most frequent form; an edit is saved in the
// file's encoding and form.
TEST(TextFileIO, MixedLineEndsAndEditsSaveInOneForm)
{
    QTemporaryDir dir;
    const struct {
        QByteArray In;
        QByteArray Out;
    } cases[] = {
        {"a\r\nb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"a\nb\rc\nd\n", "a\nb\nc\nd\n"},
        {"a\rb\rc\r\nd", "a\rb\rc\rd"},
        {"a\n\rb\nc", "a\nb\nc"},         // LF CR is a form of its own; the tie goes to LF
        {"a\n\rb\n\rc\nd", "a\n\rb\n\rc\n\rd"}, // and the most frequent one is kept
        {"a\r\nb\n", "a\r\nb\r\n"},   // a tie keeps CR LF
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.In.toHex().constData());
        WriteFile(dir.filePath("f"), c.In);
        TSyntaxEditorCore core;
        TTextFileIO io(core);
        io.LoadFromFile(dir.filePath("f"));
        EXPECT_EQ(io.LoadedLineEnds, TLineEnds::Mixed);
        io.SaveToFile(dir.filePath("f"));
        EXPECT_EQ(ReadFile(dir.filePath("f")), c.Out);
    }

    WriteFile(dir.filePath("latin"), "caf\xe9\nna\xefve\n");
    TSyntaxEditorCore core;
    TTextFileIO io(core);
    io.LoadFromFile(dir.filePath("latin"));
    core.SetSelection(0, 0);
    core.InsertText(u"\u00e0 ");
    EXPECT_TRUE(core.Modified());
    io.SaveToFile(dir.filePath("latin"));
    EXPECT_FALSE(core.Modified());
    EXPECT_EQ(ReadFile(dir.filePath("latin")), QByteArray("\xe0 caf\xe9\nna\xefve\n"));
}

// A text with no line end to follow gets LF for the ones typed into it.
TEST(TextFileIO, ATextWithoutLineEndsTakesLf)
{
    QTemporaryDir dir;
    for (const QByteArray &bytes : {QByteArray(), QByteArray("one line")}) {
        SCOPED_TRACE(bytes.constData());
        WriteFile(dir.filePath("f"), bytes);
        TSyntaxEditorCore core;
        TTextFileIO io(core);
        io.LoadFromFile(dir.filePath("f"));
        EXPECT_EQ(io.LoadedLineEnds, TLineEnds::None);
        io.SaveToFile(dir.filePath("f"));
        EXPECT_EQ(ReadFile(dir.filePath("f")), bytes);
        core.SetSelection(0, 0);
        core.InsertText(u"new\r");
        io.SaveToFile(dir.filePath("f"));
        EXPECT_EQ(ReadFile(dir.filePath("f")), "new\n" + bytes);
    }
}

// The text forms of a save, and the empty text.
TEST(TextFileIO, SaveFormatsWriteTheirLineEnds)
{
    const struct {
        TSaveFormat Format;
        TSelLineStyle Style;
        QByteArray Expected;
    } cases[] = {{sfTEXT, lsCRLF, "a\r\nb"}, {sfTEXT, lsLF, "a\rb"}, {sfUNIX, lsCRLF, "a\nb"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected.toHex().constData());
        for (bool empty : {false, true}) {
            TSyntaxEditorCore core;
            if (!empty)
                core.InsertText(u"a\rb");
            core.SetSelection(1, 2);
            core.Store().SelLineStyle = c.Style;
            TTextFileIO io(core);
            io.SaveFormat = c.Format;
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            io.SaveToStream(&buffer);
            EXPECT_EQ(buffer.data(), empty ? QByteArray() : c.Expected);
            EXPECT_FALSE(core.Modified());
            EXPECT_EQ(core.SelRange(), empty ? std::make_pair(qint64(0), qint64(0))
                                             : std::make_pair(qint64(1), qint64(2)));
        }
    }
    TSyntaxEditorCore core;
    TTextFileIO io(core);
    EXPECT_THROW(io.SaveToStream(nullptr), EFileSaveError);
    io.SaveFormat = sfHTML;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_THROW(io.SaveToStream(&buffer), EFileSaveError);
}

// A character the file's encoding cannot hold stops the save before anything
// is written; saved as UTF-8 it goes through.
TEST(TextFileIO, UnencodableCharacterWritesNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("f");
    const QByteArray old = "Gr\xfc\xdf\x65\r\n";
    WriteFile(name, old);
    for (TextEncoding to : {TextEncoding::Windows1252, TextEncoding::Utf8}) {
        TSyntaxEditorCore core;
        TTextFileIO io(core);
        io.LoadFromFile(name);
        ASSERT_EQ(io.Encoding, TextEncoding::Windows1252);
        core.SetSelection(2, 2);
        core.InsertText(u"\u2713");
        io.Encoding = to;
        if (to == TextEncoding::Windows1252) {
            try {
                io.SaveToFile(name);
                ADD_FAILURE() << "saved";
            } catch (const EUnencodableText &e) {
                EXPECT_EQ(e.Encoding, TextEncoding::Windows1252);
                EXPECT_EQ(e.Offsets, QList<qsizetype>{2});
            }
            EXPECT_EQ(ReadFile(name), old);
            EXPECT_TRUE(core.Modified());
        } else {
            io.SaveToFile(name);
            EXPECT_EQ(ReadFile(name), QByteArray("Gr\xe2\x9c\x93\xc3\xbc\xc3\x9f" "e\r\n"));
            EXPECT_FALSE(core.Modified());
        }
    }
}

// A save that cannot write keeps the old file whole and the document modified.
TEST(TextFileIO, FailedSaveKeepsOldFileAndModifiedFlag)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("f");
    WriteFile(name, "old contents\n");
    WriteFile(dir.filePath("plain"), "x");

    TSyntaxEditorCore core;
    TTextFileIO io(core);
    io.LoadFromFile(name);
    core.SetSelection(0, 0);
    core.InsertText(QString(200000, QLatin1Char('n')));
    ASSERT_TRUE(core.Modified());

    // A folder that is a file.
    EXPECT_THROW(io.SaveToFile(dir.filePath("plain/f")), EFileSaveError);
    EXPECT_TRUE(core.Modified());
    EXPECT_EQ(ReadFile(dir.filePath("plain")), QByteArray("x"));

    // A file-size limit below the text's size.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    bool threw = false;
    try {
        io.SaveToFile(name);
    } catch (const EFileSaveError &e) {
        threw = true;
        EXPECT_EQ(e.Message(), QString::fromLatin1(SCouldNotSave) + " (the file is larger than the system allows)");
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_TRUE(core.Modified());
    EXPECT_EQ(ReadFile(name), QByteArray("old contents\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"f", "plain"}));
    EXPECT_TRUE(core.CanUndo());

    // A full disk is named as the cause.
    QFile full(QStringLiteral("/dev/full"));
    if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        try {
            io.SaveToStream(&full);
            ADD_FAILURE() << "a full disk took the text";
        } catch (const EFileSaveError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(SCouldNotSave) + " (no space left on the device)");
        }
        EXPECT_TRUE(core.Modified());
    }

    io.SaveToFile(name);
    EXPECT_FALSE(core.Modified());
    EXPECT_EQ(ReadFile(name).size(), 200000 + 13);
}

namespace {

// Takes Limit bytes and then refuses, for the first Failing passes.
class TShortBuffer : public QBuffer {
public:
    int Failing = 0;
    qint64 Limit = 5;
    int Passes = 0;

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (Failing == 0)
            return QBuffer::writeData(data, len);
        if (FTaken >= Limit) {
            --Failing;
            ++Passes;
            FTaken = 0;
            return -1;
        }
        const qint64 n = QBuffer::writeData(data, std::min(len, Limit - FTaken));
        FTaken += n;
        return n;
    }

private:
    qint64 FTaken = 0;
};

} // namespace

// A short write to a stream is retried from where the save began, without a
// second copy, and given up after three retries.
TEST(TextFileIO, ShortStreamWritesRetryWithoutDuplicating)
{
    for (int failing : {1, 3, 4, 10}) {
        SCOPED_TRACE(failing);
        TSyntaxEditorCore core;
        core.InsertText(u"first line\rsecond line");
        TTextFileIO io(core);
        io.SaveFormat = sfUNIX;
        TShortBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write("HEAD");
        buffer.Failing = failing;
        if (failing <= 3) {
            io.SaveToStream(&buffer);
            EXPECT_EQ(buffer.data(), QByteArray("HEADfirst line\nsecond line"));
            EXPECT_FALSE(core.Modified());
        } else {
            try {
                io.SaveToStream(&buffer);
                ADD_FAILURE() << "saved";
            } catch (const EFileSaveError &e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(SCouldNotSave));
            }
            EXPECT_EQ(buffer.Passes, 4);
            EXPECT_EQ(buffer.data(), QByteArray("HEAD"));
            EXPECT_TRUE(core.Modified());
        }
    }
}

// Input that cannot be read leaves the text alone; odd bytes load.
TEST(TextFileIO, BadInput)
{
    QTemporaryDir dir;
    TSyntaxEditorCore core;
    core.InsertText(u"kept");
    TTextFileIO io(core);
    const QString missing = dir.filePath("none.html");
    try {
        io.LoadFromFile(missing);
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.Message(), "File '" + missing + "' cannot be opened for reading");
        EXPECT_EQ(e.FileName, missing);
    }
    EXPECT_THROW(io.LoadFromFile(dir.path()), EFOpenError);
    // A pipe with no writer, a link to a device and a 3 GB file are refused at
    // once, not read forever or whole.
    for (const THostileFile &file : MakeHostileFiles(dir.filePath("hostile"), QStringLiteral("page"), ".htm")) {
        SCOPED_TRACE(file.Kind);
        try {
            io.LoadFromFile(file.Name);
            ADD_FAILURE() << "loaded " << file.Name.toStdString();
        } catch (const EFOpenError &e) {
            const char *says = QFileInfo(file.Name).isDir() ? "Is a directory" : file.Says;
            EXPECT_TRUE(e.Message().contains(QLatin1String(says))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(core.Text(), "kept");
    EXPECT_TRUE(core.Modified());

    // Binary bytes, and UTF-8 with one bad byte, load as 8-bit text.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xFF));
    const struct {
        QByteArray Bytes;
        qsizetype Characters;
    } cases[] = {{binary, -1}, {"na\xc3\xafve \xff", 8}};
    for (const auto &c : cases) {
        WriteFile(dir.filePath("b"), c.Bytes);
        io.LoadFromFile(dir.filePath("b"));
        EXPECT_EQ(io.Encoding, TextEncoding::Windows1252);
        EXPECT_FALSE(core.Modified());
        if (c.Characters >= 0) {
            EXPECT_EQ(core.Text().size(), c.Characters);
        }
        EXPECT_TRUE(core.Store().CheckConsistency());
    }

    // A stream loads from its position on.
    QBuffer buffer;
    buffer.setData("skipped|a\nb");
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(8);
    io.LoadFromStream(buffer);
    EXPECT_EQ(core.Text(), "a\rb");
    EXPECT_EQ(io.SaveFormat, sfUNIX);
}

namespace {

class TCountingHooks : public TEditCoreHooks {
public:
    void Changed(quint8 flags) override { Flags.push_back(flags); }
    std::vector<quint8> Flags;
};

} // namespace

// Loading over a text removes it in one change and brings the new text in
// pieces of at most 8192 characters; the change notification fires once, at
// the end, and every row awaits highlighting.
TEST(TextFileIO, LoadReportsRemovalThenPiecesAndOneChange)
{
    TSyntaxEditorCore core;
    TCountingHooks hooks;
    core.SetHooks(&hooks);
    core.InsertText(u"old\rtext");
    std::vector<std::pair<qint64, qint64>> changes;
    core.OnTextChange = [&](qint64 start, qint64 extent) { changes.emplace_back(start, extent); };
    QString line(99, QLatin1Char('x'));
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += line.toLatin1() + "\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TTextFileIO io(core);
    io.LoadFromStream(buffer);

    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes.front(), std::make_pair(qint64(0), qint64(0)));
    qint64 at = 0;
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].first, at);
        EXPECT_GT(changes[i].second, 0);
        EXPECT_LE(changes[i].second, 8192);
        at += changes[i].second;
    }
    EXPECT_EQ(at, 100000);
    ASSERT_EQ(hooks.Flags.size(), 1u);
    EXPECT_TRUE(hooks.Flags[0] & cfText);
    EXPECT_FALSE(core.Modified());
    for (int row = 0; row < core.Store().RowCount(); ++row)
        ASSERT_TRUE(core.Store().RowFlags(row) & rfRescan) << row;
    core.SetHooks(nullptr);
}

// Replacing a file keeps its permissions.
TEST(TextFileIO, SaveKeepsPermissions)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("f");
    WriteFile(name, "a\n");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(name, permissions));
    TSyntaxEditorCore core;
    TTextFileIO io(core);
    io.LoadFromFile(name);
    core.InsertText(u"b");
    io.SaveToFile(name);
    EXPECT_EQ(ReadFile(name), QByteArray("ba\n"));
    EXPECT_EQ(QFile::permissions(name) & 0x7077, permissions);
}

namespace {

// The stored text as a save in that form writes it, before encoding.
QString WrittenText(const QString &stored, const TLineEndCase &form)
{
    QString text = stored;
    if (form.Format == sfUNIX)
        text.replace(QChar(CR), QChar(LF));
    else if (form.Style == lsCRLF)
        text.replace(QChar(CR), QStringLiteral("\r\n"));
    return text;
}

QString WithUnits(QString text, std::initializer_list<char16_t> units)
{
    for (char16_t u : units)
        text.append(QChar(u));
    return text;
}

// Saves in every encoding and form and checks the file against the whole text
// encoded at once: the same bytes, or the same offsets and the old file kept.
void ExpectSavedAsWhole(TSyntaxEditorCore &core, const QString &name)
{
    const QByteArray old = "old\n";
    for (const TEncodingCase &e : RoundTripEncodings) {
        for (const TLineEndCase &l : RoundTripLineEnds) {
            SCOPED_TRACE(testing::Message() << orv::EncodingName(e.Encoding).toStdString() << " bom "
                                            << e.Bom << " form " << int(l.Format) << "/" << int(l.Style));
            const orv::EncodedText whole =
                orv::EncodeText(WrittenText(core.Text(), l), e.Encoding, e.Bom);
            WriteFile(name, old);
            TTextFileIO io(core);
            io.Encoding = e.Encoding;
            io.Bom = e.Bom;
            io.SaveFormat = l.Format;
            core.Store().SelLineStyle = l.Style;
            try {
                io.SaveToFile(name);
                EXPECT_TRUE(whole.ok());
                EXPECT_EQ(ReadFile(name), whole.bytes);
            } catch (const EUnencodableText &x) {
                EXPECT_EQ(x.Offsets, whole.unencodable);
                EXPECT_EQ(ReadFile(name), old);
            }
            // A stream gets the same bytes.
            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            try {
                io.SaveToStream(&buffer);
                EXPECT_EQ(buffer.data(), whole.bytes);
            } catch (const EUnencodableText &x) {
                EXPECT_EQ(x.Offsets, whole.unencodable);
                EXPECT_EQ(buffer.data(), QByteArray());
            }
        }
    }
}

} // namespace

// A row can end in the middle of a surrogate pair at the row cap; the save
// joins the halves again, reports a half left alone, and counts offsets over
// the whole text as written, every line end included.
TEST(TextFileIO, SavesPairsSplitBetweenRows)
{
    const QString caps(MaxRowLength - 1, QLatin1Char('a'));
    const struct {
        const char *Name;
        QString Text;
        int SplitRow; // the row that ends in a high surrogate
    } cases[] = {
        {"pair at the cap", WithUnits("x\r" + caps, {0xD83D, 0xDE00, 'b', CR}) + "end", 1},
        {"lone high at the cap", WithUnits("x\r" + caps, {0xD800, 'b', CR, 'c'}), 1},
        {"lone low after the cap", WithUnits("x\r" + caps, {'a', 0xDC00, 'b'}), -1},
        {"lone high at the end", WithUnits("x\ry\r", {0xD800}), -1},
        {"pairs on many capped rows", QString(), -1},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QString text = c.Text;
        if (text.isEmpty()) {
            // Enough rows to fill several blocks of the store.
            for (int i = 0; i < 12; ++i)
                text += WithUnits(caps, {0xD83D, 0xDE00}) + (i % 3 ? "z\r" : "");
        }
        TSyntaxEditorCore core;
        core.InsertText(text);
        ASSERT_EQ(core.Text(), text);
        if (c.SplitRow >= 0) {
            ASSERT_EQ(core.Store().RowLength(c.SplitRow), MaxRowLength);
            ASSERT_TRUE(core.Store().RowText(c.SplitRow).back().isHighSurrogate());
        }
        ExpectSavedAsWhole(core, dir.filePath("f"));
    }

    // The offsets themselves: the pair's halves follow "x" and its line end.
    TSyntaxEditorCore core;
    core.InsertText(cases[0].Text);
    TTextFileIO io(core);
    io.Encoding = TextEncoding::Windows1252;
    for (const TLineEndCase &l : RoundTripLineEnds) {
        io.SaveFormat = l.Format;
        core.Store().SelLineStyle = l.Style;
        const qsizetype pair = l.Format == sfTEXT && l.Style == lsCRLF ? 2048 + 1 : 2048;
        try {
            io.SaveBytes();
            ADD_FAILURE() << "encoded";
        } catch (const EUnencodableText &x) {
            EXPECT_EQ(x.Offsets, (QList<qsizetype>{pair, pair + 1}));
        }
    }
}

// A text longer than one write: the bytes match the whole text's, a character
// found late still stops the save with the old file whole and no file left
// behind, and it is reported before a target that cannot be written.
TEST(TextFileIO, LongTextsSaveInPiecesAsOne)
{
    QString line;
    for (int i = 0; i < 100; ++i)
        line += QString::fromUtf8(i % 10 ? "\xE2\x82\xAC" : "\xF0\x9F\x98\x80");
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += line + QChar(CR);
    QTemporaryDir dir;
    const QString name = dir.filePath("f");
    WriteFile(dir.filePath("plain"), "x");
    {
        TSyntaxEditorCore core;
        core.InsertText(text);
        ExpectSavedAsWhole(core, name);
    }

    const QString late = WithUnits(text, {'a', 0xD800});
    TSyntaxEditorCore core;
    core.InsertText(late);
    TTextFileIO io(core);
    io.SaveFormat = sfUNIX;
    ASSERT_GT(orv::EncodeText(text, TextEncoding::Utf8, false).bytes.size(), 1 << 20);
    for (const QString &target : {name, dir.filePath("plain/f")}) {
        SCOPED_TRACE(target.toStdString());
        WriteFile(name, "old\n");
        try {
            io.SaveToFile(target);
            ADD_FAILURE() << "saved";
        } catch (const EUnencodableText &x) {
            EXPECT_EQ(x.Offsets, QList<qsizetype>{late.size() - 1});
        }
        EXPECT_EQ(ReadFile(name), QByteArray("old\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"f", "plain"}));
        EXPECT_TRUE(core.Modified());
    }
}

// A save keeps the file's mode exactly and, for a file of two names, writes in
// place so that the other name shows the saved text.
TEST(TextFileIO, SaveKeepsTheModeAndHardLinks)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("page.htm");
    const QString other = dir.filePath("copy.htm");
    WriteFile(name, "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0444), 0);
    const bool writable = ::access(QFile::encodeName(name).constData(), W_OK) == 0;
    TSyntaxEditorCore core;
    TTextFileIO io(core);
    io.LoadFromFile(name);
    core.SetSelection(0, 0);
    core.InsertText(QStringLiteral("new "));
    if (writable) {
        io.SaveToFile(name);
        EXPECT_EQ(ReadFile(name), QByteArray("new old\r\n"));
    } else {
        EXPECT_THROW(io.SaveToFile(name), EFileSaveError);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));

    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0644), 0);
    ASSERT_EQ(::link(QFile::encodeName(name).constData(), QFile::encodeName(other).constData()), 0);
    core.SetSelection(0, 0);
    core.InsertText(QStringLiteral("linked "));
    io.SaveToFile(name);
    EXPECT_EQ(ReadFile(other), ReadFile(name));
    EXPECT_TRUE(ReadFile(other).startsWith("linked new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"copy.htm", "page.htm"}));
}
