// The search: decisions, learning and restarts end to end on small problems, assumptions,
// root-level conflicts, learnt-clause reduction, the progress estimate and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include "support/capture.h"
#include "support/cnf.h"
#include "support/fake_constraint.h"
#include "support/kind_fixture.h"
#include "support/searches.h"
#include "tools/check.h"

using namespace kindsat;
using namespace kindsat::test;
using kindsat::tools::bruteForceModel;
using kindsat::tools::findBrokenLine;
using Wake = FakeConstraint::Wake;

static const Lit x0(0, false), x1(1, false);

TEST(Search, TwoNegativeLiterals) {
    Solver S;
    installSearch(S, Search::Classic);
    ASSERT_TRUE(addProblem(S, {{-1, -2}}));
    EXPECT_TRUE(S.solve());
    // Two decisions, each making a variable false, and the last request that finds none.
    EXPECT_EQ(S.stats.decisions, 3);
    EXPECT_EQ(S.stats.conflicts, 0);
    EXPECT_EQ(S.stats.starts, 1);
    EXPECT_EQ(S.stats.propagations, 2);
    EXPECT_EQ(S.stats.inspects, 0);
    EXPECT_EQ(modelOf(S), (std::vector<int>{-1, -1}));
}

// Deciding ~x0 refutes itself: the unit x0 is learnt at the root, and the next decision point
// sweeps away the two clauses it satisfies.
TEST(Search, LearntUnitAtTheRoot) {
    Clauses problem = {{1, 2}, {1, -2}, {-1, 3, 4}};
    Solver S;
    ClassicSearch& C = classicOf(S);
    ASSERT_TRUE(addProblem(S, problem));
    EXPECT_TRUE(S.solve());
    EXPECT_EQ(S.stats.conflicts, 1);
    EXPECT_EQ(S.stats.decisions, 4);
    EXPECT_EQ(C.learnts.size(), 0);
    EXPECT_EQ(S.constraintCount(), 1);
    EXPECT_EQ(modelOf(S), (std::vector<int>{1, -1, -1, 1}));
    EXPECT_FALSE(findBrokenLine(clauseProblem(problem), modelOf(S)).has_value());
}

// Clauses 1 2 k share the watch lists of -1 and -2; the units make every clause with an even k
// satisfied, or with 1 0 all of them. The root sweep takes them out with work linear in the
// number of clauses (one by one it would be quadratic: about n * n / 2 entries passed over),
// and the clauses left keep their order in both lists.
TEST(Search, RootSweepDropsSatisfiedClausesInOnePass) {
    const int n = 20000;
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "1 0 satisfies all" : "units satisfy those with an even k");
        std::string text;
        for (int k = 3; k < n + 3; k++) text += "1 2 " + std::to_string(k) + " 0\n";
        if (all)
            text += "1 0\n";
        else
            for (int k = 4; k < n + 3; k += 2) text += std::to_string(k) + " 0\n";
        Loaded p(text);
        ASSERT_EQ(p.status, ParseStatus::Ok);
        EXPECT_LE(p.S.unwatch_work, 4 * n);
        std::vector<int> odd;
        for (int k = all ? n + 3 : 3; k < n + 3; k += 2) odd.push_back(k);
        EXPECT_EQ(p.S.constraintCount(), int(odd.size()));
        for (int list : {-1, -2}) {
            Vec<Constraint*>& ws = p.S.watches[index(toLit(list))];
            std::vector<int> third;
            for (int i = 0; i < ws.size(); i++)
                third.push_back(toNumber(static_cast<Clause*>(ws[i])->data[2]));
            EXPECT_EQ(third, odd);
        }
    }
}

