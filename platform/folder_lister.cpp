// The one way the program reads a folder: its entries with what the file system
// says of each, symbolic links followed.
#include "platform/folder_lister.h"

#include <QFile>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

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
        if (::fstatat(fd, raw, &st, 0) == 0) {
            entry.IsDir = S_ISDIR(st.st_mode);
            entry.IsFile = S_ISREG(st.st_mode);
            entry.Size = st.st_size;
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

} // namespace orv
