#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(TextCodec, EveryByteValueRoundTripsThroughWindows1252)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    DecodedText d = DecodeText(all);
    EXPECT_EQ(d.encoding, TextEncoding::Windows1252);
    EXPECT_FALSE(d.bom);
    ASSERT_EQ(d.text.size(), 256);
    for (unsigned char undefinedByte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(d.text[undefinedByte].unicode(), undefinedByte);
    EXPECT_EQ(d.text[0x80].unicode(), 0x20AC);
    EXPECT_EQ(d.text[0x9F].unicode(), 0x0178);
    EncodedText e = EncodeText(d.text, d.encoding, d.bom);
    EXPECT_TRUE(e.ok());
    EXPECT_EQ(e.bytes, all);
}

TEST(TextCodec, DetectionTable)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        TextEncoding encoding;
        bool bom;
        QString text;
    };
    const Case cases[] = {
        {"empty", QByteArray(), TextEncoding::Utf8, false, QString()},
        {"ascii", "abc\r\n", TextEncoding::Utf8, false, "abc\r\n"},
        {"utf8", "gr\xC3\xBC\xC3\x9F", TextEncoding::Utf8, false, QString::fromUtf8("grüß")},
        {"utf8 bom", "\xEF\xBB\xBFx", TextEncoding::Utf8, true, "x"},
        {"utf8 bom only", "\xEF\xBB\xBF", TextEncoding::Utf8, true, QString()},
        {"utf16le bom", QByteArray("\xFF\xFE" "a\0b\0", 6), TextEncoding::Utf16LE, true, "ab"},
        {"utf16be bom", QByteArray("\xFE\xFF\0a\0b", 6), TextEncoding::Utf16BE, true, "ab"},
        {"four-byte utf8", "\xF0\x9F\x98\x80", TextEncoding::Utf8, false, QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"truncated utf8", "ab\xC3", TextEncoding::Windows1252, false, QString::fromLatin1("ab\xC3")},
        {"bad continuation", "\xC3(", TextEncoding::Windows1252, false, QString::fromLatin1("\xC3(")},
        {"overlong", "\xC0\xAF", TextEncoding::Windows1252, false, QString::fromLatin1("\xC0\xAF")},
        {"surrogate in utf8", "\xED\xA0\x80", TextEncoding::Windows1252, false,
         QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC)},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Windows1252, false,
         QString(QChar(0xF4)) + QChar(0x90) + QChar(0x20AC) + QChar(0x20AC)},
        {"utf8 bom then invalid", "\xEF\xBB\xBF\xFF", TextEncoding::Windows1252, false,
         QString::fromLatin1("\xEF\xBB\xBF\xFF")},
        {"odd utf16", QByteArray("\xFF\xFE" "a", 3), TextEncoding::Windows1252, false,
         QString::fromLatin1("\xFF\xFE" "a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DecodedText d = DecodeText(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_EQ(d.bom, c.bom);
        EXPECT_EQ(d.text, c.text);
        EncodedText e = EncodeText(d.text, d.encoding, d.bom);
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(e.bytes, c.bytes) << "bytes must survive a load and a save";
    }
}

TEST(TextCodec, UnencodableCharactersAreReportedNotReplaced)
{
    const QString text = QString::fromUtf8("a\xE2\x82\xAC" "b\xE2\x98\x83" "c\xF0\x9F\x98\x80");
    // a € b ☃ c 😀: the euro sign is in Windows-1252, the snowman and the emoji are not
    EncodedText e = EncodeText(text, TextEncoding::Windows1252, false);
    EXPECT_FALSE(e.ok());
    EXPECT_EQ(e.unencodable, (QList<qsizetype>{3, 5, 6}));

    QString lone = QStringLiteral("x");
    lone.append(QChar(0xD800));
    EncodedText u = EncodeText(lone, TextEncoding::Utf8, false);
    EXPECT_EQ(u.unencodable, QList<qsizetype>{1});

    EncodedText u16 = EncodeText(lone, TextEncoding::Utf16LE, false);
    EXPECT_TRUE(u16.ok());
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE", 2) + u16.bytes).text, lone);
}

TEST(TextCodec, Utf8EncodingMatchesQt)
{
    const QString text = QString::fromUtf8("<p>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</p>\r\n");
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, false).bytes, text.toUtf8());
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, true).bytes, "\xEF\xBB\xBF" + text.toUtf8());
}
