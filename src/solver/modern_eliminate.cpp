// Bounded variable elimination, once before the modern search's first solve, for one-shot
// runs (the program) on problems of clauses only: a variable goes when the resolvents of its
// positive and its negative clauses, tautologies left out, are no more than those clauses.
// The removed clauses are kept, pivot first, so that a model can be extended to the
// eliminated variables: walking them backwards, a clause that the model leaves false gets its
// pivot made true.
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "solver/modern_search.h"

namespace kindsat {

// Limits that keep the step cheap on problems where elimination does not pay.
static constexpr int max_occurrences = 16;
static constexpr int max_resolvent_size = 100;
static constexpr int max_rounds = 4;

// The clauses of list still in the problem.
static void live(const Vec<Clause*>& list, Vec<Clause*>& out) {
    out.clear();
    for (int i = 0; i < list.size(); i++)
        if (!list[i]->garbage) out.push(list[i]);
}

// The resolvent of a (with pivot) and b (with ~pivot) without level-0 false literals; false
// when it is a tautology or satisfied at level 0.
bool ModernSearch::resolve(Clause* a, Clause* b, Lit pivot, Vec<Lit>& out) {
    out.clear();
    stamp++;
    for (int k = 0; k < a->size(); k++) {
        Lit l = a->data[k];
        if (l == pivot || S.value(l) == l_False) continue;
        if (S.value(l) == l_True) return false;
        lit_stamp[index(l)] = stamp;
        out.push(l);
    }
    for (int k = 0; k < b->size(); k++) {
        Lit l = b->data[k];
        if (l == ~pivot || S.value(l) == l_False || lit_stamp[index(l)] == stamp) continue;
        if (S.value(l) == l_True || lit_stamp[index(~l)] == stamp) return false;
        out.push(l);
    }
    return true;
}

void ModernSearch::eliminateRound(Vec<Vec<Clause*>>& occs, int& count) {
    int n = S.varCount();
    Vec<Var> candidates;
    Vec<int> size;
    size.growTo(n, 0);
    Vec<Clause*> pos, neg;
    for (Var x = 0; x < n; x++) {
        if (S.value(x) != l_Undef || eliminated[x] || inRecoveredXor(x)) continue;
        live(occs[2 * x], pos);
        live(occs[2 * x + 1], neg);
        size[x] = pos.size() + neg.size();
        if (size[x] > 0 && pos.size() <= max_occurrences && neg.size() <= max_occurrences)
            candidates.push(x);
    }
    sort(candidates,
         [&](Var x, Var y) { return size[x] < size[y] || (size[x] == size[y] && x < y); });

    Vec<Lit> resolvent;
    for (int i = 0; i < candidates.size(); i++) {
        Var x = candidates[i];
        Lit p(x, false);
        live(occs[index(p)], pos);
        live(occs[index(~p)], neg);
        if (pos.size() > max_occurrences || neg.size() > max_occurrences) continue;
        int resolvents = 0;
        bool fine = true;
        for (int a = 0; a < pos.size() && fine; a++)
            for (int b = 0; b < neg.size() && fine; b++) {
                if (!resolve(pos[a], neg[b], p, resolvent)) continue;
                // Units and empty resolvents are left to the search.
                fine = resolvent.size() >= 2 && resolvent.size() <= max_resolvent_size &&
                       ++resolvents <= pos.size() + neg.size();
            }
        if (!fine) continue;
        for (int a = 0; a < pos.size(); a++)
            for (int b = 0; b < neg.size(); b++) {
                if (!resolve(pos[a], neg[b], p, resolvent)) continue;
                S.proofAdd(resolvent);
                Clause* c = nullptr;
                mustHold(Clause::buildClause(S, resolvent, false, &c));
                S.constraints.push(c);
                for (int k = 0; k < c->size(); k++) occs[index(c->data[k])].push(c);
            }
        for (int side = 0; side < 2; side++) {
            Vec<Clause*>& list = side == 0 ? pos : neg;
            Lit pivot = side == 0 ? p : ~p;
            for (int a = 0; a < list.size(); a++) {
                extension.push(pivot);
                for (int k = 0; k < list[a]->size(); k++)
                    if (list[a]->data[k] != pivot) extension.push(list[a]->data[k]);
                extension.push(lit_Undef);
                list[a]->garbage = true;
            }
        }
        eliminated[x] = 1;
        count++;
    }
}

void ModernSearch::eliminate() {
    for (int i = 0; i < S.constraints.size(); i++)
        if (!S.constraints[i]->is_clause) return;
    int n = S.varCount();
    eliminated.growTo(n, 0);
    lit_stamp.growTo(2 * n, 0);
    Vec<Vec<Clause*>> occs;
    occs.growTo(2 * n);
    for (int i = 0; i < S.constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        for (int k = 0; k < c->size(); k++) occs[index(c->data[k])].push(c);
    }
    // Rounds: a variable's clauses shrink and change as its neighbours go.
    int count = 0;
    for (int round = 0; round < max_rounds; round++) {
        int before = count;
        eliminateRound(occs, count);
        if (count == before) break;
    }
    if (count == 0) return;

    for (int l = 0; l < S.watches.size(); l++) {
        Vec<Constraint*>& ws = S.watches[l];
        int j = 0;
        for (int i = 0; i < ws.size(); i++)
            if (!ws[i]->garbage) ws[j++] = ws[i];
        ws.shrink(ws.size() - j);
    }
    int j = 0;
    for (int i = 0; i < S.constraints.size(); i++) {
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        if (c->garbage)
            c->remove(S, true);
        else
            S.constraints[j++] = c;
    }
    S.constraints.shrink(S.constraints.size() - j);
    if (S.verbosity >= 1)
        std::printf("%sModern -- eliminated %d variables\n", S.line_prefix, count);
}

void ModernSearch::extendModel() {
    for (Var x = 0; x < eliminated.size(); x++)
        if (eliminated[x]) S.model[x] = l_False;
    int end = extension.size();
    while (end > 0) {
        int start = end - 1;
        while (start > 0 && extension[start - 1] != lit_Undef) start--;
        bool satisfied = false;
        for (int k = start; k < end - 1 && !satisfied; k++) {
            Lit l = extension[k];
            satisfied = S.model[var(l)] == (sign(l) ? l_False : l_True);
        }
        if (!satisfied) S.model[var(extension[start])] = sign(extension[start]) ? l_False : l_True;
        end = start;
    }
}

} // namespace kindsat
