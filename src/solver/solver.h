// The state of one solving run: constraints and learnt clauses, the assignment with its trail
// and levels, the watch and undo lists through which constraints are woken, the activity
// heuristics, the variable order, the statistics and the model. Fields are public: the reader
// and the constraint kinds use them directly.
#pragma once

#include <atomic>
#include <cstdint>

#include "constraints/constraint.h"
#include "global/arena.h"
#include "global/lit.h"
#include "global/vec.h"
#include "kindsat/counters.h"
#include "proof/proof.h"
#include "search/classic/varorder.h"
#include "solver/search_kind.h"

namespace kindsat {

class Clause;
class ModernSearch;

// The counters of the report, one member each (kindsat/counters.h).
struct Counters {
#define KINDSAT_COUNTER_MEMBER(member, ...) int64_t member = 0;
    KINDSAT_COUNTERS(KINDSAT_COUNTER_MEMBER)
#undef KINDSAT_COUNTER_MEMBER
};

// The defaults are the program's searches; settings.cpp names them for setOption, and says
// which search each steers.
struct SearchSettings {
    // The activity decays of variables and of clauses.
    double var_decay = 0.95;
    double clause_decay = 0.999;
    // The share of random decisions; below 0 the search's own: 0.02 in the classic search, none
    // in the modern one.
    double random_choice_rate = -1;
    double restart_first = 100.0; // conflict limit of the first search
    double restart_growth = 1.5;  // factor of the conflict limit from one search to the next
    double learnt_growth = 1.1;   // factor of the learnt-clause limit
    // The value a decision tries for a variable without a phase: 1 true, 0 false; below 0 the
    // search's own, false in the classic search and true in the modern one.
    int decide_value = -1;
    int import_interval = 1000; // conflicts between two polls for shared clauses
    int mode_length = 1000;     // conflicts of the modern search's first mode; each next is twice
    bool start_stable = false;  // whether the modern search starts in its stable mode
    // Whether the modern search eliminates variables before its first solve (the program's
    // default; the library's is off, since elimination drops shared clauses and phases of the
    // variables it removes).
    bool eliminate = false;
    // Conflicts of a modern solve after which its short atmost lines become sequential
    // counters; never in the library (their auxiliary variables take numbers that later
    // clauses may name), the program's default is default_encode_atmosts_after.
    int64_t encode_atmosts_after = INT64_MAX;
    // Conflicts before the modern search's first rephase; the n-th interval is n times as long.
    int rephase_interval = 1000;
    // Whether the modern search's first solve tries to refute the problem by counting: clauses
    // that need more true literals than the atmost lines over them allow.
    bool counting = true;

