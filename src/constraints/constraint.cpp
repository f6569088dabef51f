#include "constraints/constraint.h"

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

void readLits(Solver& S, const int* ints, int n, Vec<Lit>& ps) {
    for (int k = 0; k < n; k++) {
        int d = ints[k];
        while ((d < 0 ? -d : d) - 1 >= S.varCount()) S.addVar(true);
        ps.push(toLit(d));
    }
}

} // namespace kindsat
