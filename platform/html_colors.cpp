// Colours as the colour pickers write them.
#include "platform/html_colors.h"

#include "platform/colour_text.h"

namespace orv {

namespace {

// Turns colour values, red in the lowest byte, into HTML text with red first, and converts the
// sixteen custom colours to and from a settings list with blue first.
constexpr int kCustomColors = 16;

} // namespace

QString HtmlColorText(qint32 color, bool useColorNames)
{
    QString name;
    // A negative value skips the name look-up; a name found loses its "cl" prefix.
    if (useColorNames && color >= 0 && ColorToIdent(color, name) && name.startsWith(QLatin1String("cl")))
        return name.mid(2).toLower();
    // 0x0000FF splits into 255, 0, 0 and gives "#FF0000".
    const int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QList<qint32> ParseCustomColors(const QString &text)
{
    QList<qint32> colors(kCustomColors, -1);
    for (const QString &part : text.split(u',')) {
        const QString entry = part.trimmed();
        // Seven characters of "ColorA=" and six digits; testing the size first keeps entry[5] and
        // entry[6] in range.
        if (entry.size() != 13 || !entry.startsWith(QLatin1String("Color"), Qt::CaseInsensitive) || entry[6] != u'=')
            continue;
        const int index = entry[5].toUpper().unicode() - u'A';
        bool ok = false;
        const uint value = entry.mid(7).toUInt(&ok, 16);
        // "ColorQ" gives index 16 and is dropped; of repeated letters the last readable one wins.
        if (ok && index >= 0 && index < kCustomColors)
            colors[index] = qint32(value); // blue, green, red from high to low: the stored colour value
    }
    return colors;
}

QString CustomColorsText(const QList<qint32> &colors)
{
    QStringList parts;
    for (int i = 0; i < kCustomColors; ++i) {
        // A missing or negative colour is written as white, so -1 reads back as 0xFFFFFF.
        const qint32 color = i < colors.size() && colors[i] >= 0 ? colors[i] : 0xFFFFFF;
        parts << QStringLiteral("Color%1=%2")
                     .arg(QChar(u'A' + i))
                     .arg(QStringLiteral("%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper());
    }
    return parts.join(u',');
}

} // namespace orv
