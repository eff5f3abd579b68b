// The fonts and glyph pictures that a scheme's display styles are drawn with: point
// sizes in device pixels, one font per style, the show-all-characters glyphs.
#pragma once

#include <QChar>
#include <QFont>
#include <QImage>
#include <QString>

class QPaintDevice;

// Vertical pixels per inch of the device, the screen's when it is null.
int DevicePixelsPerInchY(const QPaintDevice *device);
// The pixel height of a font of `points` on the device (the screen when null); at least 1.
int PointsToPixels(qint32 points, const QPaintDevice *device);

// A font for a display style: pixel height pointSize * dpi / 72 of the printer when
// `printer` is set (the screen's when printerDevice is null), else of the screen.
// Style bits fsBold, fsItalic, fsUnderline, fsStrikeOut.
QFont CreateStyleFont(const QString &faceName, qint32 pointSize, quint8 styleBits, bool printer,
                      quint8 charSet, const QPaintDevice *printerDevice = nullptr);

// One show-all-characters glyph: `ch` of `font` measured on `device` (the screen when
// null), drawn black on white at the top left and then inverted.
QImage CreateGlyphBitmap(const QFont &font, QChar ch, const QPaintDevice *device);
