// Conflict analysis at the first unique implication point, the recording of learnt clauses,
// and the activity bookkeeping of the two heuristics (variables for decisions, learnt clauses
// for reduction). Decay is done by growing the bump amounts; rescales keep them in range.
#include <cstdio>

#include "constraints/clause.h"
#include "search/classic/search.h"

namespace kindsat {

// When an activity passes its limit, all of its sort are scaled down by the factor, so that
// they stay in the range of a double (variables) or a float (clauses).
constexpr double var_activity_limit = 1e100;
constexpr double var_activity_rescale = 1e-100;
constexpr double clause_activity_limit = 1e20;
constexpr double clause_activity_rescale = 1e-20;

void ClassicSearch::analyzeConflict(Reason* confl, Vec<Lit>& learnt_lits, int& backtrack_level) {
    int path_count = 0;
    Lit p = lit_Undef;
    seen.growTo(S.varCount(), 0);
    learnt_lits.push(); // the asserting literal, written at the end
    backtrack_level = 0;
    do {
        KS_CHECK("solver", confl != NULL);
        // Marks the false literal f of the reason: one more path at this level, or a literal
        // of the learnt clause.
        auto mark = [&](Lit f) {
            Var x = var(f);
            if (seen[x]) return;
            seen[x] = 1;
            if (S.level[x] == S.decisionLevel())
                path_count++;
            else {
                learnt_lits.push(f);
                if (S.level[x] > backtrack_level) backtrack_level = S.level[x];
            }
        };
        if (confl->kind() == Kind::Clause) {
            // What Clause::explain gives, read in place: the literals after the implied one
            // (all of them for the conflict), and the bump of a learnt clause.
            Clause* c = static_cast<Clause*>(confl);
            KS_CHECK("solver", p == lit_Undef || p == c->data[0]);
            for (int i = p == lit_Undef ? 0 : 1, n = c->size(); i < n; i++) mark(c->data[i]);
            if (c->learnt()) bumpClauseActivity(c);
        } else {
            reason_lits.clear();
            confl->explain(S, p, reason_lits);
            if (S.proof != nullptr) S.proofReason(p, reason_lits.data, reason_lits.size());
            for (int k = 0; k < reason_lits.size(); k++) mark(~reason_lits[k]);
        }
        // Walk back to the next marked literal; its reason is read before unbindLast resets it.
        do {
            p = S.trail.last();
            confl = S.reason[var(p)];
            var_order.undo(var(p));
            S.unbindLast();
        } while (!seen[var(p)]);
        path_count--;
        seen[var(p)] = 0;
    } while (path_count > 0);
    learnt_lits[0] = ~p;
    for (int k = 0; k < learnt_lits.size(); k++) seen[var(learnt_lits[k])] = 0;

    if (S.verbosity >= 2) {
        S.tracePrefix();
        std::printf("Learnt {");
        for (int k = 0; k < learnt_lits.size(); k++)
            std::printf(" %sx%d", signText(learnt_lits[k]), var(learnt_lits[k]));
        std::printf(" } at level %d\n", backtrack_level);
    }
}

// The kernel's final analysis, with the bump of the learnt clauses it read.
void ClassicSearch::analyzeFinal(Reason* confl, Lit p) {
    used_learnts.clear();
    S.analyzeFinal(confl, p, seen, used_learnts);
    for (int i = 0; i < used_learnts.size(); i++) bumpClauseActivity(used_learnts[i]);
}

void ClassicSearch::addLearnt(Vec<Lit>& clause) {
    KS_CHECK("solver", clause.size() != 0);
    if (S.learn != nullptr) S.learn(S.learn_state, clause, glue(clause));
    S.proofAdd(clause);
    Clause* c = nullptr;
    mustHold(buildLearnt(clause, &c));
    mustHold(S.ok);
    mustHold(S.bind(clause[0], c));
}

bool ClassicSearch::buildLearnt(Vec<Lit>& clause, Clause** out) {
    *out = nullptr;
    if (clause.size() == 0) return false;
    if (clause.size() == 1) return S.bind(clause[0]);
    Clause* c = Clause::buildLearnt(S, clause, learnt_arena);
    bumpClauseActivity(c);
    for (int i = 0; i < clause.size(); i++) bumpVarActivity(clause[i]);
    learnts.push(c);
    *out = c;
    return true;
}

int ClassicSearch::glue(const Vec<Lit>& learnt) {
    level_stamp.growTo(S.decisionLevel() + 1, 0);
    glue_count++;
    int levels = 1;
    for (int i = 1; i < learnt.size(); i++) {
        int l = S.level[var(learnt[i])];
        if (l > 0 && level_stamp[l] != glue_count) {
            level_stamp[l] = glue_count;
            levels++;
        }
    }
    return levels;
}

void ClassicSearch::bumpVarActivity(Lit p) {
    if (var_bump_growth < 0) return;
    Var x = var(p);
    activity[x] += var_bump;
    if (activity[x] > var_activity_limit) rescaleVarActivities();
    var_order.update(x);
}

void ClassicSearch::decayVarActivity() {
    if (var_bump_growth >= 0) var_bump *= var_bump_growth;
}

void ClassicSearch::rescaleVarActivities() {
    for (int x = 0; x < S.varCount(); x++) activity[x] *= var_activity_rescale;
    var_order.rescale(var_activity_rescale);
    var_bump *= var_activity_rescale;
}

void ClassicSearch::bumpClauseActivity(Clause* c) {
    c->activity() = float(double(c->activity()) + clause_bump);
    if (c->activity() > clause_activity_limit) rescaleClauseActivities();
}

void ClassicSearch::decayClauseActivity() { clause_bump *= clause_bump_growth; }

void ClassicSearch::rescaleClauseActivities() {
    for (int i = 0; i < learnts.size(); i++)
        learnts[i]->activity() = float(double(learnts[i]->activity()) * clause_activity_rescale);
    clause_bump *= clause_activity_rescale;
}

} // namespace kindsat
