// Style fonts and glyph pictures measured on the screen or a printer.
#include "editor/scheme/style_fonts.h"

#include "editor/scheme/scheme_font.h"
#include "platform/font_names.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include <algorithm>

int DevicePixelsPerInchY(const QPaintDevice *device)
{
    int dpi = 0;
    if (device)
        dpi = device->logicalDpiY();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        dpi = qRound(screen->logicalDotsPerInchY());
    // 96 stands in when there is no screen or the device reports no usable resolution, so the
    // result is always positive.
    return dpi > 0 ? dpi : 96;
}

int PointsToPixels(qint32 points, const QPaintDevice *device)
{
    // The product is taken in 64 bits so that a huge point size cannot overflow. The division
    // truncates: 10 points at 96 dpi give 960 / 72 = 13 pixels.
    const qint64 pixels = qint64(points) * DevicePixelsPerInchY(device) / 72;
    // A zero or negative point size ends up as 1 pixel.
    return int(std::clamp<qint64>(pixels, 1, 0x7FFF));
}

QFont CreateStyleFont(const QString &faceName, qint32 pointSize, quint8 styleBits, bool printer,
                      quint8 charSet, const QPaintDevice *printerDevice)
{
    Q_UNUSED(charSet); // kept with the settings; Qt picks glyphs by character
    QFont font(orv::ResolveFontFamily(faceName));
    // With printer unset the device argument is ignored and the screen is measured, even if a
    // printer device was passed.
    font.setPixelSize(PointsToPixels(pointSize, printer ? printerDevice : nullptr));
    font.setWeight((styleBits & fsBold) ? QFont::Bold : QFont::Normal);
    font.setItalic(styleBits & fsItalic);
    font.setUnderline(styleBits & fsUnderline);
    font.setStrikeOut(styleBits & fsStrikeOut);
    return font;
}

QImage CreateGlyphBitmap(const QFont &font, QChar ch, const QPaintDevice *device)
{
    const QFontMetrics metrics(font, device);
    // The width is averaged over four characters in a row; the lower limit of 1 keeps the image
    // from being null.
    const int width = std::max(1, metrics.horizontalAdvance(QString(4, ch)) / 4);
    const int height = std::max(1, metrics.height() + metrics.leading() + 11);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are inverted.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), QString(ch));
    }
    image.invertPixels();
    return image;
}
