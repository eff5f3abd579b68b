/*
 * Finds a name's extension and looks it up in a list by plain substring search.
 */
#include "platform/extension_lists.h"

#include <algorithm>

namespace orv {

QString FileExtension(const QString &fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3, so the
    // result is empty.
    return dot > slash ? fileName.mid(dot) : QString();
}

bool MatchesExtensionList(const QString &list, const QString &fileName)
{
    return list.contains(FileExtension(fileName).toLower() + QLatin1Char(';'));
}

} // namespace orv
