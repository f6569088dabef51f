// The local-search walk: from the saved phases it walks to an assignment with few falsified
// clauses, which becomes the saved phases; on random problems near the threshold that is a
// model, which the search then follows without a conflict. It does not walk over kind lines.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

// A solve stopped before its first decision seeds the walk's generator; the walk's flips are a
// share of the search's propagations, here granted as if the search had made them.
void stopThenWalk(Modern& m, bool walk) {
    m.S.conflict_limit = 0;
    EXPECT_FALSE(m.solve());
    EXPECT_TRUE(m.S.stopped);
    m.S.conflict_limit = INT64_MAX;
    if (!walk) return;
    m.S.stats.propagations += 1000000;
    EXPECT_TRUE(m.search.walk());
}

// Each problem twice: the search from the walk's phases, and from the phases the stopped solve
// left, which are seldom a model.
TEST(Walk, FindsPhasesThatSatisfyARandomProblem) {
    int satisfiable = 0, without_conflict[2] = {};
    for (uint32_t seed = 1; seed <= 20; seed++) {
        std::string text =
            tools::problemText(test::clauseProblem(test::random3Cnf(seed, 100, 410)));
        for (bool walk : {false, true}) {
            SCOPED_TRACE(seed);
            Modern m(text);
            stopThenWalk(m, walk);
            int64_t conflicts = m.S.stats.conflicts;
            if (!m.solve()) break;
            EXPECT_TRUE(m.modelHolds());
            satisfiable += walk;
            without_conflict[walk] += m.S.stats.conflicts == conflicts;
        }
    }
    EXPECT_GT(satisfiable, 10);
    EXPECT_GE(without_conflict[1], satisfiable - 1);
    EXPECT_LE(without_conflict[0], 1);
}

TEST(Walk, LeavesKindLinesAlone) {
    for (const char* text : {"1 2 3 0 -1 -2 0 xatmost 1 1 2 3 0", "1 2 3 0 xxor 1 2 3 0"}) {
        SCOPED_TRACE(text);
        Modern m(text);
        stopThenWalk(m, false);
        EXPECT_FALSE(m.search.walk());
    }
}

} // namespace
} // namespace kindsat
