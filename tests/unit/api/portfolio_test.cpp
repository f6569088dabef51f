// The library's portfolio: the calls of Engine handed to every member, the winner's answers,
// the limits per member, the settings it refuses, and native kinds in each member.
#include <gtest/gtest.h>
#include <kindsat/portfolio.h>

#include <algorithm>

#include "support/cnf.h"
#include "support/run.h"

using namespace kindsat;
using namespace kindsat::test;

namespace {

void addClauses(Portfolio& portfolio, const Clauses& clauses) {
    for (const std::vector<int>& clause : clauses) EXPECT_FALSE(portfolio.addClause(clause));
}

} // namespace

TEST(Portfolio, RefusesAsAnEngineDoes) {
    Portfolio portfolio(3);
    EXPECT_EQ(portfolio.members(), 3);
    EXPECT_EQ(portfolio.addClause({1, 0}).code, ErrorCode::Zero);
    EXPECT_EQ(portfolio.addAtMost({}).code, ErrorCode::Malformed);
    EXPECT_EQ(portfolio.setOption("no-such-setting", 1).code, ErrorCode::UnknownOption);
    EXPECT_EQ(portfolio.setOption("search", 0).code, ErrorCode::BadValue);
    EXPECT_EQ(portfolio.setOption("threads", 2).code, ErrorCode::UnknownOption);
    EXPECT_FALSE(portfolio.setOption("seed", 5));
    // A refused assumption makes the next solve answer Unknown at once, as an engine's.
    EXPECT_FALSE(portfolio.addClause({1, 2}));
    EXPECT_EQ(portfolio.assume(1 << 30 | 1).code, ErrorCode::OutOfRange);
    EXPECT_EQ(portfolio.solve(), Verdict::Unknown);
    EXPECT_EQ(portfolio.solve(), Verdict::Satisfiable);
    EXPECT_GE(portfolio.winner(), 0);
    EXPECT_GE(Portfolio(0).members(), 1);
}

TEST(Portfolio, AnswersUnderAssumptionsWithTheWinnersModel) {
    Portfolio portfolio(4);
    addClauses(portfolio, random3Cnf(3, 120, 480));
    ASSERT_EQ(portfolio.solve(), Verdict::Satisfiable);
    for (const std::vector<int>& clause : random3Cnf(3, 120, 480))
        EXPECT_TRUE(std::any_of(clause.begin(), clause.end(),
                                [&](int d) { return portfolio.value(d) == Value::True; }));
    // Assumptions that contradict each other through a clause: both failed.
    EXPECT_FALSE(portfolio.addClause({-200, -201}));
    EXPECT_FALSE(portfolio.assume(200));
    EXPECT_FALSE(portfolio.assume(201));
    EXPECT_FALSE(portfolio.assume(5));
    ASSERT_EQ(portfolio.solve(), Verdict::Unsatisfiable);
    EXPECT_TRUE(portfolio.failed(200));
    EXPECT_TRUE(portfolio.failed(201));
    EXPECT_FALSE(portfolio.failed(5));
    EXPECT_EQ(portfolio.value(1), Value::Unknown);
    // The assumptions held for that solve only.
    EXPECT_EQ(portfolio.solve(), Verdict::Satisfiable);
}

TEST(Portfolio, ConflictLimitHoldsPerMember) {
    Portfolio portfolio(3);
    addClauses(portfolio, pigeonHoleUncounted(8, 7));
    ASSERT_FALSE(portfolio.setOption("conflicts", 40));
    EXPECT_EQ(portfolio.solve(), Verdict::Unknown);
    EXPECT_EQ(portfolio.winner(), -1);
    EXPECT_EQ(portfolio.statistics().conflicts, 3 * 40);
    // The limit was the last solve's: the next one runs until an answer.
    EXPECT_EQ(portfolio.solve(), Verdict::Unsatisfiable);
}

TEST(Portfolio, NativeKindsInEveryMember) {
    // Ten pigeons in nine holes as atmost lines: the members refute it by counting the lines,
    // before any conflict.
    Portfolio portfolio(4);
    for (int p = 0; p < 10; p++) {
        std::vector<int> somewhere;
        for (int h = 1; h <= 9; h++) somewhere.push_back(p * 9 + h);
        EXPECT_FALSE(portfolio.addClause(somewhere));
    }
    for (int h = 1; h <= 9; h++) {
        std::vector<int> hole{1};
        for (int p = 0; p < 10; p++) hole.push_back(p * 9 + h);
        EXPECT_FALSE(portfolio.addAtMost(hole));
    }
    EXPECT_EQ(portfolio.solve(), Verdict::Unsatisfiable);
    EXPECT_EQ(portfolio.statistics().conflicts, 0);
    EXPECT_GE(portfolio.statistics().counting_refutations, 1);
}

TEST(Portfolio, TerminateStopsEveryMember) {
    Portfolio portfolio(4);
    addClauses(portfolio, pigeonHoleUncounted(11, 10));
    int asked = 0;
    portfolio.setTerminate([&] { return ++asked == 20; });
    EXPECT_EQ(portfolio.solve(), Verdict::Unknown);
    // Once said, no member asks again: each stops at its next conflict.
    EXPECT_EQ(asked, 20);
    EXPECT_LE(portfolio.statistics().conflicts, 20 + 3);
}

TEST(Portfolio, EveryMemberReadsTheFile) {
    TempFile file("xatmost 1 1 2 3 0\nxxor 1 -2 0\n1 2 0\n-1 0\n");
    Portfolio portfolio(3);
    ASSERT_FALSE(portfolio.readProblem(file.path()));
    EXPECT_EQ(portfolio.maxVariable(), 3);
    EXPECT_EQ(portfolio.constraintCount(), 4);
    ASSERT_EQ(portfolio.solve(), Verdict::Satisfiable);
    EXPECT_EQ(portfolio.value(2), Value::True);
    EXPECT_EQ(portfolio.value(3), Value::False);
    EXPECT_EQ(portfolio.readProblem("-").code, ErrorCode::ProblemFile);
    EXPECT_EQ(portfolio.readProblem(file.path() + ".none").code, ErrorCode::ProblemFile);
}
