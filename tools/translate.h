// Translating a problem into plain CNF with the same satisfiability: the original variables
// keep their numbers and auxiliary variables come after the largest of them. Atmost becomes a
// sequential counter or, when that is too large, a cardinality network, xor a Tseitin chain of even
// parity, matrix one selector per row.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/problem.h"

namespace kindsat::tools {

struct Cnf {
    int var_count = 0;
    std::vector<std::vector<int>> clauses;
};

// An atmost line of n literals and bound k becomes a sequential counter (n * k registers) up to
// this n * k, a cardinality network (O(n log^2 k) clauses) beyond it. Every proof is checked
// against this one translation.
constexpr int64_t max_counter_size = 10'000'000;

// Hands every clause of the translation to emit, in order, as it is made; gives the number of
// variables, the auxiliary ones included.
using ClauseSink = std::function<void(std::span<const int>)>;
int translate(const Problem& problem, const ClauseSink& emit,
              int64_t max_counter_size = tools::max_counter_size);

Cnf toCnf(const Problem& problem, int64_t max_counter_size = tools::max_counter_size);

// The problem as an OPB formula, the one a pseudo-Boolean proof is checked against: first one
// constraint per line, in order, so that constraint i is line i (a clause as "sum >= 1", an
// atmost line as "-sum >= -bound" over its distinct literals, an xor or matrix line as ">= 0"),
// then the clauses of the xor and matrix lines' translation, their auxiliary variables after
// the problem's. Hands emit each constraint, without its line feed; gives the number of
// variables.
using ConstraintSink = std::function<void(const std::string&)>;
int translateOpb(const Problem& problem, const ConstraintSink& emit);

// DIMACS text with an exact problem line.
std::string dimacsText(const Cnf& cnf);
std::string problemLine(int var_count, size_t clause_count);
// Appends the clause as a DIMACS line.
void appendClause(std::string& text, std::span<const int> lits);

} // namespace kindsat::tools
