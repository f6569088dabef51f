// The C++ API: incremental solving against fresh solves, assumptions and the failed ones,
// carried-over learning, the learnt clauses and status lines it tells, stopping, and refused
// input; each test runs with both searches.
#include <gtest/gtest.h>
#include <kindsat/solver.h>

#include <algorithm>
#include <random>
#include <set>

#include "support/add_line.h"
#include "support/cnf.h"
#include "support/generate.h"
#include "support/run.h"

using namespace kindsat;
using namespace kindsat::test;
using kindsat::tools::Line;

namespace {

// Its instantiated suite is named Searches/Api, so the plain tests below, which need no parameter,
// can use the name Api beside it.
class Api : public testing::TestWithParam<Search> {
  protected:
    // An engine with the search of the test's run.
    Engine engine() const {
        Engine e;
        e.setSearch(GetParam());
        return e;
    }
};

// Takes the first count lines, which must exist. A refused line ends only this function, not the
// calling test, though the failure is recorded.
void addAll(Engine& engine, const std::vector<Line>& lines, size_t count) {
    for (size_t i = 0; i < count; i++) ASSERT_FALSE(addLine(engine, lines[i]));
}

// Whether the model found by solved satisfies the first count lines: assumed as a whole, it
// must leave a fresh engine with those lines nothing to contradict.
bool modelSatisfies(const Engine& solved, const std::vector<Line>& lines, size_t count, int vars) {
    // The check engine keeps its default search, whatever search found the model. A variable
    // without a value is assumed false like a false one, so a model that left a needed variable
    // open would be caught here.
    Engine check;
    addAll(check, lines, count);
    for (int x = 1; x <= vars; x++) check.assume(solved.value(x) == Value::True ? x : -x);
    return check.solve() == Verdict::Satisfiable;
}

// Every literal over the variables 1..vars that failed answers true for, in ascending order;
// each must be one of the assumptions.
std::vector<int> failedLits(const Engine& engine, int vars, const std::vector<int>& assumptions) {
    // Walking from -vars to vars gives a sorted list without duplicates, even if an assumption was
    // made twice. Expected lists compared with it must be sorted the same way.
    std::vector<int> failed;
    for (int lit = -vars; lit <= vars; lit++)
        if (lit != 0 && engine.failed(lit)) {
            EXPECT_NE(std::find(assumptions.begin(), assumptions.end(), lit), assumptions.end())
                << lit << " failed but was not assumed";
            failed.push_back(lit);
        }
    return failed;
}

// Assumptions last for one solve, so each call must pass the whole set again.
Verdict solveUnder(Engine& engine, const std::vector<int>& assumptions) {
    for (int a : assumptions) engine.assume(a);
    return engine.solve();
}

TEST_P(Api, IncrementalSolvesMatchFreshSolves) {
    // Each seed solves after 10, 20, ... 80 lines, which makes 8 solves a seed and 240 in all. The
    // first chunks leave the variables loosely bound and the last ones tightly, so both verdicts
    // turn up.
    const int vars = 30, chunk = 10;
    int verdicts[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 30; seed++) {
        std::vector<Line> lines = randomLines(seed, vars, 80);
        Engine incremental = engine();
        for (size_t count = chunk; count <= lines.size(); count += chunk) {
            for (size_t i = count - chunk; i < count; i++)
                ASSERT_FALSE(addLine(incremental, lines[i]));
            Verdict verdict = incremental.solve();
            Engine fresh = engine();
            addAll(fresh, lines, count);
            // Only the verdicts must agree: two searches may find different models, so the
            // incremental one is checked against the lines separately.
            ASSERT_EQ(verdict, fresh.solve()) << "seed " << seed << ", lines " << count;
            if (verdict == Verdict::Satisfiable) {
                ASSERT_TRUE(modelSatisfies(incremental, lines, count, vars)) << "seed " << seed;
            }
            // The verdict serves as an index, so the enumerators must lie in 0 .. 2.
            verdicts[int(verdict)]++;
        }
    }
    EXPECT_EQ(verdicts[int(Verdict::Unknown)], 0);
    // Lower bounds on both verdicts keep the test from passing on problems that all end the same
    // way.
    EXPECT_GT(verdicts[int(Verdict::Satisfiable)], 20);
    EXPECT_GT(verdicts[int(Verdict::Unsatisfiable)], 20);
}

// Circuits give the modern search's elimination gates to remove; the clauses and assumptions
// that come later name removed variables, which must come back first.
TEST_P(Api, LaterClausesAndAssumptionsNameEliminatedVariables) {
    int verdicts[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 60; seed++) {
        // Gates run from 30 to 49, so there are 35 to 54 variables. For example, seed 20 gives 30
        // gates and 35 variables.
        const int inputs = 5, gates = 30 + int(seed % 20), vars = inputs + gates;
        Clauses clauses = randomCircuit(seed, inputs, gates, inputs + 1);
        Clauses later = random3Cnf(seed, vars, 36);
        std::mt19937 random(seed);
        Engine incremental = engine();
        ASSERT_FALSE(incremental.setOption("eliminate", 1));
        for (const std::vector<int>& c : clauses) ASSERT_FALSE(incremental.addClause(c));
        // With 36 later clauses added six at a time, next takes 0, 6, ... 36. That is seven solves
        // a seed, the last one after all clauses are in; it then adds nothing.
        for (size_t next = 0; next <= later.size(); next += 6) {
            std::vector<int> assumptions;
            for (int k = 0; k < 2; k++) {
                // Yields 1 .. vars from the raw generator, whose sequence the standard fixes, so a
                // failing seed fails alike everywhere. The two picks may coincide or contradict
                // each other; both engines get the same ones.
                int x = int(1 + random() % vars);
                assumptions.push_back(random() % 2 ? x : -x);
            }
            Verdict verdict = solveUnder(incremental, assumptions);
            // The fresh engine gets the circuit and all clauses added so far, but never had to
            // bring a variable back, so its verdict is the reference.
            Engine fresh = engine();
            for (const std::vector<int>& c : clauses) ASSERT_FALSE(fresh.addClause(c));
            ASSERT_EQ(verdict, solveUnder(fresh, assumptions)) << "seed " << seed;
            if (verdict == Verdict::Satisfiable) {
                // An assumed variable may have been eliminated in an earlier solve; its value must
                // still follow the assumption.
                for (int a : assumptions) ASSERT_EQ(incremental.value(a), Value::True);
                for (const std::vector<int>& c : clauses)
                    ASSERT_TRUE(
                        std::any_of(c.begin(), c.end(),
                                    [&](int lit) { return incremental.value(lit) == Value::True; }))
                        << "seed " << seed;
            }
            verdicts[int(verdict)]++;
            // The classic search knows no eliminated variable: all come back.
            if (seed % 3 == 0 && next == 18) incremental.setSearch(Search::Classic);
            for (size_t i = next; i < next + 6 && i < later.size(); i++) {
                ASSERT_FALSE(incremental.addClause(later[i]));
                // The list grows along with the engine, so the next round's fresh engine and model
                // check include these clauses.
                clauses.push_back(later[i]);
            }
        }
    }
    EXPECT_EQ(verdicts[int(Verdict::Unknown)], 0);
    EXPECT_GT(verdicts[int(Verdict::Satisfiable)], 40);
    EXPECT_GT(verdicts[int(Verdict::Unsatisfiable)], 40);
}

TEST_P(Api, FailedAssumptionsAloneHaveNoModel) {
    const int vars = 40;
    int unsatisfiable = 0, smaller = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        std::vector<Line> lines = randomLines(seed, vars, 60);
        std::mt19937 random(seed);
        // Inside its own initializer the name engine already means the new variable, so the
        // fixture's method needs this->.
        Engine engine = this->engine();
        addAll(engine, lines, lines.size());
        for (int round = 0; round < 5; round++) {
            std::vector<int> assumptions;
            // Round 0 makes one assumption and round 4 makes five, on the same engine, so later
            // rounds run with what earlier ones learnt.
            for (int k = 0; k <= round; k++) {
                int x = int(1 + random() % vars);
                assumptions.push_back(random() % 2 ? x : -x);
            }
            Verdict verdict = solveUnder(engine, assumptions);
            if (verdict != Verdict::Unsatisfiable) {
                ASSERT_EQ(verdict, Verdict::Satisfiable);
                for (int a : assumptions) ASSERT_EQ(engine.value(a), Value::True);
                continue;
            }
            unsatisfiable++;
            std::vector<int> failed = failedLits(engine, vars, assumptions);
            // Counts the answers that left out some assumption. An assumption made twice is listed
            // once in failed, so it counts as well.
            smaller += failed.size() < assumptions.size();
            // The same engine may lean on clauses it has learnt, while the fresh one below has
            // only the lines. When the lines alone have no model, failed is empty and both must
            // still answer Unsatisfiable.
            ASSERT_EQ(solveUnder(engine, failed), Verdict::Unsatisfiable) << "seed " << seed;
            Engine fresh = this->engine();
            addAll(fresh, lines, lines.size());
            ASSERT_EQ(solveUnder(fresh, failed), Verdict::Unsatisfiable) << "seed " << seed;
        }
    }
    EXPECT_GT(unsatisfiable, 40);
    // Naming all assumptions every time would pass the checks above, so more than half of the
    // answers must be smaller than what was assumed.
    EXPECT_GT(smaller, unsatisfiable / 2);
}

