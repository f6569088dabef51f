// The modern search on a problem text, read as the program reads it, for the tests of its
// techniques. This is the one place that knows how a search is installed on a solver.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "search/modern/search.h"
#include "support/cnf.h"
#include "support/kind_fixture.h"
#include "support/searches.h"
#include "tools/check.h"
#include "tools/problem.h"

namespace kindsat {

// Every assignment of the variables 1 .. vars, for a handful of them.
inline std::vector<tools::Model> everyAssignment(int vars) {
    std::vector<tools::Model> out;
    for (uint32_t bits = 0; bits < (1u << vars); bits++) {
        tools::Model& m = out.emplace_back();
        for (int x = 0; x < vars; x++) m.push_back(bits >> x & 1 ? 1 : -1);
    }
    return out;
}

inline bool satisfies(const tools::Problem& problem, const tools::Model& model) {
    return !tools::findBrokenLine(problem, model).has_value();
}

class Modern {
  public:
    Loaded problem;
    Solver& S;
    ModernSearch& search;
    // The problem as the text gives it, for model checks.
    tools::Problem original;

    explicit Modern(const std::string& text, const Settings& settings = Settings())
        : problem(text), S(configured(problem.S, settings)), search(test::modernOf(S)),
          original(tools::readProblemText(text).problem) {}
    Modern(const Modern&) = delete;
    Modern& operator=(const Modern&) = delete;

    // Solves under the assumptions, given as numbers.
    bool solve(const std::vector<int>& assumptions = {}) {
        Vec<Lit> lits;
        toLits(assumptions, lits);
        return search.solve(lits);
    }

    // The model as the program prints it; whether it satisfies the original problem.
    tools::Model model() const {
        tools::Model out;
        for (int x = 0; x < S.model.size(); x++) out.push_back(asInt(S.model[x]));
        return out;
    }
    bool modelHolds() const { return satisfies(original, model()); }

    // With the clause watches taken by the search: d true at a new level, propagated by the
    // search; the conflict, if any.
    Reason* decide(int d) {
        EXPECT_TRUE(S.assume(toLit(d)));
        return search.propagate();
    }

    Clause* learnt(const std::vector<int>& numbers, int glue) {
        Vec<Lit> lits;
        toLits(numbers, lits);
        return search.storeLearnt(lits, glue);
    }

    // The learnt clauses the search watches, each sorted, with the clause watches taken: they
    // are read in the solver's lists, where every watch is between solves.
    std::multiset<std::vector<int>> learnts() {
        search.returnClauseWatches();
        std::set<const Clause*> watched;
        for (int l = 0; l < S.watches.size(); l++)
            for (int i = 0; i < S.watches[l].size(); i++) {
                Constraint* c = S.watches[l][i];
                if (c->kind() == Kind::Clause && static_cast<Clause*>(c)->learnt())
                    watched.insert(static_cast<Clause*>(c));
            }
        EXPECT_TRUE(search.takeClauseWatches());
        std::multiset<std::vector<int>> out;
        for (const Clause* c : watched) out.insert(sorted(c));
        return out;
    }

    // The problem clauses, each sorted.
    std::set<std::vector<int>> clauses() const {
        std::set<std::vector<int>> out;
        for (int i = 0; i < S.constraints.size(); i++)
            if (S.constraints[i]->kind() == Kind::Clause)
                out.insert(sorted(static_cast<const Clause*>(S.constraints[i])));
        return out;
    }

    // Whether a problem clause names the variable x.
    bool names(int x) const {
        for (const std::vector<int>& c : clauses())
            for (int d : c)
                if (d == x || d == -x) return true;
        return false;
    }

    // The same as a problem, for model checks.
    tools::Problem clauseProblem() const {
        std::set<std::vector<int>> all = clauses();
        tools::Problem out = test::clauseProblem(test::Clauses(all.begin(), all.end()));
        out.var_count = S.varCount();
        return out;
    }

    // After elimination: the clauses left hold under every model of the problem; every
    // assignment that satisfies them, extended, satisfies the problem and still them, and keeps
    // the value of the variable kept.
    void expectFaithful(int kept = 0) {
        tools::Problem left = clauseProblem();
        for (const tools::Model& assignment : everyAssignment(S.varCount())) {
            if (satisfies(original, assignment)) {
                EXPECT_TRUE(satisfies(left, assignment));
            }
            if (!satisfies(left, assignment)) continue;
            S.model.clear();
            for (int v : assignment) S.model.push(TruthValue::fromInt(v));
            search.extendModel();
            EXPECT_TRUE(modelHolds());
            EXPECT_TRUE(satisfies(left, model()));
            if (kept != 0) {
                EXPECT_EQ(model()[kept - 1], assignment[kept - 1]);
            }
        }
    }

    static void toLits(const std::vector<int>& numbers, Vec<Lit>& out) {
        for (int d : numbers) out.push(toLit(d));
    }

    static std::vector<int> sorted(const Clause* c) {
        std::vector<int> out = Loaded::numbers(c->data, c->size());
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    static Solver& configured(Solver& S, const Settings& settings) {
        S.settings = settings;
        return S;
    }
};

} // namespace kindsat
