// explainBefore of every kind on an intact trail: the reason of a literal holds only literals
// that are true and were assigned before it, even when literals of the constraint were assigned
// after it; a conflict's reason holds true literals only.
#include "support/kind_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

TEST(ExplainBefore, EveryKindOnAnIntactTrail) {
    struct Case {
        const char* text;
        V decisions;   // each at a new level; the last may end in a conflict
        int explained; // 0: the conflict
        V reason;      // sorted
    } cases[] = {
        {"1 2 3 0", {-1, -2}, 3, {-2, -1}},
        {"1 2 0 -1 2 0", {-2}, 0, {-2, 1}},
        // Bound reached by 1 and 2: 3 and 4 forced false; 5 is false since before.
        {"xatmost 2 1 2 3 4 0", {1, 2}, -3, {1, 2}},
        // The clause, watched first, makes 3 true; the atmost then finds two true literals.
        {"-2 3 0 xatmost 1 1 2 3 0", {2}, 0, {2, 3}},
        // 1 and 2 both come true before 3 is forced; the reason is the literal counted, 1,
        // not the first true one of the line.
        {"-5 1 0 -5 2 0 xatmost 1 2 1 3 0", {5}, -3, {1}},
        {"xxor 1 2 3 0", {1, 2}, -3, {1, 2}},
        {"xxor 1 2 3 0", {-1, 2}, 3, {-1, 2}},
        {"-1 -2 3 0 xxor 1 2 3 0", {1, 2}, 0, {1, 2, 3}},
        // Rows (true, true, any) and (false, any, any): deciding 1 forces 2; 3, decided after
        // 2, is no part of its reason.
        {"xmatrix 3 1 2 3 3 3 2 1 2 2 0", {1, 3}, 2, {1}},
        {"xmatrix 3 1 2 3 3 3 2 1 2 2 0", {-3, 1}, 2, {-3, 1}},
        {"-1 -2 0 xmatrix 2 1 2 3 3 1 1 0", {1}, 0, {-2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        ASSERT_EQ(p.status, ParseStatus::Ok);
        Constraint* confl = nullptr;
        for (int d : c.decisions)
            if (confl == nullptr) confl = p.decide(d);
        Reason* from = c.explained == 0 ? confl : p.reasonOf(c.explained);
        ASSERT_NE(from, nullptr);
        V reason = p.explainBefore(from, c.explained);
        int limit =
            c.explained == 0 ? p.S.assignedCount() : p.S.trailPosition(var(toLit(c.explained)));
        for (int q : reason) {
            EXPECT_EQ(p.value(q), l_True) << q;
            EXPECT_LT(p.S.trailPosition(var(toLit(q))), limit) << q;
        }
        std::sort(reason.begin(), reason.end());
        EXPECT_EQ(reason, c.reason);
    }
}

} // namespace
} // namespace kindsat
