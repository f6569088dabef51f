// Problems for the library tests, as the lines of a problem file: every kind with its signed
// numbers (without the final 0), and clause sets.
#pragma once

#include <kindsat/solver.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cnf.h"

namespace kindsat::test {

enum class Kind { Clause, AtMost, Xor, Matrix };

struct Line {
    Kind kind;
    std::vector<int> numbers;
};

// The line handed to the engine's add of its kind.
Error addLine(Engine& engine, const Line& line);

// The line as a problem file has it ("xatmost 2 1 -3 4 0").
std::string lineText(const Line& line);

// Lines of every kind over variables 1 .. vars; a literal may repeat within a line, as files
// allow. Near two lines per variable either verdict is common.
std::vector<Line> randomLines(uint32_t seed, int vars, int count);

// Every pigeon in some hole, no two pigeons in one hole; variable (p - 1) * holes + h says
// pigeon p sits in hole h. Unsatisfiable when there are more pigeons than holes.
Clauses pigeonHole(int pigeons, int holes);

// Clauses of three distinct variables, each negated with probability one half.
Clauses random3Cnf(uint32_t seed, int vars, int clauses);

} // namespace kindsat::test
