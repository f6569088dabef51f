// Shrinking, through the conflict analysis that ends with it: the literals one lower level
// gives a learnt clause become that level's unique implication point, when the walk back to it
// meets nothing but that level, the clause and level 0.
#include <gtest/gtest.h>

#include <algorithm>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

TEST(Shrink, ALowerLevelsLiteralsBecomeItsImplicationPoint) {
    struct Case {
        const char* why;
        const char* text;
        V decisions;
        V learnt; // the asserting literal, then the rest sorted
        int glue;
    } cases[] = {
        // 1 implies 2 and 3, which the conflict under 4 needs: -2 -3 become -1.
        {"one level below", "-1 2 0 -1 3 0 -4 5 0 -4 6 0 -5 -6 -2 -3 0", {1, 4}, {-4, -1}, 2},
        // A level-0 literal on the way does not stop the walk.
        {"level 0 on the way",
         "8 0 -1 2 0 -1 -8 3 0 -4 5 0 -4 6 0 -5 -6 -2 -3 0",
         {1, 4},
         {-4, -1},
         2},
        // The walk meets the decision 7 of a level the clause holds.
        {"a level of the clause on the way",
         "-1 2 0 -1 -7 3 0 -4 5 0 -4 6 0 -5 -6 -2 -3 -7 0",
         {7, 1, 4},
         {-4, -7, -1},
         3},
        // The walk meets the decision 7 of a level the clause lacks: nothing changes.
        {"another level on the way",
         "-1 2 0 -1 -7 3 0 -4 5 0 -4 6 0 -5 -6 -2 -3 0",
         {7, 1, 4},
         {-4, -3, -2},
         2},
        // Two literals of level 2, one of level 1: only level 2's pair goes.
        {"one literal of its level",
         "-1 2 0 -1 3 0 -4 5 0 -4 6 0 -5 -6 -2 -3 -7 0",
         {7, 1, 4},
         {-4, -7, -1},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m(c.text);
        ASSERT_TRUE(m.search.takeClauseWatches());
        Reason* confl = nullptr;
        for (int d : c.decisions) {
            ASSERT_EQ(confl, nullptr);
            confl = m.decide(d);
        }
        ASSERT_NE(confl, nullptr);
        Vec<Lit> learnt;
        int glue = m.search.analyze(confl, learnt);
        V got = Loaded::numbers(learnt, learnt.size());
        std::sort(got.begin() + 1, got.end());
        EXPECT_EQ(got, c.learnt);
        EXPECT_EQ(glue, c.glue);
        // The second literal is of the backjump level, the highest below the conflict's.
        for (int i = 2; i < learnt.size(); i++)
            EXPECT_GE(m.S.level[var(learnt[1])], m.S.level[var(learnt[i])]);
    }
}

} // namespace
} // namespace kindsat
