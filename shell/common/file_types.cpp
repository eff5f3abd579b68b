// File types by extension list, and the file filter of the open and save dialogs.
#include "shell/common/file_types.h"

#include "shell/common/settings_defaults.h"

#include <QDir>

#include <algorithm>

namespace orv {

namespace {

const QString kFiletypes = QStringLiteral("Filetypes");

struct TFilterEntry {
    QString description;
    QString masks;
};

QList<TFilterEntry> readFilters(const TIniFile &ini)
{
    const QString filters = QStringLiteral("Filters");
    const QString descriptions = QStringLiteral("FiltersDesc");
    int highest = 0;
    for (const QString &section : {filters, descriptions})
        for (const QString &key : ini.ReadSection(section)) {
            qint32 n = 0;
            if (ParseIniInteger(key, n))
                highest = std::max(highest, n);
        }
    const int count = std::min(ini.ReadInteger(filters, QStringLiteral("num"), 0), highest);
    QList<TFilterEntry> entries;
    for (int n = 1; n <= count; ++n) {
        const QString key = QString::number(n);
        entries.append({ini.ReadString(descriptions, key, QString()), ini.ReadString(filters, key, QString())});
    }
    return entries;
}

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
    return QString();
}

bool IsHtmlFile(const TIniFile &ini, const QString &fileName)
{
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

bool IsImageFile(const QString &fileName)
{
    return !FileExtension(fileName).isEmpty() && MatchesExtensionList(QLatin1String(kImageFileTypes), fileName);
}

bool IsMultimediaFile(const TIniFile &ini, const QString &fileName)
{
    return !FileExtension(fileName).isEmpty()
        && MatchesExtensionList(ReadFileTypeList(ini, TFileTypeList::Multimedia), fileName);
}

bool IsOtherFile(const TIniFile &ini, const QString &fileName)
{
    return TFileTypeLists(ini).IsOtherFile(fileName);
}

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
    return !IsImageFile(fileName) && !MatchesExtensionList(Html, fileName) && !MatchesExtensionList(Perl, fileName)
        && !MatchesExtensionList(Javascript, fileName)
        && !(!FileExtension(fileName).isEmpty() && MatchesExtensionList(Multimedia, fileName));
}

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

bool IsGifFile(const QString &fileName)
{
    return FileExtension(fileName).toLower() == QLatin1String(".gif");
}

bool IsJpegFile(const QString &fileName)
{
    const QString ext = FileExtension(fileName).toLower();
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg");
}

QString BuildFileFilter(const TIniFile &ini)
{
    QString filter;
    for (const TFilterEntry &e : readFilters(ini))
        filter += e.description + QLatin1String(" (") + e.masks + QLatin1String(")|") + e.masks + QLatin1Char('|');
    filter.chop(1);
    return filter;
}

QStringList BuildQtFileFilters(const TIniFile &ini)
{
    QStringList filters;
    for (const TFilterEntry &e : readFilters(ini)) {
        QStringList masks = e.masks.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &m : masks)
            m = m.trimmed();
        masks.removeAll(QString());
        if (!masks.isEmpty())
            filters.append(e.description + QLatin1String(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

int MatchingFileFilter(const QStringList &nameFilters, const QString &fileName)
{
    for (int i = 0; i < nameFilters.size(); ++i) {
        const QString &filter = nameFilters[i];
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            continue;
        for (const QString &mask : filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QDir::match(mask, fileName))
                return i;
    }
    return -1;
}

} // namespace orv
