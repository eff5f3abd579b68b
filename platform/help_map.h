// The help pages: the map file "help/Orvanehelp.map" gives each help context
// its page ([Map], the context number as key), beside the map.
#pragma once

#include <QString>

namespace orv {

inline constexpr const char *kDefaultHelpPage = "index.htm";

// The page of a context; "index.htm" when the map has none for it.
QString HelpPageName(const QString &mapFile, int context);
// The page's file beside the map, with an "#anchor" split off into anchor;
// empty for a page that would lie outside the help folder.
QString HelpPageFile(const QString &mapFile, const QString &page, QString *anchor = nullptr);
// The same for a page of the folder: a backslash read as "/", an "#anchor" split off,
// empty for a page that would lie outside it.
QString PageFileInFolder(const QString &folder, const QString &page, QString *anchor = nullptr);

} // namespace orv
