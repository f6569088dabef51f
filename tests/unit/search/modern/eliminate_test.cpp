// Bounded variable elimination before the first solve: a variable goes when its resolvents are
// no more than its clauses, counting only the resolvents with gate clauses where some of its
// clauses define it as a gate; frozen variables and problems with kind lines stay as they are.
// What is left follows from the problem, and its models extend to the problem's; the
// subsumption that comes with it drops and strengthens clauses.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

// Eliminates with every variable frozen but those of candidates.
void eliminate(Modern& m, const V& candidates) {
    V frozen;
    for (int d = 1; d <= m.S.varCount(); d++)
        if (std::find(candidates.begin(), candidates.end(), d) == candidates.end())
            frozen.push_back(d);
    Vec<Lit> lits;
    Modern::toLits(frozen, lits);
    m.search.eliminate(lits, true);
}

// Variable 1 is the only candidate. Each gate's other clauses have more resolvents among
// themselves than elimination may add: only the gate lets 1 go.
TEST(Eliminate, AGateLetsItsVariableGo) {
    struct Case {
        const char* why;
        const char* text;
        bool eliminated;
    } cases[] = {
        {"1 = 2 & 3", "-1 2 0 -1 3 0 1 -2 -3 0 1 5 0 1 6 0 -1 7 0", true},
        {"1 = 2 | 3", "1 -2 0 1 -3 0 -1 2 3 0 -1 5 0 -1 6 0 1 7 0", true},
        {"1 = 2", "-1 2 0 1 -2 0 1 5 0 1 6 0 -1 7 0 -1 8 0", true},
        {"1 = 2 ^ 3", "-1 2 3 0 -1 -2 -3 0 1 -2 3 0 1 2 -3 0 1 5 0 -1 6 0 -1 7 0", true},
        {"1 = 2 ? 3 : 4", "-1 -2 3 0 -1 2 4 0 1 -2 -3 0 1 2 -4 0 1 5 0 1 6 0 -1 7 0", true},
        // The AND without its long clause: six resolvents against five clauses.
        {"no gate", "-1 2 0 -1 3 0 1 5 0 1 6 0 -1 7 0", false},
        {"few resolvents", "1 5 0 -1 6 0 -1 7 0", true},
        // An xor with one clause replaced.
        {"a broken xor", "-1 2 3 0 -1 -2 -3 0 1 -2 3 0 1 2 8 0 1 5 0 -1 6 0 -1 7 0", false},
        {"a kind line", "1 5 0 -1 6 0 -1 7 0 xatmost 1 5 6 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m(c.text);
        std::set<V> before = m.clauses();
        eliminate(m, {1});
        std::set<V> after = m.clauses();
        EXPECT_EQ(m.names(1), !c.eliminated);
        if (c.eliminated)
            m.expectFaithful();
        else
            EXPECT_EQ(after, before);
    }
}

TEST(Eliminate, FrozenVariablesStay) {
    Modern m("1 5 0 -1 6 0 -1 7 0");
    std::set<V> before = m.clauses();
    eliminate(m, {});
    EXPECT_EQ(m.clauses(), before);
}

// The first elimination adds no clause; each later one may add more. The learnt clauses that
// name a variable eliminated during the search go with it.
TEST(Eliminate, LaterEliminationsMayGrowTheProblem) {
    Settings settings;
    settings.eliminate = true;
    Modern m("-1 2 0 -1 3 0 1 5 0 1 6 0 -1 7 0", settings);
    eliminate(m, {1});
    EXPECT_TRUE(m.names(1));
    ASSERT_TRUE(m.search.takeClauseWatches());
    m.learnt({1, 5, 6}, 3);
    m.learnt({2, 5, 7}, 3);
    Vec<Lit> frozen;
    Modern::toLits({2, 3, 4, 5, 6, 7}, frozen);
    m.search.eliminateAgain(frozen);
    EXPECT_FALSE(m.names(1));
    EXPECT_EQ(m.learnts(), (std::multiset<V>{{2, 5, 7}}));
}

// With every variable frozen only the subsumption runs.
TEST(Eliminate, SubsumesAndStrengthensTheProblemsClauses) {
    struct Case {
        const char* text;
        std::set<V> after;
    } cases[] = {
        {"1 2 0 1 2 3 0", {{1, 2}}},
        {"1 2 3 0 1 2 0", {{1, 2}}},
        {"1 2 0 -1 2 3 0", {{1, 2}, {2, 3}}},
        // Each strengthens the other: one clause is left.
        {"1 2 3 0 1 -2 3 0", {{1, 3}}},
        // Strengthening to a unit is left to the search.
        {"1 2 0 -1 2 0", {{-1, 2}, {1, 2}}},
        {"1 2 0 -1 3 0", {{-1, 3}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Modern m(c.text);
        eliminate(m, {});
        EXPECT_EQ(m.clauses(), c.after);
    }
}

} // namespace
} // namespace kindsat
