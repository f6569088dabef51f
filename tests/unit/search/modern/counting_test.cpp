// The counting refutation: clauses that share no literal need more true literals than the
// atmost lines over them allow, whether the lines are given or stated pairwise by binary
// clauses. It refutes pigeon holes and never a satisfiable problem.
#include <gtest/gtest.h>

#include <string>

#include "modern_fixture.h"
#include "support/cnf.h"
#include "support/generate.h"

namespace kindsat {
namespace {

// Every pigeon in one of the holes; at most capacity pigeons per hole, as an atmost line per
// hole or, for capacity 1, as binary clauses.
std::string pigeons(int pigeons, int holes, int capacity, bool lines) {
    if (!lines) return tools::problemText(test::clauseProblem(test::pigeonHole(pigeons, holes)));
    std::string text;
    auto sits = [holes](int p, int h) { return std::to_string((p - 1) * holes + h) + " "; };
    for (int p = 1; p <= pigeons; p++) {
        for (int h = 1; h <= holes; h++) text += sits(p, h);
        text += "0\n";
    }
    for (int h = 1; h <= holes; h++) {
        text += "xatmost " + std::to_string(capacity) + " ";
        for (int p = 1; p <= pigeons; p++) text += sits(p, h);
        text += "0\n";
    }
    return text;
}

TEST(Counting, RefutesPigeonHolesOnly) {
    struct Case {
        const char* why;
        std::string text;
        bool refuted;
    } cases[] = {
        {"lines, one pigeon too many", pigeons(4, 3, 1, true), true},
        {"lines, as many pigeons as holes", pigeons(3, 3, 1, true), false},
        {"binary clauses, one pigeon too many", pigeons(5, 4, 1, false), true},
        {"binary clauses, as many pigeons as holes", pigeons(4, 4, 1, false), false},
        {"capacity two, one job too many", pigeons(7, 3, 2, true), true},
        {"capacity two, as many jobs as places", pigeons(6, 3, 2, true), false},
        // (1 2) and (2 3) share 2, which satisfies both: one clause to count.
        {"clauses sharing a literal", "1 2 0 2 3 0 xatmost 1 1 2 3 0", false},
        // The first pigeon may sit on 13, which no line holds: its clause does not count.
        {"a literal outside the lines", "13 " + pigeons(4, 3, 1, true), false},
        {"no line", "1 2 0 -1 -2 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m(c.text);
        ASSERT_EQ(m.problem.status, ParseStatus::Ok);
        EXPECT_EQ(m.search.refutedByCounting(), c.refuted);
    }
}

// Jobs that each take one of the slots allowed to them, slots of capacity one or two, and a
// few pairs of jobs' choices that exclude each other: the job count is near the places, so
// that both verdicts are common, and some are unsatisfiable beyond what counting sees.
std::string schedule(uint64_t seed) {
    test::Random random(seed);
    int slots = random.between(2, 4), places = 0;
    std::vector<int> capacity;
    for (int h = 0; h < slots; h++) places += capacity.emplace_back(random.between(1, 2));
    int jobs = places + random.between(-1, 1);
    std::vector<std::vector<int>> in_slot(slots);
    std::string text;
    int vars = 0;
    for (int j = 0; j < jobs; j++) {
        for (int h = 0; h < slots; h++) {
            if (h > 0 && !random.chance(70)) continue;
            in_slot[h].push_back(++vars);
            text += std::to_string(vars) + " ";
        }
        text += "0\n";
    }
    for (int h = 0; h < slots; h++) {
        text += "xatmost " + std::to_string(capacity[h]) + " ";
        for (int x : in_slot[h]) text += std::to_string(x) + " ";
        text += "0\n";
    }
    for (int k = random.below(4); k > 0; k--)
        text += std::to_string(-random.between(1, vars)) + " " +
                std::to_string(-random.between(1, vars)) + " 0\n";
    return text;
}

TEST(Counting, RefutesNoSatisfiableProblem) {
    Settings no_counting;
    no_counting.counting = false;
    int refuted = 0, unsatisfiable = 0;
    for (uint64_t seed = 1; seed <= 300; seed++) {
        std::string text = schedule(seed);
        Modern m(text), judge(text, no_counting);
        bool satisfiable = m.problem.status == ParseStatus::Ok && judge.solve();
        unsatisfiable += !satisfiable;
        if (m.problem.status != ParseStatus::Ok || !m.search.refutedByCounting()) continue;
        refuted++;
        EXPECT_FALSE(satisfiable) << text;
    }
    EXPECT_GT(refuted, 50);
    EXPECT_GT(unsatisfiable, refuted);
}

// The first solve counts before it searches: the pigeon holes take no conflict.
TEST(Counting, TheFirstSolveRefutesWithoutAConflict) {
    for (bool lines : {true, false}) {
        SCOPED_TRACE(lines ? "lines" : "binary clauses");
        Modern m(pigeons(9, 8, 1, lines));
        EXPECT_FALSE(m.solve());
        EXPECT_FALSE(m.S.ok);
        EXPECT_EQ(m.S.stats.conflicts, 0);
    }
}

} // namespace
} // namespace kindsat
