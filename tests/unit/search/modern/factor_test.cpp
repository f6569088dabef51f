// Bounded variable addition before the first elimination: where the clauses (l_i or C_j) are
// there for every l_i and C_j, fresh variables replace them by fewer clauses; the problem's
// models are those of the new clauses without the fresh variables, and the model the search
// gives leaves them out.
#include <gtest/gtest.h>

#include <string>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

// Factoring (and elimination, every original variable frozen so that none goes).
int factor(Modern& m) {
    Vec<Lit> frozen;
    for (Var x = 0; x < m.S.varCount(); x++) frozen.push(Lit(x, false));
    int before = m.S.varCount();
    m.search.eliminate(frozen, true);
    return m.S.varCount() - before;
}

// Every assignment of all variables that satisfies the clauses left satisfies the problem, and
// every model of the problem extends over the fresh variables to one of the clauses left.
void expectEquisatisfiable(Modern& m) {
    tools::Problem left = m.clauseProblem();
    int vars = m.original.var_count, fresh = m.S.varCount() - vars;
    for (const tools::Model& problem_model : everyAssignment(vars)) {
        bool extends = false;
        for (uint32_t bits = 0; bits < (1u << fresh) && !extends; bits++) {
            tools::Model full = problem_model;
            for (int x = 0; x < fresh; x++) full.push_back(bits >> x & 1 ? 1 : -1);
            extends = satisfies(left, full);
        }
        EXPECT_EQ(extends, satisfies(m.original, problem_model));
    }
}

std::string atMostOne(int n) {
    std::string text;
    for (int a = 1; a <= n; a++)
        for (int b = a + 1; b <= n; b++)
            text += std::to_string(-a) + " " + std::to_string(-b) + " 0 ";
    return text;
}

TEST(Factor, ReplacesProductsOfClausesByFewer) {
    struct Case {
        const char* why;
        std::string text;
        int fresh;        // variables added
        int clauses_left; // clauses after
    } cases[] = {
        // 15 clauses; a fresh x with (-x | -1), (-x | -2), (-x | -3) and (x | -4), (x | -5),
        // (x | -6) takes the 9 between the halves, and each half's 3 stay.
        {"at most one of 6", atMostOne(6), 1, 12},
        // l in {1, 2, 3}, rests {4 5}, {6 7}, {8 9}, {10 11}: 12 clauses become 7.
        {"a product of ternary clauses",
         "1 4 5 0 2 4 5 0 3 4 5 0 1 6 7 0 2 6 7 0 3 6 7 0 "
         "1 8 9 0 2 8 9 0 3 8 9 0 1 10 11 0 2 10 11 0 3 10 11 0",
         1, 7},
        // Two by two: 4 clauses would become 4, which saves nothing.
        {"too small", "1 3 0 1 4 0 2 3 0 2 4 0", 0, 4},
        {"no shared rests", "1 2 3 0 -1 4 5 0 2 -4 6 0 -3 -5 -6 0", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Settings settings;
        settings.factor = true;
        Modern m(c.text, settings);
        EXPECT_EQ(factor(m), c.fresh);
        EXPECT_EQ(int(m.clauses().size()), c.clauses_left);
        expectEquisatisfiable(m);
    }
}

TEST(Factor, OffOrWithKindLinesAddsNothing) {
    Modern off(atMostOne(6));
    EXPECT_EQ(factor(off), 0);
    Settings settings;
    settings.factor = true;
    Modern again(atMostOne(6) + "xatmost 1 7 8 0", settings);
    EXPECT_EQ(factor(again), 0); // a kind line: no elimination, so no factoring
}

// Solving gives a model of the problem's variables only, and the verdict of the problem.
TEST(Factor, SolvesWithTheProblemsVariablesInTheModel) {
    Settings settings;
    settings.factor = true;
    settings.eliminate = true;
    std::string one_of_8 = atMostOne(8) + "1 2 3 4 5 6 7 8 0 ";
    Modern sat(one_of_8 + "-1 0 -2 0", settings);
    ASSERT_TRUE(sat.solve());
    EXPECT_EQ(sat.model().size(), 8u);
    EXPECT_TRUE(sat.modelHolds());
    EXPECT_GT(sat.S.stats.factored, 0);
    Modern unsat(one_of_8 + "1 2 0 3 4 0", settings);
    EXPECT_FALSE(unsat.solve());
}

} // namespace
} // namespace kindsat
