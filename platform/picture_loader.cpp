// Stand-in until the real loader lands.
#include "platform/picture_loader.h"

#include <QImageReader>

namespace orv {

TLoadedPicture LoadPicture(const QString &path, QSize)
{
    QImageReader reader(path);
    TLoadedPicture result;
    result.OriginalSize = reader.size();
    result.Picture = reader.read();
    return result;
}

} // namespace orv
