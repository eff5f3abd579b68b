// Moving a file or folder to the user's trash: the home trash, made first when
// the account has none yet, or the trash at the top of the file's own volume.
#pragma once

#include <QString>

namespace orv {

// False, with the reason, when it did not reach a trash; the file then stays
// where it was (a move Qt made to a trash of its own is taken back).
bool MoveToTrash(const QString &path, QString &error);

} // namespace orv
