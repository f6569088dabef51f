// Linear constraints over literals, a1 l1 + ... + an ln >= d with positive coefficients: the sum
// of the coefficients of the true literals is at least the degree. A clause is one with every
// coefficient and the degree 1, "at most k of n literals" one over their negations with degree
// n - k. LinearSum is the working form of cutting-planes reasoning: multiples of constraints are
// added, a literal and its negation cancel, coefficients are saturated (cut to the degree) and
// divided with rounding up. Every coefficient and degree stays below linear_limit, checked at
// each step, so that no sum of two overflows 64 bits. Linear is such a constraint that a search
// learnt: it counts its slack, the coefficients of its literals not false less the degree, and
// forces every unassigned literal whose coefficient exceeds the slack.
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

class Linear : public Constraint {
  public:
    static constexpr Kind tag = linear_kind;
    int64_t degree;
    // The coefficients of the literals not counted false, less the degree.
    int64_t slack;
    int size;
    int counted = 0; // terms counted false, their indices in countedTerms() in trail order
    float activity = 0.0f;
    uint32_t glue = 0;
    uint32_t last_used = 0;
    Term terms[]; // size of them, by coefficient from the largest; then size places (int)

    int* countedTerms() { return reinterpret_cast<int*>(terms + size); }

    // A new constraint of the terms (their coefficients below linear_limit), not yet counting
    // any; attach does.
    static Linear* make(const Vec<Term>& terms, int64_t degree);
    // Counts the literals false now, in trail order, and forces what the slack then forces.
    // False: a conflict.
    bool attach(Solver& S);
    // Term t has just become false: counts it, and forces what the slack forces. False: a
    // conflict.
    bool falsify(Solver& S, int t);
    bool isReason(const Solver& S) const;

    Linear() : Constraint(tag) {}
    // The search makes these, never a problem line.
    bool create(Solver&, Vec<int>&, Constraint**) override;
    // Frees the object; the search that watches it takes it out of its lists.
    void remove(Solver& S, bool freeOnly) override;
    bool propagate(Solver& S, Lit p, bool& keepWatch) override;
    void undo(Solver& S, Lit p) override;
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return "linear"; }
};

} // namespace kindsat
