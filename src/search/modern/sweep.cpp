// SAT sweeping: for a variable x, the problem clauses around it (those of x, then those of their
// variables, to a small depth and size) form an environment, which a small solver of its own
// decides. Every literal of the environment true in all the models found is a candidate for its
// backbone, and literals whose values agree in all of them form a candidate class of equal
// literals; each model found on the way, and each one that flipping a single variable of a model
// gives, refines the candidates (as in the sweeping of circuits by simulation, Kuehlmann 2004,
// and of clauses, Biere et al. 2024). A backbone candidate l is a unit when the environment has
// no model with ~l; two literals a and b of a class are equal when it has none with a and ~b, nor
// one with ~a and b. The environment is part of the problem, so what it implies the problem
// implies: units are fixed and equivalences added as binary clauses for the substitution, and the
// small solver's learnt clauses go into the proof before them. The first round runs before
// elimination, while the gates' clauses are all there; later ones on a share of the search's
// ticks.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "constraints/clause.h"
#include "search/install.h"
#include "search/modern/search.h"

namespace kindsat {

// A round before the search may spend this many ticks per watch of the problem, and all of
// them together so many rounds' worth.
constexpr int64_t sweep_start_effort = 200;
constexpr int64_t sweep_start_rounds_effort = 1;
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
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    // Each solve decides from new random phases: the small solver would otherwise find the
    // same model again and again (near the all-false one), which refines the candidates by a
    // pair per solve; random models split most classes at once (on longmult15 12 solves per
    // environment instead of 78).
    TruthValue solve(Lit a, Lit b) {
        sub.phase.growTo(sub.varCount(), 0);
        for (int i = 0; i < sub.phase.size(); i++) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            sub.phase[i] = seed >> 63 ? 1 : -1;
        }
        Vec<Lit> assumptions;
        if (a != lit_Undef) assumptions.push(a);
        if (b != lit_Undef) assumptions.push(b);
        sub.conflict_limit = sub.stats.conflicts + sweep_conflicts;
        bool sat = sub.solve(assumptions);
        if (sub.stopped) return l_Undef;
        return sat ? l_True : l_False;
    }
    bool holds(Lit l) const { return sub.model[var(l)] == (sign(l) ? l_False : l_True); }
    // A unit or binary clause found (b lit_Undef for a unit), given to the small solver too so
    // that its later solves use it.
    void add(Lit a, Lit b) {
        Vec<Lit> clause;
        clause.push(a);
        if (b != lit_Undef) clause.push(b);
        Clause* c = nullptr;
        if (!Clause::buildClause(sub, clause, &c)) sub.ok = false;
        if (c != nullptr) sub.constraints.push(c);
    }
};

// The clauses of an environment in its own variables, each ended by lit_Undef, and per literal
// the clauses it is in; whether a model of them stays one with a variable flipped.
struct EnvironmentClauses {
    Vec<Lit> lits;
    // By literal code, in one block: the start of each clause in lits, those of literal l from
    // first[l] to first[l + 1].
    Vec<int> first, occurs;
    Vec<int> true_count; // by clause start, under the last model

    void index(int vars) {
        first.growTo(2 * vars + 1, 0);
        for (int i = 0; i < lits.size(); i++)
            if (lits[i] != lit_Undef) first[lits[i].code + 1]++;
        for (int l = 0; l < 2 * vars; l++) first[l + 1] += first[l];
        occurs.growTo(first[2 * vars], 0);
        Vec<int> fill;
        fill.growTo(2 * vars, 0);
        for (int i = 0, start = 0; i < lits.size(); i++) {
            if (lits[i] == lit_Undef) {
                start = i + 1;
                continue;
            }
            int l = lits[i].code;
            occurs[first[l] + fill[l]++] = start;
        }
    }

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
        for (int i = first[l.code]; i < first[l.code + 1]; i++)
            if (true_count[occurs[i]] < 2) return false;
        return true;
    }
};

// The candidates of an environment: the backbone's literals, and the classes of literals equal
// in every model so far, one after the other, each ended by lit_Undef.
struct Candidates {
    Vec<Lit> backbone;
    Vec<Lit> classes;
    Vec<Lit> next;

