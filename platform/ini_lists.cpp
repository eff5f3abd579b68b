// Lists kept in settings sections: "~"-wrapped string lists and recent-colour lists.
#include "platform/ini_lists.h"

#include "platform/colour_text.h"

#include <QSet>

namespace orv {

namespace {

// Reads and writes two kinds of numbered list in settings sections. Each list is a "num" key plus
// entries counted from 1; string entries are wrapped and unwrapped on the way, while colours use a
// pair of keys, "c" and "cn", under one number. The colour reader extends a list it is given, so
// the built-in "default" entry comes in as a seed and the writer leaves it out.
const QString kColorSection = QStringLiteral("LastColors");

} // namespace

QString WrapListEntry(const QString &entry)
{
    return QLatin1Char('~') + entry + QLatin1Char('~');
}

QString UnwrapListEntry(const QString &stored)
{
    // Text too short to hold both wrapping characters gives an empty entry; "~~" gives one too.
    return stored.size() < 2 ? QString() : stored.mid(1, stored.size() - 2);
}

void LoadStringList(QStringList &list, const TIniFile &ini, const QString &section, const QString &prefix)
{
    const TIniSection values(ini, section);
    const int n = values.Count(prefix + QStringLiteral("num"), prefix);
    // A number absent from the section reads as "~~" and becomes an empty entry, so later entries
    // keep their positions.
    for (int i = 1; i <= n; ++i)
        list.append(UnwrapListEntry(values.ReadString(prefix + QString::number(i), QStringLiteral("~~"))));
}

void SaveStringList(const QStringList &list, TIniFile &ini, const QString &section, const QString &prefix)
{
    QList<QPair<QString, QString>> values;
    values.append({prefix + QStringLiteral("num"), QString::number(list.size())});
    for (qsizetype i = 0; i < list.size(); ++i)
        values.append({prefix + QString::number(i + 1), WrapListEntry(list[i])});
    ini.WriteValues(section, values);
}

QList<TColorListItem> ReadColorPairs(const TIniFile &ini, QList<TColorListItem> items)
{
    const TIniSection values(ini, kColorSection);
    const int n = values.Count(QStringLiteral("num"), QStringLiteral("c"));
    // The names listed so far in one letter case, so that a long history reads in linear time.
    QSet<QString> listed;
    listed.reserve(items.size() + n);
    items.reserve(items.size() + n);
    for (const TColorListItem &item : std::as_const(items))
        listed.insert(item.name.toCaseFolded());
    const QStringList colors = values.IndexedValues(QStringLiteral("c"), n, QString());
    const QStringList names = values.IndexedValues(QStringLiteral("cn"), n, QString());
    for (int i = 1; i <= n; ++i) {
        // The name is recorded only after the colour converts, so a skipped entry does not block a
        // later one with the same name.
        qint32 color;
        // A colour text that converts to no colour is skipped; the rest still loads.
        if (!TryStringToColor(colors[i - 1], color))
            continue;
        const QString &name = names[i - 1];
        // A set that does not grow means the name was already there, so the first colour of a name
        // wins.
        const qsizetype before = listed.size();
        listed.insert(name.toCaseFolded());
        if (listed.size() != before)
            items.append({name, color});
    }
    return items;
}

QList<TColorListItem> ReadColorList(const TIniFile &ini)
{
    return ReadColorPairs(ini, {{QStringLiteral("default"), 0xFFFFFF}});
}

void WriteColorList(TIniFile &ini, const QList<TColorListItem> &items)
{
    QList<QPair<QString, QString>> values;
    int k = 0;
    // The limit counts positions in items, "default" included: with "default" first and 60 colours
    // after it, 49 are written.
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), 50); ++i) {
        if (items[i].name == QLatin1String("default"))
            continue;
        // Numbers are given only to written items, so skipping "default" leaves no gap.
        ++k;
        values.append({QStringLiteral("c") + QString::number(k), ColorToString(items[i].color)});
        values.append({QStringLiteral("cn") + QString::number(k), items[i].name});
    }
    values.append({QStringLiteral("num"), QString::number(k)});
    ini.WriteValues(kColorSection, values);
}

} // namespace orv
