// The xor kind: an even number of its literals are true. It is woken by either value of the
// variables at its first two positions; on a wake-up it moves the watch to another unassigned
// variable, or, when none is left, forces the first literal to the value that makes the
// parity even.
#pragma once

#include "constraints/constraint.h"
#include "constraints/kinds.h"

namespace kindsat {

class Xor : public Constraint {
  public:
    static constexpr Kind tag = Kind::Xor;
    int size;
    // Where the translation's chain for this line starts among its auxiliary variables
    // (Solver::translation_vars), when the line was made without folding anything (no
    // literal repeated, paired with its negation or fixed at level 0); -1 otherwise. Only
    // such a line has its chain over its own literals.
    int64_t chain = -1;
    Lit lits[];

    Xor() : Constraint(tag) {}

    bool create(Solver& S, Vec<int>& ints, Constraint** out) override;
    void remove(Solver& S, bool freeOnly) override;
    bool propagate(Solver& S, Lit p, bool& keepWatch) override;
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return kindName(tag); }
    // At level 0, after literals were fixed without the line seeing them: watches two free
    // literals, or forces the last free one; false when every literal is fixed and the parity
    // fails.
    bool rewatchAtRoot(Solver& S);
};

} // namespace kindsat
