// The cubes of an incremental problem ("p inccnf"): each is solved under its literals as
// assumptions over the whole problem, keeping what was learnt, until one is satisfiable (its
// model is the answer's) or all are unsatisfiable. A stop makes the answer unknown.
#pragma once

#include <functional>
#include <span>

#include "frontend/report.h"
#include "solver/solver.h"

namespace kindsat {

// solve(cube) solves under the cube's numbers, on one search or on the portfolio.
using CubeSolve = std::function<Verdict(std::span<const int> cube)>;

// cubes holds each cube's numbers ended by a 0; one line "c cube N VERDICT" per cube solved.
Verdict solveCubes(const Vec<int>& cubes, const CubeSolve& solve);

// One search's solve under the numbers of a cube.
Verdict solveUnder(Solver& S, std::span<const int> cube);

} // namespace kindsat
