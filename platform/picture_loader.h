// Pictures read from files, decoded at the size their use needs.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace orv {

struct TLoadedPicture {
    QImage Picture;
    QSize OriginalSize;
};

TLoadedPicture LoadPicture(const QString &path, QSize wanted = QSize());

} // namespace orv
