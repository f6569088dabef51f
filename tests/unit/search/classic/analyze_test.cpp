// Conflict analysis, learnt clauses of one literal, and the rescales of the two activities.
#include <gtest/gtest.h>

#include "support/cnf.h"
#include "support/fake_constraint.h"
#include "support/searches.h"

using namespace kindsat;
using namespace kindsat::test;

static const Lit x0(0, false), x1(1, false), x3(3, false);

// With x3 false at the root, deciding ~x0 makes the first clause imply x1 and the second
// conflict. Both reasons hold ~x0 and ~x3: the walk ends at the decision, and the root literal
// enters the clause once without raising the backtrack level.
TEST(Analyze, WalksBackToTheDecision) {
    Solver S;
    ClassicSearch& C = classicOf(S);
    ASSERT_TRUE(addProblem(S, {{1, 2, 4}, {1, -2, 4}, {-4}}));
    ASSERT_TRUE(S.assume(~x0));
    Constraint* confl = S.propagate();
    ASSERT_NE(confl, nullptr);
    ASSERT_EQ(S.value(x1), l_True);

    Vec<Lit> learnt;
    int backtrack_level = -1;
    C.analyzeConflict(confl, learnt, backtrack_level);
    ASSERT_EQ(learnt.size(), 2);
    EXPECT_EQ(learnt[0], x0);
    EXPECT_EQ(learnt[1], x3);
    EXPECT_EQ(backtrack_level, 0);
    // The whole conflict level is unassigned, but the level itself is still open.
    EXPECT_EQ(S.assignedCount(), 1);
    EXPECT_EQ(S.decisionLevel(), 1);
    for (int x = 0; x < C.seen.size(); x++) EXPECT_EQ(C.seen[x], 0) << x;
}

// The conflict's reason is x1 alone, implied at level 1 by the decision ~x0: x1 is the first
// unique implication point, and the learnt clause is the unit ~x1.
TEST(Analyze, UnitLearntClause) {
    std::vector<std::string> log;
    FakeConstraint conflict(log, "conflict");
    conflict.reason = {x1};
    Solver S;
    ClassicSearch& C = classicOf(S);
    addClause(S, {1, 2});
    ASSERT_TRUE(S.assume(~x0));
    ASSERT_EQ(S.propagate(), nullptr);

    Vec<Lit> learnt;
    int backtrack_level = -1;
    C.analyzeConflict(&conflict, learnt, backtrack_level);
    ASSERT_EQ(learnt.size(), 1);
    EXPECT_EQ(learnt[0], ~x1);
    EXPECT_EQ(backtrack_level, 0);
    EXPECT_EQ(S.value(x0), l_False);
    EXPECT_EQ(S.value(x1), l_Undef);

    S.backtrackTo(0);
    C.addLearnt(learnt);
    // A unit is only an assignment: no clause, no reason, no bump.
    EXPECT_EQ(C.learnts.size(), 0);
    EXPECT_EQ(S.value(x1), l_False);
    EXPECT_EQ(S.level[1], 0);
    EXPECT_EQ(S.reason[1], nullptr);
    EXPECT_EQ(C.activity[1], 0.0);
    EXPECT_EQ(C.clause_bump, 1.0);
}

TEST(Activity, VariableRescale) {
    Solver S;
    ClassicSearch& C = classicOf(S);
    S.addVar();
    S.addVar();
    C.var_bump = 1e100 / 2;
    C.activity[0] = 1e100 / 2;
    C.activity[1] = 3.0;
    C.bumpVarActivity(x0); // exactly 1e100: no rescale
    EXPECT_EQ(C.activity[0], 1e100);
    EXPECT_EQ(C.activity[1], 3.0);
    C.bumpVarActivity(x0);
    EXPECT_DOUBLE_EQ(C.activity[0], 1.5);
    EXPECT_DOUBLE_EQ(C.activity[1], 3e-100);
    EXPECT_DOUBLE_EQ(C.var_bump, 0.5);

    // A negative growth switches variable bumping off.
    C.var_bump_growth = -1.0;
    C.bumpVarActivity(x1);
    C.decayVarActivity();
    EXPECT_DOUBLE_EQ(C.activity[1], 3e-100);
    EXPECT_DOUBLE_EQ(C.var_bump, 0.5);
}

TEST(Activity, ClauseRescale) {
    Solver S;
    ClassicSearch& C = classicOf(S);
    addClause(S, {1, 2, 3});
    Clause* learnt[2];
    for (Clause*& c : learnt) {
        Vec<Lit> ps;
        ps.push(x0);
        ps.push(x1);
        ASSERT_TRUE(C.buildLearnt(ps, &c));
    }
    learnt[0]->activity() = 5e19f;
    learnt[1]->activity() = 4.0f;
    C.clause_bump = 4e19;
    C.bumpClauseActivity(learnt[0]); // 9e19: no rescale
    EXPECT_FLOAT_EQ(learnt[0]->activity(), 9e19f);
    EXPECT_EQ(C.clause_bump, 4e19);
    C.bumpClauseActivity(learnt[0]);
    EXPECT_FLOAT_EQ(learnt[0]->activity(), 1.3f);
    EXPECT_FLOAT_EQ(learnt[1]->activity(), 4e-20f);
    EXPECT_DOUBLE_EQ(C.clause_bump, 0.4);

    // A new clause's first bump may start a rescale; the clause joins the learnts only after
    // it, so it keeps its full activity.
    C.clause_bump = 2e20;
    Vec<Lit> ps;
    ps.push(Lit(2, false));
    ps.push(x0);
    C.addLearnt(ps);
    ASSERT_EQ(C.learnts.size(), 3);
    EXPECT_FLOAT_EQ(C.learnts[2]->activity(), 2e20f);
    EXPECT_FLOAT_EQ(learnt[0]->activity(), 1.3e-20f);
    EXPECT_DOUBLE_EQ(C.clause_bump, 2.0);
}
