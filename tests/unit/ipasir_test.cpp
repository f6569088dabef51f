// The IPASIR interface: its answers from solve to solve, failed assumptions from the final
// analysis, stopping, learnt clauses and refused input.
#include <kindsat/ipasir.h>

#include <gtest/gtest.h>

#include <random>

#include "tools/cnf.h"

using kindsat::test::Clauses;

namespace {

// One IPASIR solver for the scope.
class Ipasir {
  public:
    // The default initializer runs before either constructor's body, so the clause constructor can
    // already call add on a live handle.
    void* solver = ipasir_init();
    Ipasir() = default;
    explicit Ipasir(const Clauses& clauses) {
        for (const std::vector<int>& clause : clauses) add(clause);
    }
    ~Ipasir() { ipasir_release(solver); }
    // The handle has one owner: a copy would release the same solver a second time.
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
    // With 2 false the clauses need both 1 and -1, so -2 fails alone and 3 plays no part.
    EXPECT_EQ(s.solveUnder({-2, 3}), 20);
    EXPECT_EQ(ipasir_failed(s.solver, -2), 1);
    EXPECT_EQ(ipasir_failed(s.solver, 3), 0);
    // The assumptions are gone.
    EXPECT_EQ(ipasir_solve(s.solver), 10);
    EXPECT_EQ(ipasir_val(s.solver, 2), 2);
    EXPECT_EQ(ipasir_val(s.solver, -2), 2); // -2 is false
    EXPECT_EQ(ipasir_val(s.solver, 7), 0);  // in no clause
    // As a clause, -2 refutes the problem itself, so the 20 that follows blames no assumption.
    s.add({-2});
    EXPECT_EQ(ipasir_solve(s.solver), 20);
    EXPECT_EQ(ipasir_failed(s.solver, -2), 0);
}

TEST(Ipasir, FailedAssumptionsAloneAreUnsatisfiable) {
    const int vars = 50;
    int unsatisfiable = 0, smaller = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        Clauses clauses = kindsat::test::random3Cnf(seed, vars, 200);
        Ipasir s(clauses);
        std::mt19937 random(seed);
        for (int round = 0; round < 8; round++) {
            std::vector<int> assumptions;
            // One to four assumptions. The draws may repeat a variable, even with both signs.
            for (int k = 0; k <= round % 4; k++) {
                int x = int(1 + random() % vars);
                assumptions.push_back(random() % 2 ? x : -x);
            }
            int result = s.solveUnder(assumptions);
            if (result == 10) {
                for (int a : assumptions) ASSERT_EQ(ipasir_val(s.solver, a), a);
                continue;
            }
            ASSERT_EQ(result, 20);
            unsatisfiable++;
            // The failed set is read before the next solve, which replaces the answer it belongs
            // to.
            std::vector<int> failed;
            for (int a : assumptions)
                if (ipasir_failed(s.solver, a)) failed.push_back(a);
            smaller += failed.size() < assumptions.size();
            ASSERT_EQ(s.solveUnder(failed), 20) << "seed " << seed;
            // The first solver may lean on clauses it learnt; a new one shows that the problem and
            // the failed assumptions alone suffice.
            Ipasir fresh(clauses);
            ASSERT_EQ(fresh.solveUnder(failed), 20) << "seed " << seed;
        }
    }
    // Of 160 solves enough must be refuted, some by fewer assumptions than given, or the checks
    // above would hardly run.
    EXPECT_GT(unsatisfiable, 30);
    EXPECT_GT(smaller, 10);
}

TEST(Ipasir, TerminateStopsALongSearch) {
    Ipasir s(kindsat::test::pigeonHole(9, 8));
    int calls = 0;
    // Only the 50th call answers 1, so a search that went on asking would push the count past 50.
    ipasir_set_terminate(s.solver, &calls,
                         [](void* data) { return int(++*static_cast<int*>(data) == 50); });
    EXPECT_EQ(ipasir_solve(s.solver), 0);
    EXPECT_EQ(calls, 50);
    ipasir_set_terminate(s.solver, nullptr, nullptr);
    // Pigeons 1 and 2 in hole 1.
    EXPECT_EQ(s.solveUnder({1, 9}), 20);
    EXPECT_EQ(calls, 50);
}

std::vector<std::vector<int>> learntClauses(const Clauses& clauses, int max_length) {
    Ipasir s(clauses);
    std::vector<std::vector<int>> learnt;
    // A lambda without captures converts to a plain function pointer, so the vector comes through
    // the data pointer. Clauses arrive ended by 0.
    ipasir_set_learn(s.solver, &learnt, max_length, [](void* data, int* clause) {
        auto* sink = static_cast<std::vector<std::vector<int>>*>(data);
        sink->emplace_back();
        for (; *clause != 0; clause++) sink->back().push_back(*clause);
    });
    EXPECT_EQ(ipasir_solve(s.solver), 20);
    return learnt;
}

TEST(Ipasir, LearntClausesFollowFromTheProblem) {
    Clauses clauses = kindsat::test::pigeonHole(6, 5);
    std::vector<std::vector<int>> all = learntClauses(clauses, 1 << 20);
    std::vector<std::vector<int>> short_ones;
    for (const std::vector<int>& clause : all)
        if (clause.size() <= 3) short_ones.push_back(clause);
    // A limit of 3 must keep some clauses and drop others, or the comparison below would show
    // nothing.
    ASSERT_GT(short_ones.size(), 0u);
    ASSERT_LT(short_ones.size(), all.size());
    // The callback does not change the search: a shorter limit reports a part of the same.
    EXPECT_EQ(learntClauses(clauses, 3), short_ones);
    Ipasir check(clauses);
    for (const std::vector<int>& clause : all) {
        std::vector<int> negated;
        for (int lit : clause) negated.push_back(-lit);
        ASSERT_EQ(check.solveUnder(negated), 20);
    }
}

TEST(Ipasir, RefusedInputGetsNoAnswer) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        // The solver is released inside this block, before the captured output is read, so
        // anything printed on release counts too.
        Ipasir s;
        s.add({1, 2});
        // A refused assumption spoils one solve: the first gives 0, the next 10 again.
        ipasir_assume(s.solver, (1 << 30) + 1);
        EXPECT_EQ(ipasir_solve(s.solver), 0);
        EXPECT_EQ(ipasir_solve(s.solver), 10);
        // A refused clause lasts: even after the valid clause 4 there is no answer, and no value
        // for 1.
        s.add({3, -(1 << 30) - 1});
        EXPECT_EQ(ipasir_solve(s.solver), 0);
        s.add({4});
        EXPECT_EQ(ipasir_solve(s.solver), 0);
        EXPECT_EQ(ipasir_val(s.solver, 1), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
