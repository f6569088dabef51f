// Atmost lines as sequential counters (Sinz 2005) for the modern search, in one-shot runs
// without a DRAT proof, once the native lines have met many conflicts. Counting natively, an atmost
// line can only explain itself by the true literals it holds, so every learnt clause speaks of the
// problem's own variables; on pigeon-hole-like problems (capacities that jobs, pigeons or sets
// exceed by one) such proofs grow exponentially. The encoding's auxiliary variable s(i, j), "at
// least j + 1 of the first i + 1 literals are true", lets the analysis learn about partial sums
// instead, which is why the CNF translation beats the native line there. Long lines of bound one
// (the rows and diagonals of queens) cost more in auxiliary variables than they give, and stay
// native. The auxiliary variables come after the problem's; the model is cut back to the problem's.
//
// A pseudo-Boolean proof defines each auxiliary variable by redundance as what it means, s(i, j)
// exactly when at least j + 1 of x0 .. xi are true, in two constraints:
//   (j + 1) ~s + x0 + ... + xi >= j + 1          (true with s false)
//   (i - j + 1) s + ~x0 + ... + ~xi >= i - j + 1  (true with s true; the first then follows
//                                                 from its negation)
// and derives each clause of the encoding from two of these, or from the line's linear form
// and one, by a sum that saturation makes the clause (or by unit propagation where it is that
// simple). The definitions hold about bound times size squared terms, so under such a proof
// a line whose definitions would pass max_proof_terms stays native.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "global/sort.h"
#include "proof/atmost_forms.h"
#include "proof/proof.h"
#include "search/modern/atmost_recovery.h"
#include "search/modern/search.h"

