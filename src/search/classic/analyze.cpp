// Conflict analysis at the first unique implication point, the recording of learnt clauses,
// and the activity bookkeeping of the two heuristics (variables for decisions, learnt clauses
// for reduction). Decay is done by growing the bump amounts; rescales keep them in range.
#include <cstdio>

#include "constraints/clause.h"
#include "solver/solver.h"

namespace kindsat {

// When an activity passes its limit, all of its sort are scaled down by the factor, so that
// they stay in the range of a double (variables) or a float (clauses).
constexpr double var_activity_limit = 1e100;
constexpr double var_activity_rescale = 1e-100;
constexpr double clause_activity_limit = 1e20;
constexpr double clause_activity_rescale = 1e-20;

void Solver::analyzeConflict(Reason* confl, Vec<Lit>& learnt_lits, int& backtrack_level) {
    int path_count = 0;
    Lit p = lit_Undef;
    seen.growTo(varCount(), 0);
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
            if (level[x] == decisionLevel())
                path_count++;
            else {
                learnt_lits.push(f);
                if (level[x] > backtrack_level) backtrack_level = level[x];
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
            confl->explain(*this, p, reason_lits);
            if (proof != nullptr) proofReason(p, reason_lits.data, reason_lits.size());
            for (int k = 0; k < reason_lits.size(); k++) mark(~reason_lits[k]);
        }
        // Walk back to the next marked literal; its reason is read before unbindLast resets it.
        do {
            p = trail.last();
            confl = reason[var(p)];
            unbindLast();
        } while (!seen[var(p)]);
        path_count--;
        seen[var(p)] = 0;
    } while (path_count > 0);
    learnt_lits[0] = ~p;
    for (int k = 0; k < learnt_lits.size(); k++) seen[var(learnt_lits[k])] = 0;

    if (verbosity >= 2) {
        tracePrefix();
        std::printf("Learnt {");
        for (int k = 0; k < learnt_lits.size(); k++)
            std::printf(" %sx%d", signText(learnt_lits[k]), var(learnt_lits[k]));
        std::printf(" } at level %d\n", backtrack_level);
    }
}

// Collects in failed_assumptions the assumptions that a conflict at the assumption levels
// (confl), or the assumption p that cannot be made because ~p is true (confl null), rests on.
// Like analyzeConflict it unbinds the trail as it walks it, so that each explain sees the
// assignment it expects; the solver ends at level 0. Every assumption level starts with its
// assumption (solve opens none for an assumption that already holds), so a literal without a
// cause anywhere else is a learnt unit: like the level-0 literals it holds whatever is assumed.
void Solver::analyzeFinal(Reason* confl, Lit p) {
    failed_assumptions.clear();
    seen.growTo(varCount(), 0);
    reason_lits.clear();
    if (confl != nullptr)
        confl->explain(*this, lit_Undef, reason_lits);
    else {
        failed_assumptions.push(p);
        reason_lits.push(~p);
    }
    while (decisionLevel() > 0) {
        for (int k = 0; k < reason_lits.size(); k++)
            if (level[var(reason_lits[k])] > 0) seen[var(reason_lits[k])] = 1;
        reason_lits.clear();
        if (trail.size() == level_marks.last()) {
            cancel();
            continue;
        }
        Lit q = trail.last();
        Var x = var(q);
        Reason* from = reason[x];
        bool assumption = from == nullptr && trail.size() - 1 == level_marks.last();
        bool marked = seen[x] != 0;
        seen[x] = 0;
        unbindLast();
        if (!marked) continue;
        if (assumption)
            failed_assumptions.push(q);
        else if (from != nullptr)
            from->explain(*this, q, reason_lits);
    }
}

void Solver::addLearnt(Vec<Lit>& clause) {
    KS_CHECK("solver", clause.size() != 0);
    if (learn != nullptr) learn(learn_state, clause, glue(clause));
    proofAdd(clause);
    Clause* c = nullptr;
    mustHold(Clause::buildClause(*this, clause, true, &c));
    mustHold(ok);
    mustHold(bind(clause[0], c));
    if (c != nullptr) learnts.push(c);
}

void Solver::bumpVarActivity(Lit p) {
    if (var_bump_growth < 0) return;
    Var x = var(p);
    activity[x] += var_bump;
    if (activity[x] > var_activity_limit) rescaleVarActivities();
    var_order.update(x);
}

void Solver::decayVarActivity() {
    if (var_bump_growth >= 0) var_bump *= var_bump_growth;
}

void Solver::rescaleVarActivities() {
    for (int x = 0; x < varCount(); x++) activity[x] *= var_activity_rescale;
    var_order.rescale(var_activity_rescale);
    var_bump *= var_activity_rescale;
}

void Solver::bumpClauseActivity(Clause* c) {
    c->activity() = float(double(c->activity()) + clause_bump);
    if (c->activity() > clause_activity_limit) rescaleClauseActivities();
}

void Solver::decayClauseActivity() { clause_bump *= clause_bump_growth; }

void Solver::rescaleClauseActivities() {
    for (int i = 0; i < learnts.size(); i++)
        learnts[i]->activity() = float(double(learnts[i]->activity()) * clause_activity_rescale);
    clause_bump *= clause_activity_rescale;
}

} // namespace kindsat