TEST_P(Api, FailedAssumptionsAreThoseTheProofUses) {
    // Assumptions are in the order they are made, failed in the ascending order of failedLits.
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<int> assumptions, failed;
    };
    // Each case also assumes something the contradiction does not need. In the chain, 1 gives 2
    // and 2 gives 3, against -3, so 4 must stay out. The xor wants an even number of true
    // literals, so 1, 2 and 3 together break it. In the last case 1 gives 2, the next two clauses
    // force 3, and 3 asks for both 5 and -5; 2 followed from 1 and must not be named.
    const Case cases[] = {
        {"negation true at level 0", {{Kind::Clause, {-1}}}, {2, 1}, {1}},
        {"complementary assumptions", {{Kind::Clause, {4, 5}}}, {3, 6, -3}, {-3, 3}},
        {"through a chain",
         {{Kind::Clause, {-1, 2}}, {Kind::Clause, {-2, 3}}},
         {1, 4, -3},
         {-3, 1}},
        {"through an atmost", {{Kind::AtMost, {1, 1, 2, 3}}}, {1, 5, 2}, {1, 2}},
        {"through an xor", {{Kind::Xor, {1, 2, 3}}}, {1, 4, 2, 3}, {1, 2, 3}},
        {"through a matrix", {{Kind::Matrix, {2, 1, 2, 3, 1, 1, 3}}}, {6, 1, 2}, {1, 2}},
        {"no model at all",
         {{Kind::Clause, {1}}, {Kind::Clause, {-1, 2}}, {Kind::Clause, {-2}}},
         {3},
         {}},
        // 2 already holds when assumed; the unit 3 is learnt at its level.
        {"learnt unit after an assumption that held",
         {{Kind::Clause, {-1, 2}},
          {Kind::Clause, {3, 4}},
          {Kind::Clause, {3, -4}},
          {Kind::Clause, {-3, 5}},
          {Kind::Clause, {-3, -1, -5}}},
         {1, 2},
         {1}},
    };
    for (const Case& c : cases) {
        Engine engine = this->engine();
        addAll(engine, c.lines, c.lines.size());
        EXPECT_EQ(solveUnder(engine, c.assumptions), Verdict::Unsatisfiable) << c.what;
        // Asks about variables 1 .. 8 although the cases name none above 6, so failed is also
        // called for variables the engine has never seen.
        EXPECT_EQ(failedLits(engine, 8, c.assumptions), c.failed) << c.what;
    }
}

