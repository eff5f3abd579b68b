// The temporary files the program writes for outside programs, deleted at exit.
#include "shell/common/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orv {

namespace {

// The list compares names as plain strings, so every name passes through here before it is stored
// or looked up. Relative names are resolved against the current folder; links are not followed.
QString cleanName(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// Creates the file only when no file of that name exists, so the name is ours.
bool claim(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

} // namespace

QString TTempFileList::Reserve(const QString &wantedName)
{
    const QString wanted = cleanName(wantedName);
    // A listed name is handed out again without a look at the disk.
    if (Contains(wanted))
        return wanted;
    if (claim(wanted)) {
        AddTempFile(wanted);
        return wanted;
    }
    // exists() follows links and reports a dangling one as absent, so the link test is needed to
    // tell a taken name from an unwritable folder.
    if (!QFileInfo::exists(wanted) && !QFileInfo(wanted).isSymLink())
        return QString(); // the folder cannot be written
    const QFileInfo fi(wanted);
    // Only the last suffix is split off: "a.b.htm" becomes "a.b-2.htm".
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + suffix;
        // A candidate listed earlier is reused, so asking again for the same taken name gives the
        // same substitute.
        if (Contains(candidate))
            return candidate;
        if (claim(candidate)) {
            AddTempFile(candidate);
            return candidate;
        }
    }
    return QString();
}

void TTempFileList::AddTempFile(const QString &fileName)
{
    const QString name = cleanName(fileName);
    // Inserting at the lower bound keeps the list sorted, which the binary search in Contains
    // depends on.
    const auto it = std::lower_bound(FFiles.begin(), FFiles.end(), name);
    if (it == FFiles.end() || *it != name)
        FFiles.insert(it, name);
}

bool TTempFileList::Contains(const QString &fileName) const
{
    const QString name = cleanName(fileName);
    return std::binary_search(FFiles.begin(), FFiles.end(), name);
}

void TTempFileList::DeleteAll()
{
    for (const QString &name : std::as_const(FFiles)) {
        // isFile() follows links, so links are tested by themselves; remove() then deletes the
        // link and not its target.
        const QFileInfo fi(name);
        if (fi.isSymLink() || fi.isFile())
            QFile::remove(name);
    }
    FFiles.clear();
}

} // namespace orv
