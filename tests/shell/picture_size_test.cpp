/*
 * Checks the functions that take a picture's width and height from the head of a JPEG, PNG or GIF
 * file, and the big-endian word read that goes with them. Tables of sample files go through one
 * helper, which presets both outputs and so also shows what a refusal leaves in them. The readers
 * differ there: those for JPEG and PNG leave the outputs alone and throw EFOpenError for a file
 * they cannot open, while the GIF reader returns false and sets both to 0. Further tests use Qt's
 * encoder and decoder as a second opinion.
 */
#include "shell/common/picture_size.h"

#include "platform/file_open_error.h"
#include "tests/hostile_files.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

QString picture(const char *name)
{
    return QStringLiteral(ORV_TEST_DATA "/pictures/") + QLatin1String(name);
}

using SizeReader = bool (*)(const QString &, quint32 &, quint32 &);

// Width and height are compared just where found is true; the zeros in the other rows are fillers.
struct SizeCase {
    const char *file;
    bool found;
    quint32 width, height;
};

// Outputs not found keep what the caller put there.
constexpr quint32 kUnset = 0xBEEF;

// unsetValue is what a refusal must leave in both outputs: kUnset where the reader may not touch
// them, 0 where it has to clear them. Starting from kUnset tells the two apart.
void checkCases(SizeReader read, std::initializer_list<SizeCase> cases, quint32 unsetValue)
{
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.file);
        quint32 w = kUnset, h = kUnset;
        EXPECT_EQ(read(picture(c.file), w, h), c.found);
        EXPECT_EQ(w, c.found ? c.width : unsetValue);
        EXPECT_EQ(h, c.found ? c.height : unsetValue);
    }
}

} // namespace

TEST(PictureSize, ReadWordBEStopsAtTheEnd)
{
    // The first two bytes give 0x12 * 256 + 0x34 = 0x1234. The single byte left is no word, and
    // asking again at the end must still give no value.
    QByteArray bytes("\x12\x34\xFF", 3);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadWordBE(buffer), std::optional<quint16>(0x1234));
    EXPECT_EQ(ReadWordBE(buffer), std::nullopt);
    EXPECT_EQ(ReadWordBE(buffer), std::nullopt);
}

// The sides 65535 and 65534 lie at the top of the 16-bit range and differ by one, so width and
// height taken in the wrong order would show there too.
TEST(PictureSize, JpegFramesAndSegments)
{
    checkCases(GetJpegSize,
               {
                   {"segments.jpg", true, 37, 23},            // JFIF, a comment holding C0, fill bytes
                   {"standalone-markers.jpg", true, 768, 512}, // TEM and restart markers, progressive frame
                   {"extended-large.jpg", true, 65535, 65534},
                   {"lossless.jpg", false, 0, 0},              // only C0 to C2 give a size
                   {"arithmetic.jpg", false, 0, 0},
                   {"cut-frame.jpg", false, 0, 0},             // ends between height and width
                   {"cut-segment.jpg", false, 0, 0},           // a segment longer than the file
                   {"bad-length.jpg", false, 0, 0},            // a length below 2
                   {"endless-fill.jpg", false, 0, 0},
                   {"no-marker.jpg", false, 0, 0},
                   {"not-jpeg.jpg", false, 0, 0},
                   {"picture.png", false, 0, 0},
               },
               kUnset);
}

