/*
 * Turns JPEG, PNG and GIF bytes into a QImage within fixed limits on size and memory. LoadPicture
 * picks the decoder by file extension, reads the whole file and passes the bytes to Decode. Each
 * decoder reads the size first, records it, checks the limits and only then decodes, so a refused
 * or damaged picture can still report its size while Picture stays null. The JPEG path is a chain
 * of setjmp phases sharing one TJpegErrors, which must run in order: header, limits, scale, rows.
 */
#include "platform/picture_decoders.h"

#include "platform/whole_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace orv {

namespace picture_decoders {

namespace {

// A picture file above this is not one the program previews.
constexpr qint64 kPictureFileLimit = qint64(512) << 20;

// The factors are 64-bit, so the product of two int-sized dimensions cannot overflow. 10000 x 5000
// is exactly the limit and passes; a zero or negative side is refused as well.
bool tooManyPixels(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || width * height > kPictureMaxPixels;
}

// libjpeg's own error handler ends the process; this one returns to the phase
// that called libjpeg, and a cut-off file counts as damaged rather than grey.
struct TJpegErrors {
    // Must stay the first member: libjpeg holds only a pointer to Base, and the handlers cast it
    // back to the whole struct.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    bool Truncated;
};

// libjpeg requires that this does not return. The jump needs a setjmp whose function is still
// active, hence one at the top of each phase.
void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegErrors *>(info->err)->Jump, 1);
}

// Negative levels are warnings, the others trace output. Only a premature end of the data is
// noted; other warnings leave the picture accepted.
void jpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<TJpegErrors *>(info->err)->Truncated = true;
}

void jpegOutputMessage(j_common_ptr) {}

// Each phase holds only plain data between its setjmp and libjpeg's calls, so a
// jump out of libjpeg skips no destructor.
bool jpegReadHeader(jpeg_decompress_struct *info, TJpegErrors *errors, const unsigned char *data,
                    unsigned long size)
{
    if (setjmp(errors->Jump))
        return false;
    jpeg_mem_src(info, data, size);
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

// The bytes of the whole-picture coefficient buffer that a multi-scan file
// needs: each component's blocks, rounded up to whole MCUs as libjpeg does.
qint64 jpegCoefficientBytes(const jpeg_decompress_struct &info)
{
    // Component sizes are relative to the largest sampling factors. A 1600 x 1200 picture with 2x2
    // luma and 1x1 chroma has 200 x 150 luma blocks and twice 100 x 75 chroma blocks, 45000 in
    // all, or 5760000 bytes at 128 each.
    int maxH = 1, maxV = 1;
    for (int i = 0; i < info.num_components; ++i) {
        maxH = std::max(maxH, info.comp_info[i].h_samp_factor);
        maxV = std::max(maxV, info.comp_info[i].v_samp_factor);
    }
    qint64 bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info &c = info.comp_info[i];
        const qint64 h = std::max(c.h_samp_factor, 1), v = std::max(c.v_samp_factor, 1);
        const qint64 across = (qint64(info.image_width) * h + qint64(maxH) * DCTSIZE - 1) / (qint64(maxH) * DCTSIZE);
        const qint64 down = (qint64(info.image_height) * v + qint64(maxV) * DCTSIZE - 1) / (qint64(maxV) * DCTSIZE);
        bytes += (across + h - 1) / h * h * ((down + v - 1) / v * v) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

bool jpegNeedsWholeCoefficients(jpeg_decompress_struct *info, TJpegErrors *errors)
{
    // An error here answers yes, so that in doubt the coefficient limit is applied.
    if (setjmp(errors->Jump))
        return true;
    return info->progressive_mode || jpeg_has_multiple_scans(info);
}

bool jpegPrepare(jpeg_decompress_struct *info, TJpegErrors *errors, int denominator)
{
    if (setjmp(errors->Jump))
        return false;
    info->scale_num = 1;
    info->scale_denom = unsigned(denominator);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so both come out as CMYK and
    // cmykRowsToRgb does the rest.
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = info->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(info);
    return true;
}

bool jpegReadRows(jpeg_decompress_struct *info, TJpegErrors *errors, unsigned char *bits, qsizetype stride)
{
    if (setjmp(errors->Jump))
        return false;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = bits + qsizetype(info->output_scanline) * stride;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
        // At a premature end libjpeg supplies made-up data and only warns, so the flag is checked
        // after each row to stop early, and once more after finishing, which may read on to the
        // end marker.
        if (errors->Truncated)
            return false;
    }
    jpeg_finish_decompress(info);
    return !errors->Truncated;
}

// Adobe's CMYK JPEGs store the inks inverted; others store them plainly.
void cmykRowsToRgb(QImage &image, bool inverted)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        auto *out = reinterpret_cast<QRgb *>(row);
        for (int x = 0; x < image.width(); ++x) {
            // Works in place: a CMYK pixel and a QRgb both take four bytes, so all four samples
            // must be read before out[x] overwrites them.
            int c = row[4 * x], m = row[4 * x + 1], yl = row[4 * x + 2], k = row[4 * x + 3];
            // The formula wants 255 to mean no ink. Plain samples 0, 255, 255, 0 become 255, 0, 0,
            // 255 and give pure red.
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yl = 255 - yl;
                k = 255 - k;
            }
            out[x] = qRgb(c * k / 255, m * k / 255, yl * k / 255);
        }
    }
}