    double randomRate(SearchKind kind) const {
        if (random_choice_rate >= 0) return random_choice_rate;
        return kind == SearchKind::Classic ? 0.02 : 0.0;
    }
    bool decideTrue(SearchKind kind) const {
        return decide_value >= 0 ? decide_value == 1 : kind == SearchKind::Modern;
    }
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
    // False once the problem is known to have no model at all (a conflict at level 0).
    bool ok = true;
    // The problem's constraints of every kind, and the learnt clauses; the solver owns both.
    Vec<Constraint*> constraints;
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
    // Per literal code: the constraints to wake when the literal becomes true.
    Vec<Vec<Constraint*>> watches;
    // Per variable: the constraints to tell, latest first, when it is unassigned.
    Vec<Vec<Constraint*>> undo_lists;
    // The literals made true and not yet propagated.
    Queue propQ;
    // Per variable: 1 true, -1 false, 0 unassigned.
    Vec<signed char> assigns;
    // The same per literal code, both polarities: the hot paths read a literal's value with
    // one load, without the sign arithmetic.
    Vec<signed char> values;
    // The true literals in the order they were made true; level_marks holds, per decision
    // level, the trail's size when the level was opened.
    Vec<Lit> trail;
    Vec<int> level_marks;
    // Per variable: the constraint that forced it (null for a decision, an assumption or an
    // unassigned variable) and its decision level (-1 when unassigned).
    Vec<Reason*> reason;
    Vec<int> level;
    Vec<int> trail_pos; // per variable: its index in trail while assigned
    // The level the search returns to: the assumptions' last level, 0 without assumptions.
    int root_level;
    // The trail's size at the last sweep of satisfied constraints at level 0; -1 before the
    // first, so that the first always sweeps. A sweep with no new level-0 assignment is skipped.
    int simplify_assigns = -1;
    // Per watch list, zero between uses: the root sweep, watchClauses, the modern search's
    // subsumption of learnt clauses.
    Vec<int> list_scratch;
    // Watch entries passed over while clauses are taken out of their watch lists: a measure
    // of that work, which the tests keep linear in the size of the problem.
    int64_t unwatch_work = 0;
    // Columns that the modern search's xor rows passed over while looking for an unassigned
    // one: the work of their propagation, which the tests keep linear in a long xor line.
    int64_t row_scan_work = 0;
    // Scratch marks per variable for the analyses; all 0 between calls.
    Vec<char> seen;
    Counters stats;
    // The share of the search space done, as estimated at the last restart (0 to 1).
    double progress = 0.0;
    // After a satisfiable solve: each variable's value; empty otherwise.
    Vec<TruthValue> model;
    // 0 quiet, 1 a progress line per restart, 2 also a trace line per step.
    int verbosity = 0;
    // Set by a kind's create, with a false result, when its line is malformed rather than
    // unsatisfiable; the reader turns it into a parse error.
    const char* malformed = nullptr;
    // Set, with a false result of a kind's create, when a line names a variable whose tables
    // would not fit in memory (see max_vars); nothing has changed.
    bool beyond_memory = false;
    // Asked after every conflict above the root whether to stop; when it answers true the
    // search returns to the root level, solve returns false and stopped is set. Unset, the
    // search is unaffected.
    bool (*terminate)(void* state) = nullptr;
    void* terminate_state = nullptr;
    bool stopped = false;
    // Stops from outside the search: a flag that a signal handler or a timer may raise, and a
    // limit on the conflicts counted in stats. Both are checked after every conflict above the
    // root and before every decision, with the same effect as terminate. Unset, and below the
    // limit, the search is unaffected.
    const std::atomic<bool>* stop_request = nullptr;
    int64_t conflict_limit = INT64_MAX;
    // Written before every progress and trace line ("c " for the competition format).
    const char* line_prefix = "";
    // Told about every learnt clause, with its glue, before it is recorded; unset by default.
    void (*learn)(void* state, const Vec<Lit>& clause, int glue) = nullptr;
    void* learn_state = nullptr;
    // Asked for clauses that other solvers learnt (sharing.cpp): appends the glue of one (0 when
    // unknown) and its numbers and answers true, or answers false when there is none now. Unset
    // by default.
    bool (*import)(void* state, Vec<int>& numbers) = nullptr;
    void* import_state = nullptr;
    SearchSettings settings;
    // Per variable, the value a decision tries: 1 true, -1 false, 0 (or past the end) the
    // settings' default.
    Vec<signed char> phase;
    // After solve has found no model under its assumptions: the assumptions the proof used
    // (empty when the problem has no model whatever is assumed).
    Vec<Lit> failed_assumptions;
    // The most variables whose tables fit in the memory the process may have. A file may name
    // a variable it never uses; the tables for all variables below it could outgrow the
    // memory, and under overcommit the kernel kills the process instead of failing a request.
    int64_t max_vars;
    Arena clause_arena; // the problem clauses' storage
    // The classic search's learnt clauses, laid out anew in watch order at every reduction.
    Arena learnt_arena;
    Vec<Lit> line_lits; // scratch of Clause::create: the literals of the line at hand
    // Set while the reader reads clause lines: their clauses are built unwatched, and
    // watchClauses then watches them all in one pass.
    bool defer_watches = false;
    // Chosen before a solve; the modern search keeps its state from one solve to the next.
    SearchKind search_kind = SearchKind::Classic;
    ModernSearch* modern = nullptr;
    // Where the DRAT proof goes; null: no proof (proof_log.cpp).
    ProofWriter* proof = nullptr;
    // Whether the modern search eliminates over the xor lines (search/modern/gauss); off, each line
    // is a row of its own, watched on two variables. A proof turns it off too: the reasons of
    // combined rows do not follow from the translation by unit propagation.
    bool gauss_elimination = true;
    // Whether the modern search also eliminates over the xors that problem clauses encode
    // (search/modern/gauss/recover.h); the clauses stay.
    bool xor_recovery = true;

    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    Var addVar(bool decision_var);
    bool varsFit(int64_t count) const { return count <= max_vars; }
    void watchClauses(int first);
    int varCount() const { return assigns.size(); }
    int assignedCount() const { return trail.size(); }
    int constraintCount() const { return constraints.size(); }
    int decisionLevel() const { return level_marks.size(); }
    TruthValue value(Var x) const { return TruthValue::fromInt(assigns[x]); }
    TruthValue value(Lit p) const { return TruthValue::fromInt(values[index(p)]); }
    bool isOk() const { return ok; }
    int trailPosition(Var x) const { return trail_pos[x]; }

