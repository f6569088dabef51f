// The API for solver portfolios: the glue of learnt clauses, shared clauses imported during a
// solve, the interrupt from another thread, settings and phases, and engines in threads.
#include <gtest/gtest.h>
#include <kindsat/solver.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

#include "support/cnf.h"

using namespace kindsat;
using namespace kindsat::test;

namespace {

// The classic search unless search names another: the pigeon holes below are the classic
// search's work, which the modern one refutes by counting before any conflict.
Engine engineOf(const Clauses& clauses, Search search = Search::Classic) {
    Engine engine;
    engine.setSearch(search);
    for (const std::vector<int>& clause : clauses) EXPECT_FALSE(engine.addClause(clause));
    return engine;
}

struct Learnt {
    std::vector<int> clause;
    int glue;
};

TEST(SharingApi, LearnTellsEachClauseWithItsGlue) {
    Engine engine = engineOf(pigeonHole(7, 6));
    std::vector<std::vector<int>> plain;
    std::vector<Learnt> glued;
    engine.setLearn(20, [&](const std::vector<int>& c) { plain.push_back(c); });
    engine.setLearn(20, [&](const std::vector<int>& c, int glue) { glued.push_back({c, glue}); });
    EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
    ASSERT_EQ(plain.size(), glued.size());
    ASSERT_GT(glued.size(), 100u);
    bool below_size = false;
    for (size_t i = 0; i < glued.size(); i++) {
        const Learnt& l = glued[i];
        EXPECT_EQ(l.clause, plain[i]);
        EXPECT_LE(l.clause.size(), 20u);
        EXPECT_GE(l.glue, 1);
        EXPECT_LE(l.glue, int(l.clause.size()));
        below_size = below_size || l.glue < int(l.clause.size());
    }
    EXPECT_TRUE(below_size); // literals of one level count once
}

// Clauses learnt by one engine, given to another on the same problem, shorten its search.
TEST(SharingApi, ImportedClausesShortenTheSearch) {
    Clauses problem = pigeonHole(8, 7);
    Engine first = engineOf(problem);
    std::vector<std::vector<int>> shared;
    first.setLearn(1000, [&](const std::vector<int>& c, int) { shared.push_back(c); });
    ASSERT_EQ(first.solve(), Verdict::Unsatisfiable);

    Engine second = engineOf(problem);
    size_t given = 0;
    int polls = 0;
    second.setImport([&](std::vector<int>& clause) {
        polls++;
        if (given == shared.size()) return false;
        clause = shared[given++];
        return true;
    });
    EXPECT_EQ(second.solve(), Verdict::Unsatisfiable);
    EXPECT_EQ(given, shared.size());
    EXPECT_LT(second.statistics().conflicts, first.statistics().conflicts / 4);
    EXPECT_GT(polls, int(given));
}

// The same in the modern search, from a modern engine's clauses; the imports come at its start
// and at its restarts.
TEST(SharingApi, ImportedClausesShortenTheModernSearch) {
    Clauses problem = pigeonHoleUncounted(9, 8);
    Engine first = engineOf(problem, Search::Modern);
    std::vector<Learnt> shared;
    first.setLearn(1000, [&](const std::vector<int>& c, int glue) { shared.push_back({c, glue}); });
    ASSERT_EQ(first.solve(), Verdict::Unsatisfiable);

    Engine second = engineOf(problem, Search::Modern);
    // 100 clauses a poll, so that the later ones come at restarts.
    size_t given = 0;
    int rounds = 0, in_round = 0;
    second.setImport([&](std::vector<int>& clause, int& glue) {
        if (given == shared.size() || in_round == 100) {
            rounds++;
            in_round = 0;
            return false;
        }
        in_round++;
        clause = shared[given].clause;
        glue = shared[given++].glue;
        return true;
    });
    EXPECT_EQ(second.solve(), Verdict::Unsatisfiable);
    EXPECT_GT(rounds, 3);
    // 47,535 conflicts alone, 25,035 with the clauses.
    EXPECT_LT(second.statistics().conflicts, first.statistics().conflicts * 3 / 5);
}

TEST(SharingApi, ImportIsPolledDuringTheSolve) {
    Engine engine = engineOf(pigeonHole(8, 7));
    ASSERT_FALSE(engine.setOption("import-interval", 100));
    std::vector<int64_t> polled_at;
    engine.setImport([&](std::vector<int>&) {
        polled_at.push_back(engine.statistics().conflicts);
        return false;
    });
    EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
    // At the start, at every restart, and at the first decision after 100 more conflicts (a
    // run of conflicts may pass the count).
    ASSERT_GT(polled_at.size(), 10u);
    EXPECT_EQ(polled_at[0], 0);
    for (size_t i = 1; i < polled_at.size(); i++)
        EXPECT_LE(polled_at[i] - polled_at[i - 1], 120) << i;
}

// A pseudo-Boolean proof cannot take a clause on another proof's word: while one is written,
// nothing is imported (here a clause that would make a satisfiable problem unsatisfiable).
TEST(SharingApi, NothingIsImportedWhileAPseudoBooleanProofIsWritten) {
    char path[] = "/tmp/kindsat-import-proof-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    for (Search search : {Search::Classic, Search::Modern}) {
        Engine engine;
        engine.setSearch(search);
        ASSERT_FALSE(engine.writeProof(path, ProofFormat::VeriPB));
        ASSERT_FALSE(engine.addClause({1, 2}));
        int offered = 0;
        engine.setImport([&](std::vector<int>& clause) {
            clause = {-1};
            return offered++ == 0;
        });
        EXPECT_EQ(engine.solve(), Verdict::Satisfiable);
        EXPECT_EQ(offered, 0);
        EXPECT_FALSE(engine.closeProof());
    }
    std::remove(path);
}

