// Probing the roots of the binary implication graph and sweeping: a failed literal leaves the
// negation of its conflict's dominator as a unit, a long clause that forces a literal below the
// root leaves a hyper-binary resolvent (in place of the clause, when it subsumes it), and
// sweeping finds the outputs of two gates on the same inputs equivalent.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

V sortedAssigned(Modern& m) {
    V out = m.problem.assigned();
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Probe, LearnsFailedLiteralsAndHyperBinaryResolvents) {
    struct Case {
        const char* why;
        const char* text;
        std::multiset<V> learnts; // after the round; null for a failed literal's case
        std::set<V> clauses;      // the problem clauses after the round (empty: as before)
        V assigned;               // at level 0
    } cases[] = {
        // 1 implies 2, whose implications 3 and 4 conflict: 2 fails, not only 1.
        {"a failed literal's dominator",
         "-1 2 0 -2 3 0 -2 4 0 -3 -4 5 0 -3 -4 -5 0",
         {},
         {},
         {-2, -1}},
        {"a resolvent", "-1 2 0 -1 3 0 -2 -3 4 0", {{-1, 4}}, {}, {}},
        {"a resolvent that subsumes its clause",
         "-1 2 0 -2 3 0 -2 -3 4 0",
         {},
         {{-1, 2}, {-2, 3}, {-2, 4}},
         {}},
        {"nothing to find", "-1 2 0 1 3 4 0", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m(c.text);
        std::set<V> before = m.clauses();
        ASSERT_TRUE(m.search.takeClauseWatches());
        ASSERT_TRUE(m.search.probe(Vec<Lit>()));
        EXPECT_EQ(m.S.decisionLevel(), 0);
        V assigned = c.assigned;
        std::sort(assigned.begin(), assigned.end());
        EXPECT_EQ(sortedAssigned(m), assigned);
        if (assigned.empty()) {
            EXPECT_EQ(m.learnts(), c.learnts);
        }
        EXPECT_EQ(m.clauses(), c.clauses.empty() ? before : c.clauses);
        m.search.returnClauseWatches();
    }
}

// 3 and 4 are both 1 & 2; 5 keeps them apart from any unit.
TEST(Sweep, FindsEquivalentGateOutputs) {
    Modern m("-3 1 0 -3 2 0 3 -1 -2 0 -4 1 0 -4 2 0 4 -1 -2 0 3 4 5 0");
    ASSERT_TRUE(m.search.takeClauseWatches());
    ASSERT_TRUE(m.search.sweep(Vec<Lit>()));
    EXPECT_EQ(m.learnts(), (std::multiset<V>{{-4, 3}, {-3, 4}}));
    EXPECT_EQ(sortedAssigned(m), V{});
    m.search.returnClauseWatches();
}

// Before the search: 3 and 4 are both 1 & 2, so 5 = 3 | ~4 is true. The environment is that of
// 1, in the most clauses, so the pair it finds does not name it; both go in as problem clauses.
TEST(Sweep, BeforeTheSearchFixesUnitsAndAddsProblemClauses) {
    Modern m("-3 1 0 -3 2 0 3 -1 -2 0 -4 1 0 -4 2 0 4 -1 -2 0 -5 3 -4 0 5 -3 0 5 4 0 "
             "1 2 6 0 1 -2 7 0 -1 2 8 0");
    std::set<V> expected = m.clauses();
    int64_t left = m.search.sweepStartBudget();
    EXPECT_GT(m.search.sweepAtStart(left), 0);
    EXPECT_EQ(sortedAssigned(m), V{5});
    expected.insert({-4, 3});
    expected.insert({-3, 4});
    // The clauses of 5 may go with it.
    std::set<V> clauses = m.clauses();
    for (const V& c : expected)
        if (std::count(c.begin(), c.end(), 5) + std::count(c.begin(), c.end(), -5) == 0) {
            EXPECT_TRUE(clauses.count(c)) << c[0] << " " << c[1];
        }
}

// Probing, sweeping and substitution on random problems: every verdict is the brute force's and
// every model holds. Without variables a round costs nothing, and the next is still due later.
TEST(Probe, SolvesRandomProblemsRight) {
    Settings on;
    on.probe = on.sweep = on.substitute = true;
    Modern empty("", on);
    EXPECT_TRUE(empty.solve());
    for (uint32_t seed = 1; seed <= 40; seed++) {
        int vars = 8 + int(seed % 5);
        test::Clauses clauses = test::random3Cnf(seed, vars, int(4.2 * vars));
        test::Clauses circuit = test::randomCircuit(seed, 3, 4, vars + 1);
        clauses.insert(clauses.end(), circuit.begin(), circuit.end());
        std::string text = tools::problemText(test::clauseProblem(clauses));
        SCOPED_TRACE(text);
        Modern m(text, on);
        bool expected = false;
        for (const tools::Model& model : everyAssignment(m.original.var_count))
            expected = expected || satisfies(m.original, model);
        ASSERT_EQ(m.solve(), expected);
        if (expected) {
            EXPECT_TRUE(m.modelHolds());
        }
    }
}

} // namespace
} // namespace kindsat
