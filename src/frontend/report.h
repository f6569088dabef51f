// The report at the end of a run, in the classic format (counters, "MODEL:", the model as
// 1 and -1, the verdict; then, with -v 1 and the modern search, the statistics) or in the SAT
// Competition's (every line but the s and v lines led by "c ", the statistics before the s
// line, the model as signed literals on v lines, exit codes 10 and 20).
#pragma once

#include "kindsat/solver.h"
#include "portfolio/portfolio.h"
#include "solver/solver.h"

namespace kindsat {

// "SATISFIABLE", "UNSATISFIABLE", "UNKNOWN".
const char* verdictName(Verdict verdict);

// The verdict of a solve of S that returned satisfiable.
Verdict verdictOf(const Solver& S, bool satisfiable);

// A portfolio's run (--threads): the member whose answer the report gives (-1: none
// answered), the counters summed over all members and the clauses they shared.
struct PortfolioSummary {
    int winner = -1;
    int members = 0;
    Counters sums;
    ClauseExchange::Counts sharing;
};

class Report {
  public:
    explicit Report(bool competition) : competition_(competition) {}

    // What leads every line other than the verdict and the model.
    const char* prefix() const { return competition_ ? "c " : ""; }
    // The problem is unsatisfiable already while it is read; returns the exit code.
    int trivial() const;
    // The counters, the model when there is one, and the verdict; returns the exit code. After
    // a portfolio's run, the counters are its winner's and one line more follows them.
    int result(const Solver& S, Verdict verdict, const PortfolioSummary* portfolio = nullptr) const;

  private:
    bool competition_;
};

} // namespace kindsat
