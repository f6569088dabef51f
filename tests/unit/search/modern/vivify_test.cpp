// Vivification of learnt clauses at level 0: a clause the problem implies shorter is
// replaced by the shorter one, one it implies as a unit becomes that unit, one satisfied at
// level 0 goes, and clauses beyond the middle tier are left alone.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

TEST(Vivify, ShortensTheLearntClausesTheProblemImpliesShorter) {
    struct Case {
        const char* why;
        const char* text;
        V learnt;
        int glue;
        std::multiset<V> learnts; // after vivification
        V assigned;               // at level 0 after vivification
    } cases[] = {
        {"a literal becomes true", "1 2 0", {1, 2, 3}, 2, {{1, 2}}, {}},
        {"a literal becomes false", "1 -2 0", {1, 2, 3}, 2, {{1, 3}}, {}},
        {"false at level 0", "-2 0", {1, 2, 3}, 2, {{1, 3}}, {-2}},
        {"a conflict leaves a unit", "1 4 0 1 -4 0", {1, 2, 3}, 2, {}, {1}},
        // The conflict comes after the second assumption: the first two literals stay.
        {"a later conflict", "1 2 4 0 1 2 -4 0", {1, 2, 3}, 6, {{1, 2}}, {}},
        {"satisfied at level 0", "2 0", {1, 2, 3}, 2, {}, {2}},
        {"nothing implied", "", {1, 2, 3}, 2, {{1, 2, 3}}, {}},
        {"beyond the middle tier", "1 2 0", {1, 2, 3}, 7, {{1, 2, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The clause (3 4 5) names the learnt clause's variables and implies nothing about it.
        Modern m(std::string(c.text) + " 3 4 5 0");
        ASSERT_TRUE(m.search.takeClauseWatches());
        m.learnt(c.learnt, c.glue);
        // Vivification spends a share of the search's propagations: as if it had made some.
        m.S.stats.propagations = 1000;
        m.search.vivify();
        EXPECT_TRUE(m.S.ok);
        EXPECT_EQ(m.S.decisionLevel(), 0);
        EXPECT_EQ(m.learnts(), c.learnts);
        EXPECT_EQ(m.problem.assigned(), c.assigned);
    }
}

} // namespace
} // namespace kindsat
