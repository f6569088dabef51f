// The assignment trail: binding, propagation through the watch lists, undo notifications.
#include <gtest/gtest.h>

#include "solver/solver.h"
#include "support/capture.h"
#include "support/fake_constraint.h"
#include "support/searches.h"

using namespace kindsat;
using namespace kindsat::test;
using Wake = FakeConstraint::Wake;

static const Lit x0(0, false), x1(1, false);

static void addVars(Solver& S, int n) {
    for (int i = 0; i < n; i++) S.addVar();
}

TEST(Bind, AssignedLiteral) {
    std::vector<std::string> log;
    FakeConstraint cause(log, "cause");
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        Solver S;
        addVars(S, 2);
        if (level == 1) {
            ASSERT_TRUE(S.assume(x1));
        }
        ASSERT_TRUE(S.bind(x0));
        S.verbosity = 2;
        std::string out = captureStdout([&] {
            // Already true: nothing changes, the new cause included.
            EXPECT_TRUE(S.bind(x0, &cause));
            EXPECT_EQ(S.reason[0], nullptr);
            EXPECT_EQ(S.level[0], level);
            EXPECT_EQ(S.assignedCount(), level + 1);
            // Already false: a contradiction, which condemns the problem only at the root.
            EXPECT_FALSE(S.bind(~x0));
            EXPECT_EQ(S.isOk(), level != 0);
        });
        EXPECT_EQ(out, "");
    }
}

TEST(Propagate, WatchListAfterConflict) {
    struct Case {
        Wake c;
        std::vector<std::string> list;
    } cases[] = {{Wake::Conflict, {"a", "d"}}, {Wake::ConflictKeep, {"a", "c", "d"}}};
    for (const Case& k : cases) {
        std::vector<std::string> log;
        FakeConstraint a(log, "a", Wake::Keep), b(log, "b", Wake::Leave), c(log, "c", k.c),
            d(log, "d", Wake::Keep);
        Solver S;
        addVars(S, 2);
        for (FakeConstraint* f : {&a, &b, &c, &d}) S.watches[index(x0)].push(f);
        S.bind(x0);
        S.bind(x1); // queued behind x0

        EXPECT_EQ(S.propagate(), &c);
        std::vector<std::string> list;
        Vec<Constraint*>& ws = S.watches[index(x0)];
        for (int i = 0; i < ws.size(); i++)
            list.push_back(static_cast<FakeConstraint*>(ws[i])->label);
        EXPECT_EQ(list, k.list);
        EXPECT_EQ(d.wakes, 0);
        EXPECT_EQ(S.stats.propagations, 1);
        EXPECT_EQ(S.stats.inspects, 3);
        // The literal behind the conflict stays assigned but will never be propagated.
        EXPECT_EQ(S.value(x1), l_True);
        EXPECT_EQ(S.propQ.size(), 0);

        // Nothing queued: nothing happens.
        EXPECT_EQ(S.propagate(), nullptr);
        EXPECT_EQ(S.stats.propagations, 1);
        EXPECT_EQ(S.stats.inspects, 3);
    }
}

TEST(UnbindLast, UndoLatestRegisteredFirst) {
    std::vector<std::string> log;
    FakeConstraint c1(log, "c1"), c2(log, "c2"), c3(log, "c3");
    Solver S;
    addVars(S, 1);
    ASSERT_TRUE(S.assume(~x0));
    for (FakeConstraint* c : {&c1, &c2, &c3}) S.undo_lists[0].push(c);
    S.unbindLast();
    EXPECT_EQ(log, (std::vector<std::string>{"c3 undo", "c2 undo", "c1 undo"}));
    EXPECT_EQ(S.undo_lists[0].size(), 0);
}

TEST(Assume, FalseLiteralOpensAnEmptyLevel) {
    Solver S;
    addVars(S, 1);
    ASSERT_TRUE(S.bind(~x0));
    ASSERT_EQ(S.propagate(), nullptr);
    S.verbosity = 2;
    std::string out = captureStdout([&] {
        EXPECT_FALSE(S.assume(x0));
        EXPECT_EQ(S.decisionLevel(), 1);
        EXPECT_EQ(S.assignedCount(), 1);
        S.cancel();
    });
    // No bind line for the failed bind and no cancel line for the empty level.
    EXPECT_EQ(out, "0  assume(x0)\n");
    EXPECT_EQ(S.decisionLevel(), 0);
    EXPECT_EQ(S.value(x0), l_False);
    EXPECT_TRUE(S.isOk());
}
