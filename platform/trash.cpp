#include "platform/trash.h"

#include "platform/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace orv {

namespace {

// The folder holds the path below it (both clean and absolute).
bool inside(const QString &folder, const QString &path)
{
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

bool MoveToTrash(const QString &path, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        error = TranslateFormat(QStringLiteral("\"%s\" does not exist."), {path});
        return false;
    }
    // Without the home trash Qt makes "files/" and "info/" of its own where it
    // can; with it in place, Qt moves there or to the volume's trash.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString home = QDir::cleanPath(dataHome + QStringLiteral("/Trash"));
    if (dataHome.isEmpty() || !QDir().mkpath(home + QStringLiteral("/files")) ||
        !QDir().mkpath(home + QStringLiteral("/info"))) {
        error = TranslateFormat(QStringLiteral("The trash folder %s cannot be made."), {home});
        return false;
    }
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString top = QDir::cleanPath(QStorageInfo(info.absolutePath()).rootPath());
    const QString uid = QString::number(::getuid());
    const QStringList trashes = {home + QStringLiteral("/files"),
                                 QDir::cleanPath(top + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files")),
                                 QDir::cleanPath(top + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files"))};
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) {
        error = Translate(QStringLiteral("It could not be moved to the trash."));
        return false;
    }
    const QString landed = QDir::cleanPath(QFileInfo(inTrash).absoluteFilePath());
    for (const QString &trash : trashes)
        if (inside(trash, landed))
            return true;
    // Somewhere else: put it back rather than call it trashed, but never over a
    // file made under its name meanwhile.
    const QFileInfo astray(landed);
    if (::renameat2(AT_FDCWD, QFile::encodeName(landed).constData(), AT_FDCWD, QFile::encodeName(path).constData(),
                    RENAME_NOREPLACE)
        != 0) {
        error = TranslateFormat(QStringLiteral("It went to %s, which is no trash, and could not be put back."),
                                {astray.path()});
        return false;
    }
    QFile::remove(astray.path() + QStringLiteral("/../info/") + astray.fileName() + QStringLiteral(".trashinfo"));
    error = TranslateFormat(QStringLiteral("It went to %s, which is no trash, and was put back."), {astray.path()});
    return false;
}

} // namespace orv
