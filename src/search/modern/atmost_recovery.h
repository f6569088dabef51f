// Atmost lines recovered from the problem clauses, for the modern search: the counting
// refutation sums them, and the counters switch encodes them (cardinality.cpp). Every line
// follows from the clauses, so the clauses stay.
//
// Bound one: literals that exclude each other pairwise, where a excludes b when a reaches -b in
// the binary implication graph (x | y gives -x -> y and -y -> x). A direct binary clause is a
// step of one; the auxiliary chain of a sequential counter of bound one (x_i -> s_i -> s_i+1,
// s_i -> -x_i+1) or a ladder is a longer path, so those encodings give their lines too.
//
// Bound m - 1 (m from 3 to max_recovered_clause): literals every m of whose negations form a
// clause, as the pairwise encoding of at most m - 1 writes them (m pigeons never share a hole);
// read over the clauses' own literals, the same set says that at least all but m - 1 of them
// are true, so the clauses of an at-least line are found as well.
//
// Each clique is grown greedily from a seed in the order of literal codes; lines of fewer
// than bound + 2 literals (a single clause) and repeats are left out. The work is counted.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "global/lit.h"

namespace kindsat {

class Solver;

// The longest clauses read as the pairwise encoding of a line: at most four of a set.
constexpr int max_recovered_clause = 5;

struct RecoveredLines {
    std::vector<Lit> lits;   // every line's literals, one after the other
    std::vector<int> starts; // line i is lits[starts[i] .. starts[i + 1])
    std::vector<int> bounds; // at most bounds[i] of them are true
    // Whether every bounds[i] + 1 of its literals make a clause of the problem (negated), so
    // the line adds no variable of its own: the pairwise encoding.
    std::vector<char> pairwise;
    int size() const { return int(bounds.size()); }
    int length(int i) const { return starts[i + 1] - starts[i]; }
    const Lit* line(int i) const { return lits.data() + starts[i]; }
};

// The subsets of size k of set, each handed to f as a sorted array of literal codes (set is
// sorted by code); false from f stops the walk. Returns whether it ran to the end.
template <class F> bool eachSubset(const std::vector<Lit>& set, int k, F f) {
    int n = int(set.size());
    if (k > n) return true;
    std::array<int, max_recovered_clause> pick{}, codes{};
    for (int i = 0; i < k; i++) pick[i] = i;
    for (;;) {
        for (int i = 0; i < k; i++) codes[i] = index(set[pick[i]]);
        if (!f(codes)) return false;
        int i = k - 1;
        while (i >= 0 && pick[i] == n - k + i) i--;
        if (i < 0) return true;
        pick[i]++;
        for (int j = i + 1; j < k; j++) pick[j] = pick[j - 1] + 1;
    }
}

// The lines the problem clauses of S encode, within max_work steps; returns the work spent.
int64_t recoverAtMostLines(const Solver& S, RecoveredLines& out, int64_t max_work);

} // namespace kindsat
