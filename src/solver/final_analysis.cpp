// The analysis of failed assumptions, which both searches use: the walk back over the trail
// from a conflict at the assumption levels to the assumptions it rests on.
#include "constraints/clause.h"
#include "solver/solver.h"

namespace kindsat {

// A reason, with the learnt clause it came from noted for the search's bookkeeping.
static void explainInto(Solver& S, Reason* c, Lit p, Vec<Lit>& out, Vec<Clause*>& used) {
    c->explain(S, p, out);
    if (c->kind() == Kind::Clause && static_cast<Clause*>(c)->learnt())
        used.push(static_cast<Clause*>(c));
}

// Collects in failed_assumptions the assumptions that a conflict at the assumption levels
// (confl), or the assumption p that cannot be made because ~p is true (confl null), rests on.
// It unbinds the trail as it walks it, so that each explain sees the assignment it expects;
// the solver ends at level 0. Every assumption level starts with its
// assumption (solve opens none for an assumption that already holds), so a literal without a
// cause anywhere else is a learnt unit: like the level-0 literals it holds whatever is assumed.
void Solver::analyzeFinal(Reason* confl, Lit p, Vec<char>& seen, Vec<Clause*>& used) {
    failed_assumptions.clear();
    seen.growTo(varCount(), 0);
    final_lits.clear();
    if (confl != nullptr)
        explainInto(*this, confl, lit_Undef, final_lits, used);
    else {
        failed_assumptions.push(p);
        final_lits.push(~p);
    }
    while (decisionLevel() > 0) {
        for (int k = 0; k < final_lits.size(); k++)
            if (level[var(final_lits[k])] > 0) seen[var(final_lits[k])] = 1;
        final_lits.clear();
        if (trail.size() == level_marks.last()) {
            cancel();
            continue;
        }
        Lit q = trail.last();
        Var x = var(q);
        Reason* from = reason[x];
        bool assumption = from == nullptr && trail.size() - 1 == level_marks.last();
        bool marked = seen[x] != 0;
        seen[x] = 0;
        unbindLast();
        if (!marked) continue;
        if (assumption)
            failed_assumptions.push(q);
        else if (from != nullptr)
            explainInto(*this, from, q, final_lits, used);
    }
}

} // namespace kindsat
