// Chooses the search a solver runs: the program and the library install one before solving.
#pragma once

#include "solver/solver.h"

namespace kindsat {

// At level 0: makes a search of kind the solver's, unless it has one of that kind already; the
// search it had hands over first and goes.
void installSearch(Solver& S, Search kind);

} // namespace kindsat
