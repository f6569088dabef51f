// The program's --threads: the solver the problem was read into is member 0, each other member
// is built, on its own thread at its first solve, from the lines the reader kept (the kinds'
// own constraints, not a translation), with the settings of the command line and its row of the
// diversifications. They race under the same limits (the run's time and signals, the conflicts
// per member) and share learnt clauses; the first answer stops the others. With share_every
// above 0 they share in rounds of that many conflicts instead (SharingRounds): a repeatable run.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "constraints/line_holds.h"
#include "frontend/report.h"
#include "portfolio/portfolio.h"
#include "solver/solver.h"

namespace kindsat {

class ProgramPortfolio {
  public:
    ProgramPortfolio(Solver& first, const LineRecord& lines, int members, int64_t share_every);
    ~ProgramPortfolio();
    ProgramPortfolio(const ProgramPortfolio&) = delete;
    ProgramPortfolio& operator=(const ProgramPortfolio&) = delete;

    // Every member solves under the cube's numbers; the winner's verdict, Unknown when every
    // member was stopped. A model is checked against the lines before it is answered.
    Verdict solve(std::span<const int> cube);
    // The last winner, member 0 before any or when none answered.
    const Solver& winner() const;
    PortfolioSummary summary() const;

  private:
    // Apart in memory, as each member's thread writes its own scratch.
    struct alignas(64) Member {
        Solver* solver = nullptr; // member 0's is the caller's
        std::unique_ptr<Constraint> prototypes[kind_count];
        Vec<Lit> assumptions;
        Vec<int> imported; // scratch of the import callback
        Vec<int> learnt;   // scratch of the learn callback
        int number = 0;
        ProgramPortfolio* portfolio = nullptr;
    };

    const LineRecord& lines_;
    std::vector<Member> members_;
    ClauseExchange exchange_;
    std::unique_ptr<SharingRounds> rounds_; // null: clauses shared as soon as learnt
    std::atomic<bool> race_over_{false};
    int winner_ = -1;

    void connect(Member& m);
    void build(Member& m);
};

} // namespace kindsat
