// Lists kept in settings sections: "~"-wrapped string lists and recent-colour lists.
#pragma once

#include "platform/ini_file.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

// A stored entry carries one character before and after it ("~text~"), so that
// blanks and quotes at its ends survive; reading drops the first and the last
// character whatever they are.
QString WrapListEntry(const QString &entry);
QString UnwrapListEntry(const QString &stored);

// Appends entries 1 to "<prefix>num" of the section. A count beyond the highest
// entry present is cut to that entry, so a damaged count cannot flood the list.
void LoadStringList(QStringList &list, const TIniFile &ini, const QString &section, const QString &prefix);
// Writes "<prefix>num" and the entries in one rewrite; keys above the count stay and are ignored.
void SaveStringList(const QStringList &list, TIniFile &ini, const QString &section, const QString &prefix);

struct TColorListItem {
    QString name;
    qint32 color = 0;
    bool operator==(const TColorListItem &) const = default;
};

// [LastColors] after the given items: each stored colour whose text converts
// and whose name is not listed yet (names compared without regard to case).
QList<TColorListItem> ReadColorPairs(const TIniFile &ini, QList<TColorListItem> items = {});
// [LastColors]: "default" (white) first, then each stored colour whose text
// converts and whose name is not listed yet (names compared without regard to case).
QList<TColorListItem> ReadColorList(const TIniFile &ini);
// Stores the first 50 items except those named exactly "default".
void WriteColorList(TIniFile &ini, const QList<TColorListItem> &items);

} // namespace orv
