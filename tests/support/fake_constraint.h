// A constraint that does what the test tells it and records what the engine asks of it, for the
// edge cases of the engine's contract that no real kind reaches on purpose.
#pragma once

#include <string>
#include <vector>

#include "constraints/constraint.h"
#include "solver/solver.h"

namespace kindsat::test {

class FakeConstraint : public Constraint {
  public:
    enum class Wake { Keep, Leave, Conflict, ConflictKeep };

    std::vector<std::string>& log; // shared by the fakes of one test, in call order
    std::string label;
    Wake wake = Wake::Keep;
    std::vector<Lit> reason; // what explain appends
    int wakes = 0;

    FakeConstraint(std::vector<std::string>& log, std::string label, Wake wake = Wake::Keep)
        : log(log), label(std::move(label)), wake(wake) {}

    // Fakes are placed by the test, never created from a line.
    bool create(Solver&, Vec<int>&, Constraint** out) override {
        *out = nullptr;
        return false;
    }
    // The test owns the object: nothing is freed.
    void remove(Solver&, bool freeOnly) override {
        log.push_back(label + (freeOnly ? " free" : " remove"));
    }
    bool propagate(Solver&, Lit, bool& keepWatch) override {
        wakes++;
        keepWatch = wake == Wake::Keep || wake == Wake::ConflictKeep;
        return wake == Wake::Keep || wake == Wake::Leave;
    }
    // Records whether the variable was already fully unassigned when told.
    void undo(Solver& S, Lit p) override {
        Var x = var(p);
        bool unassigned = S.value(x) == l_Undef && S.reason[x] == nullptr && S.level[x] == -1;
        log.push_back(label + (unassigned ? " undo" : " undo while assigned"));
    }
    void explain(Solver&, Lit, Vec<Lit>& reasonOut) override {
        for (Lit q : reason) reasonOut.push(q);
    }
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override { explain(S, p, reasonOut); }
    const char* name() override { return "fake"; }
};

} // namespace kindsat::test
