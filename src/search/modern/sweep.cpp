// SAT sweeping: for a variable x, the problem clauses around it (those of x, then those of their
// variables, to a small depth and size) form an environment, which a small solver of its own
// decides. The literals whose values follow x's in every model found are candidates for
// equivalence; a candidate y is equivalent to x when the environment has no model with x and not
// y, nor one with y and not x, and x is a unit when it has none with x's other value. Every model
// found on the way drops the candidates it tells apart (as in the sweeping of circuits by
// simulation, Kuehlmann 2004, and of clauses, Biere et al. 2024). The environment is part of the
// problem, so what it implies the problem implies: the equivalences are added as binary clauses
// for the substitution, and the small solver's learnt clauses go into the proof before them.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "search/install.h"
#include "search/modern/search.h"

namespace kindsat {

// The first round, before any search, may spend this many ticks per watch of the problem.
constexpr int64_t sweep_start_effort = 200;
// The environment of a variable: clauses reached in this many steps, at most so many clauses
// and variables; and the conflicts each of its solves may take.
constexpr int sweep_depth = 2;
constexpr int sweep_max_clauses = 1024;
constexpr int sweep_max_vars = 256;
constexpr int64_t sweep_conflicts = 100;

bool ModernSearch::sweepDue() const {
    return S.settings.sweep && sweep_rounds.due(S.stats.inspects);
}

namespace {

// The environment's own solver, over its variables numbered from 0; its learnt clauses go, in the
// problem's variables, into the proof of main.
struct Environment {
    Solver sub;
    Solver& main;
    const Vec<Var>& vars; // the problem's variable of each of sub's
    Vec<Lit> lits;

    Environment(Solver& main, const Vec<Var>& vars) : main(main), vars(vars) {
        installSearch(sub, Search::Classic);
        for (int i = 0; i < vars.size(); i++) sub.addVar();
        if (main.proof == nullptr) return;
        sub.learn_state = this;
        sub.learn = [](void* state, const Vec<Lit>& clause, int) {
            auto* e = static_cast<Environment*>(state);
            e->lits.clear();
            for (int k = 0; k < clause.size(); k++) e->lits.push(e->mainLit(clause[k]));
            e->main.proofAdd(e->lits);
        };
    }
    Lit mainLit(Lit l) const { return Lit(vars[var(l)], sign(l)); }
    // l_True for a model (in sub.model), l_False without one, l_Undef when stopped.
    TruthValue solve(Lit a, Lit b) {
        Vec<Lit> assumptions;
        if (a != lit_Undef) assumptions.push(a);
        if (b != lit_Undef) assumptions.push(b);
        sub.conflict_limit = sub.stats.conflicts + sweep_conflicts;
        bool sat = sub.solve(assumptions);
        if (sub.stopped) return l_Undef;
        return sat ? l_True : l_False;
    }
    bool holds(Lit l) const { return sub.model[var(l)] == (sign(l) ? l_False : l_True); }
};

} // namespace

// The variables and clause indices of x's environment, in the order they were reached.
void ModernSearch::sweepEnvironment(Var x, const Vec<int>& first, const Vec<int>& occurs,
                                    Vec<Var>& vars, Vec<int>& clauses) {
    vars.clear();
    clauses.clear();
    vars.push(x);
    sweep_var_index[x] = 0;
    int begin = 0;
    for (int depth = 0; depth < sweep_depth; depth++) {
        int end = vars.size();
        for (int v = begin; v < end; v++) {
            Var y = vars[v];
            for (int o = first[y]; o < first[y + 1]; o++) {
                int i = occurs[o];
                if (sweep_clause_mark[i]) continue;
                Clause* c = static_cast<Clause*>(S.constraints[i]);
                int fresh = 0;
                for (int k = 0; k < c->size(); k++)
                    fresh += S.value(c->data[k]) == l_Undef && sweep_var_index[var(c->data[k])] < 0;
                if (clauses.size() == sweep_max_clauses || vars.size() + fresh > sweep_max_vars)
                    return;
                sweep_clause_mark[i] = 1;
                clauses.push(i);
                for (int k = 0; k < c->size(); k++) {
                    Var z = var(c->data[k]);
                    if (S.value(z) != l_Undef || sweep_var_index[z] >= 0) continue;
                    sweep_var_index[z] = vars.size();
                    vars.push(z);
                }
            }
        }
        begin = end;
    }
}

// The clauses of an environment in its own variables, each ended by lit_Undef, and per literal
// the clauses it is in; whether a model of them stays one with a variable flipped.
struct EnvironmentClauses {
    Vec<Lit> lits;
    Vec<Vec<int>> occurs; // by literal code: the start of each clause in lits
    Vec<int> true_count;  // by clause start, under the last model

