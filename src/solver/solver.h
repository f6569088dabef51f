// The kernel: the state that every search shares. The constraints, the assignment with its
// trail, levels and reasons, the watch and undo lists through which constraints are woken,
// propagation, the statistics and the model, the callbacks, the settings, the sharing of
// clauses and the proof logging. It owns the running search (searcher.h) and knows neither
// search. Fields are public: the reader and the constraint kinds use them directly.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "constraints/constraint.h"
#include "global/arena.h"
#include "global/lit.h"
#include "global/sort.h"
#include "global/vec.h"
#include "kindsat/counters.h"
#include "options/options.h"
#include "solver/searcher.h"

namespace kindsat {

class Clause;
class ProofWriter;

// The counters of the report, one member each (kindsat/counters.h).
struct Counters {
#define KINDSAT_COUNTER_MEMBER(member, ...) int64_t member = 0;
    KINDSAT_COUNTERS(KINDSAT_COUNTER_MEMBER)
#undef KINDSAT_COUNTER_MEMBER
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
    // The problem's constraints of every kind; the solver owns them. Learnt clauses belong to
    // the search.
    Vec<Constraint*> constraints;
    // The auxiliary variables that kindsat-cnf's translation gives the xor and matrix lines
    // made so far (a variable per row of a matrix, a chain variable per xor literal past the
    // first), after the problem's: a pseudo-Boolean proof names an xor line's chain by them.
    int64_t translation_vars = 0;
    // The problem lines made so far, by the reader or the library: a pseudo-Boolean proof names
    // line i's constraint i, so a kind made from the line at hand is line lines + 1.
    int64_t lines = 0;
    // Per literal code: the constraints to wake when the literal becomes true.
    Vec<Vec<Constraint*>> watches;
    // Per variable: the constraints to tell, latest first, when it is unassigned.
    Vec<Vec<Reason*>> undo_lists;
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
    // When the solver was made: the wall time of the progress lines and the statistics counts
    // from it, which in the program is the start of the run.
    std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
    double wallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - created).count();
    }
    // Written before every progress and trace line ("c " for the competition format).
    const char* line_prefix = "";
    // Told every status line of the modern search (those of -v 1, without line_prefix and
    // newline), the header before the first one after it is set; unset by default.
    void (*status)(void* state, const char* line) = nullptr;
    void* status_state = nullptr;
    bool status_header_due = true;
    // Told about every learnt clause, with its glue, before it is recorded; unset by default.
    void (*learn)(void* state, const Vec<Lit>& clause, int glue) = nullptr;
    void* learn_state = nullptr;
    // Asked for clauses that other solvers learnt (sharing.cpp): appends the glue of one (0 when
    // unknown) and its numbers and answers true, or answers false when there is none now. Unset
    // by default.
    bool (*import)(void* state, Vec<int>& numbers) = nullptr;
    void* import_state = nullptr;
    Settings settings;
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
    Vec<Lit> line_lits; // scratch of Clause::create: the literals of the line at hand
    // Set while the reader reads clause lines: their clauses are built unwatched, and
    // watchClauses then watches them all in one pass.
    bool defer_watches = false;
    // The search that solve runs, installed from outside (search/install.h), and its kind; a
    // search keeps its state from one solve to the next.
    Searcher* search = nullptr;
    Search search_kind = Search::Classic;
    // Where the DRAT proof goes; null: no proof (proof_log.cpp). A proof turns the settings
    // gauss and xor-recovery off: the reasons of combined rows do not follow from the
    // translation by unit propagation.
    ProofWriter* proof = nullptr;

    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    Var addVar();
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

    // final_analysis.cpp
    // Collects in failed_assumptions the assumptions that a conflict at the assumption levels
    // (confl), or the assumption p that cannot be made because ~p is true (confl null), rests
    // on, and ends at level 0; seen is the caller's scratch of marks per variable, all 0
    // before and after. The learnt clauses whose reasons it read are appended to used.
    void analyzeFinal(Reason* confl, Lit p, Vec<char>& seen, Vec<Clause*>& used);

    // sharing.cpp
    // Polls import until it has no more clauses; false when it gave none.
    bool pollImports();
    // The next polled clause from position pos on, at level 0: its literals without those false
    // there, sorted, each once, and the glue it came with (0 when unknown). Clauses true there,
    // holding a literal and its negation or naming a variable that no constraint names are
    // passed over. False after the last.
    bool nextImported(int& pos, Vec<Lit>& lits, int& glue);
    // The installed search's solve: true with model set, false when unsatisfiable under the
    // assumptions (failed_assumptions) or stopped (stopped).
    bool solve();
    bool solve(Vec<Lit>& assumptions);

    // root_sweep.cpp: at level 0, propagates and, when new literals are fixed there, drops the
    // constraints (and the search's learnt clauses, when given) that they satisfy for good.
    void simplifyAtRoot(Vec<Clause*>* learnts = nullptr);
    // compact_problem_clauses.cpp: at level 0, after elimination; drops the garbage clauses
    // among them, with their watch entries.
    void compactProblemClauses();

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
    Vec<Lit> final_lits;        // scratch of analyzeFinal
    Vec<int> import_numbers;    // the polled clauses, each ended by 0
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
