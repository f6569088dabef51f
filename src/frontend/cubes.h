// The cubes of an incremental problem ("p inccnf"): each is solved under its literals as
// assumptions over the whole problem, keeping what was learnt, until one is satisfiable (its
// model is the answer's) or all are unsatisfiable. A stop makes the answer unknown.
#pragma once

#include "frontend/report.h"
#include "solver/solver.h"

namespace kindsat {

// cubes holds each cube's numbers ended by a 0; one line "c cube N VERDICT" per cube solved.
Verdict solveCubes(Solver& S, const Vec<int>& cubes);

} // namespace kindsat
