// The state of one bounded variable elimination (eliminate.cpp), with the gate detection
// that limits its resolvents (gates.cpp).
#pragma once

#include <cstdint>

#include "constraints/clause.h"
#include "global/lit.h"
#include "global/vec.h"
#include "solver/solver.h"

namespace kindsat {

class Elimination {
  public:
    // Limits that keep the step cheap on problems where elimination does not pay: a variable
    // in more clauses, or with longer ones, rarely goes without adding clauses.
    static constexpr int occurrence_limit = 100;  // clauses of a candidate on either side
    static constexpr int clause_size_limit = 100; // of a candidate's clauses and of the resolvents
    // A clause whose every variable is in more clauses than this subsumes nothing here: on
    // dense crafted problems (Ramsey formulas: 15,000 clauses a variable) each such clause
    // would read all those lists, for nothing, and the first pass took 90 % of a run.
    static constexpr int subsumption_occurrence_limit = 1000;
    // The growth in clauses allowed per variable, reached by doubling at each later elimination:
    // more makes the problem larger than the search gains by the fewer variables.
    static constexpr int max_bound = 16;
    // Rounds of one elimination: a cap beside the effort budget for problems whose candidates
    // keep coming back at little cost each.
    static constexpr int max_rounds = 64;
    // A parity gate of n variables has 2^(n-1) clauses; longer encodings are rare and the
    // search for them costs more than it finds.
    static constexpr int max_xor_size = 5;
    // Literals visited, per literal of the problem and at least, by elimination (gates
    // included) and by subsumption, each: a few passes over the problem, so the step stays
    // a small share of a run.
    static constexpr int64_t effort_per_literal = 2000;
    static constexpr int64_t min_effort = 2000000;

    Elimination(Solver& S, Vec<char>& eliminated, Vec<Lit>& extension, const Vec<char>& keep)
        : S(S), eliminated(eliminated), extension(extension), keep(keep) {}

    // Bounded variable addition (factor.cpp) on clauses of at most this many literals, within
    // this many literals visited per literal of those clauses: the encodings it shrinks are
    // made of short clauses, and a pass over them costs a few visits per literal.
    static constexpr int factor_size_limit = 5;
    static constexpr int64_t factor_effort_per_literal = 100;

    // With factor, bounded variable addition runs after the subsumption pass; its variables
    // come after the others and are never candidates for elimination.
    int run(const Vec<Lit>& frozen, int bound_limit, bool subsume_all, bool factor);
    // The variables bounded variable addition added in the last run.
    int factored = 0;
    // congruence.cpp: pairs of gate outputs that are equal since their gates have the same
    // type and inputs; in equal, each pair is followed by the inputs its proof splits on, then
    // lit_Undef.
    void congruentGates(Vec<Lit>& equal);

  private:
    Solver& S;
    Vec<char>& eliminated;
    Vec<Lit>& extension;   // see ModernSearch::extension
    const Vec<char>& keep; // by variable: never eliminated

    bool kept(Var x) const { return x < keep.size() && keep[x]; }

    Vec<Vec<Clause*>> occs; // by literal; garbage is dropped as the lists are read
    Vec<int> mark;          // by literal: == stamp when marked
    int stamp = 0;
    Vec<char> touched;  // by variable: its clauses changed since it was last tried
    Vec<Clause*> queue; // new clauses to subsume and strengthen others with
    int64_t elimination_effort = 0, subsumption_effort = 0, budget = 0;

    // The types of gate, as the first number of a gate's key in congruence.cpp.
    enum class Gate { And, Xor, Ite };
    // The candidate's clauses, gate clauses first, and how many of each side are gate clauses.
    Vec<Clause*> pos, neg;
    Vec<char> pos_gate, neg_gate;
    int pos_gates = 0, neg_gates = 0;
    Vec<Lit> resolvent, resolvents; // resolvents: each followed by lit_Undef

    void fillOccurrences();
    void live(Lit l, Vec<Clause*>& out);
    Lit andKey(const Clause* c, Lit out, Vec<int>& key);
    Lit xorKey(const Clause* c, Var x, Vec<int>& key);
    Lit iteKey(const Clause* a, const Clause* b, Lit p, Vec<int>& key);
    bool clean(const Clause* c) const;
    void touch(const Clause* c);
    void add(Vec<Lit>& lits);
    void drop(Clause* c);

    bool resolve(Clause* a, Clause* b, Lit pivot, Vec<Lit>& out);
    bool tryEliminate(Var x, int bound);

    int findAnd(Vec<Clause*>& longs, Vec<char>& long_gate, Vec<Clause*>& bins, Vec<char>& bin_gate,
                Lit p, int first);
    int findXor(int first);
    int findIte(Lit p, int first, int& second);
    int findTernary(Vec<Clause*>& list, Lit a, Lit b, Lit c);
    void findGate(Var x);
    int partition(Vec<Clause*>& list, Vec<char>& gate);

    void subsumeWith(Clause* c);

    // factor.cpp
    Vec<int> occurrences; // by literal: its live clauses that factoring may replace
    bool factorable(const Clause* c) const;
    int factor();
    void addFactor(const Vec<Lit>& chosen, const Vec<Clause*>& rows);
    void addCounted(Vec<Lit>& lits);
    void emptyQueue();
};

} // namespace kindsat
