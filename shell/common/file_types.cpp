// File types by extension list, and the file filter of the open and save dialogs.
#include "shell/common/file_types.h"

#include "shell/common/settings_defaults.h"

#include <QDir>

namespace orv {

namespace {

const QString kFiletypes = QStringLiteral("Filetypes");

} // namespace

QString ReadFileTypeList(const TIniFile &ini, TFileTypeList which)
{
    switch (which) {
    case TFileTypeList::Html:
        return ini.ReadString(kFiletypes, QStringLiteral("HTML"), QLatin1String(kDefaultHtmlFileTypes));
    case TFileTypeList::Perl:
        return ini.ReadString(kFiletypes, QStringLiteral("Perl"), QLatin1String(kDefaultPerlFileTypes));
    case TFileTypeList::Javascript:
        return ini.ReadString(kFiletypes, QStringLiteral("Javascript"), QLatin1String(kDefaultJavascriptFileTypes));
    case TFileTypeList::Multimedia:
        return ini.ReadString(kFiletypes, QStringLiteral("Multimedia"), QLatin1String(kDefaultMultimediaFileTypes));
    }
    // Reached only with a value outside the four; without a default branch a compiler can warn
    // when a new list lacks its case.
    return QString();
}

bool IsHtmlFile(const TIniFile &ini, const QString &fileName)
{
    // Lowered so that an entry stored as "*.HTM" counts too; the Perl and JavaScript lists get the
    // same.
    return MatchesExtensionList(ReadFileTypeList(ini, TFileTypeList::Html).toLower(), fileName);
}

bool IsPerlFile(const TIniFile &ini, const QString &fileName)
{
    return MatchesExtensionList(ReadFileTypeList(ini, TFileTypeList::Perl).toLower(), fileName);
}

bool IsJavascriptFile(const TIniFile &ini, const QString &fileName)
{
    return MatchesExtensionList(ReadFileTypeList(ini, TFileTypeList::Javascript).toLower(), fileName);
}

bool IsMultimediaFile(const TIniFile &ini, const QString &fileName)
{
    // The extension test is needed because MatchesExtensionList accepts a name that has none.
    return !FileExtension(fileName).isEmpty()
        && MatchesExtensionList(ReadFileTypeList(ini, TFileTypeList::Multimedia), fileName);
}

bool IsOtherFile(const TIniFile &ini, const QString &fileName)
{
    return TFileTypeLists(ini).IsOtherFile(fileName);
}

// A snapshot: later changes in the settings file do not reach it. Which lists are lowered must
// stay as in the single functions, or the answers would differ.
TFileTypeLists::TFileTypeLists(const TIniFile &ini)
    : Html(ReadFileTypeList(ini, TFileTypeList::Html).toLower()),
      Perl(ReadFileTypeList(ini, TFileTypeList::Perl).toLower()),
      Javascript(ReadFileTypeList(ini, TFileTypeList::Javascript).toLower()),
      Multimedia(ReadFileTypeList(ini, TFileTypeList::Multimedia))
{
}

bool TFileTypeLists::IsHtmlFile(const QString &fileName) const
{
    return MatchesExtensionList(Html, fileName);
}

bool TFileTypeLists::IsOtherFile(const QString &fileName) const
{
    // A name without an extension matches the HTML list, so it is not an other file although the
    // multimedia part turns it away.
    return !IsImageFile(fileName) && !MatchesExtensionList(Html, fileName) && !MatchesExtensionList(Perl, fileName)
        && !MatchesExtensionList(Javascript, fileName)
        && !(!FileExtension(fileName).isEmpty() && MatchesExtensionList(Multimedia, fileName));
}

// The order decides when several tests hold: a name without an extension passes all three list
// tests and ends as HTML. A file that only the multimedia list names gets FileTypeUnsupported, as
// that list is not asked here.
int GetFileType(const TIniFile &ini, const QString &fileName)
{
    if (IsHtmlFile(ini, fileName))
        return FileTypeHtml;
    if (IsPerlFile(ini, fileName))
        return FileTypePerl;
    if (IsJavascriptFile(ini, fileName))
        return FileTypeJavascript;
    if (IsImageFile(fileName))
        return FileTypeImage;
    return FileTypeUnsupported;
}

QStringList BuildQtFileFilters(const TIniFile &ini)
{
    return QtFileFilters(BuildFileFilter(ini));
}

int MatchingFileFilter(const QStringList &nameFilters, const QString &fileName)
{
    for (int i = 0; i < nameFilters.size(); ++i) {
        const QString &filter = nameFilters[i];
        // The last pair is taken because a description may hold parentheses too: "Pages (old)
        // (*.htm *.html)" gives the masks "*.htm" and "*.html".
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
        // A missing ")" is -1 and so lies before any "(" that was found.
        if (open < 0 || close < open)
            continue;
        for (const QString &mask : filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QDir::match(mask, fileName))
                return i;
    }
    return -1;
}

} // namespace orv