TEST_P(Api, AssumptionsHoldForOneSolve) {
    Engine engine = this->engine();
    ASSERT_FALSE(engine.addClause({1, 2}));
    EXPECT_EQ(solveUnder(engine, {-1, -2}), Verdict::Unsatisfiable);
    EXPECT_TRUE(engine.failed(-1));
    // Solving without assumptions must drop the earlier ones, and with them the answers of failed.
    EXPECT_EQ(engine.solve(), Verdict::Satisfiable);
    EXPECT_FALSE(engine.failed(-1));
    EXPECT_EQ(solveUnder(engine, {-1}), Verdict::Satisfiable);
    EXPECT_EQ(engine.value(1), Value::False);
    // value takes a literal, not just a variable: with 1 false, -1 is true.
    EXPECT_EQ(engine.value(-1), Value::True);
    EXPECT_EQ(engine.value(2), Value::True);
    EXPECT_EQ(engine.value(3), Value::Unknown); // never named
    // A change makes the last answer stale.
    ASSERT_FALSE(engine.addClause({3}));
    EXPECT_EQ(engine.verdict(), Verdict::Unknown);
    EXPECT_EQ(engine.value(2), Value::Unknown);
}

// Every clause of a pigeon hole problem, switched on by the assumption of one more variable.
Engine guardedPigeonHole(Engine engine, int pigeons, int holes, int guard) {
    for (std::vector<int> clause : pigeonHole(pigeons, holes)) {
        // With guard true, -guard is false and the clause stands as it was; with guard false every
        // clause holds. The guard must not be one of the problem's own variables.
        clause.push_back(-guard);
        // EXPECT is needed because ASSERT returns without a value, which a function that returns
        // an Engine does not allow.
        EXPECT_FALSE(engine.addClause(clause));
    }
    return engine;
}

