// The top of the engine: solve runs searches with growing conflict and learnt-clause limits
// (restarts); each search propagates, learns from conflicts and decides. At the root it drops
// constraints satisfied for good, and it halves the learnt clauses when they grow too many.
#include <climits>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "search/classic/search.h"

namespace kindsat {

// The first search keeps about a third as many learnt clauses as there are constraints, each
// later one the settings' learnt_growth more (solver.h).
constexpr int constraints_per_learnt = 3;

// The limits grow without bound as doubles; past INT_MAX they are as good as infinite.
static int toLimit(double limit) { return limit >= double(INT_MAX) ? INT_MAX : int(limit); }

ClassicSearch::ClassicSearch(Solver& S)
    : S(S), var_order(S.assigns, activity), seeded_with(S.settings.seed) {
    var_order.seed = seeded_with;
    for (Var x = 0; x < S.varCount(); x++) addVar(x);
}

// The solver goes too: its lists die with it, so nothing is unwatched.
ClassicSearch::~ClassicSearch() {
    for (int i = 0; i < learnts.size(); i++) learnts[i]->remove(S, true);
}

void ClassicSearch::addVar(Var) {
    activity.push(0.0);
    var_order.addVar(true);
}

// The learnt clauses carry this search's activities only; the next search starts without them.
void ClassicSearch::handOver() {
    for (int i = 0; i < learnts.size(); i++) learnts[i]->remove(S, false);
    learnts.clear();
}

void ClassicSearch::backtrackTo(int level) {
    if (S.decisionLevel() <= level) return;
    for (int i = S.level_marks[level]; i < S.trail.size(); i++) var_order.undo(var(S.trail[i]));
    S.backtrackTo(level);
}

bool ClassicSearch::solve(Vec<Lit>& assumptions) {
    // A setting changed between solves starts the generator again; every variable before the
    // order's scan is assigned, which whatever unassigned them outside this search may not
    // have kept.
    if (S.settings.seed != seeded_with) var_order.seed = seeded_with = S.settings.seed;
    var_order.scan_pos = 0;
    S.stopped = false;
    S.failed_assumptions.clear();
    simplifyAtRoot();
    if (!S.ok) {
        S.proofEmpty(nullptr);
        return false;
    }
    const Settings& params = S.settings;
    double max_conflicts = double(params.restart_first);
    double max_learnts = double(S.constraintCount() / constraints_per_learnt);
    TruthValue status = l_Undef;

    // Above the root of assumptions search takes no shared clauses: they are taken here.
    if (assumptions.size() > 0 && S.import != nullptr && !importClauses()) return false;
    for (int i = 0; i < assumptions.size(); i++) {
        // One that already holds follows from those before it and opens no level: the
        // final analysis takes the first literal of an assumption level for its assumption.
        if (S.value(assumptions[i]) == l_True) continue;
        Constraint* confl = nullptr;
        if (!S.assume(assumptions[i]) || (confl = S.propagate()) != nullptr) {
            analyzeFinal(confl, assumptions[i]);
            S.propQ.clear();
            backtrackTo(0);
            return false;
        }
    }
    S.root_level = S.decisionLevel();

    while (status == l_Undef && !S.stopped) {
        if (S.verbosity >= 1) {
            std::printf("%sSolving -- conflicts=%d   learnts=%d   progress=%.4f %%\n",
                        S.line_prefix, toLimit(max_conflicts), toLimit(max_learnts),
                        S.progress * 100);
            std::fflush(stdout); // a log file keeps the progress of a run that is killed
        }
        status = search(toLimit(max_conflicts), toLimit(max_learnts), params);
        max_conflicts *= params.restart_growth;
        max_learnts *= params.learnt_growth;
    }
    backtrackTo(0);
    return status == l_True;
}

TruthValue ClassicSearch::search(int max_conflicts, int max_learnts, const Settings& params) {
    if (!S.ok) return l_False;
    KS_CHECK("solver", S.root_level == S.decisionLevel());
    S.stats.starts++;
    int conflict_count = 0;
    var_bump_growth = 1 / params.var_decay;
    clause_bump_growth = 1 / params.clause_decay;
    S.model.clear();
    Vec<Lit> learnt_clause;
    int backtrack_level;
    next_import = S.stats.conflicts; // shared clauses are taken at every restart

    for (;;) {
        Constraint* confl = S.propagate();
        if (confl != nullptr) {
            if (S.verbosity >= 2) {
                S.tracePrefix();
                std::printf("**CONFLICT**\n");
            }
            S.stats.conflicts++;
            conflict_count++;
            if (S.decisionLevel() == S.root_level) {
                // Some kinds report a conflict without a failed bind; at level 0 the problem
                // is unsatisfiable for good, whatever is still unpropagated. Above it the
                // assumptions the conflict rests on are read off the trail before it goes.
                if (S.root_level == 0) {
                    S.ok = false;
                    S.proofEmpty(confl);
                } else
                    analyzeFinal(confl, lit_Undef);
                return l_False;
            }
            // Before learning: the root level is fully propagated, so nothing is lost.
            if ((S.terminate != nullptr && S.terminate(S.terminate_state)) || S.stopRequested()) {
                S.stopped = true;
                backtrackTo(S.root_level);
                return l_Undef;
            }
            learnt_clause.clear();
            analyzeConflict(confl, learnt_clause, backtrack_level);
            backtrackTo(backtrack_level > S.root_level ? backtrack_level : S.root_level);
            addLearnt(learnt_clause);
            decayVarActivity();
            decayClauseActivity();
        } else {
            if (max_conflicts >= 0 && conflict_count >= max_conflicts) {
                S.progress = estimateProgress();
                S.propQ.clear();
                backtrackTo(S.root_level);
                return l_Undef;
            }
            if (S.import != nullptr && S.root_level == 0 && S.stats.conflicts >= next_import) {
                next_import = S.stats.conflicts + params.import_interval;
                if (!importClauses()) return l_False;
            }
            if (S.decisionLevel() == 0) {
                simplifyAtRoot();
                KS_CHECK("solver", S.ok);
            }
            if (max_learnts >= 0 && learnts.size() - S.assignedCount() >= max_learnts)
                reduceLearnts();
            if (S.stopRequested()) {
                S.stopped = true;
                backtrackTo(S.root_level);
                return l_Undef;
            }
            S.stats.decisions++;
            Var next = var_order.select(params.randomRate(Search::Classic));
            if (next == var_Undef) {
                S.model.growTo(S.varCount());
                for (Var x = 0; x < S.varCount(); x++) S.model[x] = S.value(x);
                backtrackTo(S.root_level);
                return l_True;
            }
            mustHold(S.assume(decision(next)));
        }
    }
}

// When import gave clauses, goes back to level 0 and adds them: a unit is bound, the empty
// clause makes the problem unsatisfiable. False when the problem is then unsatisfiable (ok is
// false).
bool ClassicSearch::importClauses() {
    if (!S.pollImports()) return true;
    backtrackTo(0);
    int glue; // the classic search keeps no glue
    for (int pos = 0; S.ok && S.nextImported(pos, import_lits, glue);) {
        Clause* c = nullptr;
        if (!buildLearnt(import_lits, &c)) S.ok = false;
    }
    simplifyAtRoot();
    return S.ok;
}

// Drops every learnt clause of the less active half and those of the other half below the
// limit, except clauses that are the reason of an assignment. The dropped ones are marked
// garbage; compactLearnts takes their watch entries out as it moves the others.
void ClassicSearch::reduceLearnts() {
    if (learnts.size() == 0) return;
    double activity_limit = clause_bump / learnts.size();
    sort(learnts, ClauseActivityLess());
    int i = 0, j = 0;
    for (int h = learnts.size() / 2; i < h; i++) {
        if (learnts[i]->isReason(S))
            learnts[j++] = learnts[i];
        else {
            S.proofDelete(learnts[i]);
            learnts[i]->garbage = true;
        }
    }
    for (; i < learnts.size(); i++) {
        if (!learnts[i]->isReason(S) && learnts[i]->activity() < activity_limit) {
            S.proofDelete(learnts[i]);
            learnts[i]->garbage = true;
        } else
            learnts[j++] = learnts[i];
    }
    learnts.shrink(i - j);
    compactLearnts();
}

double ClassicSearch::estimateProgress() {
    double estimate = 0.0;
    double F = 1.0 / S.varCount();
    for (Var x = 0; x < S.varCount(); x++) {
        if (S.value(x) == l_Undef) continue;
        double result = 1.0, square = F;
        for (unsigned e = unsigned(S.level[x]); e != 0; e >>= 1) {
            if (e & 1) result *= square;
            square *= square;
        }
        estimate += result;
    }
    return estimate / S.varCount();
}

} // namespace kindsat
