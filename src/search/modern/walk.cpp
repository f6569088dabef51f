// A local-search walk that gives the modern search new saved phases (ProbSAT, Balint and
// Schoening 2012). From the saved phases it repeatedly picks a falsified clause at random and
// flips one of its variables, drawn with a weight that falls exponentially in the variable's
// break count (the clauses the flip would falsify); the assignment with the fewest falsified
// clauses seen becomes the saved phases. On random and other weakly structured problems the
// walk lands near a model far faster than conflicts do.
// The walk covers the problem clauses only, so it runs when the problem holds no kind line
// (xors recovered from clauses keep their clauses); level-0 values stay fixed. Its flips are
// bounded by a share of the propagations since the last walk and its choices come from its own
// generator, seeded from the engine's seed, so a run stays deterministic.
#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "global/sort.h"
#include "search/modern/search.h"

namespace kindsat {

namespace {

// ProbSAT's exponential base for clauses of 3 to 7 literals; between the sizes it is
// interpolated by the average clause size.
constexpr double break_bases[] = {2.5, 2.85, 3.7, 5.1, 7.4};

// Flips between two asks whether to stop: the callbacks cost far more than a flip.
constexpr int64_t flips_per_stop_check = 1024;

double breakBase(double average_size) {
    if (average_size <= 3) return break_bases[0];
    if (average_size >= 7) return break_bases[4];
    int k = int(average_size) - 3;
    double f = average_size - double(k + 3);
    return break_bases[k] + f * (break_bases[k + 1] - break_bases[k]);
}

class Walker {
  public:
    Walker(Solver& S, const Vec<signed char>& phases) : S(S) {
        value.growTo(S.varCount());
        for (Var x = 0; x < S.varCount(); x++) {
            TruthValue v = S.value(x);
            value[x] = v == l_Undef ? phases[x] : v == l_True ? 1 : -1;
        }
        collectClauses();
        occurrences();
        true_count.growTo(clauseCount(), 0);
        unsat_pos.growTo(clauseCount(), -1);
        for (int c = 0; c < clauseCount(); c++) {
            for (int k = clause_start[c]; k < clause_start[c + 1]; k++)
                if (isTrue(lits[k])) true_count[c]++;
            if (true_count[c] == 0) addUnsat(c);
        }
        double base = breakBase(clauseCount() > 0 ? double(lits.size()) / clauseCount() : 3);
        double w = 1.0;
        for (int b = 0; b < max_break; b++, w /= base) break_weight.push(w);
        best_value.growTo(value.size());
        for (int x = 0; x < value.size(); x++) best_value[x] = value[x];
        best_unsat = unsat.size();
    }

    // Walks for at most limit flips, or until no clause is falsified; returns the flips made.
    int64_t walk(int64_t limit, double& seed) {
        int64_t flips = 0;
        Vec<double> weights;
        while (unsat.size() > 0 && flips < limit) {
            // A stop (a signal, the time limit, an interrupt) does not wait for a long walk.
            if (flips % flips_per_stop_check == flips_per_stop_check - 1 && stopping()) break;
            int c = unsat[randomIndex(seed, unsat.size())];
            weights.clear();
            double sum = 0;
            for (int k = clause_start[c]; k < clause_start[c + 1]; k++) {
                int b = breakCount(lits[k]);
                double w = b < max_break ? break_weight[b] : 0.0;
                weights.push(w);
                sum += w;
            }
            int pick = clause_start[c + 1] - 1 - clause_start[c];
            double r = randomFraction(seed) * sum;
            for (int k = 0; k < weights.size(); k++) {
                r -= weights[k];
                if (r < 0) {
                    pick = k;
                    break;
                }
            }
            flip(lits[clause_start[c] + pick]);
            flips++;
        }
        return flips;
    }

    // The best assignment seen, for the variables free at level 0.
    void bestPhases(Vec<signed char>& phases) const {
        for (Var x = 0; x < best_value.size(); x++)
            if (S.value(x) == l_Undef) phases[x] = best_value[x];
    }

    int bestUnsat() const { return best_unsat; }

  private:
    static constexpr int max_break = 64; // a weight beyond it is taken as 0

    Solver& S;
    Vec<signed char> value; // by variable: 1 true, -1 false
    Vec<signed char> best_value;
    int best_unsat = 0;
    // The variables flipped since the best assignment was seen: a new best copies only them.
    Vec<Var> flipped;
    // The clauses, less their level-0 false literals, one after another.
    Vec<int> clause_start;
    Vec<Lit> lits;
    // By literal, the clauses it occurs in, one list after another.
    Vec<int> occ_start;
    Vec<int> occs;
    Vec<int> true_count;
    Vec<int> unsat;
    Vec<int> unsat_pos; // -1 for a clause that is satisfied
    Vec<double> break_weight;