TEST_P(Api, LearntClausesCarryOverToTheNextSolve) {
    // Six pigeons and five holes use variables 1 .. 30, so 100 is free.
    const int guard = 100;
    Engine engine = guardedPigeonHole(this->engine(), 6, 5, guard);
    EXPECT_EQ(solveUnder(engine, {guard}), Verdict::Unsatisfiable);
    EXPECT_TRUE(engine.failed(guard));
    // The statistics add up over all solves of an engine, so the cost of the second solve is the
    // difference from this count.
    int64_t first = engine.statistics().conflicts;
    ASSERT_GT(first, 100);
    EXPECT_EQ(solveUnder(engine, {guard}), Verdict::Unsatisfiable);
    EXPECT_LT(engine.statistics().conflicts - first, first / 2);
    // Without the guard the problem has a model. A learnt clause that had lost its dependence on
    // the guard could make this solve fail.
    EXPECT_EQ(engine.solve(), Verdict::Satisfiable);
}

TEST_P(Api, TerminateStopsALongSearch) {
    Engine engine = this->engine();
    for (const std::vector<int>& clause : pigeonHoleUncounted(9, 8))
        ASSERT_FALSE(engine.addClause(clause));
    int calls = 0;
    // Terminate is asked once per conflict, so stopping at the 200th call leaves exactly 200
    // conflicts.
    engine.setTerminate([&calls] { return ++calls == 200; });
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    EXPECT_EQ(calls, 200);
    EXPECT_EQ(engine.statistics().conflicts, 200);
    // The engine is still whole: pigeons 1 and 2 in hole 1 is a conflict of the problem.
    engine.setTerminate({});
    // In that numbering pigeon 2 in hole 1 is variable (2 - 1) * 8 + 1 = 9.
    EXPECT_EQ(solveUnder(engine, {1, 9}), Verdict::Unsatisfiable);
    EXPECT_TRUE(engine.failed(1) && engine.failed(9));
    // An unchanged count shows that setting an empty function removed the callback.
    EXPECT_EQ(calls, 200);
}

// The limits hold for the next solve only, counted from its start, alone or beside terminate.
TEST_P(Api, TimeAndConflictLimitsHoldForTheNextSolve) {
    Engine engine = this->engine();
    for (const std::vector<int>& clause : pigeonHoleUncounted(9, 8))
        ASSERT_FALSE(engine.addClause(clause));
    ASSERT_FALSE(engine.setOption("conflicts", 100));
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    EXPECT_EQ(engine.statistics().conflicts, 100);
    ASSERT_FALSE(engine.setOption("conflicts", 50));
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    // The limit of 50 counts from the start of this solve, so the total goes from 100 to 150.
    EXPECT_EQ(engine.statistics().conflicts, 150);

    int calls = 0;
    engine.setTerminate([&calls] { return ++calls == 1000; });
    ASSERT_FALSE(engine.setOption("time", 0));
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    // A time of 0 is noticed at the first conflict, which takes the total from 150 to 151.
    EXPECT_EQ(engine.statistics().conflicts, 151);
    EXPECT_EQ(calls, 0); // the time was up before terminate was asked
    // Unlimited again: terminate alone stops it.
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    EXPECT_EQ(calls, 1000);
    // Had the limit of 50 conflicts stayed in force, the total would have stopped short of this:
    // 151 + 1000 = 1151, one conflict for each call.
    EXPECT_EQ(engine.statistics().conflicts, 1151);
    engine.setTerminate({});
    EXPECT_EQ(solveUnder(engine, {1, 9}), Verdict::Unsatisfiable);
}