TEST(Search, Assumptions) {
    struct Case {
        const char* what;
        Clauses problem;
        int assumption;
        bool result;
    } cases[] = {
        {"negation true at the root", {{-1}, {2, 3}}, 1, false},
        {"refuted by propagation", {{1, 2}, {1, -2}}, -1, false},
        {"satisfiable", {{1, 2}, {-2, 3}}, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Solver S;
        installSearch(S, Search::Classic);
        ASSERT_TRUE(addProblem(S, k.problem));
        Vec<Lit> assumptions;
        assumptions.push(toLit(k.assumption));
        EXPECT_EQ(S.solve(assumptions), k.result);
        EXPECT_EQ(S.decisionLevel(), 0);
        EXPECT_TRUE(S.isOk());
        if (k.result) {
            EXPECT_EQ(S.model[var(toLit(k.assumption))], l_False);
            EXPECT_FALSE(findBrokenLine(clauseProblem(k.problem), modelOf(S)).has_value());
        } else {
            EXPECT_EQ(S.stats.starts, 0);
            EXPECT_EQ(S.model.size(), 0);
        }
        // The problem itself stays solvable.
        EXPECT_TRUE(S.solve());
        EXPECT_FALSE(findBrokenLine(clauseProblem(k.problem), modelOf(S)).has_value());
    }
}

// The clauses force the unit x0 at the root after one conflict; a constraint watching x0 then
// conflicts without a failed bind, so nothing but the search can mark the problem refuted.
TEST(Search, RootConflictWithoutFailedBind) {
    std::vector<std::string> log;
    FakeConstraint refuter(log, "refuter", Wake::ConflictKeep);
    Solver S;
    installSearch(S, Search::Classic);
    ASSERT_TRUE(addProblem(S, {{1, 2}, {1, -2}}));
    S.watches[index(x0)].push(&refuter);
    S.constraints.push(&refuter);

    EXPECT_FALSE(S.solve());
    EXPECT_EQ(S.stats.conflicts, 2);
    EXPECT_EQ(S.model.size(), 0);
    EXPECT_FALSE(S.isOk());
    EXPECT_FALSE(S.solve());
    EXPECT_EQ(S.stats.starts, 1);
}

TEST(ReduceLearnts, HalfAndBelowTheLimitGoReasonsStay) {
    const float activities[] = {5, 1, 4, 2, 3};
    struct Case {
        double clause_bump;
        float reason; // activity of the clause made a reason, or 0
        std::vector<float> kept;
    } cases[] = {
        {10, 0, {3, 4, 5}},    // limit 2: only the lower half goes
        {10, 1, {1, 3, 4, 5}}, // a reason stays in the lower half
        {100, 4, {4}},         // limit 20: the upper half goes too, except the reason
        {15, 0, {3, 4, 5}},    // limit 3: a clause at the limit stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "bump " << k.clause_bump << ", reason " << k.reason);
        Solver S;
        ClassicSearch& C = classicOf(S);
        for (int i = 0; i < 10; i++) S.addVar();
        for (int i = 0; i < 5; i++) {
            Vec<Lit> ps;
            ps.push(Lit(2 * i, false));
            ps.push(Lit(2 * i + 1, false));
            Clause* c;
            ASSERT_TRUE(C.buildLearnt(ps, &c));
            c->activity() = activities[i];
            if (activities[i] == k.reason) S.bind(c->data[0], c);
        }
        C.clause_bump = k.clause_bump;
        C.reduceLearnts();
        std::vector<float> kept;
        for (int i = 0; i < C.learnts.size(); i++) kept.push_back(C.learnts[i]->activity());
        EXPECT_EQ(kept, k.kept);
        // The kept clauses have moved: the watch entries and the reason follow them.
        int watched = 0;
        for (int i = 0; i < S.watches.size(); i++)
            for (int j = 0; j < S.watches[i].size(); j++) {
                auto* c = static_cast<Clause*>(S.watches[i][j]);
                EXPECT_NE(std::find(C.learnts.data, C.learnts.data + C.learnts.size(), c),
                          C.learnts.data + C.learnts.size());
                EXPECT_TRUE(c->data[0] == ~Lit::fromCode(i) || c->data[1] == ~Lit::fromCode(i));
                watched++;
            }
        EXPECT_EQ(watched, 2 * int(k.kept.size()));
        for (int i = 0; i < C.learnts.size(); i++)
            EXPECT_EQ(C.learnts[i]->isReason(S), C.learnts[i]->activity() == k.reason);
    }
}

TEST(EstimateProgress, SharesOfTheSettledSpace) {
    Solver S;
    ClassicSearch& C = classicOf(S);
    for (int i = 0; i < 4; i++) S.addVar();
    S.bind(x0);
    ASSERT_EQ(S.propagate(), nullptr);
    ASSERT_TRUE(S.assume(x1));
    ASSERT_EQ(S.propagate(), nullptr);
    EXPECT_EQ(C.estimateProgress(), 0.3125); // (1 + 1/4) / 4
    // A variable at level 3 counts (1/4)^3: level 2 stays empty (x1 is already true).
    ASSERT_TRUE(S.assume(x1));
    ASSERT_TRUE(S.assume(Lit(2, false)));
    EXPECT_EQ(C.estimateProgress(), (1 + 0.25 + 0.25 * 0.25 * 0.25) / 4);
}

// Records the start and the decision count of every conflict above the root.
struct ConflictLog {
    Solver* S;
    std::vector<std::pair<int64_t, int64_t>> conflicts;
    static bool record(void* state) {
        ConflictLog* log = static_cast<ConflictLog*>(state);
        log->conflicts.emplace_back(log->S->stats.starts, log->S->stats.decisions);
        return false;
    }
};

// A pigeon-hole problem restarts often before it is refuted. The progress lines show the
// limits of each search; the conflicts show where each search ended: at the first point
// without a conflict after its count reached the limit, so no decision comes in between.
TEST(Solve, RestartLimits) {
    // Nine pigeons in eight holes, then binary clauses over fresh variables as padding.
    Clauses problem = pigeonHole(9, 8);
    for (int k = 0; k < 3; k++) problem.push_back({72 + 2 * k + 1, 72 + 2 * k + 2});
    Solver S;
    installSearch(S, Search::Classic);
    ASSERT_TRUE(addProblem(S, problem));
    ASSERT_EQ(S.constraintCount(), 300);
    ConflictLog log{&S, {}};
    S.terminate = ConflictLog::record;
    S.terminate_state = &log;
    S.verbosity = 1;
    bool result = true;
    std::string out = captureStdout([&] { result = S.solve(); });
    EXPECT_FALSE(result);
    EXPECT_FALSE(S.isOk());

    std::istringstream lines(out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Solving -- conflicts=100   learnts=100   progress=0.0000 %");
    std::vector<int> conflict_limits{100}, learnt_limits{100};
    while (std::getline(lines, line)) {
        int conflicts, learnts, end = 0;
        double progress;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "Solving -- conflicts=%d   learnts=%d   progress=%lf %%%n",
                              &conflicts, &learnts, &progress, &end),
                  3)
            << line;
        EXPECT_EQ(size_t(end), line.size()) << line;
        EXPECT_TRUE(progress >= 0 && progress <= 100) << line;
        conflict_limits.push_back(conflicts);
        learnt_limits.push_back(learnts);
    }
    int64_t starts = S.stats.starts;
    EXPECT_EQ(starts, int64_t(conflict_limits.size()));
    ASSERT_GE(starts, 8);
    EXPECT_EQ(std::vector<int>(conflict_limits.begin(), conflict_limits.begin() + 8),
              (std::vector<int>{100, 150, 225, 337, 506, 759, 1139, 1708}));
    EXPECT_EQ(std::vector<int>(learnt_limits.begin(), learnt_limits.begin() + 8),
              (std::vector<int>{100, 110, 121, 133, 146, 161, 177, 194}));

    // The final conflict, at the root, is not asked about.
    EXPECT_EQ(int64_t(log.conflicts.size()) + 1, S.stats.conflicts);
    for (int64_t start = 1; start < starts; start++) {
        SCOPED_TRACE(start);
        std::vector<int64_t> decisions;
        for (auto [s, d] : log.conflicts)
            if (s == start) decisions.push_back(d);
        size_t limit = size_t(conflict_limits[start - 1]);
        ASSERT_GE(decisions.size(), limit);
        for (size_t i = limit; i < decisions.size(); i++)
            EXPECT_EQ(decisions[i], decisions[limit - 1]);
    }
}