namespace kindsat {

// The subsets of size k of n things, or limit if there are more.
static int64_t subsets(int64_t n, int64_t k, int64_t limit) {
    int64_t count = 1;
    for (int64_t i = 1; i <= k && count <= limit; i++) count = count * (n - k + i) / i;
    return std::min(count, limit);
}

// The auxiliary variables of a line of bound one above which it stays native.
static constexpr int64_t max_encoding_vars = 64;
// The terms of a counter's definitions in a pseudo-Boolean proof above which it stays native.
static constexpr int64_t max_proof_terms = int64_t(1) << 20;

// The conflicts after the switch by which the counters are judged.
static constexpr int64_t counter_trial_conflicts = 2000;

bool ModernSearch::addEncodingClause(Vec<Lit>& ps) {
    int j = 0;
    for (int i = 0; i < ps.size(); i++) {
        TruthValue v = S.value(ps[i]);
        if (v == l_True) return true;
        if (v == l_Undef) ps[j++] = ps[i];
    }
    ps.shrink(ps.size() - j);
    Clause* c = nullptr;
    if (!Clause::buildClause(S, ps, &c)) {
        S.ok = false;
        return false;
    }
    if (c != nullptr) S.constraints.push(c);
    return true;
}

static void proveSequentialCounter(Solver& S, int k, const Lit* x, int n, Var first,
                                   int64_t line_form) {
    ProofWriter& proof = *S.proof;
    auto s = [&](int i, int j) { return Lit(first + i * k + j, false); };
    std::vector<int64_t> at_least(size_t((n - 1) * k)), at_most(size_t((n - 1) * k));
    auto index = [&](int i, int j) { return size_t(i * k + j); };
    auto definition = [&](int64_t coefficient, Lit own, bool negated, int i) {
        std::string text;
        proof.appendTerm(text, coefficient, own);
        for (int t = 0; t <= i; t++) proof.appendTerm(text, 1, negated ? ~x[t] : x[t]);
        return text + ">= " + std::to_string(coefficient);
    };
    for (int i = 0; i < n - 1; i++)
        for (int j = 0; j < k; j++) {
            std::string name = proof.name(s(i, j));
            at_least[index(i, j)] =
                proof.redundant(definition(j + 1, ~s(i, j), false, i), name, false);
            if (j > i) continue; // s(i, j) is false: the first says so
            at_most[index(i, j)] =
                proof.redundant(definition(i - j + 1, s(i, j), true, i), name, true);
        }
    auto rup = [&](std::initializer_list<Lit> lits) {
        proof.add(lit_Undef, std::data(lits), int(lits.size()));
    };
    // (~x_0 | s(0, 0)) is the second definition of s(0, 0); s(0, j) for j > 0 is false by
    // its first.
    for (int j = 1; j < k; j++) rup({~s(0, j)});
    // (~s(i-1, j) | s(i, j)) and (~x_i | ~s(i-1, j-1) | s(i, j)), from the first constraint of
    // the premise and the second of s(i, j): the sum leaves the clause's literals, and x_i's
    // axiom takes the extra ~x_i of the first clause.
    for (int i = 1; i < n - 1; i++) {
        rup({~x[i], s(i, 0)});
        for (int j = 0; j < k; j++) {
            if (j >= i) {
                rup({~s(i - 1, j), s(i, j)});
            } else {
                PolishSum sum;
                sum.derived(proof, at_least[index(i - 1, j)])
                    .derived(proof, at_most[index(i, j)])
                    .add()
                    .axiom(proof, x[i])
                    .add();
                proof.derive(sum.saturate());
            }
            if (j == 0) continue;
            if (j > i) {
                rup({~x[i], ~s(i - 1, j - 1), s(i, j)});
            } else {
                PolishSum sum;
                sum.derived(proof, at_least[index(i - 1, j - 1)])
                    .derived(proof, at_most[index(i, j)])
                    .add();
                proof.derive(sum.saturate());
            }
        }
    }
    // (~x_i | ~s(i-1, k-1)): the line plus the first constraint of s(i-1, k-1) leaves
    // k ~s(i-1, k-1) + ~x_i + ... + ~x_{n-1} >= n - i, and the axioms of the later literals
    // take those.
    for (int i = 1; i < n; i++) {
        if (k > i) {
            rup({~x[i], ~s(i - 1, k - 1)});
            continue;
        }
        PolishSum sum;
        sum.derived(proof, line_form).derived(proof, at_least[index(i - 1, k - 1)]).add();
        for (int t = i + 1; t < n; t++) sum.axiom(proof, x[t]).add();
        proof.derive(sum.saturate());
    }
}

bool ModernSearch::encodeSequentialCounter(int k, const Lit* x, int n, int64_t line_form) {
    Var first = S.varCount();
    for (int i = 0; i < (n - 1) * k; i++) S.addVar();
    if (S.proof != nullptr) proveSequentialCounter(S, k, x, n, first, line_form);
    auto s = [&](int i, int j) { return Lit(first + i * k + j, false); };
    Vec<Lit> ps;
    auto clause = [&](std::initializer_list<Lit> lits) {
        ps.clear();
        for (Lit l : lits) ps.push(l);
        return addEncodingClause(ps);
    };
    if (!clause({~x[0], s(0, 0)})) return false;
    for (int j = 1; j < k; j++)
        if (!clause({~s(0, j)})) return false;
    for (int i = 1; i < n - 1; i++) {
        if (!clause({~x[i], s(i, 0)})) return false;
        for (int j = 0; j < k; j++) {
            if (!clause({~s(i - 1, j), s(i, j)})) return false;
            if (j > 0 && !clause({~x[i], ~s(i - 1, j - 1), s(i, j)})) return false;
        }
        if (!clause({~x[i], ~s(i - 1, k - 1)})) return false;
    }
    return clause({~x[n - 1], ~s(n - 2, k - 1)});
}

// Whether a line becomes a sequential counter: every one of bound two or more, short ones of
// bound one, while the variables fit in memory (and a proof's definitions in max_proof_terms).
static bool encodes(const Solver& S, int bound, int size, int64_t vars_before) {
    int64_t encoding_vars = int64_t(bound) * (size - 1);
    if (bound == 1 && encoding_vars > max_encoding_vars) return false;
    if (S.proof != nullptr && encoding_vars * size > max_proof_terms) return false;
    return S.varsFit(vars_before + encoding_vars);
}

static AtMost* lineToEncode(const Solver& S, Constraint* c, int64_t vars_before) {
    if (c->kind() != Kind::AtMost) return nullptr;
    AtMost* a = &as<AtMost>(*c);
    return encodes(S, a->bound, a->size, vars_before) ? a : nullptr;
}

// At the first solve, before the counting, substitution and elimination. The recovered lines
// pay as counters where their pairwise clauses make up a quarter of the problem's clauses at
// least (pigeon holes and schedules written as clauses), in runs that switch to counters:
// elsewhere the few cliques that any problem holds would only cost their variables, kept from
// elimination until the switch, and the learnt clauses that the switch drops.
void ModernSearch::recoverAtMostLinesOnce() {
    if (lines_recovered) return;
    lines_recovered = true;
    if (!S.settings.atmost_recovery || !proofStatesSums()) return;
    int64_t clauses = 0, literals = 0;
    for (int i = 0; i < S.constraints.size(); i++)
        if (S.constraints[i]->kind() == Kind::Clause) {
            clauses++;
            literals += as<Clause>(*S.constraints[i]).size();
        }
    int64_t work = recoverAtMostLines(S, found_lines, 20 * literals + 1000000);
    // A line of bound + 2 literals (a triangle of binary clauses, which chains of auxiliary
    // variables are full of) would cost more as a counter than its few clauses.
    auto counts = [&](int i) {
        return found_lines.pairwise[i] && found_lines.length(i) >= found_lines.bounds[i] + 3;
    };
    int64_t covered = 0; // the clauses the pairwise lines stand for, as many as there are
    for (int i = 0; i < found_lines.size(); i++)
        if (counts(i))
            covered += subsets(found_lines.length(i), found_lines.bounds[i] + 1, clauses);
    covered = std::min(covered, clauses);
    bool pays = 4 * covered >= clauses && S.settings.atmost_counters != no_count_limit;
    counter_lines = RecoveredLines{};
    counter_lines.starts.push_back(0);
    for (int i = 0; pays && i < found_lines.size(); i++) {
        if (!counts(i)) continue;
        counter_lines.lits.insert(counter_lines.lits.end(), found_lines.line(i),
                                  found_lines.line(i) + found_lines.length(i));
        counter_lines.starts.push_back(int(counter_lines.lits.size()));
        counter_lines.bounds.push_back(found_lines.bounds[i]);
        counter_lines.pairwise.push_back(1);
    }
    markRecovered();
    S.stats.recovered_atmosts += found_lines.size();
    if (S.verbosity >= 1)
        std::printf("%sModern -- recovered %d atmost lines from clauses (work %" PRId64
                    "), pairwise clauses %" PRId64 " of %" PRId64 ": %d kept for counters\n",
                    S.line_prefix, found_lines.size(), work, covered, clauses,
                    counter_lines.size());
}

bool ModernSearch::encodingDue() const {
    return !atmosts_encoded && proofStatesSums() && !has_xors &&
           S.stats.conflicts >= S.settings.atmost_counters;
}

bool ModernSearch::encodeAtMostLines() {
    KS_CHECK("solver", S.decisionLevel() == 0 && !has_xors);
    atmosts_encoded = true;
    dropLinearLearnts();
    bool clauses_after = true;
    int64_t vars = S.varCount();
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        AtMost* a = lineToEncode(S, c, vars);
        if (a != nullptr) vars += int64_t(a->bound) * (a->size - 1);
        clauses_after = clauses_after && (c->kind() == Kind::Clause || a != nullptr);
    }
    // The recovered lines' variables may have been fixed or substituted since: those lines go.
    std::vector<int> recovered;
    for (int i = 0; i < counter_lines.size(); i++) {
        const Lit* x = counter_lines.line(i);
        bool live = encodes(S, counter_lines.bounds[i], counter_lines.length(i), vars);
        for (int k = 0; k < counter_lines.length(i) && live; k++) live = !isEliminated(var(x[k]));
        if (!live) continue;
        recovered.push_back(i);
        vars += int64_t(counter_lines.bounds[i]) * (counter_lines.length(i) - 1);
    }
    if (vars == S.varCount()) return true;
    returnClauseWatches();
    if (problem_vars < 0) problem_vars = S.varCount(); // factoring may have added some first
    if (S.proof != nullptr) S.proof->ownVariables(S.varCount(), Var(vars));
    CounterTrial& trial = counter_trial;
    trial = CounterTrial{};
    // Under a proof the counters stay: the lines' return would have to be proved too.
    trial.running = S.proof == nullptr;
    trial.end = S.stats.conflicts + counter_trial_conflicts;
    trial.first = S.varCount();
    trial.clauses_after = clauses_after;
    trial.pairwise.starts.push_back(0);
    trial.lines.starts.push_back(0);
    bool fine = replaceAtMostLines();
    // The atmost lines' variables and their counters' are kept from elimination until the
    // trial ends, so that the lines can come back whole.
    in_recovered.growTo(S.varCount(), 0);
    auto keepForTrial = [&](Var x) {
        if (in_recovered[x]) return;
        in_recovered[x] = 1;
        trial.kept_for_trial.push_back(x);
    };
    for (Lit l : trial.lines.lits) keepForTrial(var(l));
    for (Var x = trial.first; x < S.varCount(); x++) keepForTrial(x);
    dropPairwiseClauses(recovered);
    // The counters' variables stay out of elimination, which would write the pairwise clauses
    // back.
    for (size_t r = 0; fine && r < recovered.size(); r++) {
        int i = recovered[r];
        Var first = S.varCount();
        const Lit* x = counter_lines.line(i);
        int size = counter_lines.length(i), bound = counter_lines.bounds[i];
        int64_t form = S.proof != nullptr ? recoveredLineForm(S, x, size, bound) : 0;
        fine = encodeSequentialCounter(bound, x, size, form);
        S.stats.atmost_counters++;
        in_recovered.growTo(S.varCount(), 0);
        for (Var x = first; x < S.varCount(); x++) in_recovered[x] = 1;
        trial.pairwise.lits.insert(trial.pairwise.lits.end(), counter_lines.line(i),
                                   counter_lines.line(i) + counter_lines.length(i));
        trial.pairwise.starts.push_back(int(trial.pairwise.lits.size()));
        trial.pairwise.bounds.push_back(counter_lines.bounds[i]);
        trial.pairwise.pairwise.push_back(1);
    }
    counter_lines = RecoveredLines{};
    return takeClauseWatches() && fine && (trial.running || keepCounters());
}