// The modern search tells its status lines, the header before the first one and again before
// the first after each set, a line at least at every mode switch (after 1000 conflicts, 2000
// more, 4000 more, ...), and prints nothing; the classic search tells none.
TEST_P(Api, ProgressTellsTheStatusLines) {
    Engine engine = this->engine();
    for (const std::vector<int>& clause : pigeonHoleUncounted(9, 8))
        ASSERT_FALSE(engine.addClause(clause));
    std::vector<std::string> lines;
    // The limits add up to totals of 3500, 7500 and 16000 conflicts, so the mode switches at 1000
    // and 3000, at 7000, and at 15000 fall into the first, second and third call.
    auto solveOn = [&](int conflicts) {
        ASSERT_FALSE(engine.setOption("conflicts", conflicts));
        EXPECT_EQ(engine.solve(), Verdict::Unknown);
    };
    auto tell = [&lines](const std::string& line) { lines.push_back(line); };
    testing::internal::CaptureStdout();
    engine.setProgress(tell);
    solveOn(3500); // switches at 1000 and 3000
    size_t first = lines.size();
    engine.setProgress(tell);
    solveOn(4000); // at 7000
    size_t second = lines.size();
    // An empty function turns the lines off. The switch at 15000 would tell one, so the unchanged
    // count below is a real test.
    engine.setProgress({});
    solveOn(8500); // at 15000
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lines.size(), second);
    if (GetParam() == Search::Classic) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // At least the header and a line for each of the two switches; the second call adds its own
    // header and one switch.
    ASSERT_GE(first, 3u);
    ASSERT_GE(second, first + 2);
    auto isHeader = [](const std::string& line) {
        // Searching backwards from position 0 can match only there, so this tests how the line
        // starts.
        return line.rfind("Modern --  seconds      MB   conflicts", 0) == 0;
    };
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i]);
        // Headers belong at index 0 and at first, where the callback was set again, and nowhere
        // else.
        EXPECT_EQ(isHeader(lines[i]), i == 0 || i == first);
        EXPECT_EQ(lines[i].rfind("Modern -- ", 0), 0u);
        EXPECT_EQ(lines[i].find('\n'), std::string::npos);
        bool mode = lines[i].ends_with("  stable") || lines[i].ends_with("  focused");
        EXPECT_EQ(mode, !isHeader(lines[i]));
    }
}

// Settings that were the program's alone: the search by name, and the counters that the
// modern search makes of atmost lines (eight pigeons, seven holes, one atmost line a hole).
TEST(Api, ProgramSettingsAreTheEnginesToo) {
    // Builds the pigeon problem under the given settings, which go in before any line, and returns
    // the counters. Variable p * 7 + h, with p from 0, puts pigeon p in hole h, so the variables
    // are 1 .. 56.
    auto run = [](std::vector<std::pair<const char*, double>> settings) {
        Engine engine;
        for (auto [name, value] : settings) EXPECT_FALSE(engine.setOption(name, value)) << name;
        for (int p = 0; p < 8; p++) {
            std::vector<int> holes;
            for (int h = 1; h <= 7; h++) holes.push_back(p * 7 + h);
            EXPECT_FALSE(engine.addClause(holes));
        }
        for (int h = 1; h <= 7; h++) {
            // The first number of an atmost line is its bound, here one pigeon a hole.
            std::vector<int> line = {1};
            for (int p = 0; p < 8; p++) line.push_back(p * 7 + h);
            EXPECT_FALSE(engine.addAtMost(line));
        }
        EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
        return engine.statistics();
    };
    Statistics by_call = [] {
        Engine engine;
        engine.setSearch(Search::Modern);
        EXPECT_FALSE(engine.setOption("counting", 0));
        EXPECT_FALSE(engine.addClause({1, 2}));
        EXPECT_EQ(engine.solve(), Verdict::Satisfiable);
        return engine.statistics();
    }();
    Statistics by_name = [] {
        Engine engine;
        EXPECT_FALSE(engine.setOption("search", 1));
        EXPECT_FALSE(engine.setOption("counting", 0));
        EXPECT_FALSE(engine.addClause({1, 2}));
        EXPECT_EQ(engine.solve(), Verdict::Satisfiable);
        return engine.statistics();
    }();
    // Equal counters show that naming the search by option gives the same run as setSearch.
    EXPECT_EQ(by_name.decisions, by_call.decisions);
    EXPECT_EQ(by_name.propagations, by_call.propagations);

    Statistics native = run({{"search", 1}, {"counting", 0}});
    Statistics counters = run({{"search", 1}, {"counting", 0}, {"atmost-counters", 0}});
    // Both runs reach the same verdict, so only a different conflict count shows that the option
    // reached the search. A value of 1e18 must instead leave the count as it is without the
    // option.
    EXPECT_NE(counters.conflicts, native.conflicts);
    EXPECT_EQ(run({{"search", 1}, {"counting", 0}, {"atmost-counters", 1e18}}).conflicts,
              native.conflicts);
}

