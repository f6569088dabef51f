// Xor recovery from clauses: which clause sets encode an xor, with which signs (an even
// number of true literals), and that the modern search decides the CNF of a parity
// contradiction through the recovered rows as it does the xor lines.
#include "search/modern/gauss/recover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kind_fixture.h"
#include <kindsat/solver.h>

using namespace kindsat;

namespace {

using Clauses = std::vector<std::vector<int>>;

// The clauses that forbid every assignment of vars with an odd (or even) number of true ones.
Clauses parity(const std::vector<int>& vars, bool odd_forbidden) {
    Clauses out;
    int k = int(vars.size());
    for (int a = 0; a < (1 << k); a++) {
        if ((__builtin_popcount(unsigned(a)) % 2 == 1) != odd_forbidden) continue;
        // The clause false exactly under a: a true variable appears negated.
        out.emplace_back();
        for (int i = 0; i < k; i++) out.back().push_back((a >> i & 1) ? -vars[i] : vars[i]);
    }
    return out;
}

std::string parityClauses(const std::vector<int>& vars, bool odd_forbidden) {
    std::string text;
    for (const std::vector<int>& clause : parity(vars, odd_forbidden)) {
        for (int d : clause) text += std::to_string(d) + " ";
        text += "0\n";
    }
    return text;
}

std::vector<std::vector<int>> recovered(const std::string& text) {
    Loaded problem(text);
    EXPECT_EQ(problem.status, ParseStatus::Ok);
    Vec<Vec<Lit>> xors;
    recoverXors(problem.S, xors);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < xors.size(); i++)
        out.push_back(Loaded::numbers(xors[i].data, xors[i].size()));
    return out;
}

struct Case {
    const char* name;
    std::string text;
    std::vector<std::vector<int>> xors;
};

TEST(XorRecovery, WhichClauseSetsAreXors) {
    const Case cases[] = {
        // Odd assignments forbidden: an even number of 1, 2, 3 is true.
        {"odd patterns forbidden", parityClauses({1, 2, 3}, true), {{1, 2, 3}}},
        // Even ones forbidden: the sum is odd, so one literal is negated.
        {"even patterns forbidden", parityClauses({1, 2, 3}, false), {{-1, 2, 3}}},
        {"order and numbering do not matter", parityClauses({7, 2, 5}, true), {{2, 5, 7}}},
        {"three of four patterns", "1 2 -3 0\n1 -2 3 0\n-1 2 3 0\n", {}},
        {"four patterns of mixed parity", "1 2 -3 0\n1 -2 3 0\n-1 2 3 0\n1 2 3 0\n", {}},
        {"a repeated clause is no fourth pattern", "1 2 -3 0\n1 -2 3 0\n-1 2 3 0\n1 2 -3 0\n", {}},
        // 1 2 forbids 000 and 001: it covers the even pattern 000 of the missing clause 1 2 3.
        {"a binary clause subsumes a pattern",
         "1 2 0\n1 -2 -3 0\n-1 2 -3 0\n-1 -2 3 0\n",
         {{-1, 2, 3}}},
        {"a binary clause of the wrong signs covers nothing needed",
         "-1 -2 0\n1 -2 -3 0\n-1 2 -3 0\n-1 -2 3 0\n",
         {}},
        {"a shorter clause over another variable does not count",
         "1 4 0\n1 -2 -3 0\n-1 2 -3 0\n-1 -2 3 0\n",
         {}},
        {"a ternary clause subsumes two patterns of four variables",
         "1 2 3 0\n" + parityClauses({1, 2, 3, 4}, false).substr(10),
         {{-1, 2, 3, 4}}},
        {"six variables", parityClauses({1, 2, 3, 4, 5, 6}, true), {{1, 2, 3, 4, 5, 6}}},
        {"seven variables are past the bound", parityClauses({1, 2, 3, 4, 5, 6, 7}, true), {}},
        {"two variables are left to the clauses", parityClauses({1, 2}, true), {}},
        // The clauses that the unit satisfies are gone; 1 -2 3 and 1 2 -3 are left.
        {"a root value stands for the patterns it excludes",
         "1 -2 3 0\n1 2 -3 0\n-1 0\n",
         {{1, 2, 3}}},
        {"both parities over the same variables",
         parityClauses({1, 2, 3}, true) + parityClauses({1, 2, 3}, false),
         {{-1, 2, 3}, {1, 2, 3}}},
        {"xors sharing variables",
         parityClauses({1, 2, 3}, true) + parityClauses({3, 4, 5}, false),
         {{1, 2, 3}, {-3, 4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recovered(c.text), c.xors);
    }
}

// Tseitin's formula on the complete graph of four vertices with one odd vertex, as clauses
// through the library: with recovery the root elimination refutes it; without recovery or
// without elimination the search needs conflicts.
TEST(XorRecovery, ParityContradictionAsClausesFallsAtTheRoot) {
    Clauses clauses;
    for (const Clauses& vertex : {parity({1, 2, 3}, false), parity({1, 4, 5}, true),
                                  parity({2, 4, 6}, true), parity({3, 5, 6}, true)})
        clauses.insert(clauses.end(), vertex.begin(), vertex.end());
    const struct {
        const char* setting; // null: the defaults
        bool at_root;
    } cases[] = {{nullptr, true}, {"xor-recovery", false}, {"gauss", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "defaults" : c.setting);
        Engine engine;
        engine.setSearch(Search::Modern);
        if (c.setting != nullptr) {
            EXPECT_FALSE(engine.setOption(c.setting, 0));
        }
        for (const std::vector<int>& clause : clauses) EXPECT_FALSE(engine.addClause(clause));
        EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
        EXPECT_EQ(engine.statistics().conflicts == 0, c.at_root);
    }
}

} // namespace
