// Bounded variable elimination, once before the modern search's first solve where the setting
// eliminate is on (the program's default), on problems of clauses only; the variables that
// solve assumes stay, and so do those of xors recovered from clauses, since the rows need
// those clauses. A variable goes when the resolvents of its positive and its negative clauses,
// tautologies left out, are at most a bound more than those clauses; the bound starts at 0 and
// is raised in rounds once no candidate is left, up to a limit that is 0 at the first
// elimination and doubles at each later one (1, 2, 4, ... 16): growth allowed before the search
// has learnt anything ate the auxiliary variables of sequential counters, whose short proofs go
// with them (pigeon holes so encoded took 20 times the conflicts). Where some of the variable's
// clauses define it as a gate of other variables (an equivalence, AND/OR, XOR or if-then-else),
// only the gate clauses are resolved against the rest: the resolvents of two other clauses are
// implied by those (Een and Biere 2005). Each new clause subsumes and strengthens the clauses that
// share its least filed variable; the problem's clauses do so first, smallest first. All work is
// bounded by counts of literals visited, so runs stay deterministic.
//
// The removed clauses are kept, pivot first, so that a model can be extended to the
// eliminated variables: walking them backwards, a clause that the model leaves false gets its
// pivot made true. That holds with gates too: under a model of the remaining clauses, a
// variable's clauses left false (without the pivot) are all on one side of it. Under
// incremental use, a variable that a later clause, kind line or assumption names gets its
// removed clauses back first (restore).
#include <algorithm>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "proof/proof.h"
#include "search/modern/elimination.h"
#include "search/modern/search.h"

