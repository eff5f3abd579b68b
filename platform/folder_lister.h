// The one walk over a folder tree that every tool uses. It follows symbolic
// links and enters each folder once, known by device and inode, so a loop of
// links ends and a folder reached through two links is listed once. Folders it
// cannot open are skipped and named in the result.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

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