// libpng takes a 16-bit picture without a word on its gamma for linear light,
// where writers and viewers take it for sRGB like any other; such a picture is
// read without conversion.
bool pngStatesItsColourSpace(const QByteArray &bytes)
{
    // Walks the chunks after the 8-byte signature. Colour chunks come before the image data, so
    // IDAT ends the search.
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const quint32 length = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        if (type == "IDAT")
            return false;
        if (type == "gAMA" || type == "sRGB" || type == "iCCP" || type == "cHRM")
            return true;
        if (length > quint32(bytes.size()))
            return false;
        // 12 covers the length, type and checksum fields, four bytes each, around the chunk's
        // data.
        at += 12 + qsizetype(length);
    }
    return false;
}

} // namespace

int JpegScaleDenominator(QSize original, QSize wanted)
{
    if (wanted.width() <= 0 || wanted.height() <= 0 || original.isEmpty())
        return 1;
    const int needWidth = std::min(wanted.width(), original.width());
    const int needHeight = std::min(wanted.height(), original.height());
    // Tries the strongest reduction first, rounding up as libjpeg does. For 4000 x 3000 and a
    // wanted 600 x 400, 8 gives 500 x 375, too narrow, and 4 gives 1000 x 750, so 4 is chosen.
    for (int denominator : {8, 4, 2}) {
        const int width = (original.width() + denominator - 1) / denominator;
        const int height = (original.height() + denominator - 1) / denominator;
        if (width >= needWidth && height >= needHeight)
            return denominator;
    }
    return 1;
}

TKind KindOfFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return TKind::Jpeg;
    if (suffix == QLatin1String("png"))
        return TKind::Png;
    if (suffix == QLatin1String("gif"))
        return TKind::Gif;
    return TKind::Unknown;
}

