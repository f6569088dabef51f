// The root sweep: at level 0, the constraints that the literals fixed there satisfy for good
// are dropped, with their watch entries, in one pass per list.
#include "constraints/clause.h"
#include "solver/solver.h"

namespace kindsat {

// The clauses that the root sweep finds satisfied: each is marked dead at once and the watch
// lists it is in are noted; its entries are dropped later in one pass per list, because taking
// clauses out one at a time searches and shifts a list once per clause, quadratic in the length
// of a list that many satisfied clauses share. Only learnt clauses are kept, to be freed after
// that pass: problem clauses live in the arena, so a sweep that satisfies a million of them
// holds no list of them.
struct DeadClauses {
    Vec<int> lists;
    Vec<Clause*> learnt;

    void add(Solver& S, Clause* c) {
        S.list_scratch.growTo(S.watches.size(), 0);
        c->dead = true;
        c->unsetReason(S);
        for (int w = 0; w < 2; w++) {
            int list = index(~c->data[w]);
            if (!S.list_scratch[list]) lists.push(list);
            S.list_scratch[list] = 1;
        }
        // Problem clauses are stored folded, not as the checker has them: only learnt ones
        // are deleted in the proof.
        if (c->learnt()) {
            S.proofDelete(c);
            learnt.push(c);
        }
    }

    // Drops the dead clauses' watch entries, keeping the order of the rest, and frees the
    // learnt ones. A list that this empties or mostly empties gives its block back: on a
    // problem that propagation at the root nearly solves, most lists end empty, and their
    // blocks would otherwise stay as large as before.
    void drop(Solver& S) {
        for (int k = 0; k < lists.size(); k++) {
            Vec<Constraint*>& ws = S.watches[lists[k]];
            S.list_scratch[lists[k]] = 0;
            S.unwatch_work += ws.size();
            int j = 0;
            for (int i = 0; i < ws.size(); i++)
                if (!ws[i]->dead) ws[j++] = ws[i];
            ws.shrink(ws.size() - j);
            if (ws.size() == 0)
                ws.clear(true);
            else
                ws.trimCapacity();
        }
        for (int k = 0; k < learnt.size(); k++) learnt[k]->remove(S, true);
    }
};

// Takes out of list the entries whose simplify says they are satisfied for good, keeping the
// order. A satisfied clause goes into dead; other kinds take themselves out.
template <class C> static void sweepSatisfied(Solver& S, Vec<C*>& list, DeadClauses& dead) {
    int j = 0;
    for (int i = 0; i < list.size(); i++) {
        C* c = list[i];
        // Nearly every entry is a clause: its simplify is called directly (inlined).
        bool satisfied = c->kind() == Kind::Clause ? static_cast<Clause*>(c)->Clause::simplify(S)
                                                   : c->simplify(S);
        if (!satisfied)
            list[j++] = c;
        else if (c->kind() == Kind::Clause)
            dead.add(S, static_cast<Clause*>(c));
        else
            c->remove(S, false);
    }
    list.shrink(list.size() - j);
}

void Solver::simplifyAtRoot(Vec<Clause*>* learnts) {
    if (!ok) return;
    KS_CHECK("solver", decisionLevel() == 0);
    if (Constraint* confl = propagate()) {
        ok = false;
        proofEmpty(confl);
        return;
    }
    if (assignedCount() == simplify_assigns) return;
    simplify_assigns = assignedCount();
    DeadClauses dead;
    sweepSatisfied(*this, constraints, dead);
    if (learnts != nullptr) sweepSatisfied(*this, *learnts, dead);
    dead.drop(*this);
}

} // namespace kindsat