void ModernSearch::noteCounterLearnt(const Vec<Lit>& lits) {
    counter_trial.learnts++;
    for (int i = 0; i < lits.size(); i++)
        if (var(lits[i]) >= counter_trial.first) {
            counter_trial.naming++;
            return;
        }
}

bool ModernSearch::counterTrialDue() const {
    return counter_trial.running && S.stats.conflicts >= counter_trial.end;
}

bool ModernSearch::endCounterTrial() {
    CounterTrial& trial = counter_trial;
    trial.running = false;
    bool kept = 4 * trial.naming >= trial.learnts;
    S.stats.counter_trials++;
    S.stats.counters_kept += kept;
    if (S.verbosity >= 1)
        std::printf("%sModern -- atmost counters %s: %" PRId64 " of %" PRId64
                    " clauses learnt on trial name their variables\n",
                    S.line_prefix, kept ? "kept" : "off", trial.naming, trial.learnts);
    bool fine = kept ? keepCounters() : restoreEncodedLines();
    trial = CounterTrial{};
    return fine;
}

// Only a problem of clauses has variables eliminated; the learnt clauses name variables that
// elimination may take out, so they go first.
bool ModernSearch::keepCounters() {
    for (Var x : counter_trial.kept_for_trial) in_recovered[x] = 0;
    if (!counter_trial.clauses_after) return true;
    for (int i = 0; i < learnts.size(); i++) learnts[i]->garbage = true;
    collectGarbage(learnts);
    freeMarkedLearnts();
    if (!S.settings.eliminate) return true;
    returnClauseWatches();
    eliminate(Vec<Lit>(), true);
    return takeClauseWatches();
}

