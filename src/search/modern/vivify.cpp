// Vivification (Luo, Li, Xiao, Manyà and Lü 2017; scheduled by tiers as Biere and Fleury do):
// at level 0 a clause leaves the watches and the negations of its literals are assumed one by
// one. A conflict, or a literal of the clause becoming true, shows that the assumptions made so
// far imply the clause; the analysis back to the assumptions keeps only the literals whose
// negations took part, and literals found false go too. A shorter clause replaces the old one;
// a clause that follows whole from the others goes. Each round, after a reduction, tries a
// slice of the problem clauses and each learnt tier (core, middle, the rest), each within its
// share of the propagation ticks the search made since the last round. A clause's literals are
// tried most frequent first and the candidates in the order of those lists, so that
// consecutive clauses share their first assumptions and keep those levels of the trail.
#include <climits>

#include "constraints/clause.h"
#include "global/sort.h"
#include "search/modern/search.h"

namespace kindsat {

// The shares of a round's ticks, as the published schedules weigh them: the problem clauses,
// then the core, middle and remaining learnt clauses.
constexpr int64_t problem_weight = 3, core_weight = 3, middle_weight = 3, rest_weight = 1;
constexpr int64_t all_weights = problem_weight + core_weight + middle_weight + rest_weight;
// The fewest problem clauses a round sorts; it takes twice as many as the last one tried.
constexpr int problem_slice = 1000;

// The level at which a literal of a vivified clause was assigned; unassigned ones rank above all.
static int assignedLevel(const Solver& S, Lit l) {
    return S.value(l) == l_Undef ? INT_MAX : S.level[var(l)];
}

void ModernSearch::unwatchClause(Clause* c) {
    for (int w = 0; w < 2; w++) {
        Vec<Watch>& ws = watches[index(~c->data[w])];
        S.stats.ticks += 1 + int64_t(ws.size()) * int64_t(sizeof(Watch)) / 64;
        int j = 0;
        for (int i = 0; i < ws.size(); i++)
            if (ws[i].clause() != c) ws[j++] = ws[i];
        ws.shrink(ws.size() - j);
    }
}

// Moves the two literals that stay unassigned longest to the front and backtracks until both
// are unassigned, as after a backjump, so that the clause can be watched on them.
void ModernSearch::watchLevels(Lit* lits, int n) {
    for (int w = 0; w < 2; w++) {
        int best = w;
        for (int k = w + 1; k < n; k++)
            if (assignedLevel(S, lits[k]) > assignedLevel(S, lits[best])) best = k;
        Lit t = lits[w];
        lits[w] = lits[best];
        lits[best] = t;
    }
    int level = assignedLevel(S, lits[1]);
    KS_CHECK("solver", level > 0);
    if (level != INT_MAX) backtrack(level - 1, false);
}

// The literals of the vivified clause that the conflict confl (or the true literal implied)
// rests on: implied and the clause literals whose negations were assumed. used_derived tells
// whether a learnt clause or an xor row took part.
void ModernSearch::vivifyAnalyze(Reason* confl, Lit implied, Vec<Lit>& out, bool& used_derived) {
    out.clear();
    used_derived = false;
    auto note = [&](Reason* r) {
        if (r->kind() == Kind::Clause)
            used_derived |= static_cast<Clause*>(r)->learnt();
        else
            used_derived |= r->kind() == other_kind;
    };
    int open = 0; // marked and not yet walked past
    auto mark = [&]() {
        for (int k = 0; k < reason_lits.size(); k++) {
            Var x = var(reason_lits[k]);
            if (seen[x] || S.level[x] == 0) continue;
            seen[x] = 1;
            to_clear.push(x);
            open++;
        }
    };
    reason_lits.clear();
    if (implied != lit_Undef) {
        out.push(implied);
        note(S.reason[var(implied)]);
        reasonOf(implied, reason_lits, false);
    } else {
        note(confl);
        confl->explainBefore(S, lit_Undef, reason_lits);
        if (confl->kind() != Kind::Clause)
            S.proofReason(lit_Undef, reason_lits.data, reason_lits.size());
    }
    mark();
    for (int i = S.trail.size() - 1; open > 0; i--) {
        Lit t = S.trail[i];
        if (!seen[var(t)]) continue;
        open--;
        Reason* r = S.reason[var(t)];
        if (r == nullptr) {
            out.push(~t);
            continue;
        }
        note(r);
        reason_lits.clear();
        reasonOf(t, reason_lits, false);
        mark();
    }
    for (int i = 0; i < to_clear.size(); i++) seen[to_clear[i]] = 0;
    to_clear.clear();
}

// Binds a unit that vivification found, at level 0; false when the problem is then
// unsatisfiable.
bool ModernSearch::vivifiedUnit(Lit unit) {
    backtrack(0, false);
    mustHold(S.bind(unit));
    if (Reason* confl = propagate()) {
        S.ok = false;
        S.proofEmpty(confl);
        return false;
    }
    return true;
}

// Vivifies c, whose literals (those not false at level 0) are lits in the order to try them.
void ModernSearch::vivifyClause(Clause* c, const Lit* lits, int n, Vec<Lit>& out) {
    if (c->garbage) return;
    for (int k = 0; k < c->size(); k++)
        if (S.value(c->data[k]) == l_True && S.level[var(c->data[k])] == 0) {
            unwatchClause(c);
            c->garbage = true;
            return;
        }
    for (int w = 0; w < (c->size() == 2 ? 2 : 1); w++) {
        Lit forced = c->data[w];
        if (S.value(forced) != l_True || S.reason[var(forced)] != c) continue;
        if (S.level[var(forced)] == 0) return;
        backtrack(S.level[var(forced)] - 1, false);
    }
    // The levels whose decisions are this clause's first assumptions stay.
    int kept = 0;
    for (int k = 0; k < n && kept < S.decisionLevel(); k++) {
        Lit l = lits[k];
        if (S.value(l) == l_False && S.level[var(l)] <= kept) continue;
        if (S.trail[S.level_marks[kept]] != ~l) break;
        kept++;
    }
    backtrack(kept, false);
    unwatchClause(c);
    if (c->learnt()) c->vivified() = 1;

    Reason* confl = nullptr;
    Lit implied = lit_Undef;
    for (int k = 0; k < n && confl == nullptr; k++) {
        Lit l = lits[k];
        TruthValue v = S.value(l);
        if (v == l_True) {
            implied = l;
            break;
        }
        if (v == l_False) continue;
        S.level_marks.push(S.trail.size());
        mustHold(S.bind(~l));
        confl = propagate();
    }
    // With every literal false the clause itself is the conflict.
    bool follows = confl != nullptr || implied != lit_Undef;
    if (!follows) confl = c;
    bool used_derived = false;
    vivifyAnalyze(confl, implied, out, used_derived);
    if (confl != nullptr && confl != c) backtrack(S.decisionLevel() - 1, false);
    if (out.size() == 0) {
        // The conflict rests on level 0 alone.
        S.ok = false;
        S.proofEmpty(nullptr);
        return;
    }

    if (out.size() == c->size()) {
        // A problem clause goes only where problem constraints alone imply it: learnt clauses
        // and rows may have been derived from it.
        if (follows && (c->learnt() || !used_derived)) {
            c->garbage = true;
            S.stats.vivified += c->learnt();
            S.stats.vivified_problem += !c->learnt();
            return;
        }
        watchLevels(c->data, c->size());
        watch(c);
        return;
    }
    if (c->learnt()) {
        S.stats.vivified++;
        c->garbage = true;
        if (out.size() == 1) {
            newLearnt(out, 1);
            vivifiedUnit(out[0]);
            return;
        }
        watchLevels(out.data, out.size());
        int g = int(c->glue()) < out.size() ? int(c->glue()) : out.size();
        newLearnt(out, g)->vivified() = 1;
        return;
    }
    S.stats.vivified_problem++;
    S.proofAdd(out);
    if (out.size() == 1) {
        c->garbage = true;
        vivifiedUnit(out[0]);
        return;
    }
    // In place: the block keeps its room, the header its shorter size.
    watchLevels(out.data, out.size());
    for (int k = 0; k < out.size(); k++) c->data[k] = out[k];
    c->header = Clause::headerOf(out.size(), false);
    watch(c);
}

// Vivifies candidates within budget ticks, each clause's literals most frequent first; gives the
// number tried.
int ModernSearch::vivifyCandidates(Vec<Clause*>& candidates, int64_t budget) {
    if (candidates.size() == 0 || budget <= 0) return 0;
    Vec<int>& count = vivify_counts;
    count.growTo(2 * S.varCount(), 0);
    for (int i = 0; i < candidates.size(); i++)
        for (int k = 0; k < candidates[i]->size(); k++) count[index(candidates[i]->data[k])]++;
    Vec<Lit> lits;
    Vec<int> start;
    for (int i = 0; i < candidates.size(); i++) {
        start.push(lits.size());
        Clause* c = candidates[i];
        for (int k = 0; k < c->size(); k++)
            if (S.value(c->data[k]) != l_False) lits.push(c->data[k]);
        sort(lits.data + start.last(), lits.size() - start.last(), [&](Lit a, Lit b) {
            return count[index(a)] != count[index(b)] ? count[index(a)] > count[index(b)]
                                                      : a.code < b.code;
        });
    }
    start.push(lits.size());
    for (int i = 0; i < candidates.size(); i++)
        for (int k = 0; k < candidates[i]->size(); k++) count[index(candidates[i]->data[k])] = 0;
    Vec<int> order;
    for (int i = 0; i < candidates.size(); i++) order.push(i);
    sort(order, [&](int a, int b) {
        int na = start[a + 1] - start[a], nb = start[b + 1] - start[b];
        for (int k = 0; k < na && k < nb; k++) {
            Lit x = lits[start[a] + k], y = lits[start[b] + k];
            if (x != y) return x.code < y.code;
        }
        return na != nb ? na < nb : a < b;
    });
    int64_t stop = S.stats.ticks + budget;
    Vec<Lit> out;
    int tried = 0;
    for (; tried < order.size() && S.ok && S.stats.ticks < stop; tried++) {
        int k = order[tried];
        vivifyClause(candidates[k], lits.data + start[k], start[k + 1] - start[k], out);
    }
    backtrack(0, false);
    return tried;
}

// The next slice of the problem clauses of more than two literals, from where the last ended.
void ModernSearch::problemCandidates(Vec<Clause*>& out) {
    out.clear();
    int n = S.constraints.size();
    int want = problem_slice > 2 * vivify_problem_tried ? problem_slice : 2 * vivify_problem_tried;
    for (int k = 0; k < n && out.size() < want; k++) {
        if (vivify_cursor >= n) vivify_cursor = 0;
        Constraint* c = S.constraints[vivify_cursor++];
        if (c->kind() != Kind::Clause || c->garbage) continue;
        Clause* d = static_cast<Clause*>(c);
        if (!d->learnt() && d->size() > 2) out.push(d);
    }
}

// The learnt clauses of more than two literals with glue in [low, high] not yet vivified; when
// all were, all of them again.
void ModernSearch::learntCandidates(uint32_t low, uint32_t high, Vec<Clause*>& out) {
    out.clear();
    bool fresh = false;
    for (int i = 0; i < learnts.size(); i++) {
        Clause* c = learnts[i];
        if (c->garbage || c->size() <= 2 || c->glue() < low || c->glue() > high) continue;
        out.push(c);
        fresh |= !c->vivified();
    }
    int j = 0;
    for (int i = 0; i < out.size(); i++)
        if (!fresh || !out[i]->vivified()) out[j++] = out[i];
    out.shrink(out.size() - j);
}

bool ModernSearch::vivifyDue() const { return vivify_due; }

bool ModernSearch::vivify() {
    KS_CHECK("solver", S.decisionLevel() == 0);
    vivify_due = false;
    int64_t propagations = S.stats.propagations;
    double share = S.settings.vivify_effort * double(S.stats.ticks - vivify_ticks) / all_weights;
    Vec<Clause*> candidates;
    if (S.settings.vivify_problem) {
        problemCandidates(candidates);
        vivify_problem_tried = vivifyCandidates(candidates, int64_t(share * problem_weight));
    }
    struct Tier {
        uint32_t low, high;
        int64_t weight;
    };
    const Tier tiers[] = {{0, core_glue, core_weight},
                          {core_glue + 1, middle_glue, middle_weight},
                          {middle_glue + 1, UINT32_MAX, rest_weight}};
    for (const Tier& t : tiers) {
        if (!S.ok) break;
        learntCandidates(t.low, t.high, candidates);
        vivifyCandidates(candidates, int64_t(share * t.weight));
    }
    vivify_ticks = S.stats.ticks;
    vivify_propagations += S.stats.propagations - propagations;
    freeMarkedLearnts();
    freeMarkedProblemClauses();
    return S.ok;
}

} // namespace kindsat