TEST(SharingApi, ImportedClausesAreCleanedAtTheRoot) {
    struct Case {
        const char* what;
        Clauses imported;
        std::vector<int> true_lits;
        Verdict verdict = Verdict::Satisfiable;
    };
    // Alone, the problem's model is 1, 2 false and 3 true (decisions make variables false).
    const Case cases[] = {
        {"a unit is bound", {{1}}, {1}},
        {"duplicate literals", {{2, 2}}, {2, -1}},
        {"a literal false at the root is dropped", {{1}, {-1, 5}}, {1, 5}},
        {"a clause true at the root is skipped", {{1}, {1, -3}}, {1}},
        {"a literal and its negation: skipped", {{4, -4, 5}}, {-5, -4}},
        {"a zero or too large a number: dropped", {{0, 1}, {2, 1 << 30 | 1}, {4}}, {-1, -2, 4}},
        {"a long clause stays", {{4, 5, 6}, {-4}, {-5}}, {6}},
        {"the empty clause", {{}}, {}, Verdict::Unsatisfiable},
        {"units that conflict", {{4}, {-4}}, {}, Verdict::Unsatisfiable},
    };
    for (Search search : {Search::Classic, Search::Modern})
        for (const Case& c : cases) {
            Engine engine = engineOf({{1, 2, 3}, {-6, 1, 2, 3, 4, 5}}, search);
            ASSERT_FALSE(engine.setOption("phase", 0)); // the modern search's own tries true
            // Elimination would take every variable of so small a problem, and an import that
            // names an eliminated variable is dropped.
            ASSERT_FALSE(engine.setOption("eliminate", 0));
            size_t given = 0;
            engine.setImport([&](std::vector<int>& clause) {
                if (given == c.imported.size()) return false;
                clause = c.imported[given++];
                return true;
            });
            ASSERT_EQ(engine.solve(), c.verdict) << c.what;
            for (int lit : c.true_lits) EXPECT_EQ(engine.value(lit), Value::True) << c.what << lit;
        }
}

// A clause imported after a solve names variables that the classic order had passed: they
// must be decided again, or the search takes a partial assignment for a model.
TEST(SharingApi, ImportAfterASolveKeepsEveryVariableInTheOrder) {
    const Clauses clauses = {{1},         {2},         {3},         {5, -3, 6},   {-5, -6},
                             {-5, 6, 10}, {5, -6, 10}, {5, 6, -10}, {-5, -6, -10}};
    for (Search search : {Search::Classic, Search::Modern}) {
        Engine engine = engineOf(clauses, search);
        ASSERT_FALSE(engine.assume(1));
        ASSERT_EQ(engine.solve(), Verdict::Satisfiable);
        bool given = false;
        engine.setImport([&](std::vector<int>& clause) {
            if (given) return false;
            clause = {5, -3, 6};
            return given = true;
        });
        ASSERT_FALSE(engine.assume(-10));
        EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable);
        ASSERT_EQ(engine.solve(), Verdict::Satisfiable);
        for (const std::vector<int>& clause : clauses)
            EXPECT_TRUE(std::any_of(clause.begin(), clause.end(),
                                    [&](int lit) { return engine.value(lit) == Value::True; }));
    }
}

