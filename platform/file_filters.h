// Picture names by extension, and the open dialogs' filter text built from the
// settings file and turned into the form Qt's file dialogs take.
#pragma once

#include "platform/ini_file.h"

#include <QString>
#include <QStringList>

namespace orv {

// The pictures the program can show; not a setting.
inline constexpr const char *kImageFileTypes = "*.jpg;*.jpeg;*.gif;*.png;";

// The fixed picture list. A name without an extension is never a picture.
bool IsImageFile(const QString &fileName);

// Extension ".gif"; ".jpg" or ".jpeg"; in any letter case.
bool IsGifFile(const QString &fileName);
bool IsJpegFile(const QString &fileName);

// "description (masks)|masks|..." for [Filters] 1 to num and [FiltersDesc],
// without the final "|"; empty with no filters. A count beyond the highest
// filter present is cut to it, so a damaged count cannot stall the dialogs.
QString BuildFileFilter(const TIniFile &ini);

// A filter text of that form as Qt's file dialogs take it: one
// "description (*.htm *.html)" per pair. Pairs without a mask are left out; a
// description that does not end in its masks in parentheses is kept whole.
QStringList QtFileFilters(const QString &filter);

} // namespace orv
