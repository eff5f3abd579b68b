// What the unused-files window does with a file: to the trash, or copied or
// moved into a folder without ever losing the source or a file of that name
// the user did not agree to replace.
#pragma once

#include <QString>

#include <functional>

namespace orv {

// False with the reason when the file could not go to the trash.
bool TrashFile(const QString &path, QString &error);

enum class TPlaceResult { Placed, Declined, Failed };

// Copies or moves path into folder under its own name. A taken name asks
// replace first (false: Declined, nothing changes). A copy is written over its
// target as a save writes (whole or not at all, its other names kept), only
// from a regular file; a move across file systems removes the source only
// after such a copy. Failed with the reason otherwise.
TPlaceResult PlaceFile(const QString &path, const QString &folder, bool move,
                       const std::function<bool(const QString &target)> &replace, QString &error);

} // namespace orv