// The counters' clauses go, and the learnt clauses that name their variables, which are then
// fixed false at the root (no clause names them, and the search would decide them); the lines
// come back, the recovered ones as their pairwise clauses.
bool ModernSearch::restoreEncodedLines() {
    const CounterTrial& trial = counter_trial;
    auto namesCounter = [&](const Clause* c) {
        for (int k = 0; k < c->size(); k++)
            if (var(c->data[k]) >= trial.first) return true;
        return false;
    };
    Vec<Clause*> marked;
    for (int i = 0; i < learnts.size(); i++)
        if (namesCounter(learnts[i])) marked.push(learnts[i]);
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        if (c->kind() == Kind::Clause && namesCounter(static_cast<Clause*>(c)))
            marked.push(static_cast<Clause*>(c));
    }
    for (int i = 0; i < marked.size(); i++) marked[i]->garbage = true;
    collectGarbage(marked);
    freeMarkedLearnts();
    freeMarkedProblemClauses();
    for (Var x = trial.first; x < S.varCount(); x++)
        if (S.value(x) == l_Undef) mustHold(S.bind(Lit(x, true)));
    returnClauseWatches();
    // Every bound + 1 of a line's literals, negated: the clauses the switch dropped, once each
    // where lines share them.
    using Key = std::array<int, max_recovered_clause>;
    std::vector<std::pair<Key, int>> dropped; // sorted literal codes, size
    std::vector<Lit> negated;
    for (int i = 0; i < trial.pairwise.size(); i++) {
        negated.clear();
        for (int k = 0; k < trial.pairwise.length(i); k++)
            negated.push_back(~trial.pairwise.line(i)[k]);
        int size = trial.pairwise.bounds[i] + 1;
        eachSubset(negated, size, [&](const Key& codes) {
            Key key{};
            std::copy(codes.begin(), codes.begin() + size, key.begin());
            selectionSort(key.data(), size, [](int a, int b) { return a < b; });
            dropped.push_back({key, size});
            return true;
        });
    }
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    bool fine = true;
    Vec<Lit> ps;
    for (size_t i = 0; fine && i < dropped.size(); i++) {
        ps.clear();
        for (int k = 0; k < dropped[i].second; k++) ps.push(Lit::fromCode(dropped[i].first[k]));
        fine = addEncodingClause(ps);
    }
    Vec<int> ints;
    for (int i = 0; fine && i < trial.lines.size(); i++) {
        ints.clear();
        ints.push(trial.lines.bounds[i]);
        for (int k = 0; k < trial.lines.length(i); k++) ints.push(toNumber(trial.lines.line(i)[k]));
        Constraint* c = nullptr;
        fine = AtMost().create(S, ints, &c);
        if (c != nullptr) S.constraints.push(c);
    }
    if (!fine) S.ok = false;
    return takeClauseWatches() && fine;
}