TEST(SharingApi, InterruptFromAnotherThreadStopsTheSolve) {
    Engine engine = engineOf(pigeonHole(11, 10));
    std::thread other([&engine] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.interrupt();
    });
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    other.join();
    int64_t conflicts = engine.statistics().conflicts;
    // Until cleared, every solve stops at once, also one that meets no conflict.
    EXPECT_EQ(engine.solve(), Verdict::Unknown);
    Engine easy = engineOf({{1, 2}, {-1, 3}});
    easy.interrupt();
    EXPECT_EQ(easy.solve(), Verdict::Unknown);
    EXPECT_EQ(easy.statistics().conflicts, 0);
    easy.clearInterrupt();
    EXPECT_EQ(easy.solve(), Verdict::Satisfiable);
    engine.clearInterrupt();
    EXPECT_EQ(engine.statistics().conflicts, conflicts);
    engine.assume(1);
    engine.assume(11);
    EXPECT_EQ(engine.solve(), Verdict::Unsatisfiable); // pigeons 1 and 2 in hole 1
}

TEST(SharingApi, EnginesInThreadsSolveAsOneAlone) {
    Clauses problem = random3Cnf(5, 120, 500);
    Engine alone = engineOf(problem);
    Verdict verdict = alone.solve();
    Statistics expected = alone.statistics();
    const int threads = 4;
    std::vector<Engine> engines;
    for (int i = 0; i < threads; i++) engines.push_back(engineOf(problem));
    std::vector<Verdict> verdicts(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; i++)
        running.emplace_back([&, i] { verdicts[i] = engines[i].solve(); });
    for (std::thread& t : running) t.join();
    for (int i = 0; i < threads; i++) {
        EXPECT_EQ(verdicts[i], verdict);
        Statistics s = engines[i].statistics();
        EXPECT_EQ(s.conflicts, expected.conflicts);
        EXPECT_EQ(s.decisions, expected.decisions);
        EXPECT_EQ(s.inspects, expected.inspects);
        for (int x = 1; x <= 120; x++) EXPECT_EQ(engines[i].value(x), alone.value(x));
    }
}

TEST(SharingApi, SettingsAndPhasesDiversify) {
    Clauses problem = random3Cnf(3, 150, 620);
    Engine plain = engineOf(problem);
    Verdict verdict = plain.solve();
    ASSERT_NE(verdict, Verdict::Unknown);
    // The defaults given by name change nothing.
    Engine defaults = engineOf(problem);
    for (auto [name, value] : {std::pair{"seed", 91648253.0},
                               {"random-decision-rate", 0.02},
                               {"var-decay", 0.95},
                               {"clause-decay", 0.999},
                               {"restart-first", 100.0},
                               {"restart-growth", 1.5},
                               {"learnt-growth", 1.1},
                               {"phase", 0.0}})
        ASSERT_FALSE(defaults.setOption(name, value)) << name;
    EXPECT_EQ(defaults.solve(), verdict);
    EXPECT_EQ(defaults.statistics().conflicts, plain.statistics().conflicts);

    Engine seeded = engineOf(problem);
    ASSERT_FALSE(seeded.setOption("seed", 7));
    EXPECT_EQ(seeded.solve(), verdict);
    EXPECT_NE(seeded.statistics().decisions, plain.statistics().decisions);

    Engine refused;
    EXPECT_EQ(refused.setOption("no-such-setting", 1).code, ErrorCode::UnknownOption);
    EXPECT_EQ(refused.setOption("seed", 0).code, ErrorCode::BadValue);
    EXPECT_EQ(refused.setOption("seed", 2.5).code, ErrorCode::BadValue);
    EXPECT_EQ(refused.setOption("random-decision-rate", 1.5).code, ErrorCode::BadValue);
    EXPECT_EQ(refused.setOption("phase", -1).code, ErrorCode::BadValue);
    EXPECT_EQ(refused.setPhase(0).code, ErrorCode::Zero);

    // Without constraints on 2 and 3, the decisions give them their phase.
    for (Search search : {Search::Classic, Search::Modern})
        for (int phase : {0, 1}) {
            Engine phased = engineOf({{1, 2, 3}}, search);
            ASSERT_FALSE(phased.setOption("eliminate", 0)); // phases do not steer eliminated ones
            ASSERT_FALSE(phased.setPhase(2));
            ASSERT_FALSE(phased.setOption("phase", phase));
            ASSERT_FALSE(phased.setPhase(-1));
            EXPECT_EQ(phased.solve(), Verdict::Satisfiable);
            EXPECT_EQ(phased.value(-1), Value::True);
            EXPECT_EQ(phased.value(2), Value::True);
            EXPECT_EQ(phased.value(3), phase == 1 ? Value::True : Value::False);
        }
}

