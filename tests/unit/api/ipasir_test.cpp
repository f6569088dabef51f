// The IPASIR interface as a translation of the C++ API (whose tests check the engine's answers):
// result codes, values and failed assumptions, the callbacks, and refused input.
#include <kindsat/ipasir.h>
#include <kindsat/solver.h>

#include <gtest/gtest.h>

#include "support/cnf.h"
#include "support/run.h"

using kindsat::test::Clauses;

namespace {

// One IPASIR solver for the scope.
class Ipasir {
  public:
    void* solver = ipasir_init();
    Ipasir() = default;
    explicit Ipasir(const Clauses& clauses) {
        for (const std::vector<int>& clause : clauses) add(clause);
    }
    ~Ipasir() { ipasir_release(solver); }
    Ipasir(const Ipasir&) = delete;
    Ipasir& operator=(const Ipasir&) = delete;

    void add(const std::vector<int>& clause) {
        for (int lit : clause) ipasir_add(solver, lit);
        ipasir_add(solver, 0);
    }
    int solveUnder(const std::vector<int>& assumptions) {
        for (int a : assumptions) ipasir_assume(solver, a);
        return ipasir_solve(solver);
    }
};

TEST(Ipasir, AnswersFromSolveToSolve) {
    EXPECT_STRNE(ipasir_signature(), "");
    Ipasir s;
    EXPECT_EQ(ipasir_solve(s.solver), 10);
    s.add({1, 2});
    s.add({-1, 2});
    EXPECT_EQ(s.solveUnder({-2, 3}), 20);
    EXPECT_EQ(ipasir_failed(s.solver, -2), 1);
    EXPECT_EQ(ipasir_failed(s.solver, 3), 0);
    // The assumptions are gone.
    EXPECT_EQ(ipasir_solve(s.solver), 10);
    EXPECT_EQ(ipasir_val(s.solver, 2), 2);
    EXPECT_EQ(ipasir_val(s.solver, -2), 2); // -2 is false
    EXPECT_EQ(ipasir_val(s.solver, 7), 0);  // in no clause
    s.add({-2});
    EXPECT_EQ(ipasir_solve(s.solver), 20);
    EXPECT_EQ(ipasir_failed(s.solver, -2), 0);
}

// 2 already holds when it is assumed, so its level stays empty until the unit 3 is learnt.
TEST(Ipasir, FailedOnlyForAssumptions) {
    Ipasir s({{-1, 2}, {3, 4}, {3, -4}, {-3, 5}, {-3, -1, -5}});
    EXPECT_EQ(s.solveUnder({1, 2}), 20);
    EXPECT_EQ(ipasir_failed(s.solver, 1), 1);
    EXPECT_EQ(ipasir_failed(s.solver, 2), 0);
    EXPECT_EQ(ipasir_failed(s.solver, 3), 0);
}

TEST(Ipasir, TerminateStopsALongSearch) {
    Ipasir s(kindsat::test::pigeonHoleUncounted(9, 8));
    int calls = 0;
    ipasir_set_terminate(s.solver, &calls,
                         [](void* data) { return int(++*static_cast<int*>(data) == 50); });
    EXPECT_EQ(ipasir_solve(s.solver), 0);
    EXPECT_EQ(calls, 50);
    ipasir_set_terminate(s.solver, nullptr, nullptr);
    // Pigeons 1 and 2 in hole 1.
    EXPECT_EQ(s.solveUnder({1, 9}), 20);
    EXPECT_EQ(calls, 50);
}

// The learn callback gets what the C++ API's gets with the modern search (IPASIR's), 0-terminated,
// with the same length limit.
TEST(Ipasir, LearnGetsTheEnginesClauses) {
    Clauses clauses = kindsat::test::pigeonHoleUncounted(6, 5);
    for (int max_length : {3, 1 << 20}) {
        Ipasir s(clauses);
        std::vector<std::vector<int>> told;
        ipasir_set_learn(s.solver, &told, max_length, [](void* data, int* clause) {
            auto* sink = static_cast<std::vector<std::vector<int>>*>(data);
            sink->emplace_back();
            for (; *clause != 0; clause++) sink->back().push_back(*clause);
        });
        EXPECT_EQ(ipasir_solve(s.solver), 20);

        kindsat::Engine engine;
        engine.setSearch(kindsat::Search::Modern);
        for (const std::vector<int>& clause : clauses) ASSERT_FALSE(engine.addClause(clause));
        std::vector<std::vector<int>> learnt;
        engine.setLearn(max_length,
                        [&](const std::vector<int>& clause) { learnt.push_back(clause); });
        EXPECT_EQ(engine.solve(), kindsat::Verdict::Unsatisfiable);
        ASSERT_GT(learnt.size(), 0u);
        EXPECT_EQ(told, learnt) << max_length;
    }
}

TEST(Ipasir, RefusedInputGetsNoAnswer) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Ipasir s;
        s.add({1, 2});
        ipasir_assume(s.solver, (1 << 30) + 1);
        EXPECT_EQ(ipasir_solve(s.solver), 0);
        EXPECT_EQ(ipasir_solve(s.solver), 10);
        s.add({3, -(1 << 30) - 1});
        EXPECT_EQ(ipasir_solve(s.solver), 0);
        s.add({4});
        EXPECT_EQ(ipasir_solve(s.solver), 0);
        EXPECT_EQ(ipasir_val(s.solver, 1), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The tables for 2^30 variables take about 170 GB; the host goes on without them.
TEST(Ipasir, VariableBeyondTheMemoryGetsNoAnswer) {
    if (kindsat::test::physicalMemory() > 160e9)
        GTEST_SKIP() << "the machine has the memory for 2^30 variables";
    Ipasir s;
    s.add({1, 2});
    ipasir_assume(s.solver, 1 << 30);
    EXPECT_EQ(ipasir_solve(s.solver), 0);
    EXPECT_EQ(ipasir_solve(s.solver), 10);
    s.add({-(1 << 30)});
    EXPECT_EQ(ipasir_solve(s.solver), 0);
}

} // namespace
