// The modern search, chosen by Search::Modern: conflict analysis on the intact trail with
// recursive minimisation and the glue (LBD) of every learnt clause, a heap order with phase
// saving, glue-driven restarts in a focused mode alternating with Luby restarts and target
// phases in a stable mode, and learnt clauses kept in three tiers by glue. It shares the
// Solver's assignment, trail and propagation, so every kind is woken as in the classic search.
#pragma once

#include <cstdint>
#include <vector>

#include "constraints/linear.h"
#include "global/arena.h"
#include "global/lit.h"
#include "global/vec.h"
#include "search/modern/atmost_recovery.h"
#include "search/modern/gauss/gauss.h"
#include "search/modern/heap_order.h"
#include "search/modern/progress.h"
#include "search/modern/queue_order.h"
#include "search/modern/restart.h"
#include "solver/searcher.h"
#include "solver/solver.h"

namespace kindsat {

// A clause watch of the modern search: the clause and a literal of it (the blocker) that,
// when true, spares the visit; a binary clause's blocker is its other literal, so its visit
// never reads the clause. Whether the clause is binary rides in the lowest bit of its address
// (clauses are 8-byte aligned), and the entry is packed to 12 bytes: a million clauses' watches
// take 24 MB instead of 32.
#pragma pack(push, 4)
struct Watch {
    uintptr_t tagged;
    Lit blocker;

    Watch(Clause* c, Lit other, bool binary)
        : tagged(reinterpret_cast<uintptr_t>(c) | uintptr_t(binary)), blocker(other) {}
    Clause* clause() const { return reinterpret_cast<Clause*>(tagged & ~uintptr_t(1)); }
    bool binary() const { return tagged & 1; }
};
#pragma pack(pop)
static_assert(sizeof(Watch) == 12);

// The schedule of a technique that runs at the root in rounds, in watch visits (the inspects
// counter): a round may spend one visit in share of the search's since the last round (the
// first round a budget of its own), and the next is due after share times the round's work, or
// twice as late as the last after a round that found nothing.
struct RootRounds {
    int64_t share;
    int64_t at = 0;
    int64_t last_end = 0;
    bool started = false;
    int64_t backoff = 1;

    explicit RootRounds(int64_t share) : share(share) {}
    bool due(int64_t inspects) const { return inspects >= at; }
    int64_t budget(int64_t inspects, int64_t first) {
        int64_t b = started ? (inspects - last_end) / share : first;
        started = true;
        return b;
    }
    // After a round of work visits (at least least) that found something or not; inspects
    // gets the work. The next round is due later even after a round of no work (a problem
    // without variables), so that the search goes on.
    void done(int64_t& inspects, int64_t work, int64_t least, bool found) {
        inspects += work;
        last_end = inspects;
        backoff = found ? 1 : 2 * backoff;
        at = inspects + share * backoff * ((work > least ? work : least) + 1);
    }
};

class AtMost;
class Xor;

// A learnt linear constraint's watch: the term that the watched literal's truth makes false.
struct LinearWatch {
    Linear* c;
    int term;
};

class ModernSearch final : public Searcher {
  public:
    explicit ModernSearch(Solver& S);
    ~ModernSearch() override;
    ModernSearch(const ModernSearch&) = delete;
    ModernSearch& operator=(const ModernSearch&) = delete;

    void addVar(Var x) override;
    // As Solver::solve: true with S.model set, false when unsatisfiable under the assumptions
    // (S.failed_assumptions) or stopped (S.stopped).
    bool solve(Vec<Lit>& assumptions) override;
    // Gives back the eliminated variables of lits (restore).
    void aboutToName(const Vec<Lit>& lits) override { restore(lits); }
    // Gives back every eliminated variable, and takes its learnt clauses out of the lists.
    void handOver() override;

    // analyze.cpp
    // Learns from confl at the current level: learnt gets the asserting literal first and a
    // literal of the backjump level second; returns the glue.
    int analyze(Reason* confl, Vec<Lit>& learnt);
    // The true literals (assigned before t) that forced the true literal t; a learnt clause
    // resolved on counts as used.
    void reasonOf(Lit t, Vec<Lit>& out, bool resolved);

    // propagate.cpp
    // During a solve the clauses are watched here and the Solver's lists hold the other kinds
    // only; between solves every watch is back in the Solver's lists, as the classic search
    // and the constraints' create and remove expect.
    // takeClauseWatches also builds the xor rows; false when they have no solution.
    bool takeClauseWatches();
    void returnClauseWatches();
    // Before another search takes over: the xor lines see what was fixed while the rows ran.
    void wakeXorLines();
    void watch(Clause* c);
    Reason* propagate();
    // At the end of the reduced rows' trial: keeps them, or goes back to a row per line.
    bool xorTrialDue() const;
    bool endXorTrial();

