// Lists kept in settings sections: "~"-wrapped string lists and recent-colour lists.
#include "platform/ini_lists.h"

#include "platform/colour_text.h"

#include <QHash>

namespace orv {

namespace {

const QString kColorSection = QStringLiteral("LastColors");

// One section's keys for lookups by name, read in one pass over the file.
class SectionValues {
public:
    SectionValues(const TIniFile &ini, const QString &section)
    {
        for (const auto &[key, value] : ini.ReadSectionPairs(section)) {
            const QString folded = key.toCaseFolded();
            if (!FValues.contains(folded))
                FValues.insert(folded, value);
        }
    }

    QString value(const QString &key, const QString &def) const
    {
        return FValues.value(key.toCaseFolded(), def);
    }

    qint32 integer(const QString &key, qint32 def) const
    {
        qint32 v;
        return ParseIniInteger(value(key, QString()), v) ? v : def;
    }

    // The highest n for which "<prefix><n>" is present.
    int highestIndex(const QString &prefix) const
    {
        const QString p = prefix.toCaseFolded();
        int highest = 0;
        for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) {
            if (!it.key().startsWith(p))
                continue;
            bool ok = false;
            const int n = it.key().mid(p.size()).toInt(&ok);
            if (ok && n > highest && it.key().size() > p.size() && it.key()[p.size()].isDigit())
                highest = n;
        }
        return highest;
    }

    int count(const QString &countKey, const QString &entryPrefix) const
    {
        return std::max(0, std::min(integer(countKey, 0), highestIndex(entryPrefix)));
    }

private:
    QHash<QString, QString> FValues;
};

} // namespace

QString WrapListEntry(const QString &entry)
{
    return QLatin1Char('~') + entry + QLatin1Char('~');
}

QString UnwrapListEntry(const QString &stored)
{
    return stored.size() < 2 ? QString() : stored.mid(1, stored.size() - 2);
}

void LoadStringList(QStringList &list, const TIniFile &ini, const QString &section, const QString &prefix)
{
    const SectionValues values(ini, section);
    const int n = values.count(prefix + QStringLiteral("num"), prefix);
    for (int i = 1; i <= n; ++i)
        list.append(UnwrapListEntry(values.value(prefix + QString::number(i), QStringLiteral("~~"))));
}

void SaveStringList(const QStringList &list, TIniFile &ini, const QString &section, const QString &prefix)
{
    QList<QPair<QString, QString>> values;
    values.append({prefix + QStringLiteral("num"), QString::number(list.size())});
    for (qsizetype i = 0; i < list.size(); ++i)
        values.append({prefix + QString::number(i + 1), WrapListEntry(list[i])});
    ini.WriteValues(section, values);
}

QList<TColorListItem> ReadColorList(const TIniFile &ini)
{
    QList<TColorListItem> items{{QStringLiteral("default"), 0xFFFFFF}};
    const SectionValues values(ini, kColorSection);
    const int n = values.count(QStringLiteral("num"), QStringLiteral("c"));
    for (int i = 1; i <= n; ++i) {
        qint32 color;
        // A colour text that converts to no colour is skipped; the rest still loads.
        if (!TryStringToColor(values.value(QStringLiteral("c") + QString::number(i), QString()), color))
            continue;
        const QString name = values.value(QStringLiteral("cn") + QString::number(i), QString());
        bool listed = false;
        for (const TColorListItem &item : items)
            if (item.name.compare(name, Qt::CaseInsensitive) == 0) {
                listed = true;
                break;
            }
        if (!listed)
            items.append({name, color});
    }
    return items;
}

void WriteColorList(TIniFile &ini, const QList<TColorListItem> &items)
{
    QList<QPair<QString, QString>> values;
    int k = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), 50); ++i) {
        if (items[i].name == QLatin1String("default"))
            continue;
        ++k;
        values.append({QStringLiteral("c") + QString::number(k), ColorToString(items[i].color)});
        values.append({QStringLiteral("cn") + QString::number(k), items[i].name});
    }
    values.append({QStringLiteral("num"), QString::number(k)});
    ini.WriteValues(kColorSection, values);
}

} // namespace orv
