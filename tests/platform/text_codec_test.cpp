/*
 * Checks that text files keep their exact bytes through a load and a save, whatever their
 * encoding. Raw bytes go through DecodeText, which finds the encoding and the byte order mark, and
 * both go back into EncodeText with the text to rebuild the input. Characters the target encoding
 * cannot hold are reported by their offset in the text. The piecewise PieceEncoder and
 * Utf8StreamDecoder must give the same result wherever their input is cut, provided Finish is
 * called after the last piece. DecodeLineFile is checked apart, since it picks an encoding for
 * each line.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(TextCodec, EveryByteValueRoundTripsThroughWindows1252)
{
    // The run 0x00 to 0xFF cannot be UTF-8, because 0x80 follows 0x7F and is a continuation byte
    // with no lead. It has no byte order mark either, so detection has to fall back to
    // Windows-1252.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    DecodedText d = DecodeText(all);
    EXPECT_EQ(d.encoding, TextEncoding::Windows1252);
    EXPECT_FALSE(d.bom);
    ASSERT_EQ(d.text.size(), 256);
    // These five bytes have no character in Windows-1252. Each decodes to the code point of the
    // same number, 0x81 to U+0081, so that saving can write the byte back instead of losing it.
    for (unsigned char undefinedByte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(d.text[undefinedByte].unicode(), undefinedByte);
    EXPECT_EQ(d.text[0x80].unicode(), 0x20AC);
    EXPECT_EQ(d.text[0x9F].unicode(), 0x0178);
    EncodedText e = EncodeText(d.text, d.encoding, d.bom);
    EXPECT_TRUE(e.ok());
    EXPECT_EQ(e.bytes, all);
}

// Detection tries the marks and strict UTF-8 first and falls back to Windows-1252, which takes any
// byte. Plain ASCII and empty input therefore count as UTF-8.
TEST(TextCodec, DetectionTable)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        TextEncoding encoding;
        bool bom;
        QString text;
    };
    // Inputs with NUL bytes give their length, since a plain literal would end at the first NUL.
    // "\xFF\xFE" stands apart from "a" because a hex escape would swallow the letter as another
    // digit. A mark alone does not settle the encoding: EF BB BF FF is not valid UTF-8 and FF FE
    // 61 has half a unit left over, so both fall back and their mark bytes become ordinary
    // characters with bom false.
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
        // The encoding and the mark come from the decoder, not from the table, so a wrong guess
        // that still round-trips is caught by the checks above and a lossy one by those below.
        EncodedText e = EncodeText(d.text, d.encoding, d.bom);
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(e.bytes, c.bytes) << "bytes must survive a load and a save";
    }
}

// A U+FEFF right after the BOM, or at the start of a text without one, is text:
// it must survive the load and come back on saving.
TEST(TextCodec, ByteOrderMarkLikeStartsSurvive)
{
    const QString feff(QChar(0xFEFF));
    struct Case {
        const char *name;
        QByteArray bytes;
        TextEncoding encoding;
        bool bom;
        QString text;
    };
    // Only the first mark is taken off: EF BB BF twice gives bom true and one U+FEFF of text.
    // After FF FE the UTF-8 mark is just data, so EF BB BF 00 reads as the units 0xBBEF and
    // 0x00BF. Without the final 00 the input has five bytes, which cannot be UTF-16, and it falls
    // back to Windows-1252.
    const Case cases[] = {
        {"utf8 bom twice", "\xEF\xBB\xBF\xEF\xBB\xBF", TextEncoding::Utf8, true, feff},
        {"utf8 bom twice then text", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", TextEncoding::Utf8, true, feff + "a"},
        {"utf8 bom three times", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF", TextEncoding::Utf8, true, feff + feff},
        {"utf16le bom then utf8 bom", QByteArray("\xFF\xFE\xEF\xBB\xBF\x00", 6), TextEncoding::Utf16LE, true,
         QString(QChar(0xBBEF)) + QChar(0x00BF)},
        {"utf16le bom then utf8 bom, odd", "\xFF\xFE\xEF\xBB\xBF", TextEncoding::Windows1252, false,
         QString::fromLatin1("\xFF\xFE\xEF\xBB\xBF")},
        {"bom alone", "\xEF\xBB\xBF", TextEncoding::Utf8, true, QString()},
        {"utf16le bom twice", QByteArray("\xFF\xFE\xFF\xFE", 4), TextEncoding::Utf16LE, true, feff},
        {"feff inside", "a\xEF\xBB\xBF", TextEncoding::Utf8, false, "a" + feff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText d = DecodeText(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_EQ(d.bom, c.bom);
        EXPECT_EQ(d.text, c.text);
        const EncodedText e = EncodeText(d.text, d.encoding, d.bom);
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(e.bytes, c.bytes);
    }
    // DecodeUtf8 leaves the mark in the text as U+FEFF; taking it off is the work of DecodeText.
    EXPECT_EQ(DecodeUtf8("\xEF\xBB\xBFx", 4), feff + "x");
}

TEST(TextCodec, UnencodableCharactersAreReportedNotReplaced)
{
    const QString text = QString::fromUtf8("a\xE2\x82\xAC" "b\xE2\x98\x83" "c\xF0\x9F\x98\x80");
    // a € b ☃ c 😀: the euro sign is in Windows-1252, the snowman and the emoji are not
    EncodedText e = EncodeText(text, TextEncoding::Windows1252, false);
    EXPECT_FALSE(e.ok());
    // Offsets count UTF-16 units: a 0, euro 1, b 2, snowman 3, c 4, emoji 5 and 6. Both halves of
    // the emoji's pair are listed.
    EXPECT_EQ(e.unencodable, (QList<qsizetype>{3, 5, 6}));

    // Half a surrogate pair has no UTF-8 form, so it is reported at its offset, 1.
    QString lone = QStringLiteral("x");
    lone.append(QChar(0xD800));
    EncodedText u = EncodeText(lone, TextEncoding::Utf8, false);
    EXPECT_EQ(u.unencodable, QList<qsizetype>{1});

    // UTF-16 writes the same lone half as a plain unit, so nothing is lost and ok() holds.
    EncodedText u16 = EncodeText(lone, TextEncoding::Utf16LE, false);
    EXPECT_TRUE(u16.ok());
    // The text was encoded without a mark, so FF FE is put in front here for DecodeText to
    // recognise UTF-16.
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE", 2) + u16.bytes).text, lone);
}

TEST(TextCodec, Utf8EncodingMatchesQt)
{
    // The text has characters of one, two, three and four UTF-8 bytes, so each sequence length is
    // compared with Qt's own encoder.
    const QString text = QString::fromUtf8("<p>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</p>\r\n");
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, false).bytes, text.toUtf8());
    EXPECT_EQ(EncodeText(text, TextEncoding::Utf8, true).bytes, "\xEF\xBB\xBF" + text.toUtf8());
}

namespace {

// The text cut at the given offsets, fed piece by piece.
EncodedText EncodeInPieces(const QString &text, const QList<qsizetype> &cuts, TextEncoding encoding,
                           bool bom, CrForm cr)
{
    PieceEncoder encoder(encoding, bom, cr);
    // Add and Finish get no end of the buffer, so all the room must be there beforehand. On top of
    // the bound for the whole text comes one MaxBytes(0) for each call: cuts.size() + 1 pieces and
    // the Finish.
    QByteArray bytes(PieceEncoder::MaxBytes(text.size()) + PieceEncoder::MaxBytes(0) * (cuts.size() + 2),
                     '\0');
    char *out = bytes.data();
    qsizetype from = 0;
    // The end of the text is added as a last cut, so the remainder is fed too. Cuts must not
    // descend; two equal ones feed an empty piece.
    for (qsizetype cut : cuts + QList<qsizetype>{text.size()}) {
        out = encoder.Add(QStringView(text).mid(from, cut - from), out);
        from = cut;
    }
    // Finish may still write, for instance when the last piece ended in a high surrogate whose
    // partner never came, so the length is measured from the pointer it returns.
    out = encoder.Finish(out);
    bytes.truncate(out - bytes.constData());
    return {bytes, encoder.Unencodable()};
}

// Builds a string from raw UTF-16 units, which allows lone surrogate halves that QString::fromUtf8
// could not produce.
QString Units(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

} // namespace

// Fed in pieces cut anywhere (a pair split between two, empty pieces, one
// character each), the encoder writes what EncodeText writes for the whole.
TEST(TextCodec, PieceEncoderMatchesWholeTextWhereverItIsCut)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ascii text, longer than one block of eight\r"),
        QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80 end \xF0\x9F\x98\x80"),
        Units({'a', 0xD83D, 0xDE00, 0xD83D, 0xDE00, 'b'}),
        Units({0xD800}),                         // a lone high surrogate, at the end
        Units({'x', 0xD800, 'y', 0xDC00, 'z'}), // lone halves inside
        Units({0xD800, 0xD800, 0xDC00}),         // a high surrogate before a pair
        Units({0xDC00, 0xD800}),                 // halves in the wrong order
        Units({0x2603, 0x20AC, 0x0081, 0xFF, 0x100, '\r'}),
    };
    const struct {
        TextEncoding Encoding;
        bool Bom;
    } encodings[] = {{TextEncoding::Utf8, false}, {TextEncoding::Utf8, true},
                     {TextEncoding::Utf16LE, true}, {TextEncoding::Utf16BE, false},
                     {TextEncoding::Windows1252, false}};
    for (const QString &text : texts) {
        for (const auto &e : encodings) {
            SCOPED_TRACE(testing::Message() << text.toStdString() << " in "
                                            << EncodingName(e.Encoding).toStdString() << " bom " << e.Bom);
            const EncodedText whole = EncodeText(text, e.Encoding, e.Bom);
            // Begins with the uncut text and with two empty pieces ahead of it, which must not
            // make the encoder write its mark twice or lose it.
            QList<QList<qsizetype>> splits{QList<qsizetype>{}, QList<qsizetype>{0, 0}};
            QList<qsizetype> everyOne;
            // The range includes both ends, so empty first and last pieces occur. For a text of
            // three units, at = 1 gives pieces of 1 and 2 units, then of 1, 0 and 2; everyOne
            // becomes 0, 1, 2, 3, which feeds single units between two empty pieces.
            for (qsizetype at = 0; at <= text.size(); ++at) {
                splits.append(QList<qsizetype>{at});
                splits.append(QList<qsizetype>{at, at});
                everyOne.append(at);
            }
            splits.append(everyOne);
            for (const QList<qsizetype> &cuts : splits) {
                const EncodedText pieces = EncodeInPieces(text, cuts, e.Encoding, e.Bom, CrForm::Keep);
                EXPECT_EQ(pieces.unencodable, whole.unencodable) << "cut at " << cuts.size();
                // Bytes are compared only if the whole text could be encoded; otherwise just the
                // reported offsets have to agree.
                if (whole.ok()) {
                    EXPECT_EQ(pieces.bytes, whole.bytes) << "cut at " << cuts.size();
                }
            }
        }
    }
}

// Each CR is written in the chosen form, and offsets of unencodable characters
// count the text as written, across pieces.
TEST(TextCodec, PieceEncoderWritesLineEndsAndCountsTheirCharacters)
{
    // The units stand at a 0, CR 1, snowman 2, CR 3 and 4, b 5, the emoji's pair 6 and 7, CR 8 and
    // a lone half 9. With CrLf each earlier CR moves a later offset up by one: in Windows-1252 the
    // snowman goes from 2 to 3, the pair from 6 and 7 to 9 and 10, and the lone half from 9 to 13.
    const QString text = Units({'a', '\r', 0x2603, '\r', '\r', 'b', 0xD83D, 0xDE00, '\r', 0xD800});
    const struct {
        TextEncoding Encoding;
        CrForm Cr;
        QByteArray Bytes; // when the unencodable characters are left out
        QList<qsizetype> Unencodable;
    } cases[] = {
        {TextEncoding::Windows1252, CrForm::Keep, "a\r\r\rb\r", {2, 6, 7, 9}},
        {TextEncoding::Windows1252, CrForm::Lf, "a\n\n\nb\n", {2, 6, 7, 9}},
        {TextEncoding::Windows1252, CrForm::CrLf, "a\r\n\r\n\r\nb\r\n", {3, 9, 10, 13}},
        {TextEncoding::Utf8, CrForm::CrLf,
         "a\r\n\xE2\x98\x83\r\n\r\nb\xF0\x9F\x98\x80\r\n", {13}},
        {TextEncoding::Utf8, CrForm::Lf, "a\n\xE2\x98\x83\n\nb\xF0\x9F\x98\x80\n", {9}},
        {TextEncoding::Utf16BE, CrForm::CrLf,
         QByteArray("\0a\0\r\0\n\x26\x03\0\r\0\n\0\r\0\n\0b\xD8\x3D\xDE\x00\0\r\0\n\xD8\x00", 28), {}},
        {TextEncoding::Utf16LE, CrForm::Lf,
         QByteArray("a\0\n\0\x03\x26\n\0\n\0b\0\x3D\xD8\x00\xDE\n\0\x00\xD8", 20), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << EncodingName(c.Encoding).toStdString() << " form "
                                        << int(c.Cr));
        // The cut at 7 splits the emoji's pair, the one at 4 falls between two CRs, and the one at
        // 9 leaves the lone half as a piece of its own. The offsets must still count from the
        // start of the whole text.
        for (const QList<qsizetype> &cuts :
             {QList<qsizetype>{}, QList<qsizetype>{2, 7}, QList<qsizetype>{1, 3, 4, 9}}) {
            const EncodedText e = EncodeInPieces(text, cuts, c.Encoding, false, c.Cr);
            EXPECT_EQ(e.unencodable, c.Unencodable);
            EXPECT_EQ(e.bytes, c.Bytes);
        }
    }
}

TEST(TextCodec, AStreamDecodesTheSameHoweverItsBytesAreSplit)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    const QString euro(QChar(0x20AC));
    // A sequence that fails is read byte by byte: F0 9F 98 with no fourth byte gives U+00F0,
    // U+0178 and U+02DC. Unlike in DecodeText, one bad byte does not turn the rest of the input
    // into Windows-1252.
    const Case cases[] = {
        {"two-byte", "caf\xC3\xA9!", QString::fromUtf8("café!")},
        {"four-byte", "a\xF0\x9F\x98\x80z", QString::fromUtf8("a\xF0\x9F\x98\x80z")},
        {"three-byte", "\xE2\x82\xAC", euro},
        // Bytes that are no UTF-8 stand for their Windows-1252 characters.
        {"stray continuation", "a\x80z", "a" + euro + "z"},
        {"invalid lead", "\xFF\xC0\x80", QString::fromLatin1("\xFF\xC0") + euro},
        {"surrogate", "\xED\xA0\x80", QString(QChar(0xED)) + QChar(0xA0) + euro},
        {"cut short", "x\xC3", QString::fromLatin1("x\xC3")},
        {"cut short in four", "\xF0\x9F\x98", QString(QChar(0xF0)) + QChar(0x178) + QChar(0x2DC)},
        {"lead then ascii", "\xC3" "A", QString::fromLatin1("\xC3" "A")},
        {"undefined byte", "\x81", QString(QChar(0x81))},
    };
    for (const Case &c : cases) {
        // Whole, then cut at every place, then one byte at a time.
        QList<QList<QByteArray>> splits;
        splits << QList<QByteArray>{c.bytes};
        for (qsizetype at = 1; at < c.bytes.size(); ++at)
            splits << QList<QByteArray>{c.bytes.left(at), c.bytes.mid(at)};
        QList<QByteArray> single;
        for (char b : c.bytes)
            single << QByteArray(1, b);
        splits << single;
        for (const QList<QByteArray> &pieces : splits) {
            // The decoder carries an unfinished sequence from one Add to the next, so each split
            // needs a fresh one.
            Utf8StreamDecoder decoder;
            QString out;
            for (const QByteArray &piece : pieces)
                decoder.Add(piece.constData(), piece.size(), out);
            // Until the end is known, a final C3 could still be the start of a two-byte character;
            // Finish settles it as a single Windows-1252 character.
            decoder.Finish(out);
            EXPECT_EQ(out, c.text) << c.name << " in " << pieces.size() << " pieces";
        }
    }
}

// Line files mix encodings line by line; every line reads back in its own.
TEST(TextCodec, ALineFileDecodesEachLineOnItsOwn)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    const QString cafe = QStringLiteral("caf\u00e9");
    // CR, LF and CR LF each end a line, so the two CRs after b enclose an empty line, while an end
    // at the close of the file adds none. The UTF-8 mark does not bind the lines after it: E9
    // behind it still reads as é. UTF-16 has to be decoded before it is split, because its line
    // ends are two bytes wide.
    const Case cases[] = {
        {"utf-8 lines around a latin-1 one", "caf\xc3\xa9\r\ncaf\xe9\r\ncaf\xc3\xa9\r\n", {cafe, cafe, cafe}},
        {"every line end, no empty last line", "a\nb\r\rc\r\n", {"a", "b", "", "c"}},
        {"no last line end", "a\r\nb", {"a", "b"}},
        {"a utf-8 bom is dropped", "\xef\xbb\xbf" "caf\xe9\n", {cafe}},
        {"utf-16 decodes whole", QByteArray("\xff\xfe" "a\0\r\0\n\0b\0", 10), {"a", "b"}},
        {"the undefined bytes keep their place", "\x81\x8d\r\n", {QString(QChar(0x81)) + QChar(0x8D)}},
        {"empty", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeLineFile(c.bytes), c.lines) << c.name;
}