    // reduce.cpp
    // Records a learnt clause (the learn callback is told of it); null for a unit, which the
    // caller binds.
    Clause* newLearnt(Vec<Lit>& lits, int glue);
    // newLearnt without the callback, for a clause of at least two literals.
    Clause* storeLearnt(Vec<Lit>& lits, int glue);
    // newLearnt, then binds the asserting literal.
    void learn(Vec<Lit>& lits, int glue);
    void freeMarkedLearnts();
    // With the clause watches taken by the search: frees the marked problem clauses, which
    // collectGarbage took out of the watch lists.
    void freeMarkedProblemClauses();
    void compactLearnts();
    bool reduceDue() const;
    // Drops the least useful learnt clauses, and schedules the next reduction, vivification and
    // elimination.
    void reduce();
    // At level 0: drops the clauses, problem or learnt, that a true literal satisfies.
    void dropSatisfied();
    void bumpClause(Clause* c);

    // import.cpp
    // At level 0: takes the clauses that S.import gives. False when the problem is then
    // unsatisfiable (S.ok is false).
    bool importClauses();

    // eliminate.cpp
    // Before the first solve, at level 0: eliminates variables, none of those in frozen.
    // With subsume_all every problem clause subsumes and strengthens others first; otherwise
    // only the clauses the elimination adds do (the problem's own passed over the first time).
    void eliminate(const Vec<Lit>& frozen, bool subsume_all);
    // At level 0 between solves: gives the eliminated variables of lits back to the problem
    // (all of them, for restoreAll), before a clause, a kind line, an assumption or the
    // classic search names them.
    void restore(const Vec<Lit>& lits);
    void restoreAll();
    // During the search at level 0: eliminate once more on the problem's clauses; the learnt
    // clauses that name an eliminated variable go. False when the problem is unsatisfiable.
    bool eliminationDue() const;
    bool eliminateAgain(const Vec<Lit>& frozen);
    void extendModel();

    // equivalences.cpp
    // Substitutes equivalent literals: at the first solve before elimination (with every watch
    // in the Solver's lists), and during the search at level 0 on a budget of propagations.
    // Variables in frozen stay. False when the problem is unsatisfiable (S.ok is false).
    bool substituteAtStart(const Vec<Lit>& frozen);
    bool equivalencesAtStart(const Vec<Lit>& frozen);
    // Whether substitution may run during the search: on, and only clauses in the problem.
    bool substitutable() const;
    bool substitutionDue() const;
    bool substitute(const Vec<Lit>& frozen);
    int64_t findSubstitutions(const Vec<Lit>& frozen);
    int64_t findEquivalences(const Vec<char>& keep);
    int64_t substituteProblem();
    void substituteLearnts();
    bool substituted(const Clause* c, Vec<Lit>& out);
    bool settledBySubstitution(const Vec<Lit>& lits);
    void scheduleSubstitution(int64_t work);
    // congruence.cpp
    // Adds the equivalences of the outputs of congruent gates as binary clauses, with every
    // watch in the Solver's lists; gives their number.
    int mergeCongruentGates();

    // probe.cpp
    // At level 0 during a solve: failed literals, hyper-binary resolvents and equivalences from
    // probing the roots of the binary implication graph of the clauses, on a budget of watch
    // visits; then substitution, when it may run. False when the problem is unsatisfiable.
    bool probeDue() const;
    bool probe(const Vec<Lit>& frozen);
    bool probeRoot(Lit r);
    Lit startProbe(Lit p);
    void endProbe();
    Clause* propagateProbe();
    void bindInProbe(Lit u, Reason* c, Lit parent);
    void forceByLongClause(Clause* c, Lit u);
    Lit dominator(Lit a, Lit b) const;
    Lit dominatorOf(const Clause* c, Lit skip, int& count) const;
    void storeResolvents();
    bool fixByProbing(Lit p);
    void addProbeBinary(Lit a, Lit b);

    // sweep.cpp
    // At level 0 during a solve: units and equivalences that the clauses around each variable
    // imply, on a budget of ticks; then substitution, when it may run. False when the problem is
    // unsatisfiable. Before elimination, sweepAtStart runs a round on the start's budget
    // (sweepStartBudget), of which left keeps what is not spent.
    bool sweepDue() const;
    bool sweep(const Vec<Lit>& frozen);
    int64_t sweepStartBudget() const;
    int64_t sweepAtStart(int64_t& left);
    int64_t sweepRound(int64_t budget);
    void sweepEnvironment(Var x, const Vec<int>& first, const Vec<int>& occurs, Vec<Var>& vars,
                          Vec<int>& clauses);
    bool sweepVariable(const Vec<Var>& vars, const Vec<int>& clauses, int64_t budget);
    bool sweptUnit(Lit p);
    void sweptEquivalence(Lit p, Lit q);