    // trail.cpp
    // Inline (below): every kind's propagate binds.
    bool bind(Lit p, Reason* from = nullptr);
    bool assume(Lit p);
    Constraint* propagate();
    void unbindLast();
    void cancel();
    void backtrackTo(int level);

    // analyze.cpp
    void analyzeConflict(Reason* confl, Vec<Lit>& learnt_lits, int& backtrack_level);
    void analyzeFinal(Reason* confl, Lit p);
    void addLearnt(Vec<Lit>& clause);
    void bumpVarActivity(Lit p);
    void decayVarActivity();
    void rescaleVarActivities();
    void bumpClauseActivity(Clause* c);
    void decayClauseActivity();
    void rescaleClauseActivities();

    // sharing.cpp
    int glue(const Vec<Lit>& learnt);
    bool importClauses();
    // Polls import until it has no more clauses; false when it gave none.
    bool pollImports();
    // The next polled clause from position pos on, at level 0: its literals without those false
    // there, sorted, each once, and the glue it came with (0 when unknown). Clauses true there,
    // holding a literal and its negation or naming a variable that no constraint names are
    // passed over. False after the last.
    bool nextImported(int& pos, Vec<Lit>& lits, int& glue);
    // The decision literal of an unassigned variable: its phase, else the default value.
    Lit decision(Var next) const {
        int p = next < phase.size() ? phase[next] : 0;
        return Lit(next, p != 0 ? p < 0 : !settings.decideTrue(SearchKind::Classic));
    }

    // search.cpp
    bool solve();
    bool solve(Vec<Lit>& assumptions);
    TruthValue search(int max_conflicts, int max_learnts, const SearchSettings& params);
    void simplifyAtRoot();
    void reduceLearnts();
    // compact_learnts.cpp
    void compactLearnts();
    // compact_problem_clauses.cpp: at level 0, after elimination; drops the garbage clauses
    // among them, with their watch entries.
    void compactProblemClauses();
    double estimateProgress();

    // proof_log.cpp: the lines of the proof, each a no-op without one.
    void proofUnits();
    void proofReason(Lit p, const Lit* reason, int n);
    // A clause the search adds (learnt, shortened, resolved); then the kind reasons written
    // for it are deleted.
    void proofAdd(const Vec<Lit>& clause);
    void proofDelete(const Clause* c);
    void proofEmpty(Reason* confl);

    // Starts a trace line: line_prefix, then the decision level, left-aligned in a field that
    // grows with it.
    void tracePrefix() const;

    // Whether the conflict limit is reached or a stop was requested from outside.
    bool stopRequested() const {
        return stats.conflicts >= conflict_limit ||
               (stop_request != nullptr && stop_request->load(std::memory_order_relaxed));
    }

  private:
    Vec<Lit> reason_lits;     // scratch of analyzeConflict, storage reused
    Vec<int64_t> level_stamp; // scratch of glue: per level, the last count that met it
    int64_t glue_count = 0;
    Vec<int> import_numbers; // scratch of importClauses: the polled clauses, each ended by 0
    Vec<Lit> import_lits;
    int64_t next_import = 0;    // the conflict count at which search polls for shared clauses
    int proof_units = 0;        // trail entries at level 0 that proofUnits has looked at
    Vec<Lit> proof_reasons;     // the reason lemmas of this analysis, each ended by lit_Undef
    Vec<Lit> proof_lits;        // scratch of the proof lines
    bool proof_refuted = false; // the empty clause is written
    // A trace line of one literal, such as "1     bind(~x0)".
    void traceLit(const char* word, Lit p) const;
};

inline bool Solver::bind(Lit p, Reason* from) {
    TruthValue v = value(p);
    if (v != l_Undef) {
        if (v == l_False) {
            if (decisionLevel() == 0) ok = false;
            return false;
        }
        return true;
    }
    if (verbosity >= 2) traceLit("bind", p);
    Var x = var(p);
    assigns[x] = static_cast<signed char>(1 - 2 * int(sign(p))); // no branch on the sign
    values[index(p)] = 1;
    values[index(p) ^ 1] = -1;
    level[x] = decisionLevel();
    reason[x] = from;
    trail_pos[x] = trail.size();
    trail.push(p);
    propQ.insert(p);
    return true;
}

// Stops the program with the text "expr" when expr is false; the argument is always evaluated.
inline void mustHold(bool expr) { KS_CHECK("solver", expr); }

} // namespace kindsat
