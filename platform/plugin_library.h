// Where a plug-in library named in the settings is found.
#pragma once

#include <QString>

namespace orv {

// The library file beside the program for a name from a plug-in table or the
// settings: "libPelkor.so" as it stands; a name ending in ".dll" (tables written
// for the older program) means "lib" + name + ".so", matched without regard to
// letter case, so "pelkor.dll" finds libPelkor.so. Empty when no such file
// exists, and for a name that holds a path separator or NUL: libraries are only
// ever loaded from beside the program.
QString ResolvePluginLibrary(const QString &programDir, const QString &name);

} // namespace orv
