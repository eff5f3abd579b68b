// Picture files for tests and benchmarks, written by the libraries themselves so
// every kind the loader meets can be made: grey, RGB and CMYK JPEGs of any size
// (rows are made one at a time, so a huge one needs no huge buffer), PNGs in the
// depths and layouts libpng writes, and a minimal GIF.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace orv::test_pictures {

enum class TJpegInk { Grey, Rgb, AdobeCmyk };

// Each pixel's colour from (x, y); for AdobeCmyk the four stored bytes are
// taken from the colour's red, green, blue and alpha as written.
inline bool WriteJpeg(const QString &path, int width, int height, TJpegInk ink,
                      const std::function<QRgb(int, int)> &pixel, int quality = 85)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = ink == TJpegInk::Grey ? 1 : ink == TJpegInk::Rgb ? 3 : 4;
    info.in_color_space = ink == TJpegInk::Grey ? JCS_GRAYSCALE : ink == TJpegInk::Rgb ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(info.input_components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixel(x, y);
            JSAMPLE *p = row.data() + size_t(x) * size_t(info.input_components);
            if (ink == TJpegInk::Grey) {
                p[0] = JSAMPLE(qGray(c));
            } else {
                p[0] = JSAMPLE(qRed(c));
                p[1] = JSAMPLE(qGreen(c));
                p[2] = JSAMPLE(qBlue(c));
                if (ink == TJpegInk::AdobeCmyk)
                    p[3] = JSAMPLE(qAlpha(c));
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

enum class TPngLayout { Rgba8, Rgb16, Palette, Interlaced };

// A PNG of one colour per pixel from (x, y), in the given layout.
inline bool WritePng(const QString &path, int width, int height, TPngLayout layout,
                     const std::function<QRgb(int, int)> &pixel)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    const int colorType = layout == TPngLayout::Palette ? PNG_COLOR_TYPE_PALETTE
                          : layout == TPngLayout::Rgb16 ? PNG_COLOR_TYPE_RGB
                                                        : PNG_COLOR_TYPE_RGBA;
    const int depth = layout == TPngLayout::Rgb16 ? 16 : 8;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType,
                 layout == TPngLayout::Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette picture keeps to the colours of its first 256 distinct pixels.
    std::vector<png_color> palette;
    std::vector<QRgb> paletteRgb;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        auto &row = rows[size_t(y)];
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixel(x, y);
            if (layout == TPngLayout::Palette) {
                size_t index = 0;
                while (index < paletteRgb.size() && paletteRgb[index] != c)
                    ++index;
                if (index == paletteRgb.size() && paletteRgb.size() < 256) {
                    paletteRgb.push_back(c);
                    palette.push_back(png_color {png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
                }
                row.push_back(png_byte(std::min(index, size_t(255))));
            } else if (layout == TPngLayout::Rgb16) {
                for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
                    row.push_back(png_byte(v));
                    row.push_back(png_byte(v));
                }
            } else {
                for (int v : {qRed(c), qGreen(c), qBlue(c), qAlpha(c)})
                    row.push_back(png_byte(v));
            }
        }
    }
    if (layout == TPngLayout::Palette)
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    if (layout == TPngLayout::Interlaced)
        png_set_interlace_handling(png);
    std::vector<png_bytep> pointers;
    for (auto &row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// PNG's chunk check sum (CRC-32, as zlib's).
inline quint32 PngCrc(const char *data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// A PNG's bytes with the header's width and height changed and its check sum
// mended, so the file claims a canvas its data does not hold.
inline QByteArray WithPngCanvas(QByteArray png, quint32 width, quint32 height)
{
    // Signature (8), length (4), "IHDR" (4), then width and height.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((width >> (24 - 8 * i)) & 0xff);
        png[20 + i] = char((height >> (24 - 8 * i)) & 0xff);
    }
    const quint32 crc = PngCrc(png.constData() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    return png;
}

// A little-endian word of a GIF.
inline void AppendGifWord(QByteArray &gif, quint16 v)
{
    gif.append(char(v & 0xff));
    gif.append(char(v >> 8));
}

// The GIF89a header and logical screen of width x height with the given flags.
inline QByteArray GifScreen(quint16 width, quint16 height, quint8 flags)
{
    QByteArray gif("GIF89a");
    AppendGifWord(gif, width);
    AppendGifWord(gif, height);
    gif.append(char(flags));
    gif.append(char(0));
    gif.append(char(0));
    return gif;
}

// An image descriptor covering the whole screen, without a local table.
inline void AppendGifImage(QByteArray &gif, quint16 width, quint16 height)
{
    gif.append(',');
    AppendGifWord(gif, 0);
    AppendGifWord(gif, 0);
    AppendGifWord(gif, width);
    AppendGifWord(gif, height);
    gif.append(char(0));
}

// A one-colour GIF whose screen and picture are width x height, with one pixel of
// data: enough for a header reader, and a bomb when the size is large.
inline QByteArray MinimalGif(quint16 width, quint16 height, QRgb colour)
{
    QByteArray gif = GifScreen(width, height, 0x80); // a global table of two colours
    gif.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    gif.append(char(0)).append(char(0)).append(char(0));
    AppendGifImage(gif, width, height);
    // LZW, minimum code size 2: clear, index 0, end.
    gif.append(char(2)).append(char(2)).append(char(0x44)).append(char(0x01)).append(char(0));
    gif.append(';');
    return gif;
}

// A looping GIF of solid frames, one per colour, each shown for delay hundredths
// of a second. The pixels go out as plain 9-bit codes with a clear code well
// before the code table would grow, which every decoder reads.
inline QByteArray AnimatedGif(quint16 width, quint16 height, const QList<QRgb> &frames, quint16 delay = 10)
{
    QByteArray gif = GifScreen(width, height, 0xF7); // a global table of 256 colours
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < frames.size() ? frames[i] : qRgb(0, 0, 0);
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int frame = 0; frame < frames.size(); ++frame) {
        gif.append("\x21\xF9\x04\x00", 4);
        AppendGifWord(gif, delay);
        gif.append("\x00\x00", 2);
        AppendGifImage(gif, width, height);
        gif.append(char(8));
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        auto code = [&](quint32 c) {
            bits |= c << count;
            count += 9;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        const int pixels = int(width) * int(height);
        for (int i = 0; i < pixels; ++i) {
            if (i % 200 == 0)
                code(256);
            code(quint32(frame));
        }
        code(257);
        if (count > 0)
            data.append(char(bits & 0xff));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif.append(char(block.size()));
            gif.append(block);
        }
        gif.append(char(0));
    }
    gif.append(';');
    return gif;
}

// 122 bytes whose header claims a JPEG of 65298 x 45513 (found by fuzzing).
inline QByteArray HugeClaimedJpeg()
{
    static const unsigned char bytes[] = {
        0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x35, 0x23, 0x1d, 0x25, 0x3d, 0x3a, 0x33, 0x28,
        0x3c, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57, 0x45, 0x37, 0x38, 0x50,
        0x6d, 0x51, 0x57, 0x5f, 0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x67, 0x68, 0x67, 0x3e, 0x4d, 0x61, 0x79, 0x70, 0x64, 0x78, 0x5c, 0xb9, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x65, 0x24, 0x67, 0x63, 0xff, 0xc0, 0x00, 0x14, 0x08, 0xb1, 0xc9, 0xff, 0x12,
        0x04, 0x43, 0x11, 0x00, 0x4d, 0x11, 0x00, 0x59, 0x11, 0x00, 0x4b, 0x11, 0x00, 0x38, 0x47, 0xfa,
        0xff, 0xda, 0x00, 0x0e, 0x04, 0x43, 0x00, 0x4d, 0x00, 0x59, 0x00, 0x4b, 0x00, 0x00, 0x3f, 0x00,
        0xe6, 0xf4, 0x58, 0x20, 0x00, 0x00, 0x24, 0x67, 0x63, 0xaf, 0xff, 0xd9};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// 240 bytes of a progressive JPEG whose header claims 30000 x 30000 in 4:2:0:
// decoded, its coefficients alone would take 2.7 GB.
inline QByteArray ProgressiveClaimedJpeg()
{
    static const unsigned char bytes[] = {
        0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03, 0x02, 0x02,
        0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x06, 0x04, 0x04, 0x04, 0x04, 0x04, 0x08, 0x06, 0x06, 0x05,
        0x06, 0x09, 0x08, 0x0a, 0x0a, 0x09, 0x08, 0x09, 0x09, 0x0a, 0x0c, 0x0f, 0x0c, 0x0a, 0x0b, 0x0e,
        0x0b, 0x09, 0x09, 0x0d, 0x11, 0x0d, 0x0e, 0x0f, 0x10, 0x10, 0x11, 0x10, 0x0a, 0x0c, 0x12, 0x13,
        0x12, 0x10, 0x13, 0x0f, 0x10, 0x10, 0x10, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x03, 0x03, 0x03, 0x04,
        0x03, 0x04, 0x08, 0x04, 0x04, 0x08, 0x10, 0x0b, 0x09, 0x0b, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xff, 0xc2, 0x00, 0x11,
        0x08, 0x75, 0x30, 0x75, 0x30, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff,
        0xc4, 0x00, 0x1c, 0x00, 0x00, 0x02, 0x02, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0x03, 0x04, 0x00, 0x01, 0x07, 0x02, 0x08, 0xff, 0xc4, 0x00,
        0x19, 0x01, 0x00, 0x03, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x03, 0x04, 0x05, 0x02, 0x06, 0x01, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02,
        0x10, 0x03, 0x10, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xd9,
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// A real progressive JPEG in 4:4:4 of a few KB, made from a small noisy picture,
// whose frame header then claims width x height.
inline QByteArray ProgressiveJpeg444Claiming(int width, int height)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    constexpr int side = 40;
    info.image_width = side;
    info.image_height = side;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    for (int i = 0; i < 3; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side * 3; ++x)
            row[size_t(x)] = JSAMPLE((x * 37 + y * 91 + (x * y) % 13 * 17) & 255);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    // SOF2: marker, length, precision, then height and width.
    const qsizetype sof = bytes.indexOf(QByteArrayLiteral("\xff\xc2"));
    if (sof < 0 || sof + 9 > bytes.size())
        return QByteArray();
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    return bytes;
}

} // namespace orv::test_pictures
