// The state of one solving run: constraints and learnt clauses, the assignment with its trail
// and levels, the watch and undo lists through which constraints are woken, the activity
// heuristics, the variable order, the statistics and the model. Fields are public: the reader
// and the constraint kinds use them directly.
#pragma once

#include <cstdint>

#include "constraints/constraint.h"
#include "global/lit.h"
#include "global/vec.h"
#include "kindsat/counters.h"
#include "varorder/varorder.h"

namespace kindsat {

class Clause;

// The counters of the report, one member each (kindsat/counters.h).
struct SearchStats {
#define KINDSAT_SEARCH_STAT(member, ...) int64_t member = 0;
    KINDSAT_COUNTERS(KINDSAT_SEARCH_STAT)
#undef KINDSAT_SEARCH_STAT
};

struct SearchSettings {
    double var_decay;
    double clause_decay;
    double random_choice_rate;
};

// First-in first-out list of literals; dequeued elements stay until clear.
class Queue {
  public:
    Vec<Lit> items;
    int head = 0;

    void insert(Lit x) { items.push(x); }
    Lit dequeue() { return items[head++]; }
    void clear() {
        items.clear(false);
        head = 0;
    }
    int size() const { return items.size() - head; }
};

class Solver {
  public:
    bool ok = true;
    Vec<Constraint*> constraints;
    Vec<Clause*> learnts;
    double clause_bump = 1.0;
    double clause_bump_growth = 1.0;
    Vec<double> activity;
    double var_bump = 1.0;
    double var_bump_growth = 1.0;
    VarOrder var_order;
    Vec<Vec<Constraint*>> watches;
    Vec<Vec<Constraint*>> undo_lists;
    Queue propQ;
    Vec<signed char> assigns;
    Vec<Lit> trail;
    Vec<int> level_marks;
    Vec<Constraint*> reason;
    Vec<int> level;
    int root_level;
    int simplify_assigns = -1;
    Vec<char> seen;
    SearchStats stats;
    double progress = 0.0;
    Vec<TruthValue> model;
    int verbosity = 0;
    // Set by a kind's create, with a false result, when its line is malformed rather than
    // unsatisfiable; the reader turns it into a parse error.
    const char* malformed = nullptr;
    // Asked after every conflict above the root whether to stop; when it answers true the
    // search returns to the root level, solve returns false and stopped is set. Unset, the
    // search is unaffected.
    bool (*terminate)(void* state) = nullptr;
    void* terminate_state = nullptr;
    bool stopped = false;
    // Told about every learnt clause before it is recorded; unset by default.
    void (*learn)(void* state, const Vec<Lit>& clause) = nullptr;
    void* learn_state = nullptr;
    // After solve has found no model under its assumptions: the assumptions the proof used
    // (empty when the problem has no model whatever is assumed).
    Vec<Lit> failed_assumptions;

    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    Var addVar(bool decision_var);
    int varCount() const { return assigns.size(); }
    int assignedCount() const { return trail.size(); }
    int constraintCount() const { return constraints.size(); }
    int decisionLevel() const { return level_marks.size(); }
    TruthValue value(Var x) const { return TruthValue::fromInt(assigns[x]); }
    TruthValue value(Lit p) const {
        int v = assigns[var(p)];
        return TruthValue::fromInt(sign(p) ? -v : v);
    }
    bool isOk() const { return ok; }

    // trail.cpp
    // Inline (below): every kind's propagate binds.
    bool bind(Lit p, Constraint* from = nullptr);
    bool assume(Lit p);
    Constraint* propagate();
    void unbindLast();
    void cancel();
    void backtrackTo(int level);

    // analyze.cpp
    void analyzeConflict(Constraint* confl, Vec<Lit>& learnt_lits, int& backtrack_level);
    void analyzeFinal(Constraint* confl, Lit p);
    void addLearnt(Vec<Lit>& clause);
    void bumpVarActivity(Lit p);
    void decayVarActivity();
    void rescaleVarActivities();
    void bumpClauseActivity(Clause* c);
    void decayClauseActivity();
    void rescaleClauseActivities();

    // search.cpp
    bool solve();
    bool solve(Vec<Lit>& assumptions);
    TruthValue search(int max_conflicts, int max_learnts, const SearchSettings& params);
    void simplifyAtRoot();
    void reduceLearnts();
    double estimateProgress();

  private:
    Vec<Lit> reason_lits; // scratch of analyzeConflict, storage reused
    void traceBind(Lit p);
};

inline bool Solver::bind(Lit p, Constraint* from) {
    TruthValue v = value(p);
    if (v != l_Undef) {
        if (v == l_False) {
            if (decisionLevel() == 0) ok = false;
            return false;
        }
        return true;
    }
    if (verbosity >= 2) traceBind(p);
    Var x = var(p);
    assigns[x] = sign(p) ? -1 : 1;
    level[x] = decisionLevel();
    reason[x] = from;
    trail.push(p);
    propQ.insert(p);
    return true;
}

// Stops the program with the text "expr" when expr is false; the argument is always evaluated.
inline void mustHold(bool expr) { KS_CHECK("solver", expr); }

} // namespace kindsat
