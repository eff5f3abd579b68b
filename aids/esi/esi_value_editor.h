// The window that edits one ESI attribute value with its escapes resolved.
#pragma once

#include <QString>

namespace orv {

class TShellContext;

// value: as written in the tag, without its quotes; quoted: it stood in double
// quotes. True on OK with a changed text: replacement then holds what goes in
// place of the value, escaped and quoted as the tag needs it.
bool EditEsiValue(TShellContext &mainForm, const QString &value, bool quoted, QString &replacement);

} // namespace orv
