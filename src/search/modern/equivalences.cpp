// Equivalent literals: the binary clauses at level 0 form an implication graph (a clause a | b is
// the edges ~a -> b and ~b -> a), and the literals of one strongly connected component of it are
// all equal. Each component's literals are replaced by one representative in every clause,
// problem or learnt, which removes a variable per literal replaced; a component holding a literal
// and its negation makes the problem unsatisfiable. The components come from Tarjan's algorithm
// (1972), iterative, so that long implication chains need no deep call stack. Structured problems
// (circuits, multipliers) define many signals twice; substituting them before elimination gives
// it fewer, shorter clauses (as in the equivalence reasoning of Li 2000 and of Van Gelder 2005).
//
// A substituted variable is kept, in the elimination's extension, as the two clauses that tie it
// to its representative, with itself as pivot: the model's extension then gives it the value of
// its representative, and a later clause, kind line or assumption that names it brings both
// clauses back, as for an eliminated variable. Only problems of clauses are substituted (a kind
// line would have to be renamed in a form of its own, and has no proof form); frozen variables
// and those of recovered xors stay, as representatives where they can. Every new clause follows
// by unit propagation over the binary clauses and the old one, so the proof gets it before the
// old learnt clause is deleted; the two clauses of each substituted variable go into the proof
// too, and stay there, since the binary clauses they follow from may be learnt ones that a
// reduction deletes before a later round or a restore needs them.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

// A round during the search takes one propagation in this many since the last: its work is a
// pass over the clauses, cheap beside the search but not free.
constexpr int64_t substitute_share = 10;
// Rounds of substitution and congruence at the start: each merge may make more gates congruent.
// A round is a pass over every gate, so the rounds stop once one finds fewer pairs than a share
// of the first's: on a miter each round merges the next layer of the two circuits, elsewhere a
// few gates a round do not pay for the pass.
constexpr int congruence_rounds = 32;
constexpr int congruence_tail = 16; // the share: one in this many
constexpr int sweep_start_rounds = 32;

// A substituted clause left empty refutes the problem, one left a unit fixes it; true when
// lits was either, so that no clause is made of it.
bool ModernSearch::settledBySubstitution(const Vec<Lit>& lits) {
    if (lits.size() == 0) {
        S.ok = false;
        S.proofEmpty(nullptr);
    } else if (lits.size() == 1) {
        mustHold(S.bind(lits[0]));
    }
    return lits.size() < 2;
}

// The literals of c, each replaced by its representative, without those false at level 0 and
// without repeats, in out; false when c becomes satisfied or a tautology.
bool ModernSearch::substituted(const Clause* c, Vec<Lit>& out) {
    out.clear();
    bool keep = true;
    for (int k = 0; k < c->size() && keep; k++) {
        Lit l = c->data[k];
        if (representative[index(l)] != lit_Undef) l = representative[index(l)];
        if (S.value(l) == l_False || lit_marks[index(l)]) continue;
        keep = S.value(l) != l_True && !lit_marks[index(~l)];
        lit_marks[index(l)] = 1;
        out.push(l);
    }
    for (int k = 0; k < out.size(); k++) lit_marks[index(out[k])] = 0;
    return keep;
}

static bool namesSubstituted(const Clause* c, const Vec<Lit>& representative) {
    for (int k = 0; k < c->size(); k++) {
        Lit r = representative[index(c->data[k])];
        if (r != lit_Undef && r != c->data[k]) return true;
    }
    return false;
}

