// A problem text read by a solver with the four kinds registered as the program registers
// them, and the few steps the kind tests take on it: decide, and read reasons back as
// numbers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "constraints/matrix.h"
#include "constraints/xor.h"
#include "frontend/reader.h"
#include "solver/solver.h"

namespace kindsat {

class Loaded {
  public:
    Solver S;
    ProblemReader reader;
    ParseStatus status;

    explicit Loaded(const std::string& text) {
        registerStandardKinds(reader);
        std::string copy = text;
        status = reader.parseBuffer(copy.data(), copy.size(), S);
    }

    static std::vector<int> numbers(const Lit* lits, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; i++) out.push_back(toNumber(lits[i]));
        return out;
    }

    // The one object the text made, of kind K; null when there is none or another.
    template <class K> K* only() {
        if (S.constraints.size() != 1 || S.constraints[0]->kind() != K::tag) return nullptr;
        return &as<K>(*S.constraints[0]);
    }

    TruthValue value(int d) const { return S.value(toLit(d)); }
    Reason* reasonOf(int d) const { return S.reason[var(toLit(d))]; }

    // The assigned literals, in ascending order of their numbers.
    std::vector<int> assigned() const {
        std::vector<int> out = numbers(S.trail, S.trail.size());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Makes d true at a new decision level and propagates; returns the conflict, if any.
    Constraint* decide(int d) {
        EXPECT_TRUE(S.assume(toLit(d)));
        return S.propagate();
    }

    // What c gives as the reason of d, or with d = 0 as its conflict. As in conflict analysis,
    // d and everything assigned after it are unassigned first.
    std::vector<int> explain(Reason* c, int d) {
        if (d != 0)
            while (value(d) == l_True) S.unbindLast();
        Vec<Lit> out;
        c->explain(S, d == 0 ? lit_Undef : toLit(d), out);
        return numbers(out, out.size());
    }

    // The same with explainBefore, on the trail as it stands.
    std::vector<int> explainBefore(Reason* c, int d) {
        Vec<Lit> out;
        c->explainBefore(S, d == 0 ? lit_Undef : toLit(d), out);
        return numbers(out, out.size());
    }
};

} // namespace kindsat
