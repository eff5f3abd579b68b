// The one way the program reads folders: ListFolder gives one folder's entries
// with what the file system says of each; TFolderLister walks a folder tree. Both
// follow symbolic links; the walk enters each folder once, known by device and
// inode, so a loop of links ends and a folder reached through two links is listed
// once. Folders it cannot open are skipped and named in the result.
#pragma once

#include <QString>
#include <QStringList>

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


struct TFolderListing {
    // Full paths, "/"-joined, each folder's files by name before its subfolders.
    QStringList Files;
    // Folders that could not be opened, the root among them.
    QStringList Unreadable;
    bool Cancelled = false;
};

class TFolderLister {
public:
    // Files whose names match one of these extension lists ("*.htm;*.html;",
    // compared in lower case); empty: every file.
    QStringList ExtensionLists;
    bool Recursive = true;
    // Asked once per folder and every few hundred entries; true ends the walk
    // with what was found so far.
    std::function<bool()> Cancelled;

    TFolderListing List(const QString &root) const;
    bool Accepts(const QString &fileName) const;
};

} // namespace orv
