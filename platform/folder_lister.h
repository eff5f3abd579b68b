// The one way the program reads a folder: its entries with what the file system
// says of each, symbolic links followed.
#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

namespace orv {

struct TFolderEntry {
    QString Name;        // without the folder
    bool IsDir = false;  // after following links; a broken link is neither
    bool IsFile = false; // a regular file
    bool Writable = false; // regular files only: the user may write it
    qint64 Size = 0;
    qint64 ModifiedMs = 0; // last write, milliseconds since the epoch (UTC)
    // Identify the folder or file itself, so a walk can enter each folder once.
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Says whether an entry of that name is wanted, before anything is asked of the file system.
using TFolderNameFilter = std::function<bool(const QString &name)>;
using TFolderVisit = std::function<void(const TFolderEntry &entry)>;

// Calls visit for every entry of the folder but "." and "..", in the order the
// file system gives them; with a filter only for the names it wants. False when
// the folder cannot be read, which lists nothing.
bool ListFolder(const QString &folder, const TFolderVisit &visit, const TFolderNameFilter &wanted = {});

} // namespace orv
