// The task names of the Multi command and the command numbers they stand for.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// The base of a task's commands: the task runs base + the scope digit. The name
// is compared in upper case with the translations of the upper-case task names;
// -1 when it matches none, so that nothing runs.
int TaskCommandBase(const QString &name);

// The translated names the Multi dialog offers; the ESI tasks only while ESI is on.
QStringList MultiTaskNames(bool esiEnabled);

} // namespace orv
