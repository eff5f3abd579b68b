/*
 * Finds the kernel's figure for available memory in procfs and trims the C library's heap; the two
 * functions share no state.
 */
#include "platform/memory_info.h"

#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv {

qint64 AvailableMemoryBytes()
{
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return -1;
    qint64 result = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long long kb = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%lld", &kb) == 1) {
            // The kernel states the figure in kB, so 2048 becomes 2097152 bytes.
            result = qint64(kb) * 1024;
            break;
        }
    }
    std::fclose(f);
    return result;
}

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace orv
