/*
 * Puts double quotes around a name with a blank at either end or matching quotes at both; others
 * pass unchanged.
 */
#include "shell/common/stored_project_name.h"

namespace orv {

QString storedProjectName(const QString &name)
{
    // The empty test comes first because front() and back() need a character.
    const bool quote = !name.isEmpty() && (name.front().isSpace() || name.back().isSpace() ||
                                           ((name.front() == u'\'' || name.front() == u'"') && name.back() == name.front()));
    return quote ? u'"' + name + u'"' : name;
}

} // namespace orv