// The whole trace of a run with one conflict, over x0..x3 (x1 in no clause):
//   C1 = x0 | x2 | x3, C2 = x0 | x2 | ~x3, both watching ~x0 and ~x2 after creation.
// Decision ~x0 (level 1) moves both watches to their third literal; ~x1 (level 2) wakes
// nothing; ~x2 (level 3) makes C1 imply x3 and C2 conflict. The walk unbinds x3 and ~x2 and
// learns {x2, x0} with backtrack level 1: level 3 is empty by then (no cancel line), level 2
// is cancelled, and x2 is bound at level 1 by the learnt clause. Its bumps move x2 first in
// the order; the scan resumes at x1, then x3, and the model is complete. The final backtrack
// cancels levels 3, 2 and 1, each with its literals latest first.
TEST(Trace, OneConflict) {
    Clauses problem = {{1, 3, 4}, {1, 3, -4}};
    Solver S;
    installSearch(S, Search::Classic);
    ASSERT_TRUE(addProblem(S, problem));
    S.verbosity = 2;
    bool result = false;
    std::string out = captureStdout([&] { result = S.solve(); });
    EXPECT_TRUE(result);
    std::vector<std::string> expected = {
        "Solving -- conflicts=100   learnts=0   progress=0.0000 %",
        "0  assume(~x0)",
        "1     bind(~x0)",
        "1     assume(~x1)",
        "2        bind(~x1)",
        "2        assume(~x2)",
        "3           bind(~x2)",
        "3           bind(x3)",
        "3           **CONFLICT**",
        "3           unbind(x3)",
        "3           unbind(~x2)",
        "3           Learnt { x2 x0 } at level 1",
        "2        cancel(~x1)",
        "2        unbind(~x1)",
        "1     bind(x2)",
        "1     assume(~x1)",
        "2        bind(~x1)",
        "2        assume(~x3)",
        "3           bind(~x3)",
        "3           cancel(~x3)",
        "3           unbind(~x3)",
        "2        cancel(~x1)",
        "2        unbind(~x1)",
        "1     cancel(~x0)",
        "1     unbind(x2)",
        "1     unbind(~x0)",
    };
    std::istringstream lines(out);
    std::string line;
    for (size_t i = 0; std::getline(lines, line); i++) {
        ASSERT_LT(i, expected.size()) << line;
        EXPECT_EQ(line, expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), int(expected.size()));
    EXPECT_EQ(modelOf(S), (std::vector<int>{-1, -1, 1, -1}));
    EXPECT_EQ(S.stats.decisions, 6);
    EXPECT_EQ(S.stats.propagations, 6);
    EXPECT_EQ(S.stats.inspects, 5);
}

