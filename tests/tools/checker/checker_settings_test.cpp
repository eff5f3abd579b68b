/*
 * The bytes of each case are written to a real file and read twice, once by TIniFile and once by
 * ReadSettingsBytes followed by ReadSettingsValue. The two must agree on the encoding, on which
 * section and key count, and on blanks and quotes. A second test asks ReadSettingsBytes alone for
 * names that are mostly no ordinary file, where it must come back with an empty string rather than
 * wait or read without end.
 */
#include "tools/checker/checker_settings.h"
#include "tests/hostile_files.h"

#include "../../test_files.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;

namespace {

// Gives the text as the bytes of a UTF-16 file with its byte order mark. Each QChar is one 16-bit
// unit, so a character beyond U+FFFF goes out as its two surrogates. U+00E9 is written 00 e9 in
// big-endian order and e9 00 in little-endian.
std::string utf16(const QString &text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        const char high = char(u >> 8), low = char(u & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The checker reads [tidy] config as the program's settings reader reads it.
TEST(CheckerSettings, TheValueIsTheOneTheSettingsReaderGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("zlv-wl.ini"));
    // A single high surrogate is no valid text, so it is appended as a QChar rather than written
    // in the literal. Both readers must turn it into a question mark, giving a?b.
    QString withLoneSurrogate = QStringLiteral("[tidy]\nconfig=a");
    withLoneSurrogate += QChar(0xd800);
    withLoneSurrogate += QStringLiteral("b\n");
    const std::string longName(3000, 'n');
    // Each round adds 6 bytes, or 3 UTF-16 units, so the value is 6600 bytes and 3300 units long.
    // A limit counted in bytes and one counted in units would cut it at different places.
    const std::string longWide = [] {
        std::string s;
        for (int i = 0; i < 1100; ++i)
            s += "\xc3\xa9\xf0\x9f\x98\x80"; // one and two UTF-16 characters
        return s;
    }();
    // A null expectation also stands in the rows with a very long value or a NUL: there only
    // agreement with TIniFile is asked. The NUL row gives its length as sizeof less 1, which
    // counts the inner NUL but not the literal's own end; a plain char pointer would stop at the
    // a.
    const struct {
        const char *row;
        std::string bytes;
        const char *expected; // nullptr: no such key
    } cases[] = {
        {"plain", "[tidy]\nconfig=my.cfg\n", "my.cfg"},
        {"no final line feed", "[tidy]\nconfig=my.cfg", "my.cfg"},
        {"CR LF", "[other]\r\nconfig=no\r\n[tidy]\r\nconfig=my.cfg\r\n", "my.cfg"},
        {"CR alone", "[tidy]\rconfig=my.cfg\rnext=x", "my.cfg"},
        {"LF CR", "[tidy]\n\rconfig=my.cfg\n\r", "my.cfg"},
        {"names in other case, blanks", "  [ TiDy ]  \n\t CONFIG \t=\t my.cfg \t\n", "my.cfg"},
        {"double quotes", "[tidy]\nconfig=\" my.cfg \"\n", " my.cfg "},
        {"single quotes", "[tidy]\nconfig='my.cfg'\n", "my.cfg"},
        {"unmatched quotes", "[tidy]\nconfig=\"my.cfg'\n", "\"my.cfg'"},
        {"a lone quote", "[tidy]\nconfig=\"\n", "\""},
        {"empty", "[tidy]\nconfig=\n", ""},
        {"the first of two keys", "[tidy]\nconfig=one\nconfig=two\n", "one"},
        {"the first of two sections", "[tidy]\nx=1\n[other]\nconfig=no\n[TIDY]\nconfig=second\n", "second"},
        {"a key before every section", "config=no\n[tidy]\n", nullptr},
        {"a comment", "[tidy]\n;config=no\n", nullptr},
        {"a header without ]", "[tidy]\n[broken\nconfig=still tidy\n", "still tidy"},
        {"a header with text after ]", "[tidy] x\nconfig=my.cfg\n", "my.cfg"},
        {"a key line starting with [", "[tidy]\n[config]=x\nconfig=y\n", nullptr},
        {"= in the value", "[tidy]\nconfig=a=b\n", "a=b"},
        {"no = ", "[tidy]\nconfig\n", nullptr},
        {"another section", "[tidy2]\nconfig=no\n", nullptr},
        {"a section named in Latin-1", "[t\xef" "dy]\nconfig=no\n", nullptr},
        {"UTF-8", "[tidy]\nconfig=caf\xc3\xa9.cfg\n", "caf\xc3\xa9.cfg"},
        {"UTF-8 with BOM", "\xef\xbb\xbf[tidy]\nconfig=caf\xc3\xa9.cfg\n", "caf\xc3\xa9.cfg"},
        {"a BOM in the value", "\xef\xbb\xbf[tidy]\nconfig=\xef\xbb\xbf" "x\n", "\xef\xbb\xbfx"},
        {"Latin-1", "[tidy]\nconfig=caf\xe9 \x80.cfg\n", "caf\xc3\xa9 \xe2\x82\xac.cfg"},
        {"Latin-1 elsewhere in the file", "[x]\ny=\xe9\n[tidy]\nconfig=caf\xc3\xa9\n", "caf\xc3\x83\xc2\xa9"},
        {"UTF-8 BOM before Latin-1", "\xef\xbb\xbf[tidy]\nconfig=caf\xe9\n", "caf\xc3\xa9"},
        {"UTF-16LE", utf16(QStringLiteral("[tidy]\r\nconfig=caf\u00e9 \U0001F600.cfg\r\n"), false),
         "caf\xc3\xa9 \xf0\x9f\x98\x80.cfg"},
        {"UTF-16BE", utf16(QStringLiteral("[tidy]\nconfig=caf\u00e9.cfg\n"), true), "caf\xc3\xa9.cfg"},
        {"UTF-16 with an unpaired surrogate", utf16(withLoneSurrogate, false), "a?b"},
        {"a UTF-16 BOM and an odd byte count", "\xff\xfe\n[tidy]\nconfig=x", "x"},
        {"NUL in the value", std::string("[tidy]\nconfig=a\0b\n", sizeof "[tidy]\nconfig=a\0b\n" - 1), nullptr /* compared below */},
        {"a long value", "[tidy]\nconfig=" + longName + "\n", nullptr},
        {"a long value of wide characters", "[tidy]\nconfig=" + longWide + "\n", nullptr},
        {"nothing", "", nullptr},
    };
    // The default that ReadString hands back when there is no such key. No row has this value, so
    // an absent key can be told from an empty one. The literal is in two pieces because the a
    // would otherwise be read as part of the hex escape.
    const QString absent = QStringLiteral("\x01" "absent");
    for (const auto &c : cases) {
        WriteFile(ini, QByteArray::fromStdString(c.bytes));
        const QString expected = TIniFile(ini).ReadString(QStringLiteral("tidy"), QStringLiteral("config"), absent);
        const std::optional<std::string> got = ReadSettingsValue(ReadSettingsBytes(ini.toStdString()), "tidy", "config");
        if (expected == absent) {
            EXPECT_FALSE(got) << c.row;
            continue;
        }
        ASSERT_TRUE(got) << c.row;
        EXPECT_EQ(*got, expected.toStdString()) << c.row;
        // The literal is checked as well, so that both readers being wrong in the same way would
        // still show.
        if (c.expected) {
            EXPECT_EQ(*got, c.expected) << c.row;
        }
    }
}

TEST(CheckerSettings, WhatIsNoRegularFileReadsAsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath(QStringLiteral("folder.ini")));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.ini"))).constData(), 0600), 0);
    WriteFile(dir.filePath(QStringLiteral("empty.ini")), QByteArray());
    WriteFile(dir.filePath(QStringLiteral("real.ini")), "[tidy]\nconfig=x\n");
    // A link to a regular file is read like the file itself: the target decides, not the link.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real.ini")), dir.filePath(QStringLiteral("link.ini"))));
    const struct {
        const char *name;
        std::string expected;
    } cases[] = {
        {"missing.ini", ""}, {"folder.ini", ""}, {"fifo.ini", ""}, {"empty.ini", ""},
        {"link.ini", "[tidy]\nconfig=x\n"}, {"real.ini", "[tidy]\nconfig=x\n"},
    };
    // A missing name, a folder, a pipe and a file of no bytes all give the same empty string, so a
    // caller cannot tell them apart.
    for (const auto &c : cases)
        EXPECT_EQ(ReadSettingsBytes(dir.filePath(QString::fromUtf8(c.name)).toStdString()), c.expected) << c.name;
    // A link to /dev/zero and a 3 GB file too, at once.
    for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("hostile"), QStringLiteral(".ini")))
        EXPECT_EQ(ReadSettingsBytes(hostile.Name.toStdString()), std::string()) << hostile.Kind;
}

} // namespace
