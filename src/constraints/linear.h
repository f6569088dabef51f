// Linear constraints over literals, a1 l1 + ... + an ln >= d with positive coefficients: the sum
// of the coefficients of the true literals is at least the degree. A clause is one with every
// coefficient and the degree 1, "at most k of n literals" one over their negations with degree
// n - k. LinearSum is the working form of cutting-planes reasoning: multiples of constraints are
// added, a literal and its negation cancel, coefficients are saturated (cut to the degree) and
// divided with rounding up. Every coefficient and degree stays below linear_limit, checked at
// each step, so that no sum of two overflows 64 bits. Linear is such a constraint that a search
// learnt: it forces every unassigned literal whose coefficient exceeds the slack, the
// coefficients of its literals not false less the degree.
#pragma once

#include <cstdint>

#include "constraints/constraint.h"

namespace kindsat {

struct Term {
    int64_t coef;
    Lit lit;
};

constexpr int64_t linear_limit = int64_t(1) << 62;

class LinearSum {
  public:
    int64_t degree = 0;
    // The variables that have had a term since the last clear; some may have lost it again.
    Vec<Var> vars;

    void clear();
    // The term of x, lit_Undef when it has none.
    Lit litOf(Var x) const;
    int64_t coefOf(Var x) const { return at(x) < 0 ? -at(x) : at(x); }
    // Adds factor times the constraint terms >= degree; false when a number would reach
    // linear_limit (the sum is then unusable).
    bool add(const Term* terms, int n, int64_t degree, int64_t factor);
    // Every coefficient at most the degree.
    void saturate();
    // Divides every coefficient and the degree by k, rounding up.
    void divide(int64_t k);
    // The terms, and their number.
    int terms(Vec<Term>& out) const;

  private:
    // Per variable: the positive literal's coefficient, or minus the negative literal's; and
    // whether it is in vars.
    Vec<int64_t> coefs;
    Vec<char> listed;
    int64_t at(Var x) const { return x < coefs.size() ? coefs[x] : 0; }
};

// Propagated by watches with an incremental slack (Chai and Kuehlmann 2003; Devriendt 2020):
// slack is the coefficients of the watched terms not yet false, less the degree. While it is at
// least the largest coefficient, no assignment of the other terms can force anything, so only a
// watched term that becomes false wakes the constraint, and a wake costs O(1): its coefficient
// leaves the slack and the term leaves the watches. When the slack falls short, unwatched terms
// not false join from a rotating position; when none is left, the false term stays watched
// (its coefficient returns through the undo list when it is unassigned) and the slack forces
// every unassigned term of a larger coefficient. Once a wake finds no unwatched term to join,
// none appears until that wake's literal is unassigned (every unwatched term was false before
// it, and no term leaves the watches meanwhile), so the wakes till then skip the search.
class Linear : public Reason {
  public:
    static constexpr Kind tag = linear_kind;
    enum class Woken { Drop, Keep, Conflict };
    int64_t degree;
    int64_t slack = 0;
    int size;
    // Watched terms; terms kept watched while false (their indices on the undo stack); the
    // stack's height at the wake that found no term to join, 0 when none holds.
    int watching = 0;
    int kept_false = 0;
    int exhausted_at = 0;
    // Where the search for a term to watch goes on.
    int next = 0;
    float activity = 0.0f;
    uint32_t glue = 0;
    uint32_t last_used = 0;
    // size of them, by coefficient from the largest; then size undo places (term indices), then
    // size watch flags.
    Term terms[];

    int* undoStack() { return reinterpret_cast<int*>(terms + size); }
    char* watched() { return reinterpret_cast<char*>(undoStack() + size); }

    // A new constraint of the terms (their coefficients below linear_limit), unwatched.
    static Linear* make(const Vec<Term>& terms, int64_t degree);
    // Right after a backjump (everything on the trail propagated): watches enough terms (their
    // indices go to newly_watched) and forces what the slack forces. False: a conflict.
    bool attach(Solver& S, Vec<int>& newly_watched);
    // The watched term t has just become false, in propagation order: watches more terms
    // (newly_watched) or forces what the slack forces. Drop: t is no longer watched.
    Woken wake(Solver& S, int t, Vec<int>& newly_watched);
    bool isReason(const Solver& S) const;
    // Takes the constraint's entries out of the undo lists (before it goes at a level above 0).
    void leaveUndoLists(Solver& S);
    // Frees the object; the search that watches it takes it out of its lists.
    void destroy();

    Linear() : Reason(tag) {}
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void undo(Solver& S, Lit p) override;
    const char* name() override { return "linear"; }

  private:
    void watch(int k, Vec<int>& newly_watched);
    void keepFalse(Solver& S, int k);
    // Watches unwatched terms not false before position from the rotating position until the
    // slack reaches the largest coefficient or every term has been seen.
    void watchMore(Solver& S, int position, Vec<int>& newly_watched);
    Woken force(Solver& S);
};

} // namespace kindsat
