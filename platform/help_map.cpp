// The help map and the page files of the help contexts.
#include "platform/help_map.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

QString HelpPageName(const QString &mapFile, int context)
{
    const QString page = TIniFile(mapFile).ReadString(QStringLiteral("Map"), QString::number(context), QString());
    // A context without an entry and one whose entry is empty both end up at the default page.
    return page.isEmpty() ? QString::fromLatin1(kDefaultHelpPage) : page;
}

QString HelpPageFile(const QString &mapFile, const QString &page, QString *anchor)
{
    return PageFileInFolder(QFileInfo(mapFile).absolutePath(), page, anchor);
}

// In folder "/help", page "sub\a.htm#top" gives "/help/sub/a.htm" and anchor "top"; the anchor is
// set even when the result is empty.
QString PageFileInFolder(const QString &folder, const QString &page, QString *anchor)
{
    QString name = page;
    const qsizetype hash = name.indexOf(u'#');
    if (anchor)
        *anchor = hash >= 0 ? name.mid(hash + 1) : QString();
    if (hash >= 0)
        name.truncate(hash);
    // Done before cleanPath, so that "..\" steps are resolved too.
    name.replace(u'\\', u'/');
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString file = QDir::cleanPath(clean + u'/' + name);
    // The added slash matters: "../help2/a.htm" becomes "/help2/a.htm", which starts with "/help"
    // but not with "/help/".
    if (name.isEmpty() || QDir::isAbsolutePath(name) || !file.startsWith(clean + u'/'))
        return QString();
    return file;
}

} // namespace orv
