// The project's name as [General] Lastproject holds it, so that it reads back
// exactly as the project tree and its files name it.
#pragma once

#include <QString>

namespace orv {

// The settings file drops the blanks at a value's ends and one pair of quotes
// around it: such a name is stored in quotes.
QString storedProjectName(const QString &name);

} // namespace orv
