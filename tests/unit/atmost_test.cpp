#include "kind_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

TEST(AtMost, CreateFoldsLevelZeroDuplicatesAndPairs) {
    struct Case {
        const char* text;
        ParseStatus status;
        V assigned; // after reading
        V lits;     // of the object; empty: no object
        int bound;
    } cases[] = {
        {"xatmost 3 1 2 3 0", ParseStatus::Ok, {}, {}, 0},
        // The bound falls to 1 with one literal left.
        {"1 0 -2 0 -3 0 xatmost 2 1 2 3 4 0", ParseStatus::Ok, {-3, -2, 1}, {}, 0},
        {"1 0 xatmost 1 1 2 0", ParseStatus::Ok, {-2, 1}, {}, 0},
        {"xatmost 1 1 1 2 0", ParseStatus::Ok, {}, {1, 2}, 1},
        {"xatmost 1 1 -1 2 0", ParseStatus::Ok, {-2}, {}, 0},
        // The first pair goes; the moves bring the second together, and it stays.
        {"xatmost 2 1 -1 2 -2 0", ParseStatus::Ok, {}, {-2, 2}, 1},
        // The pair left behind holds one true literal, beyond the bound 0.
        {"xatmost 1 1 -1 2 -2 0", ParseStatus::Unsatisfiable, {2}, {}, 0},
        // Below 0 after the pair folding, not only after the level-0 folding.
        {"xatmost 1 1 -1 2 -2 3 0", ParseStatus::Unsatisfiable, {}, {}, 0},
        {"1 0 2 0 xatmost 1 1 2 3 0", ParseStatus::Unsatisfiable, {1, 2}, {}, 0},
        {"xatmost -1 1 0", ParseStatus::Unsatisfiable, {}, {}, 0},
        {"xatmost -2 0", ParseStatus::Unsatisfiable, {}, {}, 0},
        // A literal true at level 0 and given twice uses up the bound once, in either order.
        {"1 0 xatmost 1 1 1 2 0", ParseStatus::Ok, {-2, 1}, {}, 0},
        {"xatmost 1 1 1 2 0 1 0", ParseStatus::Ok, {-2, 1}, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.assigned(), c.assigned);
        AtMost* a = p.only<AtMost>();
        if (c.lits.empty()) {
            EXPECT_EQ(p.S.constraints.size(), 0);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Loaded::numbers(a->lits, a->size), c.lits);
        EXPECT_EQ(a->bound, c.bound);
    }
}

TEST(AtMost, ReachingTheBoundForcesTheRestAndUndoTakesCountsBack) {
    Loaded p("xatmost 2 1 2 3 0");
    AtMost* a = p.only<AtMost>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(p.decide(2), nullptr);
    EXPECT_EQ(a->trueCount, 1);
    EXPECT_EQ(p.value(3), l_Undef);
    EXPECT_EQ(p.decide(1), nullptr);
    EXPECT_EQ(a->trueCount, 2);
    EXPECT_EQ(p.value(-3), l_True);
    EXPECT_EQ(p.reasonOf(-3), a);
    // The first true literals in the order of lits, not of the trail.
    EXPECT_EQ(p.explain(a, -3), V({1, 2}));
    p.S.backtrackTo(1);
    EXPECT_EQ(a->trueCount, 1);
    EXPECT_EQ(p.value(3), l_Undef);
    p.S.backtrackTo(0);
    EXPECT_EQ(a->trueCount, 0);
}

TEST(AtMost, ConflictBeyondTheBoundCountsAndRegistersNothing) {
    // x1 and x2 are both true before the object sees either.
    Loaded p("xatmost 1 1 2 3 0");
    AtMost* a = p.only<AtMost>();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(p.S.assume(toLit(1)));
    ASSERT_TRUE(p.S.bind(toLit(2)));
    EXPECT_EQ(p.S.propagate(), a);
    EXPECT_EQ(p.value(-3), l_True); // forced at x1, with x2 passed over
    EXPECT_EQ(a->trueCount, 1);
    EXPECT_EQ(p.S.undo_lists[var(toLit(2))].size(), 0);
    EXPECT_EQ(p.explain(a, 0), V({1, 2}));
    p.S.backtrackTo(0);
    EXPECT_EQ(a->trueCount, 0);
}

} // namespace
} // namespace kindsat
