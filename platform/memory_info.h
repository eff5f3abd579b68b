// What the system can give the program in memory, and giving back what it freed.
#pragma once

#include <QtGlobal>

namespace orv {

// The memory the system can give without swapping (MemAvailable of
// /proc/meminfo), in bytes; -1 when it cannot be told.
qint64 AvailableMemoryBytes();

// Hands the free pages of the heap back to the system, so that buffers freed
// after a large job do not stay counted against the process.
void ReleaseFreeMemory();

} // namespace orv
