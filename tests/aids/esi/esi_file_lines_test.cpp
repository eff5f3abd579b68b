#include "aids/esi/esi_file_lines.h"

#include "platform/text_codec.h"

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
    };
    for (const Case &c : cases)
        expectSameLines(c.Bytes, c.What);
}

TEST(EsiFileLines, NotARegularFileIsRefused)
{
    QTemporaryDir dir;
    TEsiFileLines file;
    EXPECT_FALSE(file.Open(dir.path()));
    EXPECT_FALSE(file.Open(dir.filePath(QStringLiteral("gone.csv"))));
    // A pipe would wait for a writer for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(file.Open(fifo));
}

} // namespace
