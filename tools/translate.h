// Translating a problem into plain CNF with the same satisfiability: the original variables
// keep their numbers and auxiliary variables come after the largest of them. Atmost becomes a
// sequential counter, xor a Tseitin chain of even parity, matrix one selector per row.
#pragma once

#include <string>
#include <vector>

#include "tools/problem.h"

namespace kindsat::tools {

struct Cnf {
    int var_count = 0;
    std::vector<std::vector<int>> clauses;
};

Cnf toCnf(const Problem& problem);

// DIMACS text with an exact problem line.
std::string dimacsText(const Cnf& cnf);

} // namespace kindsat::tools