    // From the first model: every literal true in it, all in one class, but those of the
    // variables merged in the round already.
    void start(const Environment& env, const EnvironmentClauses& ec, const Vec<char>& merged) {
        for (int v = 0; v < env.vars.size(); v++) {
            Lit l = env.holds(Lit(v, false)) ? Lit(v, false) : Lit(v, true);
            if (env.sub.value(l) != l_Undef || merged[env.vars[v]] || ec.flippable(l)) continue;
            backbone.push(l);
            classes.push(l);
        }
        classes.push(lit_Undef);
        drop(classes);
    }
    // Keeps what the model in env (counted in ec) does not tell apart: a literal whose variable
    // flips goes, each class splits into its true and its false literals.
    void refine(const Environment& env, const EnvironmentClauses& ec) {
        auto kept = [&](Lit l) {
            bool t = env.holds(l);
            return env.sub.value(l) == l_Undef && !ec.flippable(t ? l : ~l);
        };
        int j = 0;
        for (int i = 0; i < backbone.size(); i++)
            if (env.holds(backbone[i]) && kept(backbone[i])) backbone[j++] = backbone[i];
        backbone.shrink(backbone.size() - j);
        next.clear();
        for (int start = 0, end = 0; start < classes.size(); start = ++end) {
            while (classes[end] != lit_Undef) end++;
            for (int side = 0; side < 2; side++) {
                for (int i = start; i < end; i++)
                    if (env.holds(classes[i]) == (side == 0) && kept(classes[i]))
                        next.push(classes[i]);
                next.push(lit_Undef);
            }
        }
        drop(next);
        classes.clear();
        for (int i = 0; i < next.size(); i++) classes.push(next[i]);
    }
    // Leaves out the literals fixed in the small solver, and then classes too small.
    void dropFixed(const Environment& env) {
        int j = 0;
        for (int i = 0; i < classes.size(); i++)
            if (classes[i] == lit_Undef || env.sub.value(classes[i]) == l_Undef)
                classes[j++] = classes[i];
        classes.shrink(classes.size() - j);
        drop(classes);
    }
    // Leaves out the classes of fewer than two literals.
    static void drop(Vec<Lit>& list) {
        int j = 0;
        for (int start = 0, end = 0; start < list.size(); start = ++end) {
            while (list[end] != lit_Undef) end++;
            if (end - start < 2) continue;
            for (int i = start; i <= end; i++) list[j++] = list[i];
        }
        list.shrink(list.size() - j);
    }
    // Takes the second literal out of the first class.
    void dropSecond() {
        int end = 1;
        while (classes[end] != lit_Undef) end++;
        for (int i = 1; i < classes.size() - 1; i++) classes[i] = classes[i + 1];
        classes.pop();
        if (end == 2) {
            // The class was the pair: its first literal alone goes too.
            for (int i = 0; i < classes.size() - 2; i++) classes[i] = classes[i + 2];
            classes.shrink(2);
        }
    }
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

// A unit found by sweeping, fixed at level 0 (in the proof). Before the search, propagation is
// left to the root's simplification. False when the problem is unsatisfiable.
bool ModernSearch::sweptUnit(Lit p) {
    S.stats.swept_units++;
    if (!sweep_before_search) return fixByProbing(p);
    if (S.value(p) == l_True) return true;
    Vec<Lit> unit;
    unit.push(p);
    S.proofAdd(unit);
    if (S.bind(p)) return true;
    S.proofEmpty(nullptr);
    return false;
}

// p and q found equal: two binary clauses for the substitution, problem clauses before the
// search and learnt ones of the core during it.
void ModernSearch::sweptEquivalence(Lit p, Lit q) {
    S.stats.swept_equivalences++;
    sweep_merged[var(q)] = 1;
    if (!sweep_before_search) {
        addProbeBinary(~p, q);
        addProbeBinary(p, ~q);
        return;
    }
    Vec<Lit> lits;
    for (int side = 0; side < 2; side++) {
        lits.clear();
        lits.push(side == 0 ? ~p : p);
        lits.push(side == 0 ? q : ~q);
        S.proofAdd(lits);
        Clause* c = nullptr;
        mustHold(Clause::buildClause(S, lits, &c));
        S.constraints.push(c);
    }
}

// Sweeps the environment of vars[0]: its backbone, then its classes of equal literals, until the
// round's budget is spent. False when the problem is unsatisfiable.
bool ModernSearch::sweepVariable(const Vec<Var>& vars, const Vec<int>& clauses, int64_t budget) {
    Environment env(S, vars);
    EnvironmentClauses ec;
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
        for (int k = 0; k < lits.size(); k++) ec.lits.push(lits[k]);
        ec.lits.push(lit_Undef);
        Clause* d = nullptr;
        if (!Clause::buildClause(env.sub, lits, &d)) env.sub.ok = false;
        if (d != nullptr) env.sub.constraints.push(d);
    }
    ec.index(vars.size());
    sweep_ticks += ec.lits.size();
    int64_t inspects = 0; // the small solver's, counted into sweep_ticks so far
    auto spent = [&]() {
        sweep_ticks += env.sub.stats.inspects - inspects;
        inspects = env.sub.stats.inspects;
        return sweep_ticks >= budget;
    };
    // A solve; l_True after its model has refined the candidates.
    Candidates candidates;
    auto solve = [&](Lit a, Lit b) {
        TruthValue result = env.solve(a, b);
        if (result == l_True) {
            ec.count(env);
            sweep_ticks += ec.lits.size();
            candidates.refine(env, ec);
        }
        return result;
    };
    TruthValue first = env.solve(lit_Undef, lit_Undef);
    if (first == l_False) {
        S.ok = false;
        S.proofEmpty(nullptr);
        return false;
    }
    if (first == l_Undef) {
        spent();
        return true;
    }
    ec.count(env);
    sweep_ticks += ec.lits.size();
    candidates.start(env, ec, sweep_merged);
    // Each candidate is taken out before its solve, whose model refines the others.
    while (candidates.backbone.size() > 0 && !spent()) {
        Lit l = candidates.backbone.last();
        candidates.backbone.pop();
        if (solve(~l, lit_Undef) != l_False) continue;
        env.add(l, lit_Undef);
        if (!sweptUnit(env.mainLit(l))) return false;
    }
    candidates.dropFixed(env);
    while (candidates.classes.size() > 0 && !spent()) {
        Lit a = candidates.classes[0], b = candidates.classes[1];
        TruthValue r = solve(a, ~b);
        if (r == l_True) continue;
        if (r == l_False) r = solve(~a, b);
        if (r == l_True) continue;
        if (r == l_False) {
            env.add(~a, b);
            env.add(a, ~b);
            sweptEquivalence(env.mainLit(a), env.mainLit(b));
        }
        candidates.dropSecond();
    }
    spent();
    return true;
}

