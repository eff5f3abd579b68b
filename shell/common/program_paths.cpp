// Where the program finds itself, its data files, its configuration folder and its crash log.
#include "shell/common/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace orv {

namespace {

// Chooses between a place beside the program and one in the user's configuration base, or the
// system's data folder for data files. The functions only work out paths and create nothing, so a
// caller must make a missing folder itself. A folder counts as writable when it grants both write
// and search permission, since creating a file in it takes both.
bool writable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString ProgramDir()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.canonicalFilePath().isEmpty() ? QDir::currentPath() : QFileInfo(exe.canonicalFilePath()).absolutePath();
}

QString StartFolder(const QString &programDir, const QString &startedFrom)
{
    const QString from = QFileInfo(startedFrom).canonicalFilePath();
    // Both sides are canonical, so a start through a symbolic link to the program's folder is
    // recognised too.
    if (from.isEmpty() || !QFileInfo(from).isDir() || from == QFileInfo(programDir).canonicalFilePath())
        return QDir::homePath();
    return from;
}

QString ConfigDirFor(const QString &programDir)
{
    const QString configs = programDir + QStringLiteral("/configs");
    const QString beside = configs + QStringLiteral("/config1");
    const QFileInfo fi(beside);
    // An existing folder must itself be writable. A missing one needs a writable parent: "configs"
    // if that is there, else the program's folder. A plain file of that name rules the place out.
    if (fi.isDir() ? writable(beside)
                   : !fi.exists() && writable(QFileInfo(configs).isDir() ? configs : programDir))
        return beside + QLatin1Char('/');
    return UserConfigBase() + QStringLiteral("/configs/config1/");
}

QString CrashLogFileFor(const QString &programDir)
{
    const QString beside = programDir + QStringLiteral("/exceptns.log");
    const QFileInfo fi(beside);
    // An existing log that cannot be written sends the log to the user's folder even when the
    // program's folder is writable.
    if (fi.exists() ? fi.isFile() && fi.isWritable() : writable(programDir))
        return beside;
    return UserConfigBase() + QStringLiteral("/exceptns.log");
}

QString SnippetFolderFor(const QString &programDir)
{
    const QString beside = programDir + QStringLiteral("/snippets");
    const QFileInfo fi(beside);
    if (fi.isDir() ? writable(beside) : !fi.exists() && writable(programDir))
        return beside + QLatin1Char('/');
    return UserConfigBase() + QStringLiteral("/snippets/");
}

QString DataFilePath(const QString &programDir, const QString &relative, const QString &systemDataDir)
{
    const QString beside = programDir + QStringLiteral("/data/") + relative;
    if (QFileInfo::exists(beside))
        return beside;
    const QString system = systemDataDir + QLatin1Char('/') + relative;
    return QFileInfo::exists(system) ? system : beside;
}

} // namespace orv