namespace kindsat {

void Elimination::live(Lit l, Vec<Clause*>& out) {
    Vec<Clause*>& list = occs[index(l)];
    int j = 0;
    for (int i = 0; i < list.size(); i++)
        if (!list[i]->garbage) list[j++] = list[i];
    list.shrink(list.size() - j);
    out.clear();
    for (int i = 0; i < list.size(); i++) out.push(list[i]);
}

// No literal assigned: gates are sought among such clauses only.
bool Elimination::clean(const Clause* c) const {
    for (int k = 0; k < c->size(); k++)
        if (S.value(c->data[k]) != l_Undef) return false;
    return true;
}

void Elimination::touch(const Clause* c) {
    for (int k = 0; k < c->size(); k++) touched[var(c->data[k])] = 1;
}

// A clause of at least two literals, implied by the present ones, joins the problem.
void Elimination::add(Vec<Lit>& lits) {
    S.proofAdd(lits);
    Clause* c = nullptr;
    mustHold(Clause::buildClause(S, lits, &c));
    S.constraints.push(c);
    for (int k = 0; k < c->size(); k++) occs[index(c->data[k])].pushGrowingByQuarter(c);
    touch(c);
    queue.push(c);
}

void Elimination::drop(Clause* c) {
    c->garbage = true;
    touch(c);
}

// The resolvent of a (with pivot) and b (with ~pivot) without level-0 false literals; false
// when it is a tautology or satisfied at level 0.
bool Elimination::resolve(Clause* a, Clause* b, Lit pivot, Vec<Lit>& out) {
    out.clear();
    stamp++;
    elimination_effort += a->size() + b->size();
    for (int k = 0; k < a->size(); k++) {
        Lit l = a->data[k];
        if (l == pivot || S.value(l) == l_False) continue;
        if (S.value(l) == l_True) return false;
        mark[index(l)] = stamp;
        out.push(l);
    }
    for (int k = 0; k < b->size(); k++) {
        Lit l = b->data[k];
        if (l == ~pivot || S.value(l) == l_False || mark[index(l)] == stamp) continue;
        if (S.value(l) == l_True || mark[index(~l)] == stamp) return false;
        out.push(l);
    }
    return true;
}

bool Elimination::tryEliminate(Var x, int bound) {
    Lit p(x, false);
    // A variable of no clause is left to the search; one whose clauses all went, goes.
    if (occs[index(p)].size() + occs[index(~p)].size() == 0) return false;
    live(p, pos);
    live(~p, neg);
    if (pos.size() > occurrence_limit || neg.size() > occurrence_limit) return false;
    for (int side = 0; side < 2; side++) {
        Vec<Clause*>& list = side == 0 ? pos : neg;
        for (int i = 0; i < list.size(); i++)
            if (list[i]->size() > clause_size_limit) return false;
    }
    findGate(x);
    bool gated = pos_gates > 0;
    int count = 0;
    resolvents.clear();
    for (int a = 0; a < pos.size(); a++)
        for (int b = 0; b < neg.size(); b++) {
            if (gated && (a < pos_gates) == (b < neg_gates)) continue;
            if (!resolve(pos[a], neg[b], p, resolvent)) continue;
            // Units and empty resolvents are left to the search.
            if (resolvent.size() < 2 || resolvent.size() > clause_size_limit ||
                ++count > pos.size() + neg.size() + bound || elimination_effort > budget)
                return false;
            for (int k = 0; k < resolvent.size(); k++) resolvents.push(resolvent[k]);
            resolvents.push(lit_Undef);
        }
    for (int start = 0; start < resolvents.size();) {
        resolvent.clear();
        while (resolvents[start] != lit_Undef) resolvent.push(resolvents[start++]);
        start++;
        add(resolvent);
    }
    for (int side = 0; side < 2; side++) {
        Vec<Clause*>& list = side == 0 ? pos : neg;
        Lit pivot = side == 0 ? p : ~p;
        for (int a = 0; a < list.size(); a++) {
            extension.push(pivot);
            for (int k = 0; k < list[a]->size(); k++)
                if (list[a]->data[k] != pivot) extension.push(list[a]->data[k]);
            extension.push(lit_Undef);
            drop(list[a]);
        }
    }
    eliminated[x] = 1;
    // Nothing reads an eliminated variable's lists again.
    occs[index(p)].clear(true);
    occs[index(~p)].clear(true);
    return true;
}

// c subsumes the clauses that hold all its literals, and strengthens those that hold all
// but one, negated: that one goes. Only clauses with c's least filed variable can be either.
void Elimination::subsumeWith(Clause* c) {
    if (c->garbage) return;
    stamp++;
    Lit least = lit_Undef;
    int fewest = 0;
    for (int k = 0; k < c->size(); k++) {
        Lit l = c->data[k];
        mark[index(l)] = stamp;
        int n = occs[index(l)].size() + occs[index(~l)].size();
        if (least == lit_Undef || n < fewest) {
            least = l;
            fewest = n;
        }
    }
    if (fewest > subsumption_occurrence_limit) return;
    for (int side = 0; side < 2; side++) {
        int list = index(side == 0 ? least : ~least);
        // By index: a strengthened clause may join this very list.
        for (int i = 0; i < occs[list].size(); i++) {
            Clause* d = occs[list][i];
            if (d == c || d->garbage || d->size() < c->size()) continue;
            subsumption_effort += d->size();
            int hits = 0;
            Lit flipped = lit_Undef;
            for (int k = 0; k < d->size(); k++) {
                Lit l = d->data[k];
                if (mark[index(l)] == stamp)
                    hits++;
                else if (mark[index(~l)] == stamp && flipped == lit_Undef)
                    flipped = l;
            }
            if (hits == c->size()) {
                drop(d);
            } else if (flipped != lit_Undef && hits == c->size() - 1) {
                // Without the literals false at level 0, which a watch must not hold.
                resolvent.clear();
                for (int k = 0; k < d->size(); k++)
                    if (d->data[k] != flipped && S.value(d->data[k]) != l_False)
                        resolvent.push(d->data[k]);
                if (resolvent.size() < 2) continue; // a unit is left to the search
                drop(d);
                add(resolvent);
            }
        }
    }
}

void Elimination::emptyQueue() {
    while (queue.size() > 0 && subsumption_effort <= budget) {
        Clause* c = queue.last();
        queue.pop();
        subsumeWith(c);
    }
    queue.clear();
}

void Elimination::fillOccurrences() {
    int n = S.varCount();
    eliminated.growTo(n, 0);
    mark.growTo(2 * n, 0);
    occs.growTo(2 * n);
    touched.growTo(n, 1);
    int64_t literals = 0;
    // Counted first, so that every list is one block of its exact size.
    Vec<int> counts;
    counts.growTo(2 * n, 0);
    for (int i = 0; i < S.constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        for (int k = 0; k < c->size(); k++) counts[index(c->data[k])]++;
    }
    for (int l = 0; l < 2 * n; l++) occs[l].reserve(counts[l]);
    counts.clear(true);
    for (int i = 0; i < S.constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        literals += c->size();
        for (int k = 0; k < c->size(); k++) occs[index(c->data[k])].push(c);
    }
    budget = std::max(min_effort, effort_per_literal * literals);
}

int Elimination::run(const Vec<Lit>& frozen, int bound_limit, bool subsume_all, bool factor) {
    int n = S.varCount();
    fillOccurrences();
    // A frozen variable is never a candidate: it stays untouched.
    Vec<char> is_frozen;
    is_frozen.growTo(n, 0);
    for (int i = 0; i < frozen.size(); i++) is_frozen[var(frozen[i])] = 1;
    if (subsume_all)
        for (int i = 0; i < S.constraints.size(); i++)
            queue.push(static_cast<Clause*>(S.constraints[i]));
    // The queue is taken from its end: the largest first in, the smallest first out.
    sort(queue, [](Clause* x, Clause* y) { return x->size() > y->size(); });
    emptyQueue();
    queue.clear(true); // the problem's clauses made it large; new clauses come a few at a time
    if (factor) {
        factored = this->factor();
        emptyQueue();
    }

    int count = 0, bound = 0;
    Vec<Var> candidates;
    Vec<int> size;
    size.growTo(n, 0);
    for (int round = 0; round < max_rounds && elimination_effort <= budget; round++) {
        candidates.clear();
        for (Var x = 0; x < n; x++) {
            if (!touched[x] || kept(x) || is_frozen[x] || S.value(x) != l_Undef || eliminated[x])
                continue;
            touched[x] = 0;
            size[x] = occs[2 * x].size() + occs[2 * x + 1].size();
            candidates.push(x);
        }
        if (candidates.size() == 0) {
            if (bound >= bound_limit) break;
            bound = bound == 0 ? 1 : 2 * bound;
            for (Var x = 0; x < n; x++) touched[x] = 1;
            continue;
        }
        sort(candidates,
             [&](Var x, Var y) { return size[x] < size[y] || (size[x] == size[y] && x < y); });
        for (int i = 0; i < candidates.size() && elimination_effort <= budget; i++)
            if (!eliminated[candidates[i]] && tryEliminate(candidates[i], bound)) {
                count++;
                emptyQueue();
            }
    }
    return count;
}

// Whether the watch lists hold the constraints' watches and nothing else, each list in the
// order of the constraints: then watchClauses builds them again exactly.
static bool watchedInOrder(Solver& S) {
    Vec<int>& seen = S.list_scratch;
    seen.growTo(S.watches.size(), 0);
    bool in_order = true;
    for (int i = 0; i < S.constraints.size() && in_order; i++) {
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        for (int w = 0; w < 2 && in_order; w++) {
            int l = index(~c->data[w]);
            in_order = seen[l] < S.watches[l].size() && S.watches[l][seen[l]] == c;
            seen[l]++;
        }
    }
    for (int l = 0; l < S.watches.size(); l++) {
        in_order = in_order && seen[l] == S.watches[l].size();
        seen[l] = 0;
    }
    return in_order;
}

void ModernSearch::eliminate(const Vec<Lit>& frozen, bool subsume_all) {
    if (S.constraints.size() == 0) return;
    for (int i = 0; i < S.constraints.size(); i++)
        if (S.constraints[i]->kind() != Kind::Clause) return;
    // Elimination reads its occurrence lists only: the watch lists, and their table, go while
    // it runs, and the clauses it builds are watched with the rest afterwards, in the same
    // order.
    bool rewatch = watchedInOrder(S);
    int lists = S.watches.size();
    if (rewatch) {
        S.watches.clear(true);
        S.defer_watches = true;
    }
    // Nothing is unassigned while it runs: the table of undo lists (atmost lines fill them)
    // goes too, when they are all empty.
    int vars = S.undo_lists.size();
    bool no_undos = true;
    for (Var x = 0; x < vars && no_undos; x++) no_undos = S.undo_lists[x].size() == 0;
    if (no_undos) S.undo_lists.clear(true);
    // The fresh variables of factoring are no part of the model. Its clauses are RAT steps,
    // which a pseudo-Boolean proof does not state yet.
    bool factor =
        S.settings.factor && !elimination_done && (S.proof == nullptr || !S.proof->pseudoBoolean());
    if (factor && problem_vars < 0) problem_vars = S.varCount();
    Elimination elimination(S, eliminated, extension, in_recovered);
    int count = elimination.run(frozen, elimination_bound, subsume_all, factor);
    S.stats.factored += elimination.factored;
    elimination_bound =
        elimination_bound == 0 ? 1 : std::min(2 * elimination_bound, Elimination::max_bound);
    S.defer_watches = false;
    releaseFreePages();                // the occurrence lists' before the compaction's fresh arena
    S.undo_lists.growTo(S.varCount()); // factoring may have added variables
    // The clauses taken out (by elimination or subsumption) leave the arena and the lists.
    S.compactProblemClauses();
    if (rewatch) {
        S.watches.growTo(std::max(lists, 2 * S.varCount()));
        S.watchClauses(0);
    }
    S.stats.eliminated += count;
    if (S.verbosity >= 1)
        std::printf("%sModern -- eliminated %d variables, factored %d\n", S.line_prefix, count,
                    elimination.factored);
}

bool ModernSearch::eliminationDue() const { return eliminate_due; }

bool ModernSearch::eliminateAgain(const Vec<Lit>& frozen) {
    eliminate_due = false;
    // Xor rows, from lines or recovered from clauses, are built once per solve: none here.
    if (!S.settings.eliminate || has_kinds || has_xors) return true;
    returnClauseWatches();
    // The problem clauses went through subsumption the first time, and only root units and
    // elimination change them since: a whole pass again costs as much and finds little.
    eliminate(frozen, false);
    mustHold(takeClauseWatches());
    Vec<Clause*> marked;
    for (int i = 0; i < learnts.size(); i++) {
        Clause* c = learnts[i];
        for (int k = 0; k < c->size(); k++)
            if (isEliminated(var(c->data[k]))) {
                marked.push(c);
                break;
            }
    }
    for (int i = 0; i < marked.size(); i++) marked[i]->garbage = true;
    collectGarbage(marked);
    freeMarkedLearnts();
    return S.ok;
}
} // namespace kindsat
