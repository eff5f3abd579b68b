// File names on POSIX: their absolute clean form, folder joins and the same-file test.
#include "platform/file_names.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace orv {

QString FileNamePart(const QString &name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FullFileName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString full = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // ".." in the root stays in the root, as the system resolves it.
    while (full.startsWith(QLatin1String("/../")))
        full.remove(0, 3);
    if (full == QLatin1String("/.."))
        full = QStringLiteral("/");
    return full;
}

bool IsAbsolutePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

QString AddSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool SameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (!a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return FullFileName(a) == FullFileName(b);
}

QString SameFileKey(const QString &path)
{
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0)
        return SameFileKey(quint64(st.st_dev), quint64(st.st_ino));
    // No full name begins with NUL, so it cannot meet an inode key.
    return FullFileName(path);
}

QString SameFileKey(quint64 device, quint64 inode)
{
    return u'\0' + QString::number(device) + u':' + QString::number(inode);
}

} // namespace orv
