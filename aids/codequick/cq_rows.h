// What a Code Quick row is drawn from: the support glyph's squares, the label
// shown instead when an entry has no support bits, and the 20 x 20 thumbnails
// of picture entries.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace orv {

struct TGlyphSquare {
    QRect Rect;
    QColor Color;
};

// The squares on the glyph's bitmap for a support bit set: bits 0-3 black, 6-9
// blue, 12-15 teal and 18-19 maroon, one row of 3 x 4 squares each.
QList<TGlyphSquare> SupportGlyphSquares(int support);

// "SSI", "ESI", " Z" or "W+" by the name's start, else empty.
QString SupportLabel(const QString &name);

// A picture entry's thumbnail index before its row is first drawn, and when it has no picture.
constexpr int kThumbnailNotLoaded = -1;
constexpr int kNoThumbnail = -2;
constexpr int kThumbnailSize = 20;

// The picture at path stretched to 20 x 20 and appended to images: its index
// there, or kNoThumbnail when the path is empty, drawImages is off, the file is
// missing, not a .jpg, .jpeg, .gif or .png, or does not decode.
int LoadThumbnail(const QString &path, bool drawImages, QList<QImage> &images);

} // namespace orv
