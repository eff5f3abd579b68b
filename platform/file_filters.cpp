// Picture names by extension, and the open dialogs' filter text.
#include "platform/file_filters.h"

#include "platform/extension_lists.h"

#include <algorithm>

namespace orv {

bool IsImageFile(const QString &fileName)
{
    // Without the first test a name with no extension would be searched for as a bare ";", which
    // any list with an entry contains.
    return !FileExtension(fileName).isEmpty() && MatchesExtensionList(QLatin1String(kImageFileTypes), fileName);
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
    const QString filters = QStringLiteral("Filters");
    const QString descriptions = QStringLiteral("FiltersDesc");
    // The highest numbered key in either section limits "num", so a num of 100 with keys up to 3
    // makes the loop below run three times, not a hundred.
    int highest = 0;
    for (const QString &section : {filters, descriptions})
        for (const QString &key : ini.ReadSection(section)) {
            qint32 n = 0;
            if (ParseIniInteger(key, n))
                highest = std::max(highest, n);
        }
    const int count = std::min(ini.ReadInteger(filters, QStringLiteral("num"), 0), highest);
    QString filter;
    for (int n = 1; n <= count; ++n) {
        const QString key = QString::number(n);
        const QString masks = ini.ReadString(filters, key, QString());
        filter += ini.ReadString(descriptions, key, QString()) + QLatin1String(" (") + masks + QLatin1String(")|")
            + masks + QLatin1Char('|');
    }
    // Takes off the '|' after the last entry; an empty filter stays empty.
    filter.chop(1);
    return filter;
}

QStringList QtFileFilters(const QString &filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in pairs of description and masks; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &raw = parts[i + 1];
        QString description = parts[i];
        // BuildFileFilter already writes the masks into the description, so they are removed
        // before the space-separated form is added: "Web (*.htm;*.html)|*.htm;*.html" becomes "Web
        // (*.htm *.html)".
        const QString shown = QLatin1String(" (") + raw + QLatin1Char(')');
        if (description.endsWith(shown))
            description.chop(shown.size());
        QStringList masks = raw.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &m : masks)
            m = m.trimmed();
        // Masks that were only blanks are empty after trimming; an entry left with no masks is
        // skipped.
        masks.removeAll(QString());
        if (!masks.isEmpty())
            result.append(description + QLatin1String(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

} // namespace orv
