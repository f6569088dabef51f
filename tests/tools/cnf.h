// Plain clause problems for tests: building them in a solver the way the reader does, reading
// them from DIMACS files, and checking a model against them.
#pragma once

#include <string>
#include <vector>

#include "constraints/clause.h"
#include "solver/solver.h"

namespace kindsat::test {

// Each clause is the list of its problem-file numbers, without the terminating 0.
using Clauses = std::vector<std::vector<int>>;

// Creates one clause with the clause prototype, as the reader does: the result goes to ok and
// a made object to constraints. Returns the object, or null when none was made.
Clause* addClause(Solver& S, const std::vector<int>& numbers);

// Adds every clause while ok holds, then simplifies at the root as the reader does at the end
// of the text. Returns isOk.
bool addProblem(Solver& S, const Clauses& clauses);

// The clauses of a DIMACS CNF file; comment and problem lines are skipped, the header is not
// trusted.
Clauses readCnf(const std::string& path);

// The model as the program prints it: 1 or -1 per variable.
std::vector<int> modelOf(const Solver& S);
// The model line that follows "MODEL:" in the program's report.
std::vector<int> printedModel(const std::string& report);

// True when every clause has a literal that the model makes true.
bool satisfiesAll(const std::vector<int>& model, const Clauses& clauses);

} // namespace kindsat::test
