// Stopping a search from outside: SIGINT and SIGTERM, the wall-clock limit (a timer signal)
// and the conflict limit. A stop only raises a flag that the search polls, so the search
// ends at its next check and the program prints its report; a second SIGINT or SIGTERM ends
// the process at once.
#pragma once

#include "solver/solver.h"

namespace kindsat {

// Installs the handlers and starts the timer of the settings time and conflicts, for all the
// solves of the run; the search of S polls the flag they raise.
void installLimits(Solver& S);

// The exit code, unless a SIGINT or SIGTERM came: then standard output is flushed and the
// signal raised again with its default action, so the process ends as killed by it.
int exitCode(int code);

} // namespace kindsat