    // cardinality.cpp
    // At level 0 during a solve of a problem without xors (lines or recovered): replaces
    // the atmost lines that pay as sequential counters by their clauses, and eliminates variables
    // when only clauses are left. False when the problem is then unsatisfiable (S.ok is false).
    bool encodingDue() const;
    bool encodeAtMostLines();
    // The replacement, with every watch in the Solver's lists.
    bool replaceAtMostLines();
    // Takes out the clauses of the pairwise encoding of those counter_lines.
    void dropPairwiseClauses(const std::vector<int>& lines);
    // The counter of at most bound of lits; line_form is the line's linear form in a
    // pseudo-Boolean proof, when one is written.
    bool encodeSequentialCounter(int bound, const Lit* lits, int size, int64_t line_form);
    // Adds a clause of an encoding at level 0; false when it is empty there.
    bool addEncodingClause(Vec<Lit>& ps);
    // The trial of the counters, judged at the root.
    void noteCounterLearnt(const Vec<Lit>& lits);
    bool counterTrialDue() const;
    bool endCounterTrial();
    bool keepCounters();
    bool restoreEncodedLines();

    // cutting_planes.cpp
    bool linearLearningOn() const;
    // Once linear learning is over: the learnt linear constraints are to go at the root.
    bool linearDropDue() const;
    // Whether r is a reason that linear analysis reads as more than a clause.
    static bool takesPartLinearly(const Reason* r);
    // After the clause analysis of confl (which met an atmost line or a learnt linear
    // constraint when clause_met_linear): learns from confl by linear analysis when the setting
    // asks for it, backjumping and propagating what it learnt. False: nothing learnt, the
    // learnt clause is to be used.
    bool learnLinear(Reason* confl, bool clause_met_linear);
    // The linear sum derived from confl in linear_sum and the level to backjump to, or -1 when
    // none propagates at an earlier level (or the numbers grew too large).
    int analyzeLinear(Reason* confl);
    int linearJump(int cut, int level);
    void linearForm(Reason* r, Lit p, Vec<Term>& out, int64_t& degree);
    Reason* propagateLinear(Lit p);
    // Adds the entries of c's terms in newly_watched.
    void watchLinear(Linear* c);
    void bumpLinear(Linear* c);
    void freeMarkedLinears();
    void reduceLinears(uint32_t round);
    void dropLinearLearnts();

    // counting.cpp
    // At level 0: whether clauses that share no literal need more true literals than the
    // atmost lines that hold them allow.
    bool refutedByCounting();
    // parity_refutation.cpp: under a pseudo-Boolean proof, xor lines that sum to 0 = 1.
    bool refutedByParity();

    // rephase.cpp
    bool rephaseDue() const;
    // At level 0: resets the saved phases by the rephase schedule.
    void rephase();

    // walk.cpp
    // At level 0: a local search from the saved phases over the problem clauses, whose best
    // assignment becomes the saved phases; false (nothing done) when kind lines are present.
    bool walk();

    // subsume.cpp
    void subsumeLearnts();

    // vivify.cpp
    // At level 0: shortens problem and learnt clauses that propagation shows too long, and
    // drops those that follow from the others. False when the problem is unsatisfiable.
    bool vivifyDue() const;
    bool vivify();
    void problemCandidates(Vec<Clause*>& out);
    void learntCandidates(uint32_t low, uint32_t high, Vec<Clause*>& out);
    int vivifyCandidates(Vec<Clause*>& candidates, int64_t budget);
    void vivifyClause(Clause* c, const Lit* lits, int n, Vec<Lit>& out);
    void vivifyAnalyze(Reason* confl, Lit implied, Vec<Lit>& out, bool& used_derived);
    bool vivifiedUnit(Lit unit);
    void unwatchClause(Clause* c);
    void watchLevels(Lit* lits, int n);

    // The glue limits of the core and the middle tier: clauses that join two levels stay useful
    // for good, up to six they pay while conflicts use them (the limits the field settled on).
    static constexpr uint32_t core_glue = 2;
    static constexpr uint32_t middle_glue = 6;
    // A round of probing or sweeping during the search takes one watch visit in this many of
    // the search's since the last: most rounds find little, so they pay only while cheap beside
    // the search.
    static constexpr int64_t probe_share = 10;
    static constexpr int64_t sweep_share = 10;
    // Of the learnt constraints a reduction weighs, the best one in this many stays: the tiers
    // already keep what conflicts use, and the rest mostly lengthens the watch lists.
    static constexpr int reduce_keeps_one_in = 4;

