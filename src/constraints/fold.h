// The normalisation that atmost and xor share in create: duplicates go, literals fixed at
// level 0 are folded away, and complementary pairs are removed (each pair holds exactly one
// true literal). The pair scan keeps its quirk: the literals moved into a removed pair's
// places are not compared again, so a pair that the moves bring together stays.
#pragma once

#include "global/sort.h"
#include "solver/solver.h"

namespace kindsat {

struct Folded {
    int true_count = 0; // literals true at level 0
    int pair_count = 0; // complementary pairs removed
};

// fixed, when given, gets the literals fixed at level 0 that were folded away.
inline Folded foldAtRoot(Solver& S, Vec<Lit>& ps, Vec<Lit>* fixed = nullptr) {
    Folded f;
    // Deduplicate first, so a literal given twice and true at level 0 counts once.
    sortAndDedup(ps, LitLess());
    for (int j = 0; j < ps.size();) {
        TruthValue v = S.value(ps[j]);
        if (v == l_Undef) {
            j++;
            continue;
        }
        if (v == l_True) f.true_count++;
        if (fixed != nullptr) fixed->push(ps[j]);
        ps[j] = ps.last();
        ps.pop();
    }
    sortAndDedup(ps, LitLess());
    for (int k = 0; k < ps.size() - 1; k++)
        if (ps[k] == ~ps[k + 1]) {
            ps[k] = ps.last();
            ps[k + 1] = ps[ps.size() - 2];
            ps.pop();
            ps.pop();
            f.pair_count++;
        }
    return f;
}

} // namespace kindsat
