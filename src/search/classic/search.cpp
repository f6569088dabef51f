// The top of the engine: solve runs searches with growing conflict and learnt-clause limits
// (restarts); each search propagates, learns from conflicts and decides. At the root it drops
// constraints satisfied for good, and it halves the learnt clauses when they grow too many.
#include <climits>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "search/modern/search.h"
#include "solver/solver.h"

namespace kindsat {

// The first search keeps about a third as many learnt clauses as there are constraints, each
// later one the settings' learnt_growth more (solver.h).
constexpr int constraints_per_learnt = 3;

// The limits grow without bound as doubles; past INT_MAX they are as good as infinite.
static int toLimit(double limit) { return limit >= double(INT_MAX) ? INT_MAX : int(limit); }

bool Solver::solve() {
    Vec<Lit> assumptions;
    return solve(assumptions);
}

bool Solver::solve(Vec<Lit>& assumptions) {
    if (search_kind == SearchKind::Modern) {
        if (modern == nullptr) modern = new ModernSearch(*this);
        return modern->solve(assumptions);
    }
    stopped = false;
    failed_assumptions.clear();
    simplifyAtRoot();
    if (!ok) {
        proofEmpty(nullptr);
        return false;
    }
    const SearchSettings& params = settings;
    double max_conflicts = params.restart_first;
    double max_learnts = double(constraintCount() / constraints_per_learnt);
    TruthValue status = l_Undef;

    // Above the root of assumptions search takes no shared clauses: they are taken here.
    if (assumptions.size() > 0 && import != nullptr && !importClauses()) return false;
    for (int i = 0; i < assumptions.size(); i++) {
        // One that already holds follows from those before it and opens no level: the
        // final analysis takes the first literal of an assumption level for its assumption.
        if (value(assumptions[i]) == l_True) continue;
        Constraint* confl = nullptr;
        if (!assume(assumptions[i]) || (confl = propagate()) != nullptr) {
            analyzeFinal(confl, assumptions[i]);
            propQ.clear();
            backtrackTo(0);
            return false;
        }
    }
    root_level = decisionLevel();

    while (status == l_Undef && !stopped) {
        if (verbosity >= 1) {
            std::printf("%sSolving -- conflicts=%d   learnts=%d   progress=%.4f %%\n", line_prefix,
                        toLimit(max_conflicts), toLimit(max_learnts), progress * 100);
            std::fflush(stdout); // a log file keeps the progress of a run that is killed
        }
        status = search(toLimit(max_conflicts), toLimit(max_learnts), params);
        max_conflicts *= params.restart_growth;
        max_learnts *= params.learnt_growth;
    }
    backtrackTo(0);
    return status == l_True;
}

TruthValue Solver::search(int max_conflicts, int max_learnts, const SearchSettings& params) {
    if (!ok) return l_False;
    KS_CHECK("solver", root_level == decisionLevel());
    stats.starts++;
    int conflict_count = 0;
    var_bump_growth = 1 / params.var_decay;
    clause_bump_growth = 1 / params.clause_decay;
    model.clear();
    Vec<Lit> learnt_clause;
    int backtrack_level;
    next_import = stats.conflicts; // shared clauses are taken at every restart

    for (;;) {
        Constraint* confl = propagate();
        if (confl != nullptr) {
            if (verbosity >= 2) {
                tracePrefix();
                std::printf("**CONFLICT**\n");
            }
            stats.conflicts++;
            conflict_count++;
            if (decisionLevel() == root_level) {
                // Some kinds report a conflict without a failed bind; at level 0 the problem
                // is unsatisfiable for good, whatever is still unpropagated. Above it the
                // assumptions the conflict rests on are read off the trail before it goes.
                if (root_level == 0) {
                    ok = false;
                    proofEmpty(confl);
                } else
                    analyzeFinal(confl, lit_Undef);
                return l_False;
            }
            // Before learning: the root level is fully propagated, so nothing is lost.
            if ((terminate != nullptr && terminate(terminate_state)) || stopRequested()) {
                stopped = true;
                backtrackTo(root_level);
                return l_Undef;
            }
            learnt_clause.clear();
            analyzeConflict(confl, learnt_clause, backtrack_level);
            backtrackTo(backtrack_level > root_level ? backtrack_level : root_level);
            addLearnt(learnt_clause);
            decayVarActivity();
            decayClauseActivity();
        } else {
            if (max_conflicts >= 0 && conflict_count >= max_conflicts) {
                progress = estimateProgress();
                propQ.clear();
                backtrackTo(root_level);
                return l_Undef;
            }
            if (import != nullptr && root_level == 0 && stats.conflicts >= next_import) {
                next_import = stats.conflicts + params.import_interval;
                if (!importClauses()) return l_False;
            }
            if (decisionLevel() == 0) {
                simplifyAtRoot();
                KS_CHECK("solver", ok);
            }
            if (max_learnts >= 0 && learnts.size() - assignedCount() >= max_learnts)
                reduceLearnts();
            if (stopRequested()) {
                stopped = true;
                backtrackTo(root_level);
                return l_Undef;
            }
            stats.decisions++;
            Var next = var_order.select(params.randomRate(SearchKind::Classic));
            if (next == var_Undef) {
                model.growTo(varCount());
                for (Var x = 0; x < varCount(); x++) model[x] = value(x);
                backtrackTo(root_level);
                return l_True;
            }
            mustHold(assume(decision(next)));
        }
    }
}

// The clauses that the root sweep finds satisfied: each is marked dead at once and the watch
// lists it is in are noted; its entries are dropped later in one pass per list, because taking
// clauses out one at a time searches and shifts a list once per clause, quadratic in the length
// of a list that many satisfied clauses share. Only learnt clauses are kept, to be freed after
// that pass: problem clauses live in the arena, so a sweep that satisfies a million of them
// holds no list of them.
struct DeadClauses {
    Vec<int> lists;
    Vec<Clause*> learnt;

