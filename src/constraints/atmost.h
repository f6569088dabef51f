// The atmost kind: at most bound of its literals are true. Every literal is watched for
// becoming true; a count rises in propagate and falls in undo. When it reaches the bound, all
// other unassigned literals are forced false; one more true literal is a conflict.
#pragma once

#include "constraints/constraint.h"
#include "constraints/kinds.h"

namespace kindsat {

class AtMost : public Constraint {
  public:
    int bound;
    int trueCount;
    int size;
    Lit lits[];

    bool create(Solver& S, Vec<int>& ints, Constraint** out) override;
    void remove(Solver& S, bool freeOnly) override;
    bool propagate(Solver& S, Lit p, bool& keepWatch) override;
    void undo(Solver&, Lit) override { trueCount--; }
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return kindName(Kind::AtMost); }

    // False, with S.malformed set, when the numbers cannot form an atmost line (no bound).
    static bool checkLine(Solver& S, const Vec<int>& ints);
};

} // namespace kindsat