  private:
    Solver& S;
    HeapOrder order;
    // With move_to_front, the focused mode decides by the queue; the heap is kept up to date
    // for the stable mode either way.
    QueueOrder queue;
    Vec<Var> queue_bumped; // the variables a conflict bumps, moved to the queue's end together
    bool byQueue() const { return !stable && S.settings.move_to_front; }
    void bumpVar(Var x) {
        order.bump(x);
        if (byQueue()) queue_bumped.push(x);
    }
    Var nextInQueue();
    Vec<signed char> saved_phase;  // 1 true, -1 false
    Vec<signed char> target_phase; // 0: none
    int target_size = 0;
    Vec<signed char> original_phase; // the first phases, the API's or the default value
    Vec<signed char> best_phase;     // 0: none
    int best_size = 0;
    int64_t rephase_count = 0;
    int64_t rephase_at = 0;
    bool started = false; // whether the first solve has read the settings
    // The generators of the random decisions and of the walk, started from the seed setting.
    double decision_seed = initial_seed;
    int64_t random_decisions_left = 0; // of the random_decisions setting
    double walk_seed = initial_seed;
    int64_t walk_propagations = 0; // the search's propagation count at the last walk
    bool stable = false;
    Restarts restarts;
    int64_t mode_switch_at = 1000;
    int64_t mode_length = 1000;

    Vec<Vec<Watch>> watches; // by the literal whose truth wakes the clause, as S.watches
    bool has_kinds = false;  // whether S.watches holds anything during the solve
    // The xor lines live in gauss during a solve; their Solver watches wait in xor_watches
    // (literal code, line) and go back after it.
    Gauss gauss;
    bool has_xors = false;
    Vec<Xor*> xor_lines;
    // The xors that problem clauses encode, found at the first solve
    // (search/modern/gauss/recover.h), and the atmost lines (atmost_recovery.h): all of them for
    // the counting, those to become counters at the switch; the variables of the xors and the
    // counters' lines (in_recovered) are kept from elimination, which would remove the clauses.
    bool xors_recovered = false;
    Vec<Vec<Lit>> recovered_xors;
    bool lines_recovered = false;
    RecoveredLines found_lines;
    RecoveredLines counter_lines;
    Vec<char> in_recovered;
    Vec<int> xor_watch_codes;
    Vec<Constraint*> xor_watches;
    Vec<Clause*> learnts;
    Arena learnt_arena; // their blocks, compacted at each reduction
    double clause_bump = 1.0;
    void rescaleActivities();
    // cutting_planes.cpp: the learnt linear constraints, watched by the literal whose truth
    // makes a term false; the sum of the analysis and its scratch.
    Vec<Linear*> linear_learnts;
    Vec<Vec<LinearWatch>> linear_watches;
    LinearSum linear_sum;
    Vec<Term> linear_terms;
    Vec<Lit> linear_lits;
    Vec<int> newly_watched;
    struct LevelTerm {
        int level;
        int64_t coef;
        bool falsified;
    };
    Vec<LevelTerm> linear_levels;
    // Whether the last clause analysis met an atmost line or a linear constraint.
    bool linear_met = false;
    int fixed_at_simplify = -1;
    // reduce.cpp
    int reduce_round = 0;
    int64_t reduce_at = 0;
    // vivify.cpp
    int64_t vivify_ticks = 0;        // the tick count at the end of the last round
    int64_t vivify_propagations = 0; // all that vivification made
    bool vivify_due = false;
    int vivify_cursor = 0;        // where the next slice of problem clauses starts
    int vivify_problem_tried = 0; // problem clauses tried in the last round
    Vec<int> vivify_counts;       // by literal, its occurrences among a round's candidates
    // eliminate.cpp
    bool eliminate_due = false;
    bool elimination_done = false;
    int elimination_bound = 0; // the most clauses the next elimination may add per variable
    Vec<char> eliminated;
    Vec<Lit> extension; // the clauses elimination removed, each pivot first, ending in lit_Undef
    Vec<int> lit_stamp;
    // equivalences.cpp: by literal during a substitution, what replaces it (lit_Undef: none).
    Vec<Lit> representative;
    Vec<char> lit_marks;
    int64_t substitute_at = 0; // the propagation count of the next round
    // probe.cpp: the rounds, where the next one starts in the list of roots, and per literal
    // the units at its last probe.
    RootRounds probe_rounds{probe_share};
    int probe_cursor = 0;
    int64_t probe_ticks = 0;
    int probe_equivalences = 0;
    int probe_round_resolvents = 0;
    int64_t probe_found = 0; // failed, lifted and resolvents after the last round
    Vec<int> probe_fixed;
    // The tree of the current probe by variable: each literal's parent and depth.
    Vec<Lit> probe_parent;
    Vec<int> probe_depth;
    // The resolvents of the current probe (two literals each), and the clause each subsumes.
    Vec<Lit> probe_resolvents;
    Vec<Clause*> probe_subsumed;
    Vec<Lit> probe_implied, probe_lifted, probe_equal;
    // sweep.cpp: the rounds and the cursor as for probing; by variable its number in the current
    // environment (-1: none), and whether it was found equivalent to one swept before it in the
    // round; by problem clause whether it is in the environment.
    RootRounds sweep_rounds{sweep_share};
    int sweep_cursor = 0;
    int64_t sweep_ticks = 0;
    Vec<int> sweep_var_index;
    Vec<char> sweep_merged;
    Vec<char> sweep_clause_mark;
    bool sweep_before_search = false; // the round before elimination: found clauses are problem
                                      // clauses

