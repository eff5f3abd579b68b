#include "aids/esi/esi_file_lines.h"

#include "platform/text_codec.h"
#include "tests/hostile_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;

namespace {

// Reads in chunks of this size: the cases put their hard bytes across the seam.
constexpr qsizetype kSeam = qsizetype(1) << 20;

QByteArray around(const QByteArray &atSeam, qsizetype seam, char filler = 'x', const QByteArray &tail = {})
{
    QByteArray bytes(seam, filler);
    // A line end now and then, so there are lines well past one checkpoint.
    for (qsizetype i = 100; i + 1 < seam; i += 97)
        bytes[i] = (i / 97) % 3 == 0 ? '\r' : '\n';
    bytes.chop(atSeam.size() / 2);
    return bytes + atSeam + QByteArray(300, 'y') + tail;
}

void expectSameLines(const QByteArray &bytes, const char *what)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f.csv"));
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const QString text = DecodeText(bytes).text;
    const TEsiLines all = EsiRangeOfText(text, 1, 0);
    TEsiFileLines file;
    ASSERT_TRUE(file.Open(name)) << what;
    const int n = all.Count;
    const std::pair<int, int> ranges[] = {{1, 0},     {0, 0},         {n, n},     {1, 1},  {2, 3},
                                          {n / 2, 0}, {1025, 2049},   {1024, 1025}, {0, 1}, {n + 1, 0}};
    for (const auto &[first, last] : ranges) {
        TEsiLines lines;
        ASSERT_TRUE(file.Read(first, last, lines)) << what;
        const TEsiLines expected = EsiRangeOfText(text, first, last);
        EXPECT_EQ(lines.Count, expected.Count) << what << " " << first << ".." << last;
        EXPECT_EQ(lines.First, expected.First) << what << " " << first << ".." << last;
        EXPECT_TRUE(lines.Lines == expected.Lines) << what << " " << first << ".." << last;
    }
}

// The text in UTF-16 with its mark, little- or big-endian.
QByteArray utf16(const QByteArray &utf8, bool bigEndian)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

TEST(EsiFileLines, ReadInPiecesGiveTheLinesOfTheWholeText)
{
    struct Case {
        const char *What;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one line end", "\n"},
        {"mixed ends", "a\r\nb\nc\rd\r\n\r\n"},
        {"no end at the end", "a,b\r\n1,2"},
        {"mark only", "\xEF\xBB\xBF"},
        {"mark and lines", "\xEF\xBB\xBF\xC3\xA4,b\r\nc"},
        {"mark before bytes that are not UTF-8", "\xEF\xBB\xBF\xE4,b\r\nc"},
        {"Windows-1252", "\xE4\x80\x81\r\n\x9D"},
        {"UTF-16", QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10)},
        {"odd length after a UTF-16 mark", QByteArray("\xFF\xFE" "a", 3)},
        {"CR LF across the seam", around("\r\n", kSeam)},
        {"CR at the seam, LF after the next CR", around("\r\r\n", kSeam)},
        {"three UTF-8 bytes across the seam", around("\xE2\x82\xAC", kSeam)},
        {"four UTF-8 bytes across the seam", around("\xF0\x9F\x98\x80", kSeam)},
        {"a broken sequence at the seam", around("\xE2\x82", kSeam, 'x', "\n\xC3\xA4")},
        {"a long line past the seam", QByteArray(3 * kSeam, 'z') + "\r\nlast"},
        {"many short lines", QByteArray(5000, '\n') + "end"},
        {"many CR LF lines", QByteArray("a\r\n").repeated(5000)},
        {"UTF-16 big-endian", utf16("a,\xC3\xA4\r\nb\rc\n", true)},
        {"UTF-16 lines past checkpoints", utf16(QByteArray("\xE4\xB8\xAD,b\r\n").repeated(3000) + "end", false)},
        {"UTF-16 CR LF across the seam", utf16(around("\r\n", kSeam / 2 - 1), false)},
        {"UTF-16 surrogates across the seam", utf16(around("\xF0\x9F\x98\x80", kSeam / 2 - 1), true)},
        {"UTF-16 with a lone surrogate", QByteArray("\xFF\xFE" "a\0\x00\xD8\n\0", 8)},
        // The line after a checkpoint starts past the LF of the CR LF that ends its 1024th line.
        {"checkpoint CR LF across a block", QByteArray(1023, '\n') + QByteArray(64, 'x') + "\r\nz\n"},
        {"checkpoint CR LF across the seam", QByteArray(1023, '\n') + QByteArray(kSeam - 1 - 1023, 'x') + "\r\nz\n"},
        {"UTF-16 checkpoint CR LF across a block", utf16(QByteArray(1023, '\n') + "\r\nz\n", false)},
        {"UTF-16 checkpoint CR LF across the seam",
         utf16(QByteArray(1023, '\n') + QByteArray(kSeam / 2 - 1 - 1023, 'x') + "\r\nz\n", true)},
    };
    for (const Case &c : cases)
        expectSameLines(c.Bytes, c.What);
}

// A line with no end for more than a cell's worth of characters is refused by
// its number before it is gathered whole; the lines before it still read.
TEST(EsiFileLines, ALinePastTheCellLimitIsRefused)
{
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16" : "8-bit");
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("f.csv"));
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(wide ? utf16("a\nb\n", false) : QByteArray("a\nb\n"));
        // Sparse: the long line is zeros the file system does not store.
        const qint64 unit = wide ? 2 : 1;
        ASSERT_TRUE(out.resize(out.size() + (qint64(1) << 24) * unit + unit));
        out.close();
        TEsiFileLines file;
        ASSERT_TRUE(file.Open(name));
        TEsiLines lines;
        ASSERT_TRUE(file.Read(1, 2, lines));
        EXPECT_EQ(lines.Lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(file.TooLongLine(), 0);
        EXPECT_FALSE(file.Read(2, 3, lines));
        EXPECT_EQ(file.TooLongLine(), 3);
    }
}

// A pipe, a link to /dev/zero, a 3 GB file and a folder are refused at once,
// both when opened and when one takes the place of a file opened before.
TEST(EsiFileLines, NotARegularFileIsRefused)
{
    QTemporaryDir dir;
    TEsiFileLines file;
    EXPECT_FALSE(file.Open(dir.filePath(QStringLiteral("gone.csv"))));
    const QString name = dir.filePath(QStringLiteral("f.csv"));
    for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("f"), QStringLiteral(".csv"))) {
        SCOPED_TRACE(hostile.Kind);
        EXPECT_FALSE(file.Open(hostile.Name));
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("a\nb\n");
        out.close();
        ASSERT_TRUE(file.Open(name));
        ASSERT_TRUE(QFile::remove(name));
        ASSERT_TRUE(QFile::rename(hostile.Name, name));
        TEsiLines lines;
        EXPECT_FALSE(file.Read(1, 2, lines));
        if (!QFile::remove(name)) {
            ASSERT_TRUE(QDir().rmdir(name));
        }
    }
}

} // namespace
