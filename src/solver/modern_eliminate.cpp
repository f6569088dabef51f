// Bounded variable elimination, once before the modern search's first solve where the setting
// eliminate is on (the program's default), on problems of clauses only; the variables that
// solve assumes stay, and so do those of xors recovered from clauses, since the rows need
// those clauses. A variable goes when the resolvents of its positive and its negative clauses,
// tautologies left out, are at most a bound more than those clauses; the bound starts at 0 and
// is raised in rounds once no candidate is left, up to a limit that is 0 at the first
// elimination and doubles at each later one (1, 2, 4, ... 16): growth allowed before the search
// has learnt anything ate the auxiliary variables of counters, whose short proofs go with them
// (pigeon holes as sequential counters took 20 times the conflicts). Where some of the variable's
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
#include <bit>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "solver/modern_search.h"

namespace kindsat {

namespace {

// Limits that keep the step cheap on problems where elimination does not pay.
constexpr int occurrence_limit = 100;  // clauses of a candidate on either side
constexpr int clause_size_limit = 100; // of a candidate's clauses and of the resolvents
constexpr int max_bound = 16;
constexpr int max_rounds = 64;
constexpr int max_xor_size = 5;
// Literals visited, per literal of the problem and at least, by elimination (gates
// included) and by subsumption, each.
constexpr int64_t effort_per_literal = 2000;
constexpr int64_t min_effort = 2000000;

class Elimination {
  public:
    Elimination(Solver& S, Vec<char>& eliminated, Vec<Lit>& extension, const Vec<char>& keep)
        : S(S), eliminated(eliminated), extension(extension), keep(keep) {}

    int run(const Vec<Lit>& frozen, int bound_limit);

  private:
    Solver& S;
    Vec<char>& eliminated;
    Vec<Lit>& extension;   // see ModernSearch::extension
    const Vec<char>& keep; // by variable: never eliminated

    bool kept(Var x) const { return x < keep.size() && keep[x]; }

    Vec<Vec<Clause*>> occs; // by literal; garbage is dropped as the lists are read
    Vec<int> mark;          // by literal: == stamp when marked
    int stamp = 0;
    Vec<char> touched;  // by variable: its clauses changed since it was last tried
    Vec<Clause*> queue; // new clauses to subsume and strengthen others with
    int64_t elimination_effort = 0, subsumption_effort = 0, budget = 0;

    // The candidate's clauses, gate clauses first, and how many of each side are gate clauses.
    Vec<Clause*> pos, neg;
    Vec<char> pos_gate, neg_gate;
    int pos_gates = 0, neg_gates = 0;
    Vec<Lit> resolvent, resolvents; // resolvents: each followed by lit_Undef

    void live(Lit l, Vec<Clause*>& out);
    bool clean(const Clause* c) const;
    void touch(const Clause* c);
    void add(Vec<Lit>& lits);
    void drop(Clause* c);

    bool resolve(Clause* a, Clause* b, Lit pivot, Vec<Lit>& out);
    bool tryEliminate(Var x, int bound);

    bool findAnd(Vec<Clause*>& longs, Vec<char>& long_gate, Vec<Clause*>& bins, Vec<char>& bin_gate,
                 Lit p);
    bool findXor();
    bool findIte(Lit p);
    int findTernary(Vec<Clause*>& list, Lit a, Lit b, Lit c);
    void findGate(Var x);
    int partition(Vec<Clause*>& list, Vec<char>& gate);

