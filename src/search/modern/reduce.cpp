// The learnt clauses of the modern search in three tiers by glue: clauses of glue 2 or less
// are kept for good, those up to 6 while they keep taking part in conflicts, and the rest
// compete on glue and activity, three quarters of the unused ones going at every reduction. Deleted
// clauses are marked first and leave the watch lists in one pass per list.
#include <cmath>

#include "constraints/clause.h"
#include "global/sort.h"
#include "search/modern/search.h"

namespace kindsat {

void ModernSearch::bumpClause(Clause* c) {
    c->lastUsed() = uint32_t(reduce_round);
    c->activity() = float(double(c->activity()) + clause_bump);
    if (c->activity() > 1e20f) rescaleActivities();
}

void ModernSearch::rescaleActivities() {
    for (int i = 0; i < learnts.size(); i++)
        learnts[i]->activity() = float(double(learnts[i]->activity()) * 1e-20);
    for (int i = 0; i < linear_learnts.size(); i++)
        linear_learnts[i]->activity = float(double(linear_learnts[i]->activity) * 1e-20);
    clause_bump *= 1e-20;
}

Clause* ModernSearch::newLearnt(Vec<Lit>& lits, int glue) {
    if (S.learn != nullptr) S.learn(S.learn_state, lits, glue);
    S.proofAdd(lits);
    if (lits.size() == 1) return nullptr;
    return storeLearnt(lits, glue);
}

Clause* ModernSearch::storeLearnt(Vec<Lit>& lits, int glue) {
    int n = lits.size();
    Clause* c = new (Clause::allocate(learnt_arena, Clause::blockBytes(n, true) +
                                                        Clause::modern_tail_bytes)) Clause();
    c->in_learnt_arena = true;
    c->header = Clause::headerOf(n, true);
    for (int i = 0; i < n; i++) c->data[i] = lits[i];
    c->activity() = 0.0f;
    c->glue() = uint32_t(glue);
    c->vivified() = 0;
    bumpClause(c);
    watch(c);
    learnts.push(c);
    return c;
}

void ModernSearch::learn(Vec<Lit>& lits, int glue) {
    S.stats.learnt_clauses++;
    if (counter_trial.running) noteCounterLearnt(lits);
    Clause* c = newLearnt(lits, glue);
    mustHold(S.bind(lits[0], c));
}

struct ReduceOrder {
    bool operator()(Clause* x, Clause* y) const {
        if (x->glue() != y->glue()) return x->glue() > y->glue();
        return x->activity() < y->activity();
    }
};

// Frees the marked clauses of list (reasons at level 0 only), keeping the order of the rest.
template <class C> static void freeGarbage(Solver& S, Vec<C*>& list) {
    int j = 0;
    for (int i = 0; i < list.size(); i++) {
        if (!list[i]->garbage) {
            list[j++] = list[i];
            continue;
        }
        Clause* c = static_cast<Clause*>(list[i]);
        // Problem clauses are stored folded, not as the checker has them.
        if (c->learnt()) S.proofDelete(c);
        c->unsetReason(S);
        c->remove(S, true);
    }
    list.shrink(list.size() - j);
}

// Takes the marked clauses out of the watch lists of their two watched literals and frees them.
void ModernSearch::collectGarbage(Vec<Clause*>& marked) {
    Vec<int> lists;
    for (int i = 0; i < marked.size(); i++) {
        lists.push(index(~marked[i]->data[0]));
        lists.push(index(~marked[i]->data[1]));
    }
    sortAndDedup(lists, [](int a, int b) { return a < b; });
    for (int k = 0; k < lists.size(); k++) {
        Vec<Watch>& ws = watches[lists[k]];
        int j = 0;
        for (int i = 0; i < ws.size(); i++)
            if (!ws[i].clause()->garbage) ws[j++] = ws[i];
        ws.shrink(ws.size() - j);
    }
}

// Moves the learnt clauses into a fresh arena in the order of the watch lists, so that the
// clauses one list visits lie next to each other instead of among the holes that reductions
// leave. Only the addresses change; nothing the search decides depends on them.
void ModernSearch::compactLearnts() {
    Arena fresh;
    for (int l = 0; l < watches.size(); l++) {
        Vec<Watch>& ws = watches[l];
        for (int i = 0; i < ws.size(); i++) {
            Clause* c = ws[i].clause();
            if (!c->learnt()) continue;
            // The first visit moves the clause and marks the old block, which then holds the
            // new address.
            if (!c->dead) {
                c->moveTo(fresh, Clause::modern_tail_bytes);
                c->dead = true;
            }
            ws[i] = Watch{Clause::forwarded(c), ws[i].blocker, ws[i].binary()};
        }
    }
    for (int x = 0; x < S.reason.size(); x++) {
        Reason* r = S.reason[x];
        if (r != nullptr && r->kind() == Kind::Clause && static_cast<Clause*>(r)->learnt())
            S.reason[x] = Clause::forwarded(static_cast<Clause*>(r));
    }
    for (int i = 0; i < learnts.size(); i++) {
        KS_CHECK("solver", learnts[i]->dead);
        learnts[i] = Clause::forwarded(learnts[i]);
    }
    learnt_arena.swap(fresh);
}

void ModernSearch::reduce() {
    uint32_t round = uint32_t(reduce_round++);
    Vec<Clause*> candidates;
    for (int i = 0; i < learnts.size(); i++) {
        Clause* c = learnts[i];
        if (c->glue() <= core_glue || c->isReason(S) || c->lastUsed() == round) continue;
        if (c->glue() <= middle_glue && c->lastUsed() + 1 >= round) continue;
        candidates.push(c);
    }
    sort(candidates, ReduceOrder());
    candidates.shrink(candidates.size() / reduce_keeps_one_in);
    for (int i = 0; i < candidates.size(); i++) candidates[i]->garbage = true;
    collectGarbage(candidates);
    freeMarkedLearnts();
    reduceLinears(round);
    subsumeLearnts();
    compactLearnts();
    S.stats.reductions++;
    eventLine("reduce");
    reduce_at = S.stats.conflicts +
                int64_t(double(S.settings.reduce_interval) * std::sqrt(double(reduce_round)));
    vivify_due = S.settings.vivify;
    // Elimination again after reductions 4, 8, 16, ...: units and shorter clauses since may let
    // more variables go.
    eliminate_due = reduce_round >= 4 && (reduce_round & (reduce_round - 1)) == 0;
}

bool ModernSearch::reduceDue() const { return S.stats.conflicts >= reduce_at; }

void ModernSearch::freeMarkedLearnts() { freeGarbage(S, learnts); }

void ModernSearch::freeMarkedProblemClauses() { freeGarbage(S, S.constraints); }

static bool satisfied(Solver& S, Clause* c) {
    for (int k = 0; k < c->size(); k++)
        if (S.value(c->data[k]) == l_True) return true;
    return false;
}

void ModernSearch::dropSatisfied() {
    Vec<Clause*> marked;
    for (int i = 0; i < learnts.size(); i++)
        if (satisfied(S, learnts[i])) marked.push(learnts[i]);
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        if (c->kind() == Kind::Clause && satisfied(S, static_cast<Clause*>(c)))
            marked.push(static_cast<Clause*>(c));
    }
    if (marked.size() == 0) return;
    for (int i = 0; i < marked.size(); i++) marked[i]->garbage = true;
    collectGarbage(marked);
    freeMarkedLearnts();
    freeMarkedProblemClauses();
}

} // namespace kindsat
