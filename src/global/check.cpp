/*
 * Ends the process when a KS_CHECK fails.
 */
#include "global/check.h"

#include <cstdio>
#include <cstdlib>

namespace kindsat {

void checkFailed(const char* expr, const char* unit, int line) {
    // Abort need not flush buffered output, so it goes first.
    std::fflush(stdout);
    std::fprintf(stderr, "kindsat: %s:%d: check failed: %s\n", unit, line, expr);
    std::abort();
}

} // namespace kindsat
