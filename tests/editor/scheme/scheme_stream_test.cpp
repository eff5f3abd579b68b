/*
 * Tests the functions that write and read the basic items of a stream: small integers, strings
 * with a one-byte or four-byte length, and sets of byte values. Writers run on a memory buffer
 * whose bytes are compared with literals or fed back to the readers. The tests also settle what
 * happens at the edges: text too long for a short string, stored bytes that are not UTF-8, input
 * that ends inside an item, and a device that takes no data.
 */
#include "editor/scheme/scheme_stream.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>

namespace {

// Runs the writer on a buffer that stores straight into the local array, so the array holds the
// output when the call returns.
QByteArray written(const std::function<void(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

// Zero bytes need an explicit count, because a plain string literal converted to QByteArray ends
// at its first zero.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

} // namespace

TEST(SchemeStream, PrimitivesAreLittleEndianAndExact)
{
    struct Case {
        const char *name;
        std::function<void(QIODevice &)> write;
        QByteArray bytes;
    };
    const QString s255(255, u'x');
    // Literals containing zero bytes are given their size for the same reason. "\x02" "ab" is
    // split because a and b are hex digits and would otherwise join the escape. In a set, value n
    // is bit n % 8 of byte n / 8, so 9 and 10 give 06 in the second byte.
    const Case cases[] = {
        {"u8", [](QIODevice &s) { WriteU8(s, 0xAB); }, "\xAB"},
        {"u16", [](QIODevice &s) { WriteU16(s, 0x1234); }, "\x34\x12"},
        {"i32", [](QIODevice &s) { WriteI32(s, 0x01020304); }, QByteArray("\x04\x03\x02\x01", 4)},
        {"negative i32", [](QIODevice &s) { WriteI32(s, -2); }, "\xFE\xFF\xFF\xFF"},
        {"empty short string", [](QIODevice &s) { WriteShortString(s, QString()); }, zeros(1)},
        {"short string", [](QIODevice &s) { WriteShortString(s, "ab"); }, "\x02" "ab"},
        {"utf-8 short string", [](QIODevice &s) { WriteShortString(s, QString::fromUtf8("é")); },
         "\x02\xC3\xA9"},
        {"255-byte short string", [&](QIODevice &s) { WriteShortString(s, s255); },
         QByteArray("\xFF") + s255.toLatin1()},
        {"long string", [](QIODevice &s) { WriteLongString(s, "ab"); }, QByteArray("\x02\0\0\0" "ab", 6)},
        {"empty long string", [](QIODevice &s) { WriteLongString(s, QString()); }, zeros(4)},
        {"set of 0", [](QIODevice &s) { WriteSet(s, TByteSet{0}); }, QByteArray("\x01") + zeros(31)},
        {"set of 255", [](QIODevice &s) { WriteSet(s, TByteSet{255}); }, zeros(31) + "\x80"},
        {"set of 9 and 10", [](QIODevice &s) { WriteSet(s, TByteSet{9, 10}); },
         zeros(1) + "\x06" + zeros(30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write).toHex(' '), c.bytes.toHex(' '));
    }
}

TEST(SchemeStream, ValuesReadBackWhole)
{
    const QString s255(255, u'x');
    const QString text = QString::fromUtf8("grüße € \xF0\x9F\x98\x80");
    // Includes both sides of a byte boundary, 7 and 8, and both ends of the range.
    const TByteSet set{0, 7, 8, 128, 255};
    QByteArray bytes = written([&](QIODevice &s) {
        WriteU8(s, 200);
        WriteU16(s, 0xFEDC);
        WriteI32(s, std::numeric_limits<qint32>::min());
        WriteShortString(s, s255);
        WriteShortString(s, text);
        WriteLongString(s, text);
        WriteSet(s, set);
    });
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadU8(in), 200);
    EXPECT_EQ(ReadU16(in), 0xFEDC);
    EXPECT_EQ(ReadI32(in), std::numeric_limits<qint32>::min());
    EXPECT_EQ(ReadShortString(in), s255);
    EXPECT_EQ(ReadShortString(in), text);
    EXPECT_EQ(ReadLongString(in), text);
    EXPECT_EQ(ReadSet(in), set);
    // Reaching the end exactly shows that the readers together took as many bytes as the writers
    // produced.
    EXPECT_TRUE(in.atEnd());
}

TEST(SchemeStream, ShortStringsAreCutAt255BytesOnACharacterBoundary)
{
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    const QString euro = QString::fromUtf8("€"); // three bytes
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes, two UTF-16 units
    // The limit is 255 bytes, and a character that does not fit whole is dropped. 254 letters and
    // é make 256 bytes, so é goes; 253 letters and é make exactly 255 and stay. 85 euro signs fill
    // 255 bytes. The last row loses both halves of its surrogate pair.
    const Case cases[] = {
        {"ascii", QString(300, u'a'), QString(255, u'a')},
        {"two-byte character across the limit", QString(254, u'a') + QString::fromUtf8("é"), QString(254, u'a')},
        {"two-byte character at the limit", QString(253, u'a') + QString::fromUtf8("é"),
         QString(253, u'a') + QString::fromUtf8("é")},
        {"three-byte characters", euro.repeated(100), euro.repeated(85)},
        {"surrogate pair across the limit", QString(253, u'a') + face, QString(253, u'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cut must agree with what the writer stores, so callers can learn beforehand which
        // text will come back.
        EXPECT_EQ(CutToShortString(c.text), c.expected);
        QByteArray bytes = written([&](QIODevice &s) { WriteShortString(s, c.text); });
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadShortString(in), c.expected);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(SchemeStream, StoredBytesThatAreNotUtf8ReadAsWindows1252)
{
    // E9 would start a three-byte UTF-8 character, but only one byte follows it, so the text is
    // invalid and is read byte by byte: E9 as é and 80 as €.
    QByteArray bytes("\x03" "a\xE9\x80", 4);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadShortString(in), QString::fromUtf8("aé€"));
}

TEST(SchemeStream, ReadersFailWhenTheStreamEndsInsideAPrimitive)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        std::function<void(QIODevice &)> read;
    };
    // Each row stops short of what its item needs. The last two lengths are 2147483647 and -1,
    // which must end in the same read error as an ordinary short stream.
    const Case cases[] = {
        {"u8 of nothing", QByteArray(), [](QIODevice &s) { ReadU8(s); }},
        {"u16 of one byte", "\x01", [](QIODevice &s) { ReadU16(s); }},
        {"i32 of three bytes", "\x01\x02\x03", [](QIODevice &s) { ReadI32(s); }},
        {"set of 31 bytes", zeros(31), [](QIODevice &s) { ReadSet(s); }},
        {"short string cut short", "\x05" "abc", [](QIODevice &s) { ReadShortString(s); }},
        {"long string length past the end", QByteArray("\x10\0\0\0" "abc", 7),
         [](QIODevice &s) { ReadLongString(s); }},
        {"long string of huge length", QByteArray("\xFF\xFF\xFF\x7F" "abc", 7),
         [](QIODevice &s) { ReadLongString(s); }},
        {"long string of negative length", QByteArray("\xFF\xFF\xFF\xFF" "abc", 7),
         [](QIODevice &s) { ReadLongString(s); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        EXPECT_THROW(c.read(in), EReadError);
    }
}

TEST(SchemeStream, AFullStreamIsAWriteErrorNotSilence)
{
    // A buffer that was not opened accepts no data, which makes the writers report their error
    // without a full device.
    QBuffer closed;
    EXPECT_THROW(WriteI32(closed, 1), EWriteError);
    EXPECT_THROW(WriteShortString(closed, "x"), EWriteError);
}
