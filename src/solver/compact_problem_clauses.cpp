// Moves the problem clauses into a fresh arena, in the order of the constraints, and frees the
// old one. Elimination leaves in the arena every clause it took out (those of the eliminated
// variables, those its new clauses subsumed or strengthened): on a million random 3-clauses a
// quarter of the arena, which would otherwise stay until the solver goes. The lists keep their
// order and the clauses their literals; only the addresses change, and nothing the search
// decides depends on them.
#include "constraints/clause.h"
#include "solver/solver.h"

namespace kindsat {

static bool isProblemClause(const Reason* c) {
    return c->kind() == Kind::Clause && !static_cast<const Clause*>(c)->learnt();
}

void Solver::compactProblemClauses() {
    Arena fresh;
    int kept = 0;
    for (int i = 0; i < constraints.size(); i++) {
        Constraint* c = constraints[i];
        if (!isProblemClause(c)) {
            constraints[kept++] = c;
            continue;
        }
        Clause* old = static_cast<Clause*>(c);
        if (old->garbage) continue;
        constraints[kept++] = old->moveTo(fresh);
        old->dead = true; // moved: its first literals hold the new address
    }
    constraints.shrink(constraints.size() - kept);
    constraints.fitCapacity();
    // Watch entries and reasons of clauses that were not moved (garbage) go.
    for (int l = 0; l < watches.size(); l++) {
        Vec<Constraint*>& ws = watches[l];
        int j = 0;
        for (int i = 0; i < ws.size(); i++) {
            if (!isProblemClause(ws[i]))
                ws[j++] = ws[i];
            else if (ws[i]->dead)
                ws[j++] = Clause::forwarded(static_cast<Clause*>(ws[i]));
        }
        ws.shrink(ws.size() - j);
    }
    for (int x = 0; x < reason.size(); x++)
        if (reason[x] != nullptr && isProblemClause(reason[x]))
            reason[x] =
                reason[x]->dead ? Clause::forwarded(static_cast<Clause*>(reason[x])) : nullptr;
    clause_arena.swap(fresh);
}

} // namespace kindsat