    void subsumeWith(Clause* c);
    void emptyQueue();
};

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
    mustHold(Clause::buildClause(S, lits, false, &c));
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

// p = AND(a1..ak), from the clause (p | ~a1 | .. | ~ak) of longs and the binary clauses
// (~p | ai) of bins; k = 1 is an equivalence.
bool Elimination::findAnd(Vec<Clause*>& longs, Vec<char>& long_gate, Vec<Clause*>& bins,
                          Vec<char>& bin_gate, Lit p) {
    stamp++;
    for (int i = 0; i < bins.size(); i++) {
        Clause* c = bins[i];
        if (c->size() != 2 || !clean(c)) continue;
        mark[index(c->data[0] == ~p ? c->data[1] : c->data[0])] = stamp;
    }
    for (int i = 0; i < longs.size(); i++) {
        Clause* c = longs[i];
        elimination_effort += c->size();
        bool gate = clean(c);
        for (int k = 0; k < c->size() && gate; k++)
            gate = c->data[k] == p || mark[index(~c->data[k])] == stamp;
        if (!gate) continue;
        long_gate[i] = 1;
        stamp++;
        for (int k = 0; k < c->size(); k++) mark[index(~c->data[k])] = stamp;
        for (int j = 0; j < bins.size(); j++) {
            Clause* b = bins[j];
            if (b->size() != 2 || !clean(b)) continue;
            Lit other = b->data[0] == ~p ? b->data[1] : b->data[0];
            if (mark[index(other)] == stamp) bin_gate[j] = 1;
        }
        return true;
    }
    return false;
}

// The pivot as the parity of up to max_xor_size - 1 other variables: every one of the
// 2^(size-1) clauses over those variables with the same parity of negations.
bool Elimination::findXor() {
    for (int i = 0; i < pos.size(); i++) {
        Clause* c = pos[i];
        int n = c->size();
        if (n < 3 || n > max_xor_size || !clean(c)) continue;
        int parity = 0;
        for (int k = 0; k < n; k++) parity ^= sign(c->data[k]) ? 1 : 0;
        stamp++;
        for (int k = 0; k < n; k++) mark[index(c->data[k])] = mark[index(~c->data[k])] = stamp;
        uint32_t found = 0;
        for (int side = 0; side < 2; side++) {
            Vec<Clause*>& list = side == 0 ? pos : neg;
            Vec<char>& gate = side == 0 ? pos_gate : neg_gate;
            for (int j = 0; j < list.size(); j++) {
                Clause* d = list[j];
                elimination_effort += d->size();
                if (d->size() != n || !clean(d)) continue;
                uint32_t pattern = 0;
                int negations = 0;
                bool fits = true;
                for (int q = 0; q < n && fits; q++) {
                    Lit l = d->data[q];
                    fits = mark[index(l)] == stamp;
                    int column = 0;
                    while (column < n && var(c->data[column]) != var(l)) column++;
                    if (sign(l)) {
                        pattern |= 1u << column;
                        negations++;
                    }
                }
                if (!fits || (negations & 1) != parity || (found >> pattern & 1)) continue;
                found |= 1u << pattern;
                gate[j] = 1;
            }
        }
        if (std::popcount(found) == 1 << (n - 1)) return true;
        for (int j = 0; j < pos_gate.size(); j++) pos_gate[j] = 0;
        for (int j = 0; j < neg_gate.size(); j++) neg_gate[j] = 0;
    }
    return false;
}

// The index of the clause (a | b | c) in list, or -1.
int Elimination::findTernary(Vec<Clause*>& list, Lit a, Lit b, Lit c) {
    for (int i = 0; i < list.size(); i++) {
        Clause* d = list[i];
        elimination_effort++;
        if (d->size() != 3 || !clean(d)) continue;
        int hits = 0;
        for (int k = 0; k < 3; k++) hits += d->data[k] == a || d->data[k] == b || d->data[k] == c;
        if (hits == 3) return i;
    }
    return -1;
}

// p = ITE(c, t, e): (~p | ~c | t), (~p | c | e) among neg, (p | ~c | ~t), (p | c | ~e) among
// pos.
bool Elimination::findIte(Lit p) {
    for (int i = 0; i < neg.size(); i++) {
        Clause* a = neg[i];
        if (a->size() != 3 || !clean(a)) continue;
        for (int j = i + 1; j < neg.size(); j++) {
            Clause* b = neg[j];
            elimination_effort += 3;
            if (b->size() != 3 || !clean(b)) continue;
            for (int u = 0; u < 3; u++)
                for (int v = 0; v < 3; v++) {
                    Lit not_c = a->data[u], c = b->data[v];
                    if (not_c == ~p || c == ~p || not_c != ~c) continue;
                    Lit t = lit_Undef, e = lit_Undef;
                    for (int k = 0; k < 3; k++) {
                        if (a->data[k] != ~p && a->data[k] != not_c) t = a->data[k];
                        if (b->data[k] != ~p && b->data[k] != c) e = b->data[k];
                    }
                    int then_clause = findTernary(pos, p, not_c, ~t);
                    if (then_clause < 0) continue;
                    int else_clause = findTernary(pos, p, c, ~e);
                    if (else_clause < 0) continue;
                    neg_gate[i] = neg_gate[j] = 1;
                    pos_gate[then_clause] = pos_gate[else_clause] = 1;
                    return true;
                }
        }
    }
    return false;
}

// Moves the gate clauses of list to its front; gives their number.
int Elimination::partition(Vec<Clause*>& list, Vec<char>& gate) {
    int front = 0;
    for (int i = 0; i < list.size(); i++)
        if (gate[i]) {
            Clause* c = list[i];
            list[i] = list[front];
            list[front++] = c;
        }
    return front;
}

void Elimination::findGate(Var x) {
    Lit p(x, false);
    pos_gate.clear();
    neg_gate.clear();
    pos_gate.growTo(pos.size(), 0);
    neg_gate.growTo(neg.size(), 0);
    if (findAnd(pos, pos_gate, neg, neg_gate, p) || findAnd(neg, neg_gate, pos, pos_gate, ~p) ||
        findXor() || findIte(p)) {
        pos_gates = partition(pos, pos_gate);
        neg_gates = partition(neg, neg_gate);
    } else {
        pos_gates = neg_gates = 0;
    }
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

int Elimination::run(const Vec<Lit>& frozen, int bound_limit) {
    int n = S.varCount();
    eliminated.growTo(n, 0);
    mark.growTo(2 * n, 0);
    occs.growTo(2 * n);
    touched.growTo(n, 1);
    // A frozen variable is never a candidate: it stays untouched.
    Vec<char> is_frozen;
    is_frozen.growTo(n, 0);
    for (int i = 0; i < frozen.size(); i++) is_frozen[var(frozen[i])] = 1;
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
        queue.push(c);
    }
    budget = std::max(min_effort, effort_per_literal * literals);
    // The queue is taken from its end: the largest first in, the smallest first out.
    sort(queue, [](Clause* x, Clause* y) { return x->size() > y->size(); });
    emptyQueue();
    queue.clear(true); // the problem's clauses made it large; new clauses come a few at a time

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

} // namespace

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

void ModernSearch::eliminate(const Vec<Lit>& frozen) {
    if (S.constraints.size() == 0) return;
    for (int i = 0; i < S.constraints.size(); i++)
        if (!S.constraints[i]->is_clause) return;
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
    int count =
        Elimination(S, eliminated, extension, in_recovered_xor).run(frozen, elimination_bound);
    elimination_bound = elimination_bound == 0 ? 1 : std::min(2 * elimination_bound, max_bound);
    S.defer_watches = false;
    releaseFreePages(); // the occurrence lists' before the compaction's fresh arena
    S.undo_lists.growTo(vars);
    // The clauses taken out (by elimination or subsumption) leave the arena and the lists.
    S.compactProblemClauses();
    if (rewatch) {
        S.watches.growTo(lists);
        S.watchClauses(0);
    }
    if (S.verbosity >= 1)
        std::printf("%sModern -- eliminated %d variables\n", S.line_prefix, count);
}

void ModernSearch::eliminateAgain(const Vec<Lit>& frozen) {
    // Xor rows, from lines or recovered from clauses, are built once per solve: none here.
    if (!S.settings.eliminate || has_kinds || has_xors) return;
    returnClauseWatches();
    eliminate(frozen);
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
}

// The removed clauses of a variable name only variables eliminated after it, whose clauses
// stand later in the extension: one pass gives back the clauses of every variable that
// restoring the first ones reaches.
void ModernSearch::restore(const Vec<Lit>& lits) {
    constexpr char restoring = 2;
    bool any = false;
    for (int i = 0; i < lits.size(); i++)
        if (isEliminated(var(lits[i]))) {
            eliminated[var(lits[i])] = restoring;
            any = true;
        }
    if (!any) return;
    Vec<Lit> clause;
    int kept = 0;
    for (int start = 0; start < extension.size();) {
        int end = start;
        while (extension[end] != lit_Undef) end++;
        if (eliminated[var(extension[start])] == restoring) {
            clause.clear();
            bool satisfied = false;
            for (int k = start; k < end; k++) {
                Lit l = extension[k];
                if (isEliminated(var(l))) eliminated[var(l)] = restoring;
                satisfied = satisfied || S.value(l) == l_True;
                if (S.value(l) == l_Undef) clause.push(l);
            }
            if (!satisfied) {
                S.proofAdd(clause);
                Clause* c = nullptr;
                if (!Clause::buildClause(S, clause, false, &c)) S.ok = false;
                if (c != nullptr) S.constraints.push(c);
            }
        } else {
            for (int k = start; k <= end; k++) extension[kept++] = extension[k];
        }
        start = end + 1;
    }
    extension.shrink(extension.size() - kept);
    for (Var x = 0; x < eliminated.size(); x++)
        if (eliminated[x] == restoring) {
            eliminated[x] = 0;
            order.insert(x);
        }
}

void ModernSearch::restoreAll() {
    Vec<Lit> all;
    for (Var x = 0; x < eliminated.size(); x++)
        if (eliminated[x]) all.push(Lit(x, false));
    restore(all);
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
