// Conflict analysis over linear constraints (cutting planes, as in RoundingSat: Elffers and
// Nordström 2018) for conflicts in which atmost lines take part. Explained by its true
// literals, an atmost line makes clause learning speak of the problem's own variables, and
// the refutations of pigeon-hole-like problems grow exponentially; adding the lines themselves
// refutes many of them in polynomially many steps. The conflict's linear form is walked back
// along the trail: each literal's reason, weakened on its literals not false before it and
// divided by the literal's coefficient when that is above one, is added as often as the
// negation's coefficient, so that the literal cancels and the sum stays false. The walk stops
// where the sum propagates at an earlier level; it is learnt as a clause when it is one, else as
// a linear constraint (linear.h), watched in lists of its own. A proof
// cannot state a sum, so a run with one analyses by clauses only.
#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "global/sort.h"
#include "search/modern/search.h"

namespace kindsat {

// Where cutting planes pay, they refute within a few hundred conflicts and ten thousand term
// visits (pigeon holes, subset cardinality and schedules of a hundred jobs). Where they do not
// (satisfiable schedules of thousands of jobs, covers under a budget), the learnt sums are long
// and of high degree, a chain of them grows to a third of the variables, and each conflict
// costs a thousand times a clause's. So linear learning keeps to linear_work term visits plus
// a share of the search's ticks: past them it pauses, its constraints go, and it resumes once
// the clause search has earned it a new share (a rule on counts, so runs repeat).
bool ModernSearch::linearLearningOn() const {
    return S.settings.linear_learning > 0 && S.proof == nullptr &&
           double(S.stats.linear_visits) <=
               double(S.settings.linear_work) + S.settings.linear_effort * double(S.stats.ticks);
}

bool ModernSearch::takesPartLinearly(const Reason* r) {
    return r->kind() == Kind::AtMost || r->kind() == linear_kind;
}

// The linear form of r as the reason of p (the conflict for lit_Undef), without the literals
// fixed at level 0 (a true one lowers the degree). An atmost line over l1 .. ln of bound k is
// ~l1 + ... + ~ln >= n - k; the kinds other than clauses, atmost and linear lines give the
// clause of their explanation.
void ModernSearch::linearForm(Reason* r, Lit p, Vec<Term>& out, int64_t& degree) {
    out.clear();
    degree = 1;
    if (r->kind() == Kind::AtMost) {
        AtMost& a = as<AtMost>(*r);
        degree = a.size - a.bound;
        for (int k = 0; k < a.size; k++) out.push(Term{1, ~a.lits[k]});
    } else if (r->kind() == linear_kind) {
        Linear& c = as<Linear>(*r);
        degree = c.degree;
        for (int k = 0; k < c.size; k++) out.push(c.terms[k]);
    } else if (r->kind() == Kind::Clause) {
        Clause& c = as<Clause>(*r);
        for (int k = 0; k < c.size(); k++) out.push(Term{1, c.data[k]});
    } else {
        reason_lits.clear();
        r->explainBefore(S, p, reason_lits);
        if (p != lit_Undef) out.push(Term{1, p});
        for (int k = 0; k < reason_lits.size(); k++) out.push(Term{1, ~reason_lits[k]});
    }
    int j = 0;
    for (int k = 0; k < out.size(); k++) {
        Var x = var(out[k].lit);
        if (S.value(x) == l_Undef || S.level[x] > 0)
            out[j++] = out[k];
        else if (S.value(out[k].lit) == l_True)
            degree -= out[k].coef;
    }
    out.shrink(out.size() - j);
}

// Whether the sum, false with the trail up to cut whose last literal is of level L, propagates
// with the levels below L: the lowest level at which it still does, or -1.
int ModernSearch::linearJump(int cut, int L) {
    const LinearSum& C = linear_sum;
    int64_t below = -C.degree, in_cut = -C.degree, at_level = 0, unassigned = 0;
    linear_levels.clear();
    S.stats.linear_visits += C.vars.size();
    for (int k = 0; k < C.vars.size(); k++) {
        Var x = C.vars[k];
        Lit l = C.litOf(x);
        if (l == lit_Undef) continue;
        int64_t a = C.coefOf(x);
        bool assigned = S.value(x) != l_Undef && S.trailPosition(x) <= cut;
        bool falsified = assigned && S.value(l) == l_False;
        if (!falsified) in_cut += a;
        if (assigned && S.level[x] < L) {
            if (!falsified) below += a;
            linear_levels.push(LevelTerm{S.level[x], a, falsified});
        } else {
            below += a;
            unassigned = std::max(unassigned, a);
            if (falsified) at_level = std::max(at_level, a);
        }
    }
    KS_CHECK("solver", in_cut < 0);
    if (below < 0 || at_level <= below) return -1;
    // Each level given up frees its literals and returns its false ones to the slack; the levels
    // between two that hold terms propagate alike.
    sort(linear_levels, [](const LevelTerm& a, const LevelTerm& b) { return a.level > b.level; });
    int jump = linear_levels.size() > 0 ? linear_levels[0].level : 0;
    int64_t slack = below;
    for (int k = 0; k < linear_levels.size();) {
        int level = linear_levels[k].level;
        for (; k < linear_levels.size() && linear_levels[k].level == level; k++) {
            if (linear_levels[k].falsified) slack += linear_levels[k].coef;
            unassigned = std::max(unassigned, linear_levels[k].coef);
        }
        if (unassigned <= slack) break;
        jump = k < linear_levels.size() ? linear_levels[k].level : 0;
    }
    return jump;
}

int ModernSearch::analyzeLinear(Reason* confl) {
    LinearSum& C = linear_sum;
    C.clear();
    int64_t degree;
    linearForm(confl, lit_Undef, linear_terms, degree);
    if (!C.add(linear_terms.data, linear_terms.size(), degree, 1)) return -1;
    C.saturate();
    int steps = 0;
    for (int i = S.trail.size() - 1; i >= 0; i--) {
        Lit p = S.trail[i];
        Var x = var(p);
        if (C.litOf(x) != ~p) continue;
        int jump = linearJump(i, S.level[x]);
        if (jump >= 0) {
            S.stats.linear_steps += steps;
            return steps > 0 ? jump : -1;
        }
        Reason* r = S.reason[x];
        if (r == nullptr) continue;
        linearForm(r, p, linear_terms, degree);
        S.stats.linear_visits += linear_terms.size();
        if (r->kind() == linear_kind) bumpLinear(&as<Linear>(*r));
        int64_t c = 0;
        for (int k = 0; k < linear_terms.size(); k++)
            if (linear_terms[k].lit == p) c = linear_terms[k].coef;
        KS_CHECK("solver", c > 0);
        if (c > 1) {
            // Weakened on what is not false before p and divided by c, the reason still
            // propagates p, now with coefficient 1.
            int j = 0;
            for (int k = 0; k < linear_terms.size(); k++) {
                Term t = linear_terms[k];
                Var y = var(t.lit);
                bool before = S.value(t.lit) == l_False && S.trailPosition(y) < i;
                if (t.lit != p && !before) {
                    degree -= t.coef;
                    continue;
                }
                t.coef = (t.coef + c - 1) / c;
                linear_terms[j++] = t;
            }
            linear_terms.shrink(linear_terms.size() - j);
            degree = (degree + c - 1) / c;
        }
        if (!C.add(linear_terms.data, linear_terms.size(), degree, C.coefOf(x))) return -1;
        C.saturate();
        steps++;
    }
    return -1;
}

bool ModernSearch::linearDropDue() const {
    return linear_learnts.size() > 0 && !linearLearningOn();
}

bool ModernSearch::learnLinear(Reason* confl, bool clause_met_linear) {
    if (!linearLearningOn() || (S.settings.linear_learning == 1 && !clause_met_linear))
        return false;
    S.stats.linear_analyses++;
    int jump = analyzeLinear(confl);
    if (jump < 0) return false;
    Vec<Term>& terms = linear_terms;
    linear_sum.terms(terms);
    int64_t degree = linear_sum.degree;
    // Equal coefficients divide out: a cardinality constraint, or a clause.
    int64_t a = terms[0].coef;
    bool equal = true;
    for (int k = 1; k < terms.size() && equal; k++) equal = terms[k].coef == a;
    if (equal) {
        for (int k = 0; k < terms.size(); k++) terms[k].coef = 1;
        degree = (degree + a - 1) / a;
    }
    linear_lits.clear();
    for (int k = 0; k < terms.size(); k++)
        if (S.value(terms[k].lit) == l_False) linear_lits.push(terms[k].lit);
    int g = glue(linear_lits, linear_lits.size());
    backtrack(jump);
    if (equal && degree == 1) {
        // The one literal not false first, then the others from the highest level.
        linear_lits.clear();
        for (int k = 0; k < terms.size(); k++) linear_lits.push(terms[k].lit);
        sort(linear_lits, [&](Lit x, Lit y) {
            if (S.value(x) != S.value(y)) return S.value(x) == l_Undef;
            return S.level[var(x)] > S.level[var(y)];
        });
        learn(linear_lits, g);
        return true;
    }
    S.stats.linear_learnts++;
    Linear* c = Linear::make(terms, degree);
    c->glue = uint32_t(g);
    bumpLinear(c);
    linear_watches.growTo(2 * S.varCount());
    linear_learnts.push(c);
    newly_watched.clear();
    mustHold(c->attach(S, newly_watched));
    watchLinear(c);
    return true;
}

void ModernSearch::watchLinear(Linear* c) {
    for (int k = 0; k < newly_watched.size(); k++) {
        int t = newly_watched[k];
        linear_watches[index(~c->terms[t].lit)].push(LinearWatch{c, t});
    }
    newly_watched.clear();
}

Reason* ModernSearch::propagateLinear(Lit p) {
    if (index(p) >= linear_watches.size()) return nullptr;
    Vec<LinearWatch>& ws = linear_watches[index(p)];
    Reason* confl = nullptr;
    int i = 0, j = 0;
    // A wake never watches a term in this list: its literal is false now.
    for (; i < ws.size() && confl == nullptr; i++) {
        S.stats.inspects++;
        LinearWatch w = ws[i];
        Linear::Woken woken = w.c->wake(S, w.term, newly_watched);
        watchLinear(w.c);
        if (woken != Linear::Woken::Drop) ws[j++] = w;
        if (woken == Linear::Woken::Conflict) confl = w.c;
    }
    for (; i < ws.size(); i++) ws[j++] = ws[i];
    ws.shrink(ws.size() - j);
    return confl;
}

void ModernSearch::bumpLinear(Linear* c) {
    c->last_used = uint32_t(reduce_round);
    c->activity = float(double(c->activity) + clause_bump);
    if (c->activity > 1e20f) rescaleActivities();
}

// Takes the marked linear constraints out of the watch lists, and frees them.
void ModernSearch::freeMarkedLinears() {
    Vec<int> lists;
    for (int i = 0; i < linear_learnts.size(); i++) {
        Linear* c = linear_learnts[i];
        if (!c->garbage) continue;
        for (int k = 0; k < c->size; k++) lists.push(index(~c->terms[k].lit));
    }
    sortAndDedup(lists, [](int a, int b) { return a < b; });
    for (int k = 0; k < lists.size(); k++) {
        Vec<LinearWatch>& ws = linear_watches[lists[k]];
        int j = 0;
        for (int i = 0; i < ws.size(); i++)
            if (!ws[i].c->garbage) ws[j++] = ws[i];
        ws.shrink(ws.size() - j);
    }
    int j = 0;
    for (int i = 0; i < linear_learnts.size(); i++) {
        Linear* c = linear_learnts[i];
        if (c->garbage) {
            c->leaveUndoLists(S);
            c->destroy();
        } else
            linear_learnts[j++] = c;
    }
    linear_learnts.shrink(linear_learnts.size() - j);
}

// As the learnt clauses: the low-glue tiers stay while used, three quarters of the rest go;
// all but the reasons go once linear learning is over (the reasons at the root).
void ModernSearch::reduceLinears(uint32_t round) {
    Vec<Linear*> candidates;
    bool over = !linearLearningOn();
    for (int i = 0; i < linear_learnts.size(); i++) {
        Linear* c = linear_learnts[i];
        if (c->isReason(S)) continue;
        if (over) {
            c->garbage = true;
            continue;
        }
        if (c->glue <= core_glue || c->last_used == round) continue;
        if (c->glue <= middle_glue && c->last_used + 1 >= round) continue;
        candidates.push(c);
    }
    sort(candidates, [](const Linear* x, const Linear* y) {
        if (x->glue != y->glue) return x->glue > y->glue;
        return x->activity < y->activity;
    });
    candidates.shrink(candidates.size() / reduce_keeps_one_in);
    for (int i = 0; i < candidates.size(); i++) candidates[i]->garbage = true;
    freeMarkedLinears();
}

// At level 0, before the variables or the lines change, and at the end of a solve: the
// constraints are learnt, so they may go.
void ModernSearch::dropLinearLearnts() {
    if (linear_learnts.size() == 0) return;
    KS_CHECK("solver", S.decisionLevel() == 0);
    for (int i = 0; i < linear_learnts.size(); i++) {
        Linear* c = linear_learnts[i];
        c->garbage = true;
        for (int k = 0; k < c->size; k++)
            if (S.reason[var(c->terms[k].lit)] == c) S.reason[var(c->terms[k].lit)] = nullptr;
    }
    freeMarkedLinears();
}

} // namespace kindsat
