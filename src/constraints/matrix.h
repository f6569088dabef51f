// The matrix kind: a table of allowed rows over column literals (each entry false, any or
// true). It keeps no incremental state: every wake-up finds the rows that fit the current
// assignment and forces each column on which all of them agree. No fitting row is a conflict.
#pragma once

#include "constraints/constraint.h"
#include "constraints/kinds.h"

namespace kindsat {

class Matrix : public Constraint {
  public:
    static constexpr Kind tag = Kind::Matrix;
    int ncols;
    int nrows;
    Lit* cols;
    TruthValue* merged; // per column: 0 none, 1 true, -1 false, -2 mixed
    TruthValue* rows;   // row after row; -1 false, 0 any, 1 true
    TruthValue* values; // scratch of propagate: each column's value, read once per wake-up

    Matrix() : Constraint(tag) {}

    bool create(Solver& S, Vec<int>& ints, Constraint** out) override;
    void remove(Solver& S, bool freeOnly) override;
    bool propagate(Solver& S, Lit p, bool& keepWatch) override;
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return kindName(tag); }

    // False, with S.malformed set, when the numbers cannot form a matrix line.
    static bool checkLine(Solver& S, const Vec<int>& ints);
};

} // namespace kindsat