    int clauseCount() const { return clause_start.size() - 1; }
    bool stopping() const {
        return S.stopRequested() || (S.terminate != nullptr && S.terminate(S.terminate_state));
    }
    bool isTrue(Lit l) const { return value[var(l)] == (sign(l) ? -1 : 1); }

    void collectClauses() {
        for (int i = 0; i < S.constraints.size(); i++) {
            Constraint* con = S.constraints[i];
            if (con->kind() != Kind::Clause) continue;
            Clause* c = static_cast<Clause*>(con);
            int start = lits.size();
            bool satisfied = false;
            for (int k = 0; k < c->size() && !satisfied; k++) {
                TruthValue v = S.value(c->data[k]);
                if (v == l_Undef) lits.push(c->data[k]);
                satisfied = v == l_True;
            }
            if (satisfied || lits.size() == start)
                lits.shrink(lits.size() - start);
            else
                clause_start.push(start);
        }
        clause_start.push(lits.size());
    }

    void occurrences() {
        occ_start.growTo(2 * S.varCount() + 1, 0);
        for (int k = 0; k < lits.size(); k++) occ_start[index(lits[k]) + 1]++;
        for (int l = 0; l < 2 * S.varCount(); l++) occ_start[l + 1] += occ_start[l];
        Vec<int> fill;
        fill.growTo(2 * S.varCount());
        for (int l = 0; l < 2 * S.varCount(); l++) fill[l] = occ_start[l];
        occs.growTo(lits.size());
        for (int c = 0; c < clauseCount(); c++)
            for (int k = clause_start[c]; k < clause_start[c + 1]; k++)
                occs[fill[index(lits[k])]++] = c;
    }

    // The clauses that flipping l (now false) to true would falsify: those that ~l alone
    // satisfies.
    int breakCount(Lit l) const {
        int b = 0;
        int neg = index(~l);
        for (int i = occ_start[neg]; i < occ_start[neg + 1]; i++) b += true_count[occs[i]] == 1;
        return b;
    }

    void addUnsat(int c) {
        unsat_pos[c] = unsat.size();
        unsat.push(c);
    }
    void removeUnsat(int c) {
        int last = unsat.last();
        unsat[unsat_pos[c]] = last;
        unsat_pos[last] = unsat_pos[c];
        unsat_pos[c] = -1;
        unsat.pop();
    }

    // Makes the false literal l true.
    void flip(Lit l) {
        value[var(l)] = sign(l) ? -1 : 1;
        for (int i = occ_start[index(l)]; i < occ_start[index(l) + 1]; i++)
            if (true_count[occs[i]]++ == 0) removeUnsat(occs[i]);
        int neg = index(~l);
        for (int i = occ_start[neg]; i < occ_start[neg + 1]; i++)
            if (--true_count[occs[i]] == 0) addUnsat(occs[i]);
        flipped.push(var(l));
        if (unsat.size() < best_unsat) {
            best_unsat = unsat.size();
            for (int i = 0; i < flipped.size(); i++) best_value[flipped[i]] = value[flipped[i]];
            flipped.clear();
        } else if (flipped.size() > 2 * value.size()) {
            forgetRepeatedFlips();
        }
    }

    // Logs each variable that differs from the best assignment once.
    void forgetRepeatedFlips() {
        flipped.clear();
        for (Var x = 0; x < value.size(); x++)
            if (value[x] != best_value[x]) flipped.push(x);
    }
};

} // namespace

bool ModernSearch::walk() {
    if (has_kinds || xor_lines.size() > 0) return false;
    // The search's own propagations: vivification's are many and cheap.
    int64_t searched = S.stats.propagations - vivify_propagations;
    int64_t limit = int64_t(S.settings.walk_effort * double(searched - walk_propagations));
    walk_propagations = searched;
    Walker walker(S, saved_phase);
    int64_t flips = walker.walk(limit, walk_seed);
    S.stats.walks++;
    S.stats.walk_flips += flips;
    walker.bestPhases(saved_phase);
    if (S.verbosity >= 2)
        std::printf("%sModern -- walk: %" PRId64 " flips, %d clauses falsified at best\n",
                    S.line_prefix, flips, walker.bestUnsat());
    return true;
}

} // namespace kindsat