// The modern search's rows propagate the xor lines in its solves; literals they fix at level 0
// must reach the lines themselves before the classic search, which propagates the lines, takes
// over (else its model breaks a line). A literal named twice counts once.
TEST(Api, XorLinesHoldAfterTheModernSearchHandsOver) {
    const std::vector<std::vector<int>> xors = {
        {5, 5, 6, -2, -7, -6, 1}, {2, -6, 6, -4, 5, -2}, {1, -7, -5, 2, -7, -6}};
    Engine engine;
    engine.setSearch(Search::Classic);
    ASSERT_FALSE(engine.addXor(xors[0]));
    ASSERT_FALSE(engine.addXor(xors[1]));
    ASSERT_EQ(engine.solve(), Verdict::Satisfiable);
    // The third line arrives after a solve, so the modern search has to take it up together with
    // two lines that another search has worked on.
    ASSERT_FALSE(engine.addXor(xors[2]));
    for (Search search : {Search::Modern, Search::Classic}) {
        engine.setSearch(search);
        ASSERT_EQ(engine.solve(), Verdict::Satisfiable);
        for (const std::vector<int>& line : xors) {
            // The set removes repeats, such as the second 5 of the first line, but keeps 6 and -6
            // apart; exactly one of those is true.
            std::set<int> lits(line.begin(), line.end());
            int true_count = 0;
            for (int lit : lits) true_count += engine.value(lit) == Value::True;
            EXPECT_EQ(true_count % 2, 0) << "after the search " << int(search);
        }
    }
}

// Returns the learnt clauses of up to max_length literals in the order they were told, for a
// problem that must have no model.
std::vector<std::vector<int>> learntClauses(Search search, const Clauses& clauses, int max_length) {
    Engine engine;
    engine.setSearch(search);
    for (const std::vector<int>& clause : clauses) EXPECT_FALSE(engine.addClause(clause));
    std::vector<std::vector<int>> learnt;
    engine.setLearn(max_length, [&](const std::vector<int>& clause) { learnt.push_back(clause); });
    EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
    return learnt;
}

TEST_P(Api, LearntClausesFollowFromTheProblem) {
    Clauses clauses = pigeonHoleUncounted(6, 5);
    // The limit of 1 << 20 is far beyond any clause of this small problem, so every learnt clause
    // is told.
    std::vector<std::vector<int>> all = learntClauses(GetParam(), clauses, 1 << 20);
    std::vector<std::vector<int>> short_ones;
    for (const std::vector<int>& clause : all)
        if (clause.size() <= 3) short_ones.push_back(clause);
    ASSERT_GT(short_ones.size(), 0u);
    ASSERT_LT(short_ones.size(), all.size());
    // The callback does not change the search: a shorter limit reports a part of the same.
    EXPECT_EQ(learntClauses(GetParam(), clauses, 3), short_ones);
    Engine check;
    for (const std::vector<int>& clause : clauses) ASSERT_FALSE(check.addClause(clause));
    for (const std::vector<int>& clause : all) {
        // A clause follows from the problem exactly when the problem with all its literals false
        // has no model: (1 -2) follows if assuming -1 and 2 fails.
        std::vector<int> negated;
        for (int lit : clause) negated.push_back(-lit);
        ASSERT_EQ(solveUnder(check, negated), Verdict::Unsatisfiable);
    }
}

TEST_P(Api, RefusedInputChangesNothingAndPrintsNothing) {
    struct Case {
        Line line;
        ErrorCode code;
    };
    // Variables go up to 1 << 30, so the numbers one beyond it on either side are refused, as is
    // INT32_MIN, whose negation does not fit an int. A 0 is refused even as the bound of an atmost
    // line.
    const Case cases[] = {
        {{Kind::Clause, {1, 0, 2}}, ErrorCode::Zero},
        {{Kind::Clause, {(1 << 30) + 1}}, ErrorCode::OutOfRange},
        {{Kind::Clause, {-(1 << 30) - 1}}, ErrorCode::OutOfRange},
        {{Kind::Xor, {INT32_MIN}}, ErrorCode::OutOfRange},
        {{Kind::AtMost, {}}, ErrorCode::Malformed},
        {{Kind::AtMost, {0, 1, 2}}, ErrorCode::Zero},
        {{Kind::Matrix, {}}, ErrorCode::Malformed},
        {{Kind::Matrix, {2, 1}}, ErrorCode::Malformed},
        {{Kind::Matrix, {-1, 1, 2}}, ErrorCode::Malformed},
        {{Kind::Matrix, {2, 1, 2, 4, 1}}, ErrorCode::Malformed},
    };
    std::vector<Line> lines = randomLines(7, 12, 20);
    Engine plain = engine(), tried = engine();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < lines.size(); i++) {
        ASSERT_FALSE(addLine(plain, lines[i]));
        ASSERT_FALSE(addLine(tried, lines[i]));
        // Ten cases over 20 lines try each refusal twice, in between valid lines, so the engine is
        // tested at different fill levels.
        const Case& c = cases[i % std::size(cases)];
        Error e = addLine(tried, c.line);
        EXPECT_EQ(e.code, c.code) << i;
        EXPECT_STRNE(e.message, "");
    }
    EXPECT_STREQ(addLine(tried, {Kind::AtMost, {}}).message, "An atmost constraint needs a bound");
    EXPECT_STREQ(addLine(tried, {Kind::Matrix, {}}).message, "Malformed matrix constraint");
    // A refused assumption: the next solve cannot answer the question asked.
    EXPECT_EQ(tried.assume(0).code, ErrorCode::Zero);
    EXPECT_EQ(tried.assume(INT32_MAX).code, ErrorCode::OutOfRange);
    // A valid assumption is still accepted after the refused ones, but does not make up for them.
    EXPECT_FALSE(tried.assume(1));
    EXPECT_EQ(tried.solve(), Verdict::Unknown);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    Verdict verdict = plain.solve();
    // The refusal spoils one solve only; this one must answer like the engine that never saw bad
    // input.
    EXPECT_EQ(tried.solve(), verdict);
    for (int x = 1; x <= 12; x++) EXPECT_EQ(tried.value(x), plain.value(x)) << x;
    Statistics a = plain.statistics(), b = tried.statistics();
