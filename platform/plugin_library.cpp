// Where a plug-in library named in the settings is found.
#include "platform/plugin_library.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

QString ResolvePluginLibrary(const QString &programDir, const QString &name)
{
    const QString n = name.trimmed();
    // Runs before any path is built, so a name can only stand for an entry directly in programDir;
    // the two dot names hold no separator and need their own tests.
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.contains(QChar(0))
        || n == QLatin1String(".") || n == QLatin1String(".."))
        return QString();
    QString wanted = n;
    if (n.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        wanted = QLatin1String("lib") + n.left(n.size() - 4) + QLatin1String(".so");
    const QDir dir(programDir);
    // The exact spelling wins over a file that differs only in letter case; names given as .so
    // also get the case-blind search below.
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

} // namespace orv
