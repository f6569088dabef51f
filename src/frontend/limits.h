// Stopping a search from outside: SIGINT and SIGTERM, the wall-clock limit (a timer signal)
// and the conflict limit. A stop only raises a flag that the search polls, so the search
// ends at its next check and the program prints its report; a second SIGINT or SIGTERM ends
// the process at once.
#pragma once

#include "solver/solver.h"

namespace kindsat {

// Installs the handlers and starts the timer of the settings time and conflicts, for all the
// solves of the run; the search of S polls the flag they raise. Until readingDone, a SIGINT or
// SIGTERM also interrupts a read that waits (a slow pipe).
void installLimits(Solver& S);

// Whether a SIGINT or SIGTERM came: the input is then read no further.
bool stopSignalled();

// From now on a read or a write that a signal interrupts goes on.
void readingDone();

// The exit code, unless a SIGINT or SIGTERM came: then standard output is flushed and the
// signal raised again with its default action, so the process ends as killed by it.
int exitCode(int code);

} // namespace kindsat
