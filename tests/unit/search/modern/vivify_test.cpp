// Vivification at level 0: a clause the others imply shorter is replaced by the shorter one, one
// they imply as a unit becomes that unit, one they imply whole or satisfied at level 0 goes; a
// problem clause goes only where problem clauses alone imply it.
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
        {"beyond the middle tier", "1 2 0", {1, 2, 3}, 7, {{1, 2}}, {}},
        // Only the assumptions that the conflict rests on stay: -3 took no part.
        {"an assumption apart from the conflict", "1 4 6 0 1 -4 6 0", {1, 3, 6}, 2, {{1, 6}}, {}},
        {"implied whole", "1 2 6 0 -6 3 0", {1, 2, 3}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The clause (3 4 5) names the learnt clause's variables and implies nothing about it;
        // the problem clauses stay as they are.
        Settings learnt_only;
        learnt_only.vivify_problem = false;
        Modern m(std::string(c.text) + " 3 4 5 0", learnt_only);
        ASSERT_TRUE(m.search.takeClauseWatches());
        m.learnt(c.learnt, c.glue);
        // Vivification spends a share of the search's ticks: as if it had made some.
        m.S.stats.ticks = 100000;
        m.search.vivify();
        EXPECT_TRUE(m.S.ok);
        EXPECT_EQ(m.S.decisionLevel(), 0);
        EXPECT_EQ(m.learnts(), c.learnts);
        EXPECT_EQ(m.problem.assigned(), c.assigned);
    }
}

TEST(Vivify, ShortensProblemClausesInPlace) {
    struct Case {
        const char* why;
        const char* text;
        V learnt; // none when empty
        std::set<V> clauses;
        std::multiset<V> learnts;
    } cases[] = {
        {"a literal becomes false", "1 -2 0 1 2 3 0", {}, {{-2, 1}, {1, 3}}, {}},
        {"implied by another problem clause",
         "1 2 6 0 -6 3 0 1 2 3 0",
         {},
         {{1, 2, 6}, {-6, 3}},
         {}},
        // A learnt copy may have come from the clause itself: the problem clause stays, and
        // the copy goes as implied by it.
        {"implied only by a learnt clause", "1 2 3 0", {1, 2, 3}, {{1, 2, 3}}, {}},
        {"nothing implied", "1 2 3 0", {}, {{1, 2, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m(c.text);
        ASSERT_TRUE(m.search.takeClauseWatches());
        if (!c.learnt.empty()) m.learnt(c.learnt, 2);
        m.S.stats.ticks = 100000;
        m.search.vivify();
        EXPECT_TRUE(m.S.ok);
        EXPECT_EQ(m.S.decisionLevel(), 0);
        EXPECT_EQ(m.learnts(), c.learnts);
        EXPECT_EQ(m.clauses(), c.clauses);
    }
    // Off, the problem clauses stay as they are.
    Settings off;
    off.vivify_problem = false;
    Modern m("1 -2 0 1 2 3 0", off);
    ASSERT_TRUE(m.search.takeClauseWatches());
    m.S.stats.ticks = 100000;
    m.search.vivify();
    EXPECT_EQ(m.clauses(), (std::set<V>{{-2, 1}, {1, 2, 3}}));
}

} // namespace
} // namespace kindsat