TLoadedPicture DecodeJpeg(const QByteArray &bytes, QSize wanted)
{
    TLoadedPicture result;
    if (bytes.isEmpty())
        return result;
    jpeg_decompress_struct info {};
    TJpegErrors errors {};
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = jpegErrorExit;
    errors.Base.emit_message = jpegEmitMessage;
    errors.Base.output_message = jpegOutputMessage;
    jpeg_create_decompress(&info);
    // A file libjpeg would need more for fails in libjpeg rather than taking the memory.
    info.mem->max_memory_to_use = long(kJpegMaxMemory);
    // Declared after info and errors, so on every return below it releases libjpeg's memory while
    // both still exist.
    struct TDestroy {
        jpeg_decompress_struct *Info;
        ~TDestroy() { jpeg_destroy_decompress(Info); }
    } destroy {&info};

    if (!jpegReadHeader(&info, &errors, reinterpret_cast<const unsigned char *>(bytes.constData()),
                        static_cast<unsigned long>(bytes.size())))
        return result;
    result.OriginalSize = QSize(int(info.image_width), int(info.image_height));
    if (jpegNeedsWholeCoefficients(&info, &errors) && jpegCoefficientBytes(info) > kJpegMaxCoefficientBytes)
        return result;
    if (wanted.isValid() && !wanted.isEmpty()) {
        const qint64 eighths = qint64((info.image_width + 7) / 8) * qint64((info.image_height + 7) / 8);
        if (eighths > kJpegThumbnailMaxEighthPixels)
            return result;
    }
    const int denominator = JpegScaleDenominator(result.OriginalSize, wanted);
    if (!jpegPrepare(&info, &errors, denominator))
        return result;
    // Tests the reduced size: a 12000 x 8000 JPEG is too big at full size but passes at an eighth,
    // 1500 x 1000.
    if (tooManyPixels(info.output_width, info.output_height))
        return result;

    const bool grey = info.out_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    QImage image(int(info.output_width), int(info.output_height),
                 grey ? QImage::Format_Grayscale8 : cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull())
        return result;
    if (!jpegReadRows(&info, &errors, image.bits(), image.bytesPerLine()))
        return result;
    if (cmyk)
        cmykRowsToRgb(image, info.saw_Adobe_marker);
    result.Picture = std::move(image);
    return result;
}

TLoadedPicture DecodePng(const QByteArray &bytes)
{
    TLoadedPicture result;
    png_image png {};
    // libpng checks this field, so it must be set before the first call.
    png.version = PNG_IMAGE_VERSION;
    // The simplified reader keeps its own error handling: a failure returns 0.
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size()))) {
        png_image_free(&png);
        return result;
    }
    result.OriginalSize = QSize(int(png.width), int(png.height));
    if (tooManyPixels(png.width, png.height) || png.width > INT_MAX / 4) {
        png_image_free(&png);
        return result;
    }
    const bool deepAsStored = (png.format & PNG_FORMAT_FLAG_LINEAR) && !pngStatesItsColourSpace(bytes);
    png.format = deepAsStored ? PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_LINEAR : PNG_FORMAT_RGBA;
    // libpng gives 16-bit output with its alpha premultiplied, 8-bit output without.
    QImage image(int(png.width), int(png.height),
                 deepAsStored ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888);
    if (image.isNull()) {
        png_image_free(&png);
        return result;
    }
    // The row stride counts components, two bytes each in 16-bit output.
    const png_int_32 stride = png_int_32(image.bytesPerLine() / (deepAsStored ? 2 : 1));
    const bool read = png_image_finish_read(&png, nullptr, image.bits(), stride, nullptr);
    png_image_free(&png);
    if (read)
        result.Picture = std::move(image);
    return result;
}

TLoadedPicture DecodeGif(const QByteArray &bytes)
{
    TLoadedPicture result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    // Asked for before read is called, so an oversized canvas is refused without building its
    // image.
    const QSize size = reader.size();
    if (!size.isValid())
        return result;
    result.OriginalSize = size;
    if (tooManyPixels(size.width(), size.height()))
        return result;
    QImage image;
    if (reader.read(&image))
        result.Picture = std::move(image);
    return result;
}

TLoadedPicture Decode(TKind kind, const QByteArray &bytes, QSize wanted)
{
    switch (kind) {
    case TKind::Jpeg:
        return DecodeJpeg(bytes, wanted);
    case TKind::Png:
        return DecodePng(bytes);
    case TKind::Gif:
        return DecodeGif(bytes);
    case TKind::Unknown:
        break;
    }
    return {};
}

} // namespace picture_decoders

TLoadedPicture LoadPicture(const QString &path, QSize wanted)
{
    using namespace picture_decoders;
    // The extension alone decides: PNG bytes in a file named .jpg go to libjpeg and fail there.
    // Unknown extensions are refused before the file is read.
    const TKind kind = KindOfFileName(path);
    if (kind == TKind::Unknown)
        return {};
    const TWholeFile file = ReadWholeFile(path, kPictureFileLimit);
    if (!file.ok())
        return {};
    return Decode(kind, file.Bytes, wanted);
}

} // namespace orv
