/*
 * Asks the system for the memory limit and, where glibc provides the counters, malloc for the
 * bytes in use.
 */
#include "global/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kindsat {

int64_t memoryLimit() {
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return int64_t(limit.rlim_cur);
    int64_t memory = int64_t(sysconf(_SC_PHYS_PAGES)) * int64_t(sysconf(_SC_PAGESIZE));
    return memory > 0 ? memory : INT64_MAX;
}

int64_t memoryInUse() {
#ifdef __GLIBC__
    struct mallinfo2 info = mallinfo2();
    // uordblks leaves out blocks that malloc mapped separately; hblkhd adds them.
    return int64_t(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

} // namespace kindsat
