// Plain clause problems for tests: building them in a solver the way the reader does, and a
// few families of them.
#pragma once

#include <cstdint>
#include <vector>

#include "constraints/clause.h"
#include "solver/solver.h"
#include "tools/problem.h"

namespace kindsat::test {

// Each clause is the list of its problem-file numbers, without the terminating 0.
using Clauses = std::vector<std::vector<int>>;

// Creates one clause with the clause prototype, as the reader does: the result goes to ok and
// a made object to constraints. Returns the object, or null when none was made.
Clause* addClause(Solver& S, const std::vector<int>& numbers);

// Adds every clause while ok holds, then simplifies at the root as the reader does at the end
// of the text. Returns isOk.
bool addProblem(Solver& S, const Clauses& clauses);

// The model as the program prints it: 1 or -1 per variable.
std::vector<int> modelOf(const Solver& S);

// The clauses as a problem of clause lines, for the model checks of tools/check.h.
tools::Problem clauseProblem(const Clauses& clauses);

// Every pigeon in some hole, no two pigeons in one hole; variable (p - 1) * holes + h says
// pigeon p sits in hole h. Unsatisfiable when there are more pigeons than holes.
Clauses pigeonHole(int pigeons, int holes);

// The same with the first pigeon's clause widened by a variable that two binary clauses make
// false: as hard a search, but out of reach of the modern search's counting refutation, for
// tests that need a long search.
Clauses pigeonHoleUncounted(int pigeons, int holes);

// Clauses of three distinct variables, each negated with probability one half.
Clauses random3Cnf(uint32_t seed, int vars, int clauses);

// A random circuit in its gate clauses: variables 1..inputs are free, and gates variables
// from first_gate on are each an equivalence, AND, OR, XOR or if-then-else of earlier inputs
// and gates, their literals negated at random (inputs at least 3). The seed alone decides the
// gates' shape.
Clauses randomCircuit(uint32_t seed, int inputs, int gates, int first_gate);

// Two copies of one random circuit on the same inputs whose last gates differ: unsatisfiable.
Clauses circuitMiter(uint32_t seed, int inputs, int gates);

} // namespace kindsat::test
