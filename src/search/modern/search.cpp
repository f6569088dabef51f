// The modern search's loop: propagate, learn from each conflict, restart, reduce, switch
// between the focused and the stable mode, and decide by the heap with saved or target
// phases. Assumptions are the first decisions, one level each, as in the classic search's
// analysis of failed assumptions, which is used here as it stands.
#include "search/modern/search.h"

#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "proof/proof.h"
#include "search/modern/gauss/recover.h"

namespace kindsat {

ModernSearch::ModernSearch(Solver& S) : S(S) {
    // The tables for the variables there are, each in one block of its size.
    int n = S.varCount();
    order.activity.reserve(n);
    order.position.reserve(n);
    order.heap.reserve(n);
    original_phase.reserve(n);
    saved_phase.reserve(n);
    target_phase.reserve(n);
    best_phase.reserve(n);
    seen.reserve(n);
    for (Var x = 0; x < n; x++) addVar(x);
}

ModernSearch::~ModernSearch() {
    for (int i = 0; i < learnts.size(); i++) learnts[i]->remove(S, true);
    for (int i = 0; i < linear_learnts.size(); i++) linear_learnts[i]->destroy();
}

void ModernSearch::handOver() {
    restoreAll();
    for (int i = 0; i < learnts.size(); i++) learnts[i]->remove(S, false);
    learnts.clear();
    wakeXorLines();
}

void ModernSearch::addVar(Var x) {
    order.addVar(x);
    queue.addVar(x);
    original_phase.push(S.settings.decideTrue(Search::Modern) ? 1 : -1);
    saved_phase.push(original_phase.last());
    target_phase.push(0);
    best_phase.push(0);
    seen.push(0);
}

// The kernel's analysis of the failed assumption a; each learnt clause it reads gains one
// unit of activity.
void ModernSearch::failedAssumption(Lit a) {
    final_learnts.clear();
    S.analyzeFinal(nullptr, a, seen, final_learnts);
    for (int i = 0; i < final_learnts.size(); i++) {
        Clause* c = final_learnts[i];
        c->activity() = float(double(c->activity()) + 1.0);
    }
}

// Unassigns down to level, saving each variable's phase and giving it back to the heap.
void ModernSearch::backtrack(int level, bool save_phases) {
    if (S.decisionLevel() <= level) return;
    int first = S.level_marks[level];
    while (S.trail.size() > first) {
        Lit p = S.trail.last();
        if (save_phases) saved_phase[var(p)] = sign(p) ? -1 : 1;
        S.unbindLast();
        order.insert(var(p));
        queue.unassigned(var(p));
    }
    S.level_marks.shrink(S.level_marks.size() - level);
}

// The last unassigned variable of the queue, where the search pointer then stays.
Var ModernSearch::nextInQueue() {
    Var x = queue.search;
    while (x != var_Undef && (S.value(x) != l_Undef || isEliminated(x))) x = queue.prev[x];
    if (x != var_Undef) queue.search = x;
    return x;
}

// The most active unassigned variable (in the focused mode with move-to-front, the queue's
// last), or one drawn from the heap (left in it: once assigned it is passed over there) for each
// of the first random_decisions and with the chance of the random decision rate.
Var ModernSearch::nextDecision() {
    double rate = S.settings.randomRate(Search::Modern);
    if (order.size() > 0 &&
        (random_decisions_left > 0 || (rate > 0 && randomFraction(decision_seed) < rate))) {
        if (random_decisions_left > 0) random_decisions_left--;
        Var x = order.at(randomIndex(decision_seed, order.size()));
        if (S.value(x) == l_Undef && !isEliminated(x)) return x;
    }
    if (byQueue()) return nextInQueue();
    for (;;) {
        Var x = order.removeMax();
        if (x == var_Undef) return x;
        if (S.value(x) == l_Undef && !isEliminated(x)) return x;
    }
}

// The levels up to the first whose decision is less active than the best unassigned variable:
// after a restart the heap would decide them again, in that order, and propagation would
// assign the same literals. Assigned variables at the top of the heap are taken out on the
// way, as the next decision would.
int ModernSearch::reusedLevels() {
    if (byQueue()) {
        Var next = nextInQueue();
        if (next == var_Undef) return 0;
        int level = 0;
        while (level < S.decisionLevel() &&
               queue.stamp[var(S.trail[S.level_marks[level]])] > queue.stamp[next])
            level++;
        return level;
    }
    Var next = var_Undef;
    while (order.size() > 0 && next == var_Undef) {
        Var x = order.at(0);
        if (S.value(x) == l_Undef && !isEliminated(x))
            next = x;
        else
            order.removeMax();
    }
    if (next == var_Undef) return 0;
    int level = 0;
    while (level < S.decisionLevel() && order.before(var(S.trail[S.level_marks[level]]), next))
        level++;
    return level;
}

bool ModernSearch::rootWorkDue() const {
    return rephaseDue() || xorTrialDue() || probeDue() || sweepDue() || eliminationDue() ||
           encodingDue() || counterTrialDue() || vivifyDue() || linearDropDue();
}

void ModernSearch::restart(bool keep_trail) {
    backtrack(keep_trail ? reusedLevels() : 0);
    restarts.done(stable);
    S.stats.starts++;
    S.stats.restarts++;
    if (stable) target_size = 0;
    eventLine("restart");
}

void ModernSearch::switchMode() {
    stable = !stable;
    mode_length *= 2;
    mode_switch_at = S.stats.conflicts + mode_length;
    restarts.since_restart = 0;
    target_size = 0;
    statusLine();
}

// At a conflict: the trail below the conflict level becomes phases when it is longer than the
// size kept with them. The target phases keep the longest since the last restart, the best
// phases the longest since the last rephase.
void ModernSearch::savePhasesOfTrail(Vec<signed char>& phases, int& kept_size) {
    int size = S.level_marks.last();
    if (size <= kept_size) return;
    kept_size = size;
    for (int i = 0; i < size; i++) {
        Lit p = S.trail[i];
        phases[var(p)] = sign(p) ? -1 : 1;
    }
}

// Level-0 units make clauses satisfied for good; drop them when new units came.
void ModernSearch::simplifyAtRoot() {
    if (S.assignedCount() == fixed_at_simplify) return;
    fixed_at_simplify = S.assignedCount();
    dropSatisfied();
}

// Recovery reads the problem clauses as the first solve finds them. Its xors serve the
// elimination over rows, which a proof turns off, and under a pseudo-Boolean proof the parity
// refutation.
bool ModernSearch::proofStatesSums() const {
    return S.proof == nullptr || S.proof->pseudoBoolean();
}

void ModernSearch::recoverXorsOnce() {
    if (xors_recovered) return;
    xors_recovered = true;
    if (!S.settings.xor_recovery || !S.settings.gauss || !proofStatesSums()) return;
    int64_t work = recoverXors(S, recovered_xors);
    S.stats.recovered_xors += recovered_xors.size();
    markRecovered();
    if (S.verbosity >= 1)
        std::printf("%sModern -- recovered %d xors from clauses (work %" PRId64 ")\n",
                    S.line_prefix, recovered_xors.size(), work);
}

void ModernSearch::markRecovered() {
    in_recovered.clear();
    in_recovered.growTo(S.varCount(), 0);
    for (int i = 0; i < recovered_xors.size(); i++)
        for (int k = 0; k < recovered_xors[i].size(); k++)
            in_recovered[var(recovered_xors[i][k])] = 1;
    for (Lit l : counter_lines.lits) in_recovered[var(l)] = 1;
}

// The settings read once, at the first solve.
void ModernSearch::start() {
    started = true;
    stable = S.settings.stable;
    mode_length = mode_switch_at = S.settings.mode_length;
    rephase_at = S.settings.rephase_interval;
    restarts.margin = S.settings.restart_margin;
    restarts.unit = S.settings.restart_interval;
    reduce_at = S.settings.reduce_interval;
    decision_seed = walk_seed = S.settings.seed;
    // Another seed than the default starts from another order, so that seeds diversify runs.
    if (S.settings.seed != initial_seed) order.shuffle(decision_seed);
    random_decisions_left = S.settings.random_decisions;
    if (S.settings.linear_learning > 0 && S.proof != nullptr && S.verbosity >= 1)
        std::printf("%sModern -- linear learning off: the proof cannot state its sums\n",
                    S.line_prefix);
}

bool ModernSearch::solve(Vec<Lit>& assumptions) {
    if (!started) start();
    S.stopped = false;
    S.failed_assumptions.clear();
    S.model.clear();
    if (elimination_done) restore(assumptions);
    S.simplifyAtRoot();
    if (!S.ok) {
        S.proofEmpty(nullptr);
        return false;
    }
    S.root_level = 0;
    S.stats.starts++;
    order.decay = S.settings.var_decay;
    // Every solve starts from the phases set through the API.
    for (Var x = 0; x < S.phase.size() && x < S.varCount(); x++)
        if (S.phase[x] != 0) saved_phase[x] = original_phase[x] = S.phase[x];
    recoverXorsOnce();
    recoverAtMostLinesOnce();
    if (!counting_done) {
        counting_done = true;
        // The counting's sum is a step of cutting planes, which DRAT cannot state, and the
        // counters of recovered lines need their definitions in the proof.
        if (!proofStatesSums() && S.verbosity >= 1 && S.settings.atmost_recovery)
            std::printf("%sModern -- atmost recovery and counting off under a DRAT proof\n",
                        S.line_prefix);
        if (S.settings.counting && proofStatesSums() && refutedByCounting()) {
            S.ok = false;
            return false;
        }
        // Without a proof the Gauss-Jordan elimination finds such a sum itself.
        if (S.settings.gauss && S.proof != nullptr && S.proof->pseudoBoolean() &&
            refutedByParity()) {
            S.ok = false;
            return false;
        }
        found_lines = RecoveredLines{};
    }
    if (!elimination_done && !equivalencesAtStart(assumptions)) {
        elimination_done = true;
        return false;
    }
    if (!elimination_done && S.settings.eliminate) eliminate(assumptions, true);
    elimination_done = true;
    bool result = takeClauseWatches() && importClauses() && search(assumptions);
    dropLinearLearnts();
    returnClauseWatches();
    if (result && problem_vars >= 0) S.model.shrink(S.model.size() - problem_vars);
    return result;
}

bool ModernSearch::search(Vec<Lit>& assumptions) {
    Vec<Lit> learnt;
    queue.reset(); // variables given back since the last solve may lie after the pointer
    for (;;) {
        Reason* confl = propagate();
        if (confl != nullptr) {
            S.stats.conflicts++;
            if (S.decisionLevel() == 0) {
                S.ok = false;
                S.proofEmpty(confl);
                return false;
            }
            if ((S.terminate != nullptr && S.terminate(S.terminate_state)) || S.stopRequested()) {
                S.stopped = true;
                backtrack(0);
                return false;
            }
            if (stable) savePhasesOfTrail(target_phase, target_size);
            savePhasesOfTrail(best_phase, best_size);
            int g = analyze(confl, learnt);
            restarts.conflict(g);
            if (!learnLinear(confl, linear_met)) {
                int jump = 0;
                if (learnt.size() > 1) jump = S.level[var(learnt[1])];
                backtrack(jump);
                learn(learnt, g);
            }
            order.decayAll();
            clause_bump /= S.settings.clause_decay;
            if (statusWanted() && progress.due(S)) statusLine();
            continue;
        }
        bool switching = S.stats.conflicts >= mode_switch_at;
        // Learnt linear constraints that are over go at once, not at the next restart due.
        bool restarting = switching || restarts.due(stable) || linearDropDue();
        if (switching) switchMode();
        if (restarting) {
            // The assumption levels and a mode switch start from the root; so does any work
            // due there.
            restart(!switching && assumptions.size() == 0 && !rootWorkDue());
            if (rephaseDue()) rephase();
            if (!importClauses()) return false;
        }
        if (reduceDue()) reduce();
        // At the root, each technique that is due runs in turn; then the search propagates what
        // it fixed. Each one's predicate and action live in its file.
        if (S.decisionLevel() == 0) {
            simplifyAtRoot();
            if (!S.ok) return false;
            if (xorTrialDue()) {
                if (!endXorTrial()) return false;
                continue;
            }
            if (probeDue()) {
                if (!probe(assumptions)) return false;
                continue;
            }
            if (sweepDue()) {
                if (!sweep(assumptions)) return false;
                continue;
            }
            if (substitutionDue()) {
                if (!substitute(assumptions)) return false;
                continue;
            }
            if (eliminationDue()) {
                if (!eliminateAgain(assumptions)) return false;
                continue;
            }
            if (encodingDue()) {
                if (!encodeAtMostLines()) return false;
                continue;
            }
            if (counterTrialDue()) {
                if (!endCounterTrial()) return false;
                continue;
            }
            if (linearDropDue()) dropLinearLearnts();
            if (vivifyDue()) {
                if (!vivify()) return false;
                continue;
            }
        }

        Lit next = lit_Undef;
        while (S.decisionLevel() < assumptions.size()) {
            Lit a = assumptions[S.decisionLevel()];
            if (S.value(a) == l_True) {
                S.level_marks.push(
                    S.trail.size()); // an empty level keeps levels and indices aligned
                continue;
            }
            if (S.value(a) == l_False) {
                mustHold(!S.assume(a));
                failedAssumption(a);
                for (Var x = 0; x < S.varCount(); x++) order.insert(x);
                return false;
            }
            next = a;
            break;
        }
        if (S.stopRequested()) {
            S.stopped = true;
            backtrack(0);
            return false;
        }
        if (next == lit_Undef) {
            S.stats.decisions++;
            Var x = nextDecision();
            if (x == var_Undef) {
                S.model.growTo(S.varCount());
                for (Var y = 0; y < S.varCount(); y++) S.model[y] = S.value(y);
                extendModel();
                backtrack(0);
                return true;
            }
            signed char phase = stable && target_phase[x] != 0 ? target_phase[x] : saved_phase[x];
            next = Lit(x, phase < 0);
        }
        mustHold(S.assume(next));
    }
}

} // namespace kindsat
