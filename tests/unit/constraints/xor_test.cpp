/*
 * Checks how an xxor line is folded when read, how it forces its last open literal and how it
 * explains itself. The line holds when an even number of its literals is true, so a single literal
 * is forced false. Literal lists and reasons are compared unsorted, so the expected values also
 * fix where each literal stands after the watches move.
 */
#include "support/kind_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

// A literal true at level 0 leaves and flips the parity, and a repeated one counts once instead of
// cancelling. With 1 true, 1 2 3 needs an odd count from 2 and 3, which is held as an even count
// over -2 and 3.
TEST(Xor, CreateFoldsLevelZeroDuplicatesAndPairs) {
    struct Case {
        const char* text;
        ParseStatus status;
        V assigned; // after reading
        V lits;     // of the object; empty: no object
    } cases[] = {
        {"xxor 1 0", ParseStatus::Ok, {-1}, {}},
        {"xxor 1 1 0", ParseStatus::Ok, {-1}, {}},
        {"xxor -1 0", ParseStatus::Ok, {1}, {}},
        {"xxor 0", ParseStatus::Ok, {}, {}},
        {"xxor 1 -1 2 0", ParseStatus::Ok, {2}, {}},
        {"1 0 xxor 1 2 3 0", ParseStatus::Ok, {1}, {-2, 3}},
        // The pair the moves bring together stays; the parity goes into the first literal.
        {"xxor 1 -1 2 -2 0", ParseStatus::Ok, {}, {2, 2}},
        // Everything folded away with an odd parity left over.
        {"1 0 xxor 1 0", ParseStatus::Unsatisfiable, {1}, {}},
        {"xxor 1 -1 0", ParseStatus::Unsatisfiable, {}, {}},
        {"1 0 -2 0 xxor 1 2 0", ParseStatus::Unsatisfiable, {-2, 1}, {}},
        {"1 0 2 0 xxor 1 2 0", ParseStatus::Ok, {1, 2}, {}},
        // A literal true at level 0 and given twice counts once, in either order.
        {"1 0 xxor 1 1 2 0", ParseStatus::Ok, {1, 2}, {}},
        {"xxor 1 1 2 0 1 0", ParseStatus::Ok, {1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.assigned(), c.assigned);
        Xor* x = p.only<Xor>();
        if (c.lits.empty()) {
            EXPECT_EQ(p.S.constraints.size(), 0);
            continue;
        }
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(Loaded::numbers(x->lits, x->size), c.lits);
    }
}

// With 1 true and 2 false, 3 must come true to make the count even. Deciding 1 has moved it to the
// end, so the reason names -2 first.
TEST(Xor, ForcesTheLastUnassignedLiteral) {
    struct Case {
        const char* text;
        V decisions;
        int forced;
        V reason;
    } cases[] = {
        {"xxor 1 2 0", {1}, 2, {1}},
        {"xxor 1 -2 0", {1}, -2, {1}},
        {"xxor 1 2 3 0", {1, -2}, 3, {-2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        Xor* x = p.only<Xor>();
        ASSERT_NE(x, nullptr);
        for (int d : c.decisions) EXPECT_EQ(p.decide(d), nullptr);
        EXPECT_EQ(p.value(c.forced), l_True);
        EXPECT_EQ(p.reasonOf(c.forced), x);
        EXPECT_EQ(p.explain(x, c.forced), c.reason);
    }
}

// How often the object stands in the watch lists of variable number n, positive and negative.
static std::pair<int, int> watchCount(Loaded& p, Constraint* c, int n) {
    auto count = [&](Lit q) {
        Vec<Constraint*>& ws = p.S.watches[index(q)];
        return int(std::count(ws + 0, ws + ws.size(), c));
    };
    // Either value of a variable changes the parity, so both of its lists matter.
    return {count(toLit(n)), count(toLit(-n))};
}

TEST(Xor, WatchMovesToAnUnassignedVariable) {
    Loaded p("xxor 1 2 3 0");
    Xor* x = p.only<Xor>();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(p.decide(1), nullptr);
    EXPECT_EQ(Loaded::numbers(x->lits, x->size), V({2, 3, 1}));
    EXPECT_EQ(watchCount(p, x, 1), std::make_pair(0, 0));
    EXPECT_EQ(watchCount(p, x, 2), std::make_pair(1, 1));
    EXPECT_EQ(watchCount(p, x, 3), std::make_pair(2, 2));
}

// Deciding 2 puts 3 in the second place, and -3 then forces 1 from the first. Propagating 1 swaps
// those two, and the reason follows the new order.
TEST(Xor, ForcedFirstLiteralChangesPlacesOnceItIsPropagated) {
    Loaded p("xxor 1 2 3 0");
    Xor* x = p.only<Xor>();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(p.decide(2), nullptr);
    EXPECT_EQ(p.decide(-3), nullptr);
    EXPECT_EQ(p.value(1), l_True);
    EXPECT_EQ(Loaded::numbers(x->lits, x->size), V({3, 1, 2}));
    EXPECT_EQ(p.explain(x, 1), V({-3, 2}));
}

TEST(Xor, ConflictExplainsEveryVariable) {
    Loaded p("xxor 1 2 0");
    Xor* x = p.only<Xor>();
    ASSERT_NE(x, nullptr);
    // Both are assigned before propagation; otherwise 1 would force 2 true and no conflict could
    // arise.
    ASSERT_TRUE(p.S.assume(toLit(1)));
    ASSERT_TRUE(p.S.bind(toLit(-2)));
    EXPECT_EQ(p.S.propagate(), x);
    EXPECT_EQ(p.explain(x, 0), V({-2, 1}));
}

} // namespace
} // namespace kindsat
