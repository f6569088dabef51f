// Subsumption among the learnt clauses: a learnt clause that holds every literal of another
// goes, whatever the order they came in, unless it is the reason of an assignment; clauses
// that only share literals, or hold one negated, stay.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;
using Clauses = std::vector<V>;

TEST(Subsume, DropsTheLearntClausesAnotherLearntClauseSubsumes) {
    struct Case {
        const char* why;
        Clauses learnts;
        std::multiset<V> kept;
    } cases[] = {
        {"a subset", {{1, 2}, {1, 2, 3}}, {{1, 2}}},
        {"the subset second", {{3, 2, 1}, {2, 1}}, {{1, 2}}},
        {"a chain", {{1, 2, 3, 4}, {1, 2}, {1, 2, 3}}, {{1, 2}}},
        {"twice the same", {{1, 2, 3}, {3, 1, 2}}, {{1, 2, 3}}},
        {"one of two", {{1, 2, 3}, {2, 3, 4}, {1, 3}}, {{1, 3}, {2, 3, 4}}},
        // Strengthening (2 3) out of these is not subsumption's to do.
        {"a negated literal", {{1, 2}, {-1, 2, 3}}, {{1, 2}, {-1, 2, 3}}},
        {"shared literals only",
         {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}},
         {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m("1 2 3 4 0");
        ASSERT_TRUE(m.search.takeClauseWatches());
        for (const V& learnt : c.learnts) m.learnt(learnt, 3);
        m.search.subsumeLearnts();
        EXPECT_EQ(m.learnts(), c.kept);
    }
}

TEST(Subsume, KeepsASubsumedClauseThatIsAReason) {
    Modern m("1 2 3 4 0");
    ASSERT_TRUE(m.search.takeClauseWatches());
    Clause* reason = m.learnt({1, 2, 3}, 3);
    EXPECT_EQ(m.decide(-1), nullptr);
    EXPECT_EQ(m.decide(-2), nullptr);
    ASSERT_EQ(m.problem.reasonOf(3), reason);
    m.learnt({1, 3}, 2);
    m.search.subsumeLearnts();
    EXPECT_EQ(m.learnts(), (std::multiset<V>{{1, 3}, {1, 2, 3}}));
}

} // namespace
} // namespace kindsat
