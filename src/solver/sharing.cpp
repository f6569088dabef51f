// What the engine gives to and takes from solvers that run beside it on the same problem:
// the glue of each learnt clause it tells, and the clauses others learnt, which it takes at the
// root and keeps as learnt clauses (so that reduction may delete them again).
#include <cstdlib>

#include "constraints/clause.h"
#include "global/sort.h"
#include "solver/solver.h"

namespace kindsat {

// The number of decision levels among the literals of a clause just learnt, the asserting
// literal's (the conflict level) included, level 0 not: 1 for a unit.
int Solver::glue(const Vec<Lit>& learnt) {
    level_stamp.growTo(decisionLevel() + 1, 0);
    glue_count++;
    int levels = 1;
    for (int i = 1; i < learnt.size(); i++) {
        int l = level[var(learnt[i])];
        if (l > 0 && level_stamp[l] != glue_count) {
            level_stamp[l] = glue_count;
            levels++;
        }
    }
    return levels;
}

bool Solver::pollImports() {
    import_numbers.clear();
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

// When import gave clauses, goes back to level 0 and adds them: a unit is bound, the empty
// clause makes the problem unsatisfiable. False when the problem is then unsatisfiable (ok is
// false).
bool Solver::importClauses() {
    if (!pollImports()) return true;
    backtrackTo(0);
    int glue; // the classic search keeps no glue
    for (int pos = 0; ok && nextImported(pos, import_lits, glue);) {
        Clause* c = nullptr;
        if (!Clause::buildClause(*this, import_lits, true, &c)) ok = false;
        if (c != nullptr) learnts.push(c);
    }
    simplifyAtRoot();
    return ok;
}

} // namespace kindsat
