// File names on POSIX: their absolute clean form, folder joins and the same-file test.
#pragma once

#include <QString>

namespace orv {

// The absolute form of the path with "." and ".." steps resolved by name
// against the current folder (symbolic links are not followed). Empty stays empty.
QString FullFileName(const QString &path);

// What follows the last "/" of the name (all of it when there is none).
QString FileNamePart(const QString &name);

// Begins with "/": a POSIX path that does not depend on the current folder.
bool IsAbsolutePath(const QString &path);

// The path with "/" appended when it is not empty and does not end with "/".
QString AddSlash(const QString &path);

// Two names denote the same file when both exist and resolve to the same
// device and inode (so a link, "..", or another spelling still match). When
// either does not exist their full names are compared exactly: letter case counts.
bool SameFile(const QString &a, const QString &b);
// A key that is equal for two names exactly when SameFile holds for them: the
// device and inode of an existing file (one stat), else its full name.
QString SameFileKey(const QString &path);
// The key of an existing file, from its device and inode.
QString SameFileKey(quint64 device, quint64 inode);

} // namespace orv