    void count(const Environment& env) {
        true_count.clear();
        true_count.growTo(lits.size(), 0);
        for (int i = 0, start = 0; i < lits.size(); i++) {
            if (lits[i] == lit_Undef) {
                start = i + 1;
                continue;
            }
            true_count[start] += env.holds(lits[i]);
        }
    }
    // Whether the true literal l may become false: every clause it is in has another true one.
    bool flippable(Lit l) const {
        const Vec<int>& os = occurs[index(l)];
        for (int i = 0; i < os.size(); i++)
            if (true_count[os[i]] < 2) return false;
        return true;
    }
};

// Sweeps the first of vars: a unit or an equivalence found, as clauses at level 0 (the proof has
// them). False when the problem is unsatisfiable.
bool ModernSearch::sweepVariable(const Vec<Var>& vars, const Vec<int>& clauses) {
    Environment env(S, vars);
    EnvironmentClauses ec;
    ec.occurs.growTo(2 * vars.size());
    Vec<Lit> lits;
    for (int i = 0; i < clauses.size(); i++) {
        Clause* c = static_cast<Clause*>(S.constraints[clauses[i]]);
        lits.clear();
        bool satisfied = false;
        for (int k = 0; k < c->size() && !satisfied; k++) {
            Lit l = c->data[k];
            satisfied = S.value(l) == l_True;
            if (S.value(l) == l_Undef) lits.push(Lit(sweep_var_index[var(l)], sign(l)));
        }
        if (satisfied) continue;
        int start = ec.lits.size();
        for (int k = 0; k < lits.size(); k++) {
            ec.lits.push(lits[k]);
            ec.occurs[index(lits[k])].push(start);
        }
        ec.lits.push(lit_Undef);
        Clause* d = nullptr;
        if (!Clause::buildClause(env.sub, lits, &d)) env.sub.ok = false;
        if (d != nullptr) env.sub.constraints.push(d);
    }
    sweep_ticks += ec.lits.size();
    TruthValue first = env.solve(lit_Undef, lit_Undef);
    if (first == l_False) {
        S.ok = false;
        S.proofEmpty(nullptr);
        return false;
    }
    if (first == l_Undef) return true;
    Lit xl = env.holds(Lit(0, false)) ? Lit(0, false) : Lit(0, true);
    Vec<Lit> candidates;
    for (int v = 1; v < vars.size(); v++)
        candidates.push(env.holds(Lit(v, false)) ? Lit(v, false) : Lit(v, true));
    // Each model keeps the candidates whose values follow x's there, and in the models that
    // flipping one variable gives; false when x itself flips, which leaves none.
    auto refine = [&]() {
        bool x_true = env.holds(xl);
        ec.count(env);
        Lit x_now = x_true ? xl : ~xl;
        if (ec.flippable(x_now)) {
            candidates.clear();
            return false;
        }
        int j = 0;
        for (int i = 0; i < candidates.size(); i++) {
            Lit y = candidates[i];
            bool y_true = env.holds(y);
            if (y_true == x_true && !ec.flippable(y_true ? y : ~y)) candidates[j++] = y;
        }
        candidates.shrink(candidates.size() - j);
        return true;
    };
    sweep_ticks += ec.lits.size();
    if (!refine()) return true;
    TruthValue other = env.solve(~xl, lit_Undef);
    bool found = false;
    if (other == l_False) {
        S.stats.swept_units++;
        found = true;
        if (!fixByProbing(env.mainLit(xl))) return false;
    } else if (other == l_True && refine()) {
        for (int i = 0; i < candidates.size() && !found; i++) {
            Lit yl = candidates[i];
            TruthValue a = env.solve(xl, ~yl);
            if (a == l_True) refine();
            if (a != l_False) continue;
            TruthValue b = env.solve(~xl, yl);
            if (b == l_True) refine();
            if (b != l_False) continue;
            Lit p = env.mainLit(xl), q = env.mainLit(yl);
            sweep_merged[var(q)] = 1;
            addProbeBinary(~p, q);
            addProbeBinary(p, ~q);
            S.stats.swept_equivalences++;
            found = true;
        }
    }
    sweep_ticks += env.sub.stats.inspects;
    return true;
}

bool ModernSearch::sweep(const Vec<Lit>& frozen) {
    KS_CHECK("solver", S.decisionLevel() == 0);
    int n = S.varCount();
    sweep_ticks = 0;
    int64_t budget =
        sweep_rounds.budget(S.stats.inspects, sweep_start_effort * 2 * S.constraints.size());
    // The occurrences of each variable in the problem clauses (the other kinds are left out), in
    // one block.
    Vec<int> first, occurs;
    first.growTo(n + 1, 0);
    auto clause = [&](int i) {
        Constraint* c = S.constraints[i];
        return c->kind() == Kind::Clause ? static_cast<Clause*>(c) : nullptr;
    };
    for (int i = 0; i < S.constraints.size(); i++)
        if (Clause* c = clause(i))
            for (int k = 0; k < c->size(); k++) first[var(c->data[k]) + 1]++;
    for (Var x = 0; x < n; x++) first[x + 1] += first[x];
    occurs.growTo(first[n], 0);
    Vec<int> fill;
    fill.growTo(n, 0);
    for (int i = 0; i < S.constraints.size(); i++) {
        Clause* c = clause(i);
        for (int k = 0; c != nullptr && k < c->size(); k++) {
            Var x = var(c->data[k]);
            occurs[first[x] + fill[x]++] = i;
        }
    }
    sweep_ticks += occurs.size();
    sweep_var_index.clear();
    sweep_var_index.growTo(n, -1);
    sweep_merged.clear();
    sweep_merged.growTo(n, 0);
    sweep_clause_mark.clear();
    sweep_clause_mark.growTo(S.constraints.size(), 0);
    int64_t before = S.stats.swept_equivalences + S.stats.swept_units;
    Vec<Var> vars;
    Vec<int> clauses;
    int done = 0;
    for (; done < n && S.ok && sweep_ticks < budget; done++) {
        Var x = (sweep_cursor + done) % n;
        if (S.value(x) != l_Undef || isEliminated(x) || sweep_merged[x] || first[x] == first[x + 1])
            continue;
        sweepEnvironment(x, first, occurs, vars, clauses);
        bool ok = vars.size() < 2 || sweepVariable(vars, clauses);
        for (int i = 0; i < vars.size(); i++) sweep_var_index[vars[i]] = -1;
        for (int i = 0; i < clauses.size(); i++) sweep_clause_mark[clauses[i]] = 0;
        if (!ok) break;
    }
    sweep_cursor = (sweep_cursor + done) % std::max(n, 1);
    int64_t found = S.stats.swept_equivalences + S.stats.swept_units - before;
    sweep_rounds.done(S.stats.inspects, sweep_ticks, 2 * n, found > 0);
    if (S.verbosity >= 1)
        std::printf("%sModern -- swept %d variables: %" PRId64
                    " units and equivalences (ticks %" PRId64 ")\n",
                    S.line_prefix, done, found, sweep_ticks);
    if (!S.ok) return false;
    if (substitutable() && found > 0) return substitute(frozen);
    return true;
}

} // namespace kindsat
