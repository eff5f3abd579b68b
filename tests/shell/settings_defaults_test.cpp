/*
 * Walks each built-in style string item by item and checks that its tags come in one fixed order.
 * A string that does not parse yields a marker entry at the point where parsing stopped, so the
 * comparison fails and shows the position.
 */
#include "shell/common/settings_defaults.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The tags of a version-6 style string, checking every item's stated length.
QStringList styleTags(const QString &s)
{
    QStringList tags;
    if (!s.startsWith("Kavrin6:"))
        return {"<no header>"};
    qsizetype p = 8;
    // An item is a three-character tag, '#', a decimal length, '#' and that many characters.
    // "OPT#2#ab" at p = 8 has its second '#' at 13, so the next item starts at 13 + 1 + 2 = 16.
    // Skipping by length lets a value hold '#' itself.
    while (s.mid(p) != "#END#") {
        const qsizetype hash = s.indexOf('#', p + 4);
        if (p + 4 > s.size() || s[p + 3] != '#' || hash < 0)
            return tags << "<malformed at " + QString::number(p) + ">";
        bool ok = false;
        const int length = s.mid(p + 4, hash - p - 4).toInt(&ok);
        if (!ok || hash + 1 + length > s.size())
            return tags << "<bad length at " + QString::number(p) + ">";
        tags.append(s.mid(p, 3));
        p = hash + 1 + length;
    }
    return tags;
}

} // namespace

TEST(SettingsDefaults, StyleStringsAreWellFormed)
{
    const QStringList expected = QString("OPT GWD GCL WRC IDS WRO FON FOS STC STB TBC TBD EFF GDF MDF SDF BDF FOC RMG "
                                         "LNN LNS LNC LNT LNE")
                                     .split(' ');
    for (const char *s : {kDefaultHtmlStyles, kDefaultJavaScriptStyles, kDefaultPerlStyles}) {
        SCOPED_TRACE(QString(s).left(40).toStdString());
        EXPECT_EQ(styleTags(QString::fromLatin1(s)), expected);
    }
}