TEST(PictureSize, JpegFromARealEncoder)
{
    QTemporaryDir dir;
    // 301 is 0x012D, so both bytes of the width count: losing the high one would give 45.
    QImage image(301, 17, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QString name = dir.filePath(progressive ? "p.jpg" : "b.jpg");
        QImageWriter writer(name, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        writer.setOptimizedWrite(progressive);
        writer.setText("Comment", "made for a test");
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        quint32 w = 0, h = 0;
        EXPECT_TRUE(GetJpegSize(name, w, h));
        EXPECT_EQ(w, 301);
        EXPECT_EQ(h, 17);
    }
}

// Sides are read with more than 16 bits: cut to 16, the width 70000 would come out as 4464.
TEST(PictureSize, PngHeader)
{
    checkCases(GetPngSize,
               {
                   {"picture.png", true, 37, 23},
                   {"wide.png", true, 70000, 3}, // wider than 16 bits hold
                   {"cut-header.png", false, 0, 0},
                   {"not-png.png", false, 0, 0},
                   {"extensions.gif", false, 0, 0},
               },
               kUnset);
}

// The height 40000 needs an unsigned word; as a signed one it would be -25536. The last argument
// is 0 because this reader clears its outputs when it finds no image.
TEST(PictureSize, GifWalksExtensionBlocksToTheFirstImage)
{
    checkCases(GetGifSize,
               {
                   {"extensions.gif", true, 37, 23}, // loop, comment with a comma, control, application blocks
                   {"local-palette.gif", true, 5, 3},
                   {"wide.gif", true, 65535, 40000},
                   {"cut-descriptor.gif", false, 0, 0},
                   {"cut-extension.gif", false, 0, 0},
                   {"cut-colour-table.gif", false, 0, 0},
                   {"no-image.gif", false, 0, 0},
                   {"short-header.gif", false, 0, 0},
                   {"picture.png", false, 0, 0},
               },
               0);
}

// Qt decodes the whole picture here, not just its head, so a file belongs in this list only if its
// image data is complete.
TEST(PictureSize, CompletePicturesAgreeWithQt)
{
    struct Case {
        const char *file;
        SizeReader read;
    } cases[] = {
        {"picture.png", GetPngSize},
        {"wide.png", GetPngSize},
        {"extensions.gif", GetGifSize},
        {"local-palette.gif", GetGifSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QImageReader reader(picture(c.file));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        quint32 w = 0, h = 0;
        EXPECT_TRUE(c.read(picture(c.file), w, h));
        EXPECT_EQ(w, quint32(image.width()));
        EXPECT_EQ(h, quint32(image.height()));
    }
}

TEST(PictureSize, AFileThatCannotBeOpened)
{
    const QString missing = picture("missing.jpg");
    quint32 w = kUnset, h = kUnset;
    EXPECT_THROW(GetJpegSize(missing, w, h), EFOpenError);
    EXPECT_THROW(GetPngSize(missing, w, h), EFOpenError);
    EXPECT_EQ(w, kUnset);
    // The message has to name the file, which EXPECT_THROW cannot check, hence the call by hand.
    try {
        GetPngSize(missing, w, h);
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.text.contains(missing));
    }
    // The GIF reader reports 0 x 0 instead.
    EXPECT_FALSE(GetGifSize(missing, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Set back so that the zeros after the call with an empty name come from that call and not
    // from the one before.
    w = h = kUnset;
    EXPECT_FALSE(GetGifSize(QString(), w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// Each reader answers a pipe, a link to /dev/zero, a 3 GB file and a folder at
// once: the JPEG and PNG readers with the reason (the PNG reader judges a big
// file by its head), the GIF reader with 0 x 0.
TEST(PictureSize, HostileFilesAreAnsweredAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using TReader = bool (*)(const QString &, quint32 &, quint32 &);
    const struct {
        const char *Suffix;
        TReader Reader;
    } readers[] = {{".jpg", GetJpegSize}, {".png", GetPngSize}};
    for (const auto &reader : readers) {
        for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("pic"), QLatin1String(reader.Suffix))) {
            SCOPED_TRACE(std::string(reader.Suffix) + " " + hostile.Kind);
            quint32 w = kUnset, h = kUnset;
            try {
                // The PNG reader reads only the head, whatever the size: a big file's is no picture's.
                EXPECT_FALSE(reader.Reader(hostile.Name, w, h));
                // Reached only when the reader returned instead of throwing, which is allowed in
                // one case: the PNG reader with the large file. Any other pairing must end in the
                // catch below.
                EXPECT_TRUE(hostile.Large && reader.Reader == GetPngSize) << "no error";
            } catch (const EFOpenError &e) {
                EXPECT_TRUE(e.text.contains(QLatin1String(hostile.Says))) << e.text.toStdString();
            }
            // Holds on both ways out, after a plain false and after an exception.
            EXPECT_EQ(w, kUnset);
        }
    }
    for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("pic"), QStringLiteral(".gif"))) {
        SCOPED_TRACE(hostile.Kind);
        quint32 w = kUnset, h = kUnset;
        // No try block here: an exception from the GIF reader would fail the test.
        EXPECT_FALSE(GetGifSize(hostile.Name, w, h));
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}