// The strongly connected components of the implication graph of the unassigned binary clauses,
// problem and learnt; fills representative (lit_Undef outside every component) and returns the
// clauses read and edges visited. A literal equal to its negation is made false, for propagation to
// refute, and then nothing is substituted.
int64_t ModernSearch::findEquivalences(const Vec<char>& keep) {
    int lits = 2 * S.varCount();
    Vec<int> first;
    first.growTo(lits + 1, 0);
    Vec<Clause*> binaries;
    auto collect = [&](Clause* c) {
        if (c->garbage || c->size() != 2) return;
        if (S.value(c->data[0]) != l_Undef || S.value(c->data[1]) != l_Undef) return;
        binaries.push(c);
        first[index(~c->data[0]) + 1]++;
        first[index(~c->data[1]) + 1]++;
    };
    for (int i = 0; i < S.constraints.size(); i++) collect(static_cast<Clause*>(S.constraints[i]));
    for (int i = 0; i < learnts.size(); i++) collect(learnts[i]);
    for (int l = 0; l < lits; l++) first[l + 1] += first[l];
    Vec<Lit> edges;
    edges.growTo(first[lits], lit_Undef);
    Vec<int> fill;
    fill.growTo(lits, 0);
    for (int i = 0; i < binaries.size(); i++)
        for (int w = 0; w < 2; w++) {
            int from = index(~binaries[i]->data[w]);
            edges[first[from] + fill[from]++] = binaries[i]->data[1 - w];
        }
    fill.clear(true);
    binaries.clear(true);

    representative.clear();
    representative.growTo(lits, lit_Undef);
    Vec<int> number, low, component;
    number.growTo(lits, -1);
    low.growTo(lits, 0);
    component.growTo(lits, -1);
    Vec<int> open;            // Tarjan's stack of literals not yet in a component
    Vec<int> path, next_edge; // the depth-first path and, per step, its next edge
    int count = 0, components = 0;
    int64_t work = S.constraints.size() + learnts.size(); // the clauses read for binaries
    auto enter = [&](int l) {
        number[l] = low[l] = count++;
        open.push(l);
        path.push(l);
        next_edge.push(first[l]);
    };
    for (int root = 0; root < lits; root++) {
        if (number[root] >= 0 || first[root] == first[root + 1]) continue;
        enter(root);
        while (path.size() > 0) {
            int l = path.last();
            if (next_edge.last() < first[l + 1]) {
                int t = index(edges[next_edge.last()++]);
                work++;
                if (number[t] < 0)
                    enter(t);
                else if (component[t] < 0 && number[t] < low[l])
                    low[l] = number[t];
                continue;
            }
            path.pop();
            next_edge.pop();
            if (path.size() > 0 && low[l] < low[path.last()]) low[path.last()] = low[l];
            if (low[l] != number[l]) continue;
            int id = components++;
            int start = open.size();
            do start--;
            while (open[start] != l);
            for (int k = start; k < open.size(); k++) component[open[k]] = id;
            if (open.size() - start > 1 && representative[open[start]] == lit_Undef) {
                Lit chosen = lit_Undef;
                for (int k = start; k < open.size(); k++) {
                    Lit m = Lit::fromCode(open[k]);
                    if (component[index(~m)] == id) {
                        mustHold(S.bind(~m));
                        representative.clear(true);
                        return work;
                    }
                    bool better = chosen == lit_Undef || (keep[var(m)] && !keep[var(chosen)]) ||
                                  (keep[var(m)] == keep[var(chosen)] && var(m) < var(chosen));
                    if (better) chosen = m;
                }
                for (int k = start; k < open.size(); k++) {
                    Lit m = Lit::fromCode(open[k]);
                    Lit r = keep[var(m)] ? m : chosen;
                    representative[index(m)] = r;
                    representative[index(~m)] = ~r;
                }
            }
            open.shrink(open.size() - start);
        }
    }
    return work;
}

// At level 0: the equivalences of the binary clauses, problem and learnt, in representative
// (empty when no variable but those of frozen and of recovered xors would go). Returns the work
// done.
int64_t ModernSearch::findSubstitutions(const Vec<Lit>& frozen) {
    for (int i = 0; i < S.constraints.size(); i++)
        if (S.constraints[i]->kind() != Kind::Clause) return 0;
    int n = S.varCount();
    Vec<char> keep;
    keep.growTo(n, 0);
    for (int i = 0; i < frozen.size(); i++) keep[var(frozen[i])] = 1;
    for (Var x = 0; x < n; x++) keep[x] = keep[x] || inRecovered(x);
    int64_t work = findEquivalences(keep);
    bool any = false;
    for (Var x = 0; x < representative.size() / 2 && !any; x++) {
        Lit r = representative[index(Lit(x, false))];
        any = r != lit_Undef && r != Lit(x, false);
    }
    if (!any) representative.clear(true);
    return work;
}

// With every watch in the Solver's lists: substitutes the problem clauses by representative and
// records the substituted variables; the learnt clauses follow in substituteLearnts. Returns
// the work done; S.ok false when the problem is unsatisfiable.
int64_t ModernSearch::substituteProblem() {
    int n = S.varCount();
    eliminated.growTo(n, 0);
    int count = 0;
    Vec<Lit> lits;
    for (Var x = 0; x < n; x++) {
        Lit p(x, false);
        Lit r = representative[index(p)];
        if (r == lit_Undef || r == p) continue;
        eliminated[x] = 1;
        count++;
        // In the proof for good: the binary clauses they follow from may be learnt and deleted.
        lits.clear();
        lits.push(p);
        lits.push(~r);
        S.proofAdd(lits);
        lits[0] = ~p;
        lits[1] = r;
        S.proofAdd(lits);
        extension.push(p);
        extension.push(~r);
        extension.push(lit_Undef);
        extension.push(~p);
        extension.push(r);
        extension.push(lit_Undef);
    }
    int64_t work = 0;
    S.stats.substituted += count;
    if (S.verbosity >= 1)
        std::printf("%sModern -- substituted %d equivalent variables (%" PRId64 " in all)\n",
                    S.line_prefix, count, S.stats.substituted);
    lit_marks.growTo(2 * n, 0);
    int clauses = S.constraints.size();
    for (int i = 0; i < clauses && S.ok; i++) {
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        work += c->size();
        if (c->garbage || !namesSubstituted(c, representative)) continue;
        c->garbage = true;
        if (!substituted(c, lits) || settledBySubstitution(lits)) continue;
        S.proofAdd(lits);
        Clause* d = nullptr;
        mustHold(Clause::buildClause(S, lits, &d));
        S.constraints.push(d);
    }
    S.compactProblemClauses();
    return work;
}