// A round over the variables from the cursor on, within budget ticks; gives the units and
// equivalences found.
int64_t ModernSearch::sweepRound(int64_t budget) {
    int n = S.varCount();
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
    // The variables in most clauses first: their environments hold the most gates, and those
    // merged first make the environments of the others smaller (on longmult15 122 units and
    // equivalences in the first round against 28 in the order of the variables).
    Vec<Var> order;
    for (Var y = 0; y < n; y++) order.push(y);
    std::stable_sort(order.data, order.data + n, [&](Var a, Var b) {
        return first[a + 1] - first[a] > first[b + 1] - first[b];
    });
    for (; done < n && S.ok && sweep_ticks < budget; done++) {
        Var x = order[(sweep_cursor + done) % n];
        if (S.value(x) != l_Undef || isEliminated(x) || sweep_merged[x] || first[x] == first[x + 1])
            continue;
        sweepEnvironment(x, first, occurs, vars, clauses);
        bool ok = vars.size() < 2 || sweepVariable(vars, clauses, budget);
        for (int i = 0; i < vars.size(); i++) sweep_var_index[vars[i]] = -1;
        for (int i = 0; i < clauses.size(); i++) sweep_clause_mark[clauses[i]] = 0;
        if (!ok) break;
    }
    sweep_cursor = (sweep_cursor + done) % std::max(n, 1);
    int64_t found = S.stats.swept_equivalences + S.stats.swept_units - before;
    if (S.verbosity >= 1)
        std::printf("%sModern -- swept %d variables: %" PRId64
                    " units and equivalences (ticks %" PRId64 ")\n",
                    S.line_prefix, done, found, sweep_ticks);
    return found;
}

int64_t ModernSearch::sweepStartBudget() const {
    return sweep_start_rounds_effort * sweep_start_effort * 2 * S.constraints.size();
}

// A round before elimination, with every watch in the Solver's lists, on a round's budget or what
// is left of the start's, which it takes its ticks from; gives the units and equivalences found
// (S.ok false when the problem is unsatisfiable).
int64_t ModernSearch::sweepAtStart(int64_t& left) {
    sweep_ticks = 0;
    sweep_rounds.budget(S.stats.inspects, 0); // the rounds of the search take their share after
    sweep_before_search = true;
    int64_t found =
        sweepRound(std::min(left, sweep_start_effort * 2 * int64_t(S.constraints.size())));
    left -= sweep_ticks;
    sweep_before_search = false;
    sweep_rounds.done(S.stats.inspects, sweep_ticks, 2 * S.varCount(), found > 0);
    if (S.ok) S.simplifyAtRoot();
    return found;
}

bool ModernSearch::sweep(const Vec<Lit>& frozen) {
    KS_CHECK("solver", S.decisionLevel() == 0);
    sweep_ticks = 0;
    int64_t budget =
        sweep_rounds.budget(S.stats.inspects, sweep_start_effort * 2 * S.constraints.size());
    int64_t found = sweepRound(budget);
    sweep_rounds.done(S.stats.inspects, sweep_ticks, 2 * S.varCount(), found > 0);
    if (!S.ok) return false;
    if (substitutable() && found > 0) return substitute(frozen);
    return true;
}

} // namespace kindsat
