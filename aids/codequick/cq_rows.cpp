// The parts of a Code Quick row that do not need the window.
#include "aids/codequick/cq_rows.h"

#include "platform/picture_loader.h"
#include "shell/common/tag_strings.h"

#include <QFileInfo>

namespace orv {

// Each '1' in the bit string becomes one square, placed by its column within its row: a '1' at
// index 6 is the first of the second row and gives a blue square at x 1, y 4. The string must hold
// at least 20 characters, as at() is asked for indexes up to 19.
QList<TGlyphSquare> SupportGlyphSquares(int support)
{
    // First bit (0-based) and count of each glyph row.
    static const struct {
        int First, Count;
        QColor Color;
    } rows[] = {
        {0, 4, QColor(0, 0, 0)},
        {6, 4, QColor(0, 0, 0xFF)},
        {12, 4, QColor(0, 0x80, 0x80)},
        {18, 2, QColor(0x80, 0, 0)},
    };
    const QString bits = IntToBitString(support);
    QList<TGlyphSquare> squares;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < rows[row].Count; ++i)
            if (bits.at(rows[row].First + i) == u'1')
                squares.push_back({QRect(1 + 4 * i, 4 * row, 3, 4), rows[row].Color});
    return squares;
}

// Only the start is compared, with case, and the first match wins: "webx" gives "W+", "Webx"
// nothing.
QString SupportLabel(const QString &name)
{
    static const struct {
        const char *Start, *Label;
    } labels[] = {{"!--#", "SSI"}, {"esi", "ESI"}, {"dtml-", " Z"}, {"web", "W+"}};
    for (const auto &l : labels)
        if (name.startsWith(QLatin1String(l.Start)))
            return QString::fromLatin1(l.Label);
    return {};
}

int LoadThumbnail(const QString &path, bool drawImages, QList<QImage> &images)
{
    if (path.isEmpty() || !drawImages)
        return kNoThumbnail;
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    if (!info.isFile() || (extension != QLatin1String("jpg") && extension != QLatin1String("jpeg") &&
                           extension != QLatin1String("gif") && extension != QLatin1String("png")))
        return kNoThumbnail;
    const TLoadedPicture loaded = LoadPicture(path, QSize(kThumbnailSize, kThumbnailSize));
    if (loaded.Picture.isNull())
        return kNoThumbnail;
    // The aspect is given up so that the picture fills the fixed square the row's text is set off
    // from: 100 x 50 also becomes 20 x 20.
    images.push_back(loaded.Picture.scaled(kThumbnailSize, kThumbnailSize, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation));
    // The index stays valid only while the earlier images keep their places in the list.
    return int(images.size() - 1);
}

} // namespace orv