// Small random problems, near the threshold so that both verdicts come up, with units,
// duplicates and tautologies mixed in; every verdict is checked by enumeration.
TEST(Solve, RandomProblemsAgreeWithEnumeration) {
    static const int lengths[] = {1, 2, 2, 3, 3, 3, 3, 3, 4, 4};
    std::mt19937 random(2024);
    int verdicts[2] = {0, 0};
    for (int round = 0; round < 300; round++) {
        int vars = 3 + int(random() % 8);
        int count = vars * 4 + int(random() % (vars + 1));
        Clauses problem(count);
        for (std::vector<int>& clause : problem) {
            int length = lengths[random() % 10];
            for (int k = 0; k < length; k++) {
                int x = 1 + int(random() % vars);
                clause.push_back(random() % 2 ? x : -x);
            }
        }
        SCOPED_TRACE(round);
        Solver S;
        installSearch(S, Search::Classic);
        bool result = addProblem(S, problem) && S.solve();
        ASSERT_EQ(result, bruteForceModel(clauseProblem(problem)).has_value());
        if (result) {
            ASSERT_FALSE(findBrokenLine(clauseProblem(problem), modelOf(S)).has_value());
        }
        verdicts[result]++;
    }
    EXPECT_GT(verdicts[0], 50);
    EXPECT_GT(verdicts[1], 50);
}
