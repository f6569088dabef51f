// The clauses that solvers running beside this one on the same problem learnt: polled from the
// import callback and read at level 0, for the search to keep as learnt clauses (so that
// reduction may delete them again).
#include <cstdlib>

#include "global/sort.h"
#include "proof/proof.h"
#include "solver/solver.h"

namespace kindsat {

// A pseudo-Boolean proof has no rule that takes a clause on another proof's word, so while one
// is written nothing is imported.
bool Solver::pollImports() {
    import_numbers.clear();
    if (proof != nullptr && proof->pseudoBoolean()) return false;
    while (import(import_state, import_numbers)) import_numbers.push(0);
    return import_numbers.size() > 0;
}

bool Solver::nextImported(int& pos, Vec<Lit>& lits, int& glue) {
    while (pos < import_numbers.size()) {
        glue = import_numbers[pos++];
        int start = pos;
        while (import_numbers[pos] != 0) pos++;
        int end = pos++;
        bool known = true;
        for (int k = start; k < end; k++)
            known = known && std::abs(import_numbers[k]) <= varCount();
        if (!known) continue;
        lits.clear();
        bool satisfied = false;
        for (int k = start; k < end && !satisfied; k++) {
            Lit p = toLit(import_numbers[k]);
            satisfied = value(p) == l_True;
            if (value(p) == l_Undef) lits.push(p);
        }
        if (satisfied) continue;
        sortAndDedup(lits, LitLess());
        bool tautology = false;
        for (int k = 0; k + 1 < lits.size(); k++) tautology = tautology || lits[k] == ~lits[k + 1];
        if (!tautology) return true;
    }
    return false;
}

} // namespace kindsat
