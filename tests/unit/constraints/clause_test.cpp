// The clause kind: normalisation on creation, the two watches, implication and explanation,
// the watches of a learnt clause, and removal at the root.
#include <gtest/gtest.h>

#include "constraints/clause.h"
#include "support/cnf.h"
#include "support/searches.h"

using namespace kindsat;
using namespace kindsat::test;

static const Lit x0(0, false), x1(1, false), x2(2, false), x3(3, false);

static std::vector<int> codesOf(Clause* c) {
    std::vector<int> codes;
    for (int i = 0; i < c->size(); i++) codes.push_back(c->data[i].code);
    return codes;
}

static bool watchedBy(Solver& S, Lit p, Constraint* c) {
    Vec<Constraint*>& ws = S.watches[index(p)];
    for (int i = 0; i < ws.size(); i++)
        if (ws[i] == c) return true;
    return false;
}

TEST(ClauseCreate, Normalisation) {
    struct Case {
        const char* what;
        std::vector<int> bound; // made true at level 0 before the line
        std::vector<int> numbers;
        bool result;
        std::vector<int> codes; // of the object; empty when none is made
        int vars;
        int unit; // a number the line itself makes true at level 0, or 0
    } cases[] = {
        {"sorted by code", {}, {3, -1, 2}, true, {1, 2, 4}, 3, 0},
        {"tautology", {}, {1, -1}, true, {}, 1, 0},
        {"duplicate", {}, {1, 1, 2}, true, {0, 2}, 2, 0},
        {"all false", {-1, -2}, {1, 2}, false, {}, 2, 0},
        {"a true literal among false ones", {1, -2}, {2, 1, 3}, true, {}, 3, 0},
        {"one unassigned literal left", {-1}, {1, 2}, true, {}, 2, 2},
        {"false literals dropped", {-2}, {3, 2, 1}, true, {0, 4}, 3, 0},
        {"empty", {}, {}, false, {}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Solver S;
        for (int d : k.bound) {
            while (std::abs(d) > S.varCount()) S.addVar();
            ASSERT_TRUE(S.bind(toLit(d)));
        }
        Clause* c = addClause(S, k.numbers);
        EXPECT_EQ(S.isOk(), k.result);
        EXPECT_EQ(S.varCount(), k.vars);
        if (k.codes.empty()) {
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(S.constraintCount(), 0);
        } else {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(codesOf(c), k.codes);
            EXPECT_FALSE(c->learnt());
            EXPECT_TRUE(watchedBy(S, ~c->data[0], c));
            EXPECT_TRUE(watchedBy(S, ~c->data[1], c));
        }
        if (k.unit != 0) {
            Var x = var(toLit(k.unit));
            EXPECT_EQ(S.value(toLit(k.unit)), l_True);
            EXPECT_EQ(S.level[x], 0);
            EXPECT_EQ(S.reason[x], nullptr);
        }
    }
}

// Two clauses over x0, x1, x2: deciding ~x0 moves both watches to x2's literals, deciding ~x1
// then makes the first imply x2 and the second conflict.
TEST(ClausePropagate, MoveImplyConflictExplain) {
    Solver S;
    Clause* c1 = addClause(S, {1, 2, 3});
    Clause* c2 = addClause(S, {1, 2, -3});
    ASSERT_TRUE(S.assume(~x0));
    ASSERT_EQ(S.propagate(), nullptr);
    EXPECT_EQ(codesOf(c1), (std::vector<int>{x1.code, x2.code, x0.code}));
    EXPECT_EQ(codesOf(c2), (std::vector<int>{x1.code, (~x2).code, x0.code}));
    EXPECT_EQ(S.watches[index(~x0)].size(), 0);
    EXPECT_TRUE(watchedBy(S, ~x2, c1));
    EXPECT_TRUE(watchedBy(S, x2, c2));

    ASSERT_TRUE(S.assume(~x1));
    EXPECT_EQ(S.propagate(), c2);
    EXPECT_EQ(S.reason[2], c1);
    EXPECT_EQ(S.level[2], 2);
    // Both stay in the list of ~x1: c1 found no other watch, c2 is the conflict.
    EXPECT_EQ(S.watches[index(~x1)].size(), 2);

    Vec<Lit> reason;
    c2->explain(S, lit_Undef, reason);
    ASSERT_EQ(reason.size(), 3);
    EXPECT_EQ(reason[0], x2);
    EXPECT_EQ(reason[1], ~x1);
    EXPECT_EQ(reason[2], ~x0);
    reason.clear();
    c1->explain(S, x2, reason);
    ASSERT_EQ(reason.size(), 2);
    EXPECT_EQ(reason[0], ~x1);
    EXPECT_EQ(reason[1], ~x0);
}

TEST(ClausePropagate, TrueFirstWatchKeepsEverything) {
    Solver S;
    Clause* c = addClause(S, {1, 2, 3});
    ASSERT_TRUE(S.assume(x0));
    ASSERT_EQ(S.propagate(), nullptr);
    ASSERT_TRUE(S.assume(~x1));
    EXPECT_EQ(S.propagate(), nullptr);
    EXPECT_EQ(codesOf(c), (std::vector<int>{x0.code, x1.code, x2.code}));
    EXPECT_TRUE(watchedBy(S, ~x1, c));
    EXPECT_EQ(S.value(x2), l_Undef);
}

// b, c, d assigned at levels 3, 5, 5: the learnt clause [a, b, c, d] watches a and c. The
// variables run backwards (a is x3, d is x0) so that the order of the bumps shows in the
// variable order: each bumped variable passes the less active ones before it.
TEST(LearntClause, SecondWatchIsTheFirstOfTheHighestLevel) {
    Solver S;
    ClassicSearch& C = classicOf(S);
    for (int i = 0; i < 7; i++) S.addVar();
    Lit a = x3, b = x2, c = x1, d = x0;
    for (Lit p : {Lit(4, false), Lit(5, false), ~b, Lit(6, false), ~c}) {
        ASSERT_TRUE(S.assume(p));
        ASSERT_EQ(S.propagate(), nullptr);
    }
    ASSERT_TRUE(S.bind(~d));
    ASSERT_EQ(S.propagate(), nullptr);
    ASSERT_EQ(S.level[var(b)], 3);
    ASSERT_EQ(S.level[var(c)], 5);
    ASSERT_EQ(S.level[var(d)], 5);
    C.clause_bump = 2.5;

    Vec<Lit> ps;
    for (Lit p : {a, b, c, d}) ps.push(p);
    C.addLearnt(ps);
    ASSERT_EQ(C.learnts.size(), 1);
    Clause* learnt = C.learnts[0];
    EXPECT_EQ(codesOf(learnt), (std::vector<int>{a.code, c.code, b.code, d.code}));
    EXPECT_TRUE(learnt->learnt());
    EXPECT_TRUE(watchedBy(S, ~a, learnt));
    EXPECT_TRUE(watchedBy(S, ~c, learnt));
    EXPECT_FALSE(watchedBy(S, ~b, learnt));
    // The asserting literal is implied by the new clause.
    EXPECT_EQ(S.value(a), l_True);
    EXPECT_EQ(S.reason[var(a)], learnt);
    EXPECT_TRUE(learnt->isReason(S));
    // One bump of the clause, one of each variable in the order of the literals as given.
    EXPECT_EQ(learnt->activity(), 2.5f);
    for (Var x = 0; x < 7; x++) EXPECT_EQ(C.activity[x], x < 4 ? 1.0 : 0.0) << x;
    std::vector<Var> order(C.var_order.order.data, C.var_order.order.data + 7);
    EXPECT_EQ(order, (std::vector<Var>{3, 2, 1, 0, 4, 5, 6}));
}

// The run of the walk-through: the binary clause implies x1 at the root and is then removed as
// satisfied, and with it the record of it as x1's reason.
TEST(ClauseRemove, RootSweepClearsTheReason) {
    Solver S;
    ASSERT_TRUE(addProblem(S, {{1, 2}, {-1}}));
    EXPECT_EQ(S.constraintCount(), 0);
    EXPECT_EQ(S.value(x1), l_True);
    EXPECT_EQ(S.reason[1], nullptr);
    EXPECT_EQ(S.watches[index(x0)].size(), 0);
    EXPECT_EQ(S.watches[index(~x1)].size(), 0);
    EXPECT_EQ(S.stats.propagations, 2);
    EXPECT_EQ(S.stats.inspects, 1);
}
