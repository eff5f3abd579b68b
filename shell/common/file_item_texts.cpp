/*
 * Turns file properties, message lines and typed answers into the texts and choices of the file
 * panes, by free functions that keep no state and touch no window. Lists come in as a count and a
 * callback, so no list type is fixed here. TypeAheadMatch counts from 0 and answers -1 for none,
 * while ThumbnailFilterIndex counts from 1 and answers 0.
 */
#include "shell/common/file_item_texts.h"

#include <limits>

namespace orv {

QString FileSizeText(qint64 size, const QLocale &locale)
{
    QLocale grouped = locale;
    // The C locale omits the separators by default, so that option is cleared, on a copy.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    // 1023 bytes give 1 KB and 1024 give 2 KB; a negative size counts as 0.
    return grouped.toString(qMax<qint64>(0, size) / 1024 + 1) + QStringLiteral(" KB");
}

QString FileDateText(const QDateTime &modified, const QLocale &locale)
{
    const QDateTime local = modified.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' + local.time().toString(QStringLiteral("HH:mm:ss"));
}

QString FileAttributeText(const QString &name, bool writable)
{
    QString text(QStringLiteral("----"));
    if (!writable)
        text[0] = u'r';
    if (name.startsWith(u'.'))
        text[1] = u'h';
    return text;
}

int TypeAheadMatch(const QString &prefix, int count, const std::function<QString(int)> &nameAt)
{
    const QString wanted = prefix.toLower();
    for (int i = 0; i < count; ++i)
        if (nameAt(i).toLower().startsWith(wanted))
            return i;
    return -1;
}

QString CopyResultText(const TMessageList &lines)
{
    QString text;
    for (const QString &line : lines) {
        const qsizetype tilde = line.indexOf(u'~');
        text += QStringLiteral("\r\n") + (tilde >= 0 ? line.mid(tilde + 1) : line);
    }
    return text;
}

int ThumbnailFilterIndex(int count, const std::function<QString(int)> &filterAt)
{
    int found = 0;
    for (int i = 1; i <= count; ++i) {
        const QString filter = filterAt(i);
        const bool allPictures = filter.contains(QLatin1String("*.png")) && filter.contains(QLatin1String("*.jpg")) &&
                                 filter.contains(QLatin1String("*.jpeg")) && filter.contains(QLatin1String("*.gif"));
        if (allPictures || filter.contains(QLatin1String("*.*")))
            found = i;
    }
    return found;
}

bool ParseWidthAnswer(const QString &answer, int &width)
{
    if (answer.isEmpty())
        return false;
    // Only digits pass, as toLongLong would also take a sign or blanks around the number.
    for (QChar c : answer)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    const qlonglong value = answer.toLongLong(&ok);
    // 2147483648 still parses but is refused here; width then keeps its old value.
    if (!ok || value > std::numeric_limits<int>::max())
        return false;
    width = int(value);
    return true;
}

} // namespace orv