// The problem clauses of the pairwise encoding of the lines that become counters: each is a
// bound + 1 of a line's literals, negated. Beside the counter they would explain every conflict
// the line takes part in by the line's own literals, as the native line does, and the counter's
// variables would never reach a learnt clause. The counter implies each of them.
void ModernSearch::dropPairwiseClauses(const std::vector<int>& lines) {
    std::vector<std::vector<int>> lines_of(2 * size_t(S.varCount())); // by literal code
    for (int i : lines)
        for (int k = 0; k < counter_lines.length(i); k++)
            lines_of[index(counter_lines.line(i)[k])].push_back(i);
    auto inLine = [&](Lit l, int i) {
        const std::vector<int>& of = lines_of[index(l)];
        return std::find(of.begin(), of.end(), i) != of.end();
    };
    int kept = 0;
    for (int j = 0; j < S.constraints.size(); j++) {
        Constraint* c = S.constraints[j];
        bool pairwise = false;
        if (c->kind() == Kind::Clause && as<Clause>(*c).size() <= max_recovered_clause) {
            const Clause& clause = as<Clause>(*c);
            for (int i : lines_of[index(~clause.data[0])]) {
                if (counter_lines.bounds[i] + 1 != clause.size()) continue;
                pairwise = true;
                for (int k = 1; k < clause.size() && pairwise; k++)
                    pairwise = inLine(~clause.data[k], i);
                if (pairwise) break;
            }
        }
        if (!pairwise) {
            S.constraints[kept++] = c;
            continue;
        }
        const Clause& clause = as<Clause>(*c);
        for (int k = 0; k < clause.size(); k++)
            if (S.reason[var(clause.data[k])] == c) S.reason[var(clause.data[k])] = nullptr;
        c->remove(S, false);
    }
    S.constraints.shrink(S.constraints.size() - kept);
}

bool ModernSearch::replaceAtMostLines() {
    int kept = 0;
    int count = S.constraints.size();
    for (int i = 0; i < count; i++) {
        Constraint* c = S.constraints[i];
        AtMost* a = lineToEncode(S, c, S.varCount());
        if (a == nullptr) {
            S.constraints[kept++] = c;
            continue;
        }
        int64_t form = S.proof != nullptr ? atMostLineForm(S, *a) : 0;
        if (!encodeSequentialCounter(a->bound, a->lits, a->size, form)) return false;
        S.stats.atmost_counters++;
        RecoveredLines& lines = counter_trial.lines;
        lines.lits.insert(lines.lits.end(), a->lits, a->lits + a->size);
        lines.starts.push_back(int(lines.lits.size()));
        lines.bounds.push_back(a->bound);
        lines.pairwise.push_back(0);
        // The line's level-0 counts and reasons go with it; level 0 is never undone.
        for (int k = 0; k < a->size; k++) {
            Var v = var(a->lits[k]);
            Vec<Reason*>& undos = S.undo_lists[v];
            int u = 0;
            for (int j = 0; j < undos.size(); j++)
                if (undos[j] != a) undos[u++] = undos[j];
            undos.shrink(undos.size() - u);
            if (S.reason[v] == a) S.reason[v] = nullptr;
        }
        a->remove(S, false);
    }
    // The encodings' clauses were appended after the lines.
    for (int i = count; i < S.constraints.size(); i++) S.constraints[kept++] = S.constraints[i];
    S.constraints.shrink(S.constraints.size() - kept);
    return true;
}

} // namespace kindsat