// The modern search: a seed other than the default shuffles the first order and steers the
// random decisions and the walk: it changes the decisions, not the answer, and one seed always
// gives the same run. The defaults set by name give the default run. Random decisions at the
// start, the mode settings, the rephase interval and the decays change the run too.
TEST(SharingApi, ModernSettingsDiversifyDeterministically) {
    Clauses problem = random3Cnf(3, 150, 620);
    auto runOn = [&](const Clauses& clauses, std::vector<std::pair<const char*, double>> settings) {
        Engine engine = engineOf(clauses, Search::Modern);
        for (auto [name, value] : settings) EXPECT_FALSE(engine.setOption(name, value)) << name;
        Verdict verdict = engine.solve();
        std::vector<Value> model;
        for (int x = 1; x <= 150; x++) model.push_back(engine.value(x));
        return std::tuple{verdict, engine.statistics().decisions, model};
    };
    auto run = [&](std::vector<std::pair<const char*, double>> settings) {
        return runOn(problem, settings);
    };
    auto plain = run({});
    ASSERT_NE(std::get<0>(plain), Verdict::Unknown);
    EXPECT_EQ(run({{"seed", 7}}), run({{"seed", 7}}));
    EXPECT_EQ(run({{"seed", 91648253},
                   {"random-decisions", 0},
                   {"random-decision-rate", 0},
                   {"var-decay", 0.95},
                   {"clause-decay", 0.999},
                   {"phase", 1},
                   {"mode-length", 1000},
                   {"stable", 0},
                   {"rephase-interval", 1000}}),
              plain);
    auto seeded = run({{"seed", 7}, {"random-decision-rate", 0.05}});
    EXPECT_EQ(run({{"seed", 7}, {"random-decision-rate", 0.05}}), seeded);
    Clauses longer = random3Cnf(3, 200, 852); // solved after some walks
    auto walked = runOn(longer, {{"seed", 7}, {"rephase-interval", 100}});
    EXPECT_EQ(runOn(longer, {{"seed", 7}, {"rephase-interval", 100}}), walked);
    EXPECT_NE(std::get<1>(runOn(longer, {{"seed", 8}, {"rephase-interval", 100}})),
              std::get<1>(walked));
    for (auto settings : std::vector<std::vector<std::pair<const char*, double>>>{
             {{"seed", 7}},
             {{"random-decisions", 20}},
             {{"seed", 7}, {"random-decision-rate", 0.05}},
             {{"seed", 8}, {"random-decision-rate", 0.05}},
             {{"stable", 1}},
             {{"mode-length", 100}},
             {{"rephase-interval", 10}},
             {{"var-decay", 0.8}},
             {{"phase", 0}}}) {
        auto other = run(settings);
        EXPECT_EQ(std::get<0>(other), std::get<0>(plain)) << settings[0].first;
        EXPECT_NE(std::get<1>(other), std::get<1>(plain)) << settings[0].first;
    }
    EXPECT_NE(std::get<1>(run({{"seed", 8}, {"random-decision-rate", 0.05}})), std::get<1>(seeded));
}

} // namespace