    // cardinality.cpp: whether the atmost lines became sequential counters
    // (S.settings.atmost_counters): a rule on counts, so runs stay repeatable. Problems that the
    // native lines settle quickly (satisfiable schedules and queens: a few thousand conflicts) keep
    // them; pigeon-hole-like ones switch.
    bool atmosts_encoded = false;
    // The counters' trial: for some conflicts after the switch the lines it encoded stay
    // on record (the recovered ones, whose pairwise clauses went, and the atmost lines), with
    // their variables and the counters' kept from elimination. The counters stay when at least
    // a quarter of the clauses learnt meanwhile name a counter variable (pigeon-hole-like
    // problems: nearly all); elsewhere (k-clique: a few in a hundred) they only lengthen every
    // propagation, and the lines come back.
    struct CounterTrial {
        bool running = false;
        int64_t end = 0; // the conflict count at which it is judged
        Var first = 0;   // the first counter variable
        int64_t learnts = 0, naming = 0;
        bool clauses_after = false; // only clauses left after the switch
        RecoveredLines pairwise, lines;
        std::vector<Var> kept_for_trial; // kept from elimination for the trial only
    } counter_trial;
    // counting.cpp
    bool counting_done = false;
    // The variables of the problem; the encodings' come after them and stay out of the model.
    int problem_vars = -1;

    bool isEliminated(Var x) const { return x < eliminated.size() && eliminated[x]; }
    bool inRecovered(Var x) const { return x < in_recovered.size() && in_recovered[x]; }
    // Whether sums of constraints may decide: without a proof, or in a pseudo-Boolean one, which
    // states them.
    bool proofStatesSums() const;
    void recoverXorsOnce();
    void recoverAtMostLinesOnce();
    void markRecovered();

    Vec<char> seen;
    Vec<Var> to_clear;
    Vec<Lit> reason_lits;
    Vec<Lit> import_lits;
    Vec<Lit> stack;
    Vec<int> level_stamp;
    int stamp = 0;

    Var nextDecision();
    void backtrack(int level, bool save_phases = true);
    // To level 0, or with keep_trail only down to the first level whose decision the heap
    // would not make before its best unassigned variable.
    void restart(bool keep_trail);
    int reusedLevels();
    // Whether a technique that runs at level 0 is due at this restart.
    bool rootWorkDue() const;
    void switchMode();
    void savePhasesOfTrail(Vec<signed char>& phases, int& kept_size);
    void simplifyAtRoot();
    bool search(Vec<Lit>& assumptions);
    void collectGarbage(Vec<Clause*>& marked);
    bool redundant(Lit p, uint32_t levels);
    // A level's bit in a 32-bit summary of a set of levels.
    static uint32_t levelBit(int level) { return 1u << (level & 31); }
    // shrink.cpp
    void shrink(Vec<Lit>& learnt, uint32_t levels);
    Lit blockUip(const Lit* block, int n, uint32_t levels);
    Vec<Var> block_vars;
    int glue(const Lit* lits, int n);
    // progress.cpp
    ProgressSchedule progress;
    // A status line, after the header when it is due.
    void statusLine();
    bool statusWanted() const;
    void tellStatus(const char* line);
    // A restart, reduction or rephase, with -v 2.
    void eventLine(const char* event);
    void start();
    void failedAssumption(Lit a);
    Vec<Clause*> final_learnts; // scratch of failedAssumption
};

} // namespace kindsat
