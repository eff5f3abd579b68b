// Extension lists as the settings store them: "*.htm;*.html;", every entry
// ending in ";". The file types, the file list and the folder walks match names
// against them the same way.
#pragma once

#include <QString>

namespace orv {

// The extension of the name part (after the last "/" or "\"), with its dot;
// empty when the name part holds no ".".
QString FileExtension(const QString &fileName);

// True when the lower-cased extension followed by ";" occurs anywhere in list,
// which the caller lower-cases if it wants to. So "*.htm;" holds .htm but not
// .html, and a name without an extension matches any list holding a ";".
bool MatchesExtensionList(const QString &list, const QString &fileName);

} // namespace orv
