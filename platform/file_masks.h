// Wildcard masks for file names: "*" any run of characters, "?" one character.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// A sorted list of lower-cased masks without repeats.
using TMaskList = QStringList;

// The masks of a ";"-separated string. An empty string gives the single mask
// "*"; empty pieces between two ";" stay, as masks that match nothing.
void ParseMaskList(const QString &masks, TMaskList &list);

// One name against one mask, both already lower-cased. Matches as a shell glob
// does, trying every split of the name at each "*".
bool MatchMask(QStringView name, QStringView mask);

// A file name against a mask list, without regard to case; an empty list matches
// everything. A name without "." also matches as the name with "." appended, so
// "*." selects the names without an extension while "readme" still finds README.
bool MatchesMaskList(const QString &name, const TMaskList &list);

} // namespace orv