#define KINDSAT_EXPECT_SAME(member, label, ...) EXPECT_EQ(a.member, b.member) << label;
    // The macro applies the one above to each counter, so a counter added to that list is compared
    // too. Equal counts also show that the solve answered Unknown did no counted work.
    KINDSAT_COUNTERS(KINDSAT_EXPECT_SAME)
#undef KINDSAT_EXPECT_SAME
}

// The tables for 2^30 variables take about 170 GB.
TEST(Api, VariableBeyondTheMemoryIsRefused) {
    if (physicalMemory() > 160e9) GTEST_SKIP() << "the machine has the memory for 2^30 variables";
    // The largest number still in range, so the refusals here come from the size of the tables and
    // not from OutOfRange.
    const int huge = 1 << 30;
    Engine engine;
    EXPECT_EQ(engine.addClause({1, huge}).code, ErrorCode::TooLarge);
    EXPECT_EQ(engine.addXor({-huge}).code, ErrorCode::TooLarge);
    EXPECT_EQ(engine.addAtMost({1, 2, -huge}).code, ErrorCode::TooLarge);
    EXPECT_EQ(engine.addMatrix({1, huge, 1}).code, ErrorCode::TooLarge);
    // Numbers that are no literals may be that large.
    EXPECT_FALSE(engine.addAtMost({huge, 1, 2}));
    EXPECT_EQ(engine.addMatrix({huge, 1}).code, ErrorCode::Malformed);
    EXPECT_EQ(engine.assume(huge).code, ErrorCode::TooLarge);
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    // Nothing of the refused lines may remain: the answer must come from this clause and the
    // harmless atmost line.
    ASSERT_FALSE(engine.addClause({-1}));
    EXPECT_EQ(engine.solve(), Verdict::Satisfiable);
    EXPECT_EQ(engine.value(1), Value::False);
}

TEST(Api, MovedFromEngineIsEmpty) {
    Engine a;
    ASSERT_FALSE(a.addClause({1}));
    ASSERT_FALSE(a.addClause({-1, 2}));
    int calls = 0;
    // Returns true at the first call, so a solve stops as soon as it asks.
    a.setTerminate([&calls] { return ++calls > 0; });
    Engine b = std::move(a);
    EXPECT_EQ(b.solve(), Verdict::Satisfiable);
    EXPECT_EQ(b.value(2), Value::True);

    // Every call on the engine moved from answers as on a new one.
    EXPECT_EQ(a.verdict(), Verdict::Unknown);
    EXPECT_EQ(a.value(1), Value::Unknown);
    EXPECT_FALSE(a.failed(1));
    EXPECT_EQ(a.statistics().starts, 0);
    // Contradicts the clause {1} that moved to b, so a would have no model if any of its old
    // problem had stayed.
    ASSERT_FALSE(a.addClause({-1}));
    a.assume(-2);
    EXPECT_EQ(a.solve(), Verdict::Satisfiable);
    EXPECT_EQ(a.value(1), Value::False);

    // Assigned over a problem without a model: b's problem and its stop callback come along.
    Engine c;
    ASSERT_FALSE(c.addClause({3}));
    ASSERT_FALSE(c.addClause({-3}));
    c = std::move(b);
    // With 1 and 2 fixed by b's clauses, the pigeon problem still has no model. The search stops
    // at its first conflict, where it asks the callback that came along with b; that makes the
    // single call counted below.
    for (const std::vector<int>& clause : pigeonHole(6, 5)) ASSERT_FALSE(c.addClause(clause));
    EXPECT_EQ(c.solve(), Verdict::Unknown);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b.solve(), Verdict::Satisfiable);
    EXPECT_EQ(b.statistics().starts, 1);
}

