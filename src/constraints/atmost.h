// The atmost kind: at most bound of its literals are true. Every literal is watched for
// becoming true; a count rises in propagate and falls in undo. When it reaches the bound, all
// other unassigned literals are forced false; one more true literal is a conflict. The counted
// literals are kept in the order they came, after the line's own, so that the reason of a
// forced literal or of the conflict is read off without a scan of the line.
#pragma once

#include "constraints/constraint.h"
#include "constraints/kinds.h"

namespace kindsat {

class AtMost : public Constraint {
  public:
    static constexpr Kind tag = Kind::AtMost;
    int bound;
    int trueCount;
    int size;
    int64_t line; // the problem line it was made from (Solver::lines)
    int fixed_count;
    Lit lits[]; // size literals, bound + 1 places for the counted ones, then the fixed ones

    // The true literals counted, in the order they came (trueCount of them), and in place
    // bound the one that met a full count, after a conflict.
    Lit* counted() { return lits + size; }
    // The line's literals that were fixed at level 0 when it was made, and which it leaves out
    // (its bound less the true ones): a pseudo-Boolean proof folds them into the problem line.
    const Lit* fixed() const { return lits + size + bound + 1; }

    AtMost() : Constraint(tag) {}

    bool create(Solver& S, Vec<int>& ints, Constraint** out) override;
    void remove(Solver& S, bool freeOnly) override;
    bool propagate(Solver& S, Lit p, bool& keepWatch) override;
    void undo(Solver&, Lit) override { trueCount--; }
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return kindName(tag); }

    // False, with S.malformed set, when the numbers cannot form an atmost line (no bound).
    static bool checkLine(Solver& S, const Vec<int>& ints);
};

} // namespace kindsat
