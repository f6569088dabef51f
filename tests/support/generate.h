// Seeded random problems that mix the four kinds, over a range of sizes and shapes. The same
// seed gives the same problem on every platform (no standard distributions are used).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/problem.h"

namespace kindsat::test {

class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();  // splitmix64
    int below(int n); // 0 .. n - 1
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

  private:
    uint64_t state_;
};

struct Shape {
    int vars; // variables 1 .. vars
    // Lines are added until they hold about vars * tightness / 100 bits of constraint (the
    // log of the share of assignments each rules out, summed), so both verdicts are common
    // whatever the mix of kinds.
    int tightness;
    int max_width; // literals of a clause, atmost or xor; columns of a matrix go to 5
    int quirks;    // percent chance of each odd choice: units, repeats, empty and bad lines
    // Relative weights of the kinds among the lines, in the order of the kind table.
    std::array<int, kind_count> weight;
};

// A shape with at most max_vars variables. Small shapes (up to 8 variables, odd lines) and
// shapes up to 40 variables with every mix of kinds are common; a fifth are mostly clauses
// over max_vars / 2 to max_vars variables, near the threshold.
Shape randomShape(Random& random, int max_vars);

// Lines of the shape. With quirks, literals repeat, meet their negation and get fixed by unit
// clauses now and then, so that the folding in create is exercised, and some lines cannot be
// satisfied at all (negative bounds, matrices without rows).
tools::Problem randomProblem(Random& random, const Shape& shape);

// The problem of one seed, with a shape drawn from the same seed.
tools::Problem randomProblem(uint64_t seed, int max_vars);

// An xor-heavy problem of one seed: mostly xor lines of two to six literals over 4 to max_vars
// variables, with some clauses and atmost lines between them, so that the xor rows combine
// into long sums and interact with the other kinds during the search.
tools::Problem xorHeavyProblem(uint64_t seed, int max_vars);
// The xor-heavy problem of the seed as the clauses of its CNF translation: xor chains of three
// variables each, for the recovery of xors from clauses.
tools::Problem xorHeavyClauses(uint64_t seed, int max_vars);
// The atmost-heavy problem of the seed as clauses: every other atmost line in the pairwise
// encoding (a clause of the negations of each bound + 1 of its literals) where that takes at
// most 300 clauses, the rest as the CNF translation writes them; for the recovery of atmost
// lines from clauses.
tools::Problem atMostHeavyClauses(uint64_t seed, int max_vars);

// An atmost-heavy problem of one seed: mostly atmost lines of two to ten literals with
// clauses between them, the shape of capacities and pigeon holes.
tools::Problem atMostHeavyProblem(uint64_t seed, int max_vars);

// Whether the problems together have a line of every kind, so that a test over them covers all.
bool usesEveryKind(const std::vector<tools::Problem>& problems);

// count lines over variables 1 .. vars: mostly clauses of two or three literals, some atmost
// and xor lines, a few matrices; no odd lines, though a literal may repeat within a line, as
// files allow. Near two lines per variable either verdict is common.
std::vector<tools::Line> randomLines(uint64_t seed, int vars, int count);

// The variables 1 .. n in the order that makes every pivot the seeded quicksort draws (from its
// fixed first seed) the largest element of its range, so that it takes about n^2 / 2
// comparisons to sort them as literals.
std::vector<int> sortKillerOrder(int n);

} // namespace kindsat::test
