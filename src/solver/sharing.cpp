// What the engine gives to and takes from solvers that run beside it on the same problem:
// the glue of each learnt clause it tells, and the clauses others learnt, which it takes at the
// root and keeps as learnt clauses (so that reduction may delete them again).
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

// Polls import until it has no more clauses. When it gave any, goes back to level 0 and adds
// them: literals false at level 0 are dropped, clauses true there or holding a literal and
// its negation are skipped, a unit is bound, the empty clause makes the problem unsatisfiable.
// False when the problem is then unsatisfiable (ok is false).
bool Solver::importClauses() {
    import_numbers.clear();
    while (import(import_state, import_numbers)) import_numbers.push(0);
    if (import_numbers.size() == 0) return true;
    backtrackTo(0);
    for (int start = 0; start < import_numbers.size() && ok;) {
        int end = start;
        while (import_numbers[end] != 0) end++;
        import_lits.clear();
        readLits(*this, &import_numbers[start], end - start, import_lits);
        start = end + 1;
        bool satisfied = false;
        for (int j = 0; j < import_lits.size() && !satisfied;) {
            TruthValue v = value(import_lits[j]);
            satisfied = v == l_True;
            if (v == l_False) {
                import_lits[j] = import_lits.last();
                import_lits.pop();
            } else
                j++;
        }
        if (satisfied) continue;
        sortAndDedup(import_lits, LitLess());
        bool tautology = false;
        for (int k = 0; k + 1 < import_lits.size(); k++)
            tautology = tautology || import_lits[k] == ~import_lits[k + 1];
        if (tautology) continue;
        Clause* c = nullptr;
        if (!Clause::buildClause(*this, import_lits, true, &c)) ok = false;
        if (c != nullptr) learnts.push(c);
    }
    simplifyAtRoot();
    return ok;
}

} // namespace kindsat
