// The plug-in table [Plugins] in the settings.
#include "shell/common/plugin_table.h"

namespace orv {

// Reads the numbered keys of one settings section (ID1, Dll1 and so on) into rows, and splits each
// row's menu name into group, caption and placement. A menu name that does not split properly only
// clears the row's PlacementOk; the row itself stays in the list.
bool SplitMenuName(const QString &menuName, QString &group, QString &caption, qint32 &placement)
{
    const qsizetype first = menuName.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : menuName.indexOf(QLatin1Char('|'), first + 1);
    group = first < 0 ? menuName : menuName.left(first);
    // A length of -1 takes the rest, so "Tools|Check" still gives the caption "Check". With
    // "Tools|Check|2" the bars are at 5 and 11, and the length is 11 - 5 - 1 = 5.
    caption = first < 0 ? QString() : menuName.mid(first + 1, second < 0 ? -1 : second - first - 1);
    placement = -1;
    return second >= 0 && ParseIniInteger(menuName.mid(second + 1).trimmed(), placement);
}

QString PluginTagPrefix(const QString &tag)
{
    QString prefix = tag.toLower();
    if (!prefix.contains(QLatin1Char(' ')))
        prefix.append(QLatin1Char(' '));
    return prefix;
}

QList<TPluginRow> ReadPluginTable(const TIniFile &ini)
{
    const TIniSection s(ini, QStringLiteral("Plugins"));
    // An ExpertCount of 50 with keys up to ID12 and Dll10 gives min(50, max(12, 10)) = 12 rows; a
    // negative count gives none.
    const int count = std::max(0, std::min(s.ReadInteger(QStringLiteral("ExpertCount"), 0),
                                           std::max(s.HighestIndex(QStringLiteral("ID")),
                                                    s.HighestIndex(QStringLiteral("Dll")))));
    QList<TPluginRow> rows;
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        TPluginRow r;
        // A gap in the numbering still yields a row, with default values, so Row is the list index
        // plus one.
        r.Row = i;
        r.ID = s.ReadInteger(QStringLiteral("ID") + n, 0);
        r.Dll = s.ReadString(QStringLiteral("Dll") + n, QString());
        r.Fname = s.ReadString(QStringLiteral("Fname") + n, QString());
        r.Ftype = s.ReadInteger(QStringLiteral("Ftype") + n, 0);
        r.MenuName = s.ReadString(QStringLiteral("MenuName") + n, QString());
        r.PlacementOk = SplitMenuName(r.MenuName, r.Group, r.Caption, r.Placement);
        r.ImgIndex = s.ReadInteger(QStringLiteral("ImgIndex") + n, -1);
        r.ImgIndexP = s.ReadInteger(QStringLiteral("ImgIndexP") + n, -1);
        r.EditName = s.ReadString(QStringLiteral("EditName") + n, QString());
        r.Tag = s.ReadString(QStringLiteral("Tag") + n, QString());
        rows.append(r);
    }
    return rows;
}

} // namespace orv
