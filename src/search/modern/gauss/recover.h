// Xor recovery: finds the xors that sets of problem clauses encode, so that the Gauss-Jordan
// rows reason over parity in plain CNF as they do over xor lines. Clauses over k variables
// (3 <= k <= 6) encode an xor when together they forbid every assignment of one parity:
// all 2^(k-1) sign patterns of a parity class, each by a clause of k literals or by a shorter
// clause over some of the k variables that subsumes it. A clause whose number of negative
// literals is even forbids an assignment with an even number of true variables, so such a set
// says the variables' sum is odd; as an xor line (an even number of true literals) one of its
// literals is then negated. Shorter clauses are looked for only where at least half of the
// patterns have clauses of their own. The clauses stay in the problem: the xors only add rows.
#pragma once

#include <cstdint>

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class Solver;

// The sizes of the xors looked for; two-variable ones (equivalences) the clauses handle well.
constexpr int min_recovered_xor = 3;
constexpr int max_recovered_xor = 6;
// The detection's bound, counted, never timed: clauses keyed (once each) and occurrences
// visited in the search for shorter clauses, which stops at the bound.
constexpr int64_t max_recovery_work = 20'000'000;
// The clauses keyed at most (32 bytes each while the detection runs): past them, the rest of
// a very large problem is not looked at.
constexpr int max_recovery_keys = 1 << 22;

// The xors that the problem clauses of S and its level-0 values encode, each as its literals
// (an even number of them true), in a deterministic order. Returns the work spent.
int64_t recoverXors(Solver& S, Vec<Vec<Lit>>& out);

} // namespace kindsat
