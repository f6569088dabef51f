// Clauses that solvers beside this one learnt on the same problem, taken by the modern search
// at the root (polled at the start of a solve and at every restart). They join its learnt clauses,
// so reduction may delete them again, in the tier of the glue they came with; without one, their
// length, which bounds the glue, places them, and a conflict that uses one lowers it to the
// levels it then spans.
#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

bool ModernSearch::importClauses() {
    if (S.import == nullptr || !S.pollImports()) return true;
    // A restart that kept part of the trail gives it up for the clauses.
    backtrack(0);
    int glue;
    for (int pos = 0; S.nextImported(pos, import_lits, glue);) {
        bool eliminated_var = false;
        for (int k = 0; k < import_lits.size(); k++)
            eliminated_var = eliminated_var || isEliminated(var(import_lits[k]));
        // The clauses of an eliminated variable are gone; one that names it again would let
        // propagation assign it, where only the model's extension may.
        if (eliminated_var) continue;
        if (import_lits.size() == 0) {
            S.ok = false;
            return false;
        }
        if (import_lits.size() == 1) {
            mustHold(S.bind(import_lits[0]));
            if (propagate() != nullptr) {
                S.ok = false;
                return false;
            }
            continue;
        }
        int n = import_lits.size();
        storeLearnt(import_lits, glue >= 1 && glue <= n ? glue : n);
    }
    return true;
}

} // namespace kindsat