// With the clause watches taken by the search: each learnt clause that names a substituted
// variable is replaced by its substitution, in the same tier.
void ModernSearch::substituteLearnts() {
    Vec<Clause*> marked;
    Vec<Lit> lits;
    int n = learnts.size();
    for (int i = 0; i < n && S.ok; i++) {
        Clause* c = learnts[i];
        if (c->garbage || !namesSubstituted(c, representative)) continue;
        marked.push(c);
        if (!substituted(c, lits) || settledBySubstitution(lits)) continue;
        S.proofAdd(lits);
        int glue = int(c->glue()) < lits.size() ? int(c->glue()) : lits.size();
        storeLearnt(lits, glue)->activity() = c->activity();
    }
    for (int i = 0; i < marked.size(); i++) marked[i]->garbage = true;
    collectGarbage(marked);
    freeMarkedLearnts();
    representative.clear(true);
}

// At the first solve, before elimination, with every watch in the Solver's lists: substitution,
// then congruent gates found and substituted, in rounds.
bool ModernSearch::substituteAtStart(const Vec<Lit>& frozen) {
    for (int i = 0; i < S.constraints.size(); i++)
        if (S.constraints[i]->kind() != Kind::Clause) return true;
    int64_t work = 0;
    int first_pairs = 0;
    for (int round = 0;; round++) {
        work += findSubstitutions(frozen);
        if (representative.size() > 0) work += substituteProblem();
        representative.clear(true);
        S.simplifyAtRoot();
        if (!S.ok || !S.settings.congruence || round == congruence_rounds) break;
        int pairs = mergeCongruentGates();
        if (round == 0) first_pairs = pairs;
        if (pairs == 0) break;
        // The pairs of a round that finds few are substituted in the next, the last.
        if (round > 0 && pairs * congruence_tail < first_pairs) round = congruence_rounds - 1;
    }
    scheduleSubstitution(work);
    return S.ok;
}

// At the first solve, before elimination: substitution and congruence, then rounds of sweeping,
// each followed by them again, on the start's budget of ticks. What one round merges makes gates
// congruent and the environments of the next round smaller, so that it finds what the last could
// not (on longmult15 124, 47, 30, 48, 56 ... units and equivalences in the rounds, 28,979
// conflicts after sixteen rounds against 100,085 after one); but on hardware model checking the
// rounds cost more than they save, so the budget is one round's worth, and later rounds run where
// a round sweeps every variable for less. The rounds stop as those of congruence do, once one
// finds fewer than a share of the first's.
bool ModernSearch::equivalencesAtStart(const Vec<Lit>& frozen) {
    if (S.settings.substitute && !substituteAtStart(frozen)) return false;
    if (!S.settings.sweep) return true;
    // A round's yield: the variables it fixed and those substituted after it. Equivalences that
    // substitution cannot use (of frozen variables, or of those that recovered lines keep) would
    // be found again round after round.
    int64_t first_yield = 0, left = sweepStartBudget();
    for (int round = 0; round < sweep_start_rounds && left > 0; round++) {
        int64_t before = S.stats.substituted + S.assignedCount();
        int64_t found = sweepAtStart(left);
        if (!S.ok) return false;
        if (found == 0 || !S.settings.substitute) break;
        if (!substituteAtStart(frozen)) return false;
        int64_t yield = S.stats.substituted + S.assignedCount() - before;
        if (round == 0) first_yield = yield;
        if (yield == 0 || yield * congruence_tail < first_yield) break;
    }
    return true;
}

// The next round after substitute_share propagations per unit of work, and at least one per
// variable, so that a round of little work is not due again at once.
void ModernSearch::scheduleSubstitution(int64_t work) {
    substitute_at =
        S.stats.propagations + substitute_share * (std::max<int64_t>(work, S.varCount()) + 1);
}

bool ModernSearch::substitutable() const {
    return S.settings.substitute && !has_kinds && !has_xors;
}

bool ModernSearch::substitutionDue() const {
    return substitutable() && S.stats.propagations >= substitute_at;
}

// The watch lists are rebuilt only when there is something to substitute.
bool ModernSearch::substitute(const Vec<Lit>& frozen) {
    int64_t work = findSubstitutions(frozen);
    if (representative.size() > 0) {
        dropLinearLearnts();
        returnClauseWatches();
        work += substituteProblem();
        mustHold(takeClauseWatches());
        for (int i = 0; i < learnts.size(); i++) work += learnts[i]->size();
        substituteLearnts();
    }
    scheduleSubstitution(work);
    return S.ok;
}

} // namespace kindsat
