// The preferences the settings dialog edits: the keys the program reads and
// never writes after its first run, each with its type, default, page and caption.
#pragma once

#include <QList>
#include <QString>

namespace orv {

enum class TPreferenceType { Bool, Int, Text, Password };

struct TPreference {
    const char *Section;
    const char *Key;
    TPreferenceType Type;
    const char *Default;
    const char *Page;
    const char *Caption;
};

// In page order, then in the order the page shows them.
const QList<TPreference> &PreferenceTable();
// The pages of the table, in order.
QStringList PreferencePages();

} // namespace orv
