// File types by extension list, and the file filter of the open and save dialogs.
//
// The lists are read from the settings file on every call, so a change made in
// the settings dialog counts at once.
#pragma once

#include "platform/extension_lists.h"
#include "platform/file_filters.h"
#include "platform/ini_file.h"

#include <QString>
#include <QStringList>

namespace orv {

// Document types; 1, 4 and 5 double as the editor's scheme slots.
inline constexpr int FileTypeHtml = 1;
inline constexpr int FileTypeJavascript = 4;
inline constexpr int FileTypePerl = 5;
inline constexpr int FileTypeImage = 6;
inline constexpr int FileTypeUnsupported = -1;

// The [Filetypes] lists, each as stored ("*.htm;*.html;") or its default when
// the key is missing.
enum class TFileTypeList { Html, Perl, Javascript, Multimedia };
QString ReadFileTypeList(const TIniFile &ini, TFileTypeList which);

// [Filetypes] HTML, Perl and Javascript. A name without an extension counts as
// each of them (so it opens as HTML).
bool IsHtmlFile(const TIniFile &ini, const QString &fileName);
bool IsPerlFile(const TIniFile &ini, const QString &fileName);
bool IsJavascriptFile(const TIniFile &ini, const QString &fileName);
// IsImageFile, IsGifFile, IsJpegFile and BuildFileFilter: platform/file_filters.h.
// [Filetypes] Multimedia, compared as stored: its entries must be lower case.
// A name without an extension is never multimedia.
bool IsMultimediaFile(const TIniFile &ini, const QString &fileName);
// None of picture, HTML, Perl, JavaScript and multimedia.
bool IsOtherFile(const TIniFile &ini, const QString &fileName);

// The lists read once, for a run over many names; the answers are those above.
struct TFileTypeLists {
    explicit TFileTypeLists(const TIniFile &ini);
    bool IsHtmlFile(const QString &fileName) const;
    bool IsOtherFile(const QString &fileName) const;
    QString Html, Perl, Javascript, Multimedia;
};

// HTML, Perl, JavaScript, image in this order, the first that holds; else -1.
int GetFileType(const TIniFile &ini, const QString &fileName);

// The filters of BuildFileFilter as Qt's file dialogs take them: "description (*.htm *.html)".
// Filters without a mask are left out.
QStringList BuildQtFileFilters(const TIniFile &ini);
// The index of the first of those filters whose masks match the file name
// (letter case ignored); -1 when none does.
int MatchingFileFilter(const QStringList &nameFilters, const QString &fileName);

} // namespace orv
