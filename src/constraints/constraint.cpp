/*
 * Helpers shared by the constraint kinds: they drop an entry from a watch list, bound the trail
 * positions an explanation may use, and turn a line's numbers into literals over existing
 * variables.
 */
#include "constraints/constraint.h"

#include <algorithm>

#include "solver/solver.h"

namespace kindsat {

void removeFromWatchList(Vec<Constraint*>& ws, Constraint* c) {
    int j = 0;
    while (j < ws.size() && ws[j] != c) j++;
    KS_CHECK("constraints", j < ws.size());
    for (; j < ws.size() - 1; j++) ws[j] = ws[j + 1];
    ws.pop();
    ws.trimCapacity();
}

int explainLimit(const Solver& S, Lit p) {
    return p == lit_Undef ? S.assignedCount() : S.trailPosition(var(p));
}

bool readLits(Solver& S, const int* ints, int n, Vec<Lit>& ps) {
    // Starting from the current count, a line of small numbers asks for no new variables.
    int most = S.varCount();
    for (int k = 0; k < n; k++) most = std::max(most, ints[k] < 0 ? -ints[k] : ints[k]);
    if (!S.varsFit(most)) {
        S.beyond_memory = true;
        return false;
    }
    while (S.varCount() < most) S.addVar();
    for (int k = 0; k < n; k++) ps.push(toLit(ints[k]));
    return true;
}

} // namespace kindsat