TEST_P(Api, UnsatisfiableForGoodStaysSo) {
    Engine engine = this->engine();
    ASSERT_FALSE(engine.addClause({1}));
    ASSERT_FALSE(engine.addClause({-1}));
    EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
    ASSERT_FALSE(engine.addClause({2, 3}));
    // Malformed input is still reported once the problem has no model.
    EXPECT_EQ(engine.addAtMost({}).code, ErrorCode::Malformed);
    EXPECT_EQ(solveUnder(engine, {2}), Verdict::Unsatisfiable);
    // The contradiction needs no assumption, so none has failed.
    EXPECT_FALSE(engine.failed(2));
}

// A problem file's lines, read after a solve, make the engine what adding them makes it: the
// same counts of variables and constraints, counters, verdict and model. As the program does,
// the reading stops at the line that leaves the constraints without a model.
TEST_P(Api, ReadProblemAddsTheLinesOfTheFile) {
    for (uint64_t seed = 1; seed <= 6; seed++) {
        std::vector<Line> lines = randomLines(seed, 60, 120);
        std::vector<Line> later(lines.begin() + 60, lines.end());
        TempFile file(tools::problemText(tools::Problem{later, 0}));
        Engine read = engine(), added = engine();
        // Both engines solve the first 60 lines before the rest arrives, so reading and adding
        // start from the same searched state.
        for (Engine* e : {&read, &added}) {
            addAll(*e, lines, 60);
            e->solve();
        }
        ASSERT_FALSE(read.readProblem(file.path()));
        // Reading may stop early, so the other engine gets just as many lines: if read counts 95
        // constraints, added takes 95 - 60 = 35 of the later ones.
        addAll(added, later, size_t(read.constraintCount() - 60));
        EXPECT_EQ(read.maxVariable(), added.maxVariable());
        EXPECT_EQ(read.solve(), added.solve()) << seed;
        EXPECT_EQ(read.statistics().conflicts, added.statistics().conflicts) << seed;
        EXPECT_EQ(read.statistics().propagations, added.statistics().propagations) << seed;
        for (int x = 1; x <= 60; x++) EXPECT_EQ(read.value(x), added.value(x)) << seed;
        if (read.verdict() == Verdict::Satisfiable) {
            // A model means that no line stopped the reading, so all 120 must be counted.
            EXPECT_EQ(read.constraintCount(), int64_t(lines.size())) << seed;
        }
    }
}

TEST(Api, ReadProblemRefusals) {
    // The first line is complete and stays in the engine; the error comes from the second.
    TempFile syntax("1 2 0\n3 q 0\n");
    TempFile malformed("xatmost 0\n");
    struct Case {
        std::string path;
        ErrorCode code;
        std::string message;
        int64_t constraints; // added before the error
    } cases[] = {
        {syntax.path(), ErrorCode::Syntax, syntax.path() + ": Unexpected char: q", 1},
        {malformed.path(), ErrorCode::Syntax,
         malformed.path() + ": An atmost constraint needs a bound", 0},
        {"/nonexistent/p.cnf", ErrorCode::ProblemFile, "Could not open file: /nonexistent/p.cnf",
         0},
    };
    for (const Case& c : cases) {
        Engine engine;
        Error e = engine.readProblem(c.path);
        EXPECT_EQ(e.code, c.code) << c.path;
        EXPECT_EQ(std::string(e.message), c.message);
        EXPECT_EQ(engine.constraintCount(), c.constraints) << c.path;
        // After an error the engine still solves what was added before it.
        EXPECT_EQ(engine.solve(), Verdict::Satisfiable) << c.path;
    }
}

// The name function makes the last part of each test name readable, as in
// Searches/Api.TerminateStopsALongSearch/Modern.
INSTANTIATE_TEST_SUITE_P(Searches, Api, testing::Values(Search::Classic, Search::Modern),
                         [](const testing::TestParamInfo<Search>& info) {
                             return info.param == Search::Classic ? "Classic" : "Modern";
                         });

} // namespace
