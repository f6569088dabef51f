/*
 * Pins the variable order down by exact results: which variable select returns, where scan_pos
 * ends up and how far the random seed has moved. SolverArrays holds the arrays the order reads;
 * tests change them through bump and unassign, which write the array first and then tell the
 * order, or set assigns directly to mimic an assignment. A changed tie rule or one extra random
 * draw therefore fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "global/sort.h"
#include "search/classic/varorder.h"

using namespace kindsat;

// The solver's side of the order: the two arrays it reads, grown the way the solver grows them.
struct SolverArrays {
    Vec<signed char> assigns;
    Vec<double> activity;
    // Must stay declared after the two arrays, since members are constructed in declaration order.
    VarOrder order{assigns, activity};

    explicit SolverArrays(int n) { addVars(n); }
    void addVars(int n, bool decision = true) {
        for (int i = 0; i < n; i++) {
            assigns.push(0);
            activity.push(0.0);
            order.addVar(decision);
        }
    }
    void bump(Var x, double a) {
        activity[x] = a;
        order.update(x);
    }
    void unassign(Var x) {
        assigns[x] = 0;
        order.undo(x);
    }
    std::vector<Var> orderNow() const {
        std::vector<Var> out;
        for (int i = 0; i < order.order.size(); i++) {
            out.push_back(order.order[i]);
            // position must be the inverse of order, so every call also checks that the two agree.
            EXPECT_EQ(order.position[order.order[i]], i);
        }
        return out;
    }
};

// The seed after n draws from the initial one. Comparing it with the order's seed counts the draws
// made.
static double stepped(int n) {
    double s = initial_seed;
    for (int k = 0; k < n; k++) randomFraction(s);
    return s;
}

TEST(VarOrder, UpdatePassesOnlyStrictlyLessActive) {
    struct Case {
        std::vector<std::pair<Var, double>> bumps;
        std::vector<Var> order;
    } cases[] = {
        {{}, {0, 1, 2, 3}},
        {{{2, 1.0}}, {2, 0, 1, 3}},
        {{{1, 1.0}, {3, 1.0}}, {1, 3, 0, 2}}, // 3 stops behind the equally active 1
        {{{3, 2.0}, {1, 2.0}}, {3, 1, 0, 2}},
        {{{2, 1.0}, {1, 1.0}, {1, 3.0}}, {1, 2, 0, 3}},
        {{{2, NAN}}, {0, 1, 2, 3}}, // an unordered comparison stops the move
    };
    for (const Case& c : cases) {
        SolverArrays s(4);
        // In the fifth case 2 moves to the front, 1 stops behind it on the tie, then 3.0 takes 1
        // past 2: 1, 2, 0, 3.
        for (auto [x, a] : c.bumps) s.bump(x, a);
        EXPECT_EQ(s.orderNow(), c.order) << "case with " << c.bumps.size() << " bumps";
    }
}

TEST(VarOrder, ScanResumesAndUndoMovesItBack) {
    SolverArrays s(12);
    for (Var x = 0; x < 10; x++) {
        EXPECT_EQ(s.order.select(0.0), x); // creation order while all activities are 0
        s.assigns[x] = 1;
    }
    EXPECT_EQ(s.order.select(0.0), 10);
    EXPECT_EQ(s.order.scan_pos, 10);
    s.order.undo(11); // behind scan_pos: no change
    EXPECT_EQ(s.order.scan_pos, 10);
    // Both orders must end at 3: undoing 7 after 3 may not raise scan_pos again.
    for (auto [first, second] : {std::pair{7, 3}, std::pair{3, 7}}) {
        s.order.scan_pos = 10;
        s.assigns[3] = s.assigns[7] = 1;
        s.unassign(first);
        s.unassign(second);
        EXPECT_EQ(s.order.scan_pos, 3);
        EXPECT_EQ(s.order.select(0.0), 3);
    }
}

TEST(VarOrder, DrawsOncePerCallAndTwiceForARandomPick) {
    struct Case {
        double rate;
        int draws;
    } cases[] = {{0.0, 1}, {0.02, 1}, {0.5, 2}, {1.0, 2}}; // the first draw is 0.384...
    for (const Case& c : cases) {
        SolverArrays s(10);
        s.order.select(c.rate);
        EXPECT_EQ(s.order.seed, stepped(c.draws)) << c.rate;
    }
}

TEST(VarOrder, RandomPick) {
    SolverArrays s(10);
    // From a fresh seed the second draw is 0.7966...: index 7 of 10.
    EXPECT_EQ(s.order.select(1.0), 7);
    EXPECT_EQ(s.order.scan_pos, 0);

    // On an assigned variable the same call falls back to the scan, with no second try.
    SolverArrays t(10);
    // 7 makes the random pick fail; 0 to 2 make the fallback scan move, so scan_pos shows that it
    // ran.
    for (Var x : {0, 1, 2, 7}) t.assigns[x] = 1;
    EXPECT_EQ(t.order.select(1.0), 3);
    EXPECT_EQ(t.order.scan_pos, 3);
    EXPECT_EQ(t.order.seed, stepped(2));
}

TEST(VarOrder, AllAssignedGivesUndefAndKeepsScanPos) {
    SolverArrays s(4);
    s.assigns[0] = s.assigns[1] = 1;
    EXPECT_EQ(s.order.select(0.0), 2);
    // -1 counts as assigned too. The failed scans must leave scan_pos at the 2 set by the earlier
    // select.
    s.assigns[2] = s.assigns[3] = -1;
    for (double rate : {0.0, 1.0}) {
        EXPECT_EQ(s.order.select(rate), var_Undef);
        EXPECT_EQ(s.order.scan_pos, 2);
    }
}

TEST(VarOrder, NonDecisionVariableIsNeverTouched) {
    SolverArrays s(2);
    s.addVars(1, false);
    s.addVars(1);
    EXPECT_FALSE(s.order.inOrder(2));
    EXPECT_EQ(s.orderNow(), (std::vector<Var>{0, 1, 3}));
    s.assigns[0] = s.assigns[1] = 1;
    EXPECT_EQ(s.order.select(0.0), 3); // skips variable 2 although it is unassigned
    // The highest activity would bring 2 to the front if it were in the order, and its position of
    // -1 must not pull scan_pos down.
    s.bump(2, 5.0);
    s.unassign(2);
    EXPECT_EQ(s.orderNow(), (std::vector<Var>{0, 1, 3}));
    EXPECT_EQ(s.order.position[2], -1);
    EXPECT_EQ(s.order.scan_pos, 2);
}

TEST(VarOrder, EmptyOrderNeverIndexes) {
    SolverArrays s(0);
    EXPECT_EQ(s.order.select(1.0), var_Undef);
    // Variables now exist but the order is still empty, so a random index cannot be drawn from the
    // variable count.
    s.addVars(3, false);
    EXPECT_EQ(s.order.select(1.0), var_Undef);
    EXPECT_EQ(s.order.scan_pos, 0);
}

TEST(VarOrderDeathTest, CorruptOrderFailsTheCheck) {
    SolverArrays s(1);
    s.order.order[0] = 5; // not a variable
    EXPECT_DEATH(
        s.order.select(1.0),
        "^kindsat: varorder:[0-9]+: check failed: next >= 0 && next < assigns.size\\(\\)\n");
}
