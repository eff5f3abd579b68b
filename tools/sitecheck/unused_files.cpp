/*
 * Sends a file to the trash, or copies or moves it into a folder, and gives back a reason text
 * when that fails. PlaceFile settles the refusals first (the same file, a folder in the way, the
 * user's no) before it changes anything on disk. A copy then streams through copyWhole, while a
 * move tries a rename and falls back to that same copy plus a removal when the two places lie on
 * different file systems.
 */
#include "tools/sitecheck/unused_files.h"

#include "platform/file_replacement.h"
#include "platform/translation.h"
#include "platform/trash.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <stdio.h>

#include <sys/stat.h>

namespace orv {

namespace {

// Compares device and inode, so a folder reached through a link or spelled another way, and a
// second hard link, still count as the same file. When either path cannot be read, as with a free
// target name, the answer is false.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The whole file written over target as a save writes it, with the source's permissions.
bool copyWhole(const QString &source, const QString &target, QString &error)
{
    QFile in;
    // Any size streams; a pipe or a device is refused before it could stall the copy.
    error = OpenRegularFile(source, std::numeric_limits<qint64>::max(), in);
    if (!error.isEmpty())
        return false;
    TFileReplacement out(target);
    QByteArray chunk;
    while (!in.atEnd()) {
        // Reads up to 1 MiB at a time, so a file of 2.5 MiB takes three rounds. An empty chunk
        // drops the replacement only when it comes with an error.
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            error = in.errorString();
            out.Cancel();
            return false;
        }
        out.Write(chunk.constData(), chunk.size());
    }
    if (!out.Commit()) {
        error = out.Failure().Cause().isEmpty() ? out.Failure().SystemText : out.Failure().Cause();
        return false;
    }
    QFile::setPermissions(target, in.permissions());
    return true;
}

} // namespace

bool TrashFile(const QString &path, QString &error)
{
    return MoveToTrash(path, error);
}

TPlaceResult PlaceFile(const QString &path, const QString &folder, bool move,
                       const std::function<bool(const QString &target)> &replace, QString &error)
{
    const QString name = QFileInfo(path).fileName();
    const QString target = (folder.endsWith(u'/') ? folder : folder + u'/') + name;
    if (sameFile(path, target)) {
        error = Translate(QStringLiteral("It is in the destination folder already."));
        return TPlaceResult::Failed;
    }
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to see that
    // such a name is taken.
    const bool taken = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (taken) {
        if (QFileInfo(target).isDir()) {
            error = Translate(QStringLiteral("A folder of that name is in the destination folder."));
            return TPlaceResult::Failed;
        }
        if (!replace || !replace(target))
            return TPlaceResult::Declined;
    }
    if (!move)
        return copyWhole(path, target, error) ? TPlaceResult::Placed : TPlaceResult::Failed;
    // The name is free or its file may go: a rename is whole or nothing, and
    // never over a file that took a free name meanwhile.
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(target);
    if ((taken ? std::rename(from.constData(), to.constData())
               : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE))
        == 0)
        return TPlaceResult::Placed;
    // Only EXDEV, two different file systems, leads on to a copy; any other error ends the move
    // with the source still in place.
    if (errno != EXDEV) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return TPlaceResult::Failed;
    }
    if (!copyWhole(path, target, error))
        return TPlaceResult::Failed;
    QFile source(path);
    if (!source.remove()) {
        error = TranslateFormat(QStringLiteral("It was copied, but the original could not be removed: %s"),
                                {source.errorString()});
        return TPlaceResult::Failed;
    }
    return TPlaceResult::Placed;
}

} // namespace orv
