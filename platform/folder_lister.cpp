// Reading one folder and walking a folder tree.
#include "platform/folder_lister.h"

#include "platform/extension_lists.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {


// Two separate readers share this code. ListFolder hands one folder's entries to a callback as
// they are read, while TFolderLister::List runs a TWalk, which reads folders itself and calls
// itself for subfolders. List prepares the lower-cased lists and the clean root path, and enters
// the root in Visited before the first step. Every level of the walk then adds to the same Result,
// Visited and Countdown, so a cancel seen deep down stops the levels above it too.
bool ListFolder(const QString &folder, const TFolderVisit &visit, const TFolderNameFilter &wanted)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir)
        return false;
    const int fd = ::dirfd(dir.get());
    while (const dirent *d = ::readdir(dir.get())) {
        const char *raw = d->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        TFolderEntry entry;
        entry.Name = QFile::decodeName(raw);
        if (wanted && !wanted(entry.Name))
            continue;
        struct stat st;
        // Follows links. When it fails, as for a broken link, the entry is still visited, with its
        // name and the defaults: neither kind, size 0.
        if (::fstatat(fd, raw, &st, 0) == 0) {
            entry.IsDir = S_ISDIR(st.st_mode);
            entry.IsFile = S_ISREG(st.st_mode);
            entry.Size = st.st_size;
            // The fraction is cut, not rounded: 5 s and 250900000 ns give 5250.
            entry.ModifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
            entry.Device = st.st_dev;
            entry.Inode = st.st_ino;
            if (entry.IsFile)
                entry.Writable = ::faccessat(fd, raw, W_OK, AT_EACCESS) == 0;
        }
        visit(entry);
    }
    return true;
}


namespace {

using TFolderId = std::pair<dev_t, ino_t>;

constexpr int kCancelCheckEvery = 256;

struct TWalk {
    const TFolderLister &Lister;
    QStringList LowerLists;
    std::set<TFolderId> Visited;
    TFolderListing Result;
    // Runs on from folder to folder, so many small folders use it up just as one large folder
    // does.
    int Countdown = kCancelCheckEvery;

    // Once true it stays true, and the caller's function is not asked again.
    bool cancelled()
    {
        if (Result.Cancelled)
            return true;
        if (Lister.Cancelled && Lister.Cancelled())
            Result.Cancelled = true;
        return Result.Cancelled;
    }

    bool accepts(const QString &name) const
    {
        if (LowerLists.isEmpty())
            return true;
        for (const QString &list : LowerLists)
            if (MatchesExtensionList(list, name))
                return true;
        return false;
    }

    // path holds no trailing "/" except for the root folder "/" itself.
    void walk(const QByteArray &path)
    {
        if (cancelled())
            return;
        DIR *dir = opendir(path.constData());
        if (!dir) {
            Result.Unreadable << QFile::decodeName(path);
            return;
        }
        const QByteArray prefix = path.endsWith('/') ? path : path + '/';
        // Paths are gathered first so that the folder is closed before its subfolders are entered;
        // a deep tree then holds one directory open at a time.
        std::vector<QByteArray> files, folders;
        while (const dirent *entry = readdir(dir)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (--Countdown <= 0) {
                Countdown = kCancelCheckEvery;
                // Leaves the loop rather than the method: the folder must still be closed, and the
                // files gathered so far still go into the result.
                if (cancelled())
                    break;
            }
            QByteArray full = prefix + name;
            bool isDir = false;
            // A type given by the directory entry saves a stat for regular files, and for folders
            // when they are not to be entered.
            if (entry->d_type == DT_REG) {
                isDir = false;
            } else if (entry->d_type == DT_DIR && !Lister.Recursive) {
                continue;
            } else {
                // Links and unknown types are looked at through the link.
                struct stat st;
                if (stat(full.constData(), &st) != 0)
                    continue; // a dangling link or an entry gone meanwhile
                if (S_ISDIR(st.st_mode))
                    isDir = true;
                else if (!S_ISREG(st.st_mode))
                    continue;
            }
            if (isDir) {
                // Without Recursive, a link to a folder gets this far and is dropped here.
                if (Lister.Recursive)
                    folders.push_back(std::move(full));
            } else {
                files.push_back(std::move(full));
            }
        }
        closedir(dir);
        // Byte order of the encoded paths, whatever the locale: "B" comes before "a".
        std::sort(files.begin(), files.end());
        for (const QByteArray &file : files) {
            const QString name = QFile::decodeName(file);
            if (accepts(name))
                Result.Files << name;
        }
        // The order also decides which way into a folder counts: if "a" links to its neighbour
        // "z", the files are listed under "a" and "z" is passed over.
        std::sort(folders.begin(), folders.end());
        for (const QByteArray &folder : folders) {
            if (cancelled())
                return;
            struct stat st;
            if (stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            // Recorded before the folder is entered, so a link further down that leads back to it
            // is already known.
            if (!Visited.insert({st.st_dev, st.st_ino}).second)
                continue; // entered already: a loop or a second way in
            walk(folder);
        }
    }
};

} // namespace

bool TFolderLister::Accepts(const QString &fileName) const
{
    if (ExtensionLists.isEmpty())
        return true;
    for (const QString &list : ExtensionLists)
        if (MatchesExtensionList(list.toLower(), fileName))
            return true;
    return false;
}

TFolderListing TFolderLister::List(const QString &root) const
{
    TWalk walk{*this, {}, {}, {}};
    for (const QString &list : ExtensionLists)
        walk.LowerLists << list.toLower();
    // Cleaning also removes a trailing "/", as walk expects: "/home/a/../b/" becomes "/home/b".
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QDir(root).absolutePath()));
    struct stat st;
    if (stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        walk.Result.Unreadable << QFile::decodeName(path);
        return walk.Result;
    }
    walk.Visited.insert({st.st_dev, st.st_ino});
    walk.walk(path);
    return walk.Result;
}

} // namespace orv
