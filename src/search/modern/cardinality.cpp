// Atmost lines as sequential counters (Sinz 2005) for the modern search, in one-shot runs
// without a proof, once the native lines have met many conflicts. Counting natively, an atmost line
// can only explain itself by the true literals it holds, so every learnt clause speaks of the
// problem's own variables; on pigeon-hole-like problems (capacities that jobs, pigeons or sets
// exceed by one) such proofs grow exponentially. The encoding's auxiliary variable s(i, j), "at
// least j + 1 of the first i + 1 literals are true", lets the analysis learn about partial sums
// instead, which is why the CNF translation beats the native line there. Long lines of bound one
// (the rows and diagonals of queens) cost more in auxiliary variables than they give, and stay
// native. The auxiliary variables come after the problem's; the model is cut back to the problem's.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <initializer_list>

#include "constraints/atmost.h"
#include "constraints/clause.h"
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

bool ModernSearch::encodeSequentialCounter(int k, const Lit* x, int n) {
    Var first = S.varCount();
    for (int i = 0; i < (n - 1) * k; i++) S.addVar();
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
// bound one, while the variables fit in memory.
static bool encodes(const Solver& S, int bound, int size, int64_t vars_before) {
    int64_t encoding_vars = int64_t(bound) * (size - 1);
    if (bound == 1 && encoding_vars > max_encoding_vars) return false;
    return S.varsFit(vars_before + encoding_vars);
}

static AtMost* lineToEncode(const Solver& S, Constraint* c, int64_t vars_before) {
    if (c->kind() != Kind::AtMost) return nullptr;
    AtMost* a = &as<AtMost>(*c);
    return encodes(S, a->bound, a->size, vars_before) ? a : nullptr;
}

// The recovered lines pay as counters where their pairwise clauses make up a quarter of the
// problem's clauses at least (pigeon holes and schedules written as clauses): elsewhere the few
// cliques that any problem holds would only cost their variables, and the learnt clauses that
// the switch drops.
void ModernSearch::recoveredToEncode(RecoveredLines& out, int64_t& vars) {
    int64_t clauses = 0, literals = 0;
    for (int i = 0; i < S.constraints.size(); i++)
        if (S.constraints[i]->kind() == Kind::Clause) {
            clauses++;
            literals += as<Clause>(*S.constraints[i]).size();
        }
    RecoveredLines found;
    int64_t work = recoverAtMostLines(S, found, 20 * literals + 1000000);
    int64_t covered = 0; // the clauses the pairwise lines stand for, as many as there are
    for (int i = 0; i < found.size(); i++)
        if (found.pairwise[i]) covered += subsets(found.length(i), found.bounds[i] + 1, clauses);
    bool pays = 4 * covered >= clauses;
    out = RecoveredLines{};
    out.starts.push_back(0);
    for (int i = 0; pays && i < found.size(); i++) {
        if (!found.pairwise[i] || !encodes(S, found.bounds[i], found.length(i), vars)) continue;
        vars += int64_t(found.bounds[i]) * (found.length(i) - 1);
        out.lits.insert(out.lits.end(), found.line(i), found.line(i) + found.length(i));
        out.starts.push_back(int(out.lits.size()));
        out.bounds.push_back(found.bounds[i]);
        out.pairwise.push_back(1);
    }
    S.stats.recovered_atmosts += out.size();
    if (S.verbosity >= 1)
        std::printf("%sModern -- recovered %d atmost lines from clauses, standing for %" PRId64
                    " of %" PRId64 " clauses: %d as counters (work %" PRId64 ")\n",
                    S.line_prefix, found.size(), std::min(covered, clauses), clauses, out.size(),
                    work);
}

bool ModernSearch::encodingDue() const {
    return !atmosts_encoded && S.proof == nullptr && !has_xors &&
           S.stats.conflicts >= S.settings.atmost_counters;
}

bool ModernSearch::encodeAtMostLines() {
    KS_CHECK("solver", S.decisionLevel() == 0 && !has_xors);
    atmosts_encoded = true;
    bool clauses_after = true;
    int64_t vars = S.varCount();
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        AtMost* a = lineToEncode(S, c, vars);
        if (a != nullptr) vars += int64_t(a->bound) * (a->size - 1);
        clauses_after = clauses_after && (c->kind() == Kind::Clause || a != nullptr);
    }
    RecoveredLines recovered;
    if (S.settings.atmost_recovery) recoveredToEncode(recovered, vars);
    if (vars == S.varCount()) return true;
    // Only a problem of clauses has variables eliminated; the learnt clauses name variables
    // that elimination may take out, so they go first.
    if (clauses_after) {
        for (int i = 0; i < learnts.size(); i++) learnts[i]->garbage = true;
        collectGarbage(learnts);
        freeMarkedLearnts();
    }
    returnClauseWatches();
    problem_vars = S.varCount();
    bool fine = replaceAtMostLines();
    for (int i = 0; fine && i < recovered.size(); i++) {
        fine = encodeSequentialCounter(recovered.bounds[i], recovered.line(i), recovered.length(i));
        S.stats.atmost_counters++;
    }
    if (fine && clauses_after && S.settings.eliminate) eliminate(Vec<Lit>(), true);
    return takeClauseWatches() && fine;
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
        if (!encodeSequentialCounter(a->bound, a->lits, a->size)) return false;
        S.stats.atmost_counters++;
        // The line's level-0 counts and reasons go with it; level 0 is never undone.
        for (int k = 0; k < a->size; k++) {
            Var v = var(a->lits[k]);
            Vec<Constraint*>& undos = S.undo_lists[v];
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
