// The classic search: searches with geometrically growing conflict and learnt-clause limits
// (restarts), conflict analysis at the first unique implication point on a trail it undoes as
// it walks, activities for the decision order and for the reduction of learnt clauses, and
// learnt clauses in an arena of their own, laid out in watch order at every reduction. Its
// runs are exact: the same problem always gives the same counters, model and trace.
#pragma once

#include <cstdint>

#include "global/arena.h"
#include "global/lit.h"
#include "global/vec.h"
#include "search/classic/varorder.h"
#include "solver/searcher.h"
#include "solver/solver.h"

namespace kindsat {

class ClassicSearch final : public Searcher {
  public:
    explicit ClassicSearch(Solver& S);
    ~ClassicSearch() override;
    ClassicSearch(const ClassicSearch&) = delete;
    ClassicSearch& operator=(const ClassicSearch&) = delete;

    bool solve(Vec<Lit>& assumptions) override;
    void addVar(Var x) override;
    void handOver() override;

    // search.cpp
    TruthValue search(int max_conflicts, int max_learnts, const Settings& params);
    void reduceLearnts();
    double estimateProgress();
    // compact_learnts.cpp
    void compactLearnts();

    // analyze.cpp
    void analyzeConflict(Reason* confl, Vec<Lit>& learnt_lits, int& backtrack_level);
    void analyzeFinal(Reason* confl, Lit p);
    void addLearnt(Vec<Lit>& clause);
    // A learnt clause, recorded and watched, its activity and its variables' bumped; null for
    // a unit, which is bound. False: the clause is empty at level 0.
    bool buildLearnt(Vec<Lit>& clause, Clause** out);
    void bumpVarActivity(Lit p);
    void decayVarActivity();
    void rescaleVarActivities();
    void bumpClauseActivity(Clause* c);
    void decayClauseActivity();
    void rescaleClauseActivities();
    // The number of decision levels among the literals of a clause just learnt, the asserting
    // literal's (the conflict level) included, level 0 not: 1 for a unit.
    int glue(const Vec<Lit>& learnt);
    // When import gave clauses, goes back to level 0 and adds them as learnt clauses. False
    // when the problem is then unsatisfiable.
    bool importClauses();

    // The decision literal of an unassigned variable: its phase, else the default value.
    Lit decision(Var next) const {
        int p = next < S.phase.size() ? S.phase[next] : 0;
        return Lit(next, p != 0 ? p < 0 : !S.settings.decideTrue(Search::Classic));
    }

    Solver& S;
    Vec<Clause*> learnts;
    // What a learnt clause's activity grows by when it takes part in a conflict; after every
    // conflict it is multiplied by clause_bump_growth (> 1), so recent conflicts weigh more.
    double clause_bump = 1.0;
    double clause_bump_growth = 1.0;
    // Per variable: its activity for the decision order; var_bump and var_bump_growth as for
    // clauses. A negative var_bump_growth switches variable bumping and decay off.
    Vec<double> activity;
    double var_bump = 1.0;
    double var_bump_growth = 1.0;
    VarOrder var_order;
    // The learnt clauses' storage, laid out anew in watch order at every reduction.
    Arena learnt_arena;
    Vec<char> seen; // scratch marks per variable for the analyses; all 0 between calls

  private:
    double seeded_with; // the seed setting that var_order's generator last started from
    Vec<Lit> reason_lits;
    Vec<Clause*> used_learnts; // scratch of analyzeFinal
    Vec<int64_t> level_stamp;  // scratch of glue: per level, the last count that met it
    int64_t glue_count = 0;
    Vec<Lit> import_lits;
    int64_t next_import = 0; // the conflict count at which search polls for shared clauses

    void simplifyAtRoot() { S.simplifyAtRoot(&learnts); }
    // Backtracks, with the order's scan moved back to the first variable unassigned.
    void backtrackTo(int level);
};

} // namespace kindsat