    void add(Solver& S, Clause* c) {
        S.list_scratch.growTo(S.watches.size(), 0);
        c->dead = true;
        if (c->isReason(S)) S.reason[var(c->data[0])] = nullptr;
        for (int w = 0; w < 2; w++) {
            int list = index(~c->data[w]);
            if (!S.list_scratch[list]) lists.push(list);
            S.list_scratch[list] = 1;
        }
        // Problem clauses are stored folded, not as the checker has them: only learnt ones
        // are deleted in the proof.
        if (c->learnt()) {
            S.proofDelete(c);
            learnt.push(c);
        }
    }

    // Drops the dead clauses' watch entries, keeping the order of the rest, and frees the
    // learnt ones. A list that this empties or mostly empties gives its block back: on a
    // problem that propagation at the root nearly solves, most lists end empty, and their
    // blocks would otherwise stay as large as before.
    void drop(Solver& S) {
        for (int k = 0; k < lists.size(); k++) {
            Vec<Constraint*>& ws = S.watches[lists[k]];
            S.list_scratch[lists[k]] = 0;
            S.unwatch_work += ws.size();
            int j = 0;
            for (int i = 0; i < ws.size(); i++)
                if (!ws[i]->dead) ws[j++] = ws[i];
            ws.shrink(ws.size() - j);
            if (ws.size() == 0)
                ws.clear(true);
            else
                ws.trimCapacity();
        }
        for (int k = 0; k < learnt.size(); k++) learnt[k]->remove(S, true);
    }
};

// Takes out of list the entries whose simplify says they are satisfied for good, keeping the
// order. A satisfied clause goes into dead; other kinds take themselves out.
template <class C> static void sweepSatisfied(Solver& S, Vec<C*>& list, DeadClauses& dead) {
    int j = 0;
    for (int i = 0; i < list.size(); i++) {
        C* c = list[i];
        // Nearly every entry is a clause: its simplify is called directly (inlined).
        bool satisfied = c->kind() == Kind::Clause ? static_cast<Clause*>(c)->Clause::simplify(S)
                                                   : c->simplify(S);
        if (!satisfied)
            list[j++] = c;
        else if (c->kind() == Kind::Clause)
            dead.add(S, static_cast<Clause*>(c));
        else
            c->remove(S, false);
    }
    list.shrink(list.size() - j);
}

void Solver::simplifyAtRoot() {
    if (!ok) return;
    KS_CHECK("solver", decisionLevel() == 0);
    if (Constraint* confl = propagate()) {
        ok = false;
        proofEmpty(confl);
        return;
    }
    if (assignedCount() == simplify_assigns) return;
    simplify_assigns = assignedCount();
    DeadClauses dead;
    sweepSatisfied(*this, constraints, dead);
    sweepSatisfied(*this, learnts, dead);
    dead.drop(*this);
}

// Drops every learnt clause of the less active half and those of the other half below the
// limit, except clauses that are the reason of an assignment. The dropped ones are marked
// garbage; compactLearnts takes their watch entries out as it moves the others.
void Solver::reduceLearnts() {
    if (learnts.size() == 0) return;
    double activity_limit = clause_bump / learnts.size();
    sort(learnts, ClauseActivityLess());
    int i = 0, j = 0;
    for (int h = learnts.size() / 2; i < h; i++) {
        if (learnts[i]->isReason(*this))
            learnts[j++] = learnts[i];
        else {
            proofDelete(learnts[i]);
            learnts[i]->garbage = true;
        }
    }
    for (; i < learnts.size(); i++) {
        if (!learnts[i]->isReason(*this) && learnts[i]->activity() < activity_limit) {
            proofDelete(learnts[i]);
            learnts[i]->garbage = true;
        } else
            learnts[j++] = learnts[i];
    }
    learnts.shrink(i - j);
    compactLearnts();
}

double Solver::estimateProgress() {
    double estimate = 0.0;
    double F = 1.0 / varCount();
    for (Var x = 0; x < varCount(); x++) {
        if (value(x) == l_Undef) continue;
        double result = 1.0, square = F;
        for (unsigned e = unsigned(level[x]); e != 0; e >>= 1) {
            if (e & 1) result *= square;
            square *= square;
        }
        estimate += result;
    }
    return estimate / varCount();
}

} // namespace kindsat
