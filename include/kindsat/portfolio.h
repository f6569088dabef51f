// Several engines of the modern search on the same constraints, one thread each per solve, that
// share the learnt clauses of low glue: the first answer is the portfolio's, and it stops the
// others. The calls are those of Engine and mean the same; each goes to every member. Members
// after the first search differently (their own seed, and a row of a fixed list: the stable mode
// first, false first, no elimination, longer modes, longer walks, random first decisions,
// substitution), and keep that row over what setOption sets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kindsat/export.h"
#include "kindsat/solver.h"

namespace kindsat {

class KINDSAT_API Portfolio {
  public:
    // members engines; 0 (or less) means one per core available to the process.
    explicit Portfolio(int members = 0);
    ~Portfolio();
    Portfolio(const Portfolio&) = delete;
    Portfolio& operator=(const Portfolio&) = delete;

    int members() const;

    Error addClause(const std::vector<int>& lits);
    Error addAtMost(const std::vector<int>& numbers);
    Error addXor(const std::vector<int>& lits);
    Error addMatrix(const std::vector<int>& numbers);
    // Every member reads the file at once, each on a thread of its own; standard input ("-"),
    // which only one could read, is refused.
    Error readProblem(const std::string& path);
    Error assume(int lit);
    int maxVariable() const;
    int64_t constraintCount() const;

    // The answer of the first member to answer; Unknown when every member was stopped (by a
    // limit, the terminate callback or interrupt). The limits conflicts and time of setOption
    // hold for each member.
    Verdict solve();
    Verdict verdict() const;
    // The winner's model and failed assumptions.
    Value value(int lit) const;
    bool failed(int lit) const;
    // The member whose answer the last solve gave, or -1.
    int winner() const;
    // The counters summed over every member.
    Statistics statistics() const;

    // Clauses put in the shared buffer, taken from it by members, and left out as offered before.
    struct Sharing {
        int64_t exported = 0;
        int64_t imported = 0;
        int64_t filtered = 0;
    };
    Sharing sharing() const;

    // Asked by every member after each of its conflicts, never by two at once; true stops every
    // member's solve.
    void setTerminate(std::function<bool()> stop);
    void interrupt();
    void clearInterrupt();
    // For every member: its first phase of the variable of lit, over its row's phase setting.
    Error setPhase(int lit);
    // As Engine::setOption, for every member; "search" takes the modern search only, and a
    // member keeps what its row of the list sets (the seed: the value plus the member's number).
    Error setOption(std::string_view name, double value);

  private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace kindsat
