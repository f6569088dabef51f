// The modern search on plain clause problems, with and without its variable elimination and
// substitution of equivalent literals: the verdicts of the classic search, models that satisfy
// every clause (also on the eliminated variables), the same run twice, and rephases and walks
// on small problems.
#include <gtest/gtest.h>

#include <string>

#include "support/cnf.h"
#include "support/searches.h"
#include "tools/check.h"

using namespace kindsat;
using namespace kindsat::test;

namespace {

struct Answer {
    bool satisfiable;
    std::vector<int> model;
    Counters stats;
};

Answer solve(const Clauses& clauses, Search search, bool eliminate,
             int rephase_interval = Settings().rephase_interval, int verbosity = 0) {
    Solver S;
    S.verbosity = verbosity;
    S.settings.eliminate = S.settings.substitute = eliminate;
    S.settings.rephase_interval = rephase_interval;
    installSearch(S, search); // the modern search reads its settings when it is made
    bool sat = addProblem(S, clauses) && S.solve();
    return {sat, sat ? modelOf(S) : std::vector<int>{}, S.stats};
}

TEST(ModernSearch, AgreesWithTheClassicSearchAndEliminationKeepsModels) {
    int verdicts[2] = {};
    for (uint32_t seed = 1; seed <= 120; seed++) {
        int vars = 20 + int(seed % 5) * 15;
        Clauses clauses = random3Cnf(seed, vars, vars * 37 / 10);
        // A chain of binary clauses gives elimination easy prey.
        for (int x = 1; x < 10; x++) clauses.push_back({-x, x + 1});
        bool expected = solve(clauses, Search::Classic, false).satisfiable;
        for (bool eliminate : {false, true}) {
            Answer a = solve(clauses, Search::Modern, eliminate);
            ASSERT_EQ(a.satisfiable, expected) << "seed " << seed << ", eliminate " << eliminate;
            if (a.satisfiable) {
                EXPECT_FALSE(tools::findBrokenLine(clauseProblem(clauses), a.model).has_value())
                    << "seed " << seed << ", eliminate " << eliminate;
            }
        }
        verdicts[expected]++;
    }
    EXPECT_GT(verdicts[0], 20);
    EXPECT_GT(verdicts[1], 20);
}

// Circuits give elimination gates of every shape (equivalences, AND, OR, XOR, if-then-else);
// random clauses over their variables make some unsatisfiable, and miters all. The models must
// hold on the gates' variables too, which elimination removes and the extension sets.
TEST(ModernSearch, EliminationOverGatesKeepsVerdictsAndModels) {
    int verdicts[2] = {};
    for (uint32_t seed = 1; seed <= 160; seed++) {
        int inputs = 4 + int(seed % 5), gates = 10 + int(seed % 40);
        Clauses clauses = seed % 8 == 0 ? circuitMiter(seed, inputs, gates)
                                        : randomCircuit(seed, inputs, gates, inputs + 1);
        Clauses extra = random3Cnf(seed, inputs + gates, 10 + int(seed % 30));
        if (seed % 8 != 0) clauses.insert(clauses.end(), extra.begin(), extra.end());
        bool expected = solve(clauses, Search::Classic, false).satisfiable;
        Answer a = solve(clauses, Search::Modern, true);
        ASSERT_EQ(a.satisfiable, expected) << "seed " << seed;
        if (a.satisfiable) {
            EXPECT_FALSE(tools::findBrokenLine(clauseProblem(clauses), a.model).has_value())
                << "seed " << seed;
        }
        verdicts[expected]++;
    }
    EXPECT_GT(verdicts[0], 30);
    EXPECT_GT(verdicts[1], 30);
}

// Random 3-SAT near the threshold runs long enough for elimination rounds during the search
// (after reductions 4, 8, ...; on a few of these seeds they remove variables, and with them
// the learnt clauses that name them): the verdicts of the search without elimination, and
// models that hold.
TEST(ModernSearch, EliminationDuringTheSearchKeepsVerdictsAndModels) {
    for (uint32_t seed = 1; seed <= 16; seed++) {
        Clauses clauses = random3Cnf(seed, 300, 1200 + 6 * int(seed % 12));
        for (int x = 1; x < 20; x++) clauses.push_back({-x, x + 1});
        Answer plain = solve(clauses, Search::Modern, false);
        Answer a = solve(clauses, Search::Modern, true);
        ASSERT_EQ(a.satisfiable, plain.satisfiable) << "seed " << seed;
        if (a.satisfiable) {
            EXPECT_FALSE(tools::findBrokenLine(clauseProblem(clauses), a.model).has_value())
                << "seed " << seed;
        }
    }
}

TEST(ModernSearch, PigeonHolesAndRepeatability) {
    for (int holes = 3; holes <= 7; holes++) {
        EXPECT_FALSE(solve(pigeonHole(holes + 1, holes), Search::Modern, true).satisfiable);
        Answer a = solve(pigeonHole(holes, holes), Search::Modern, true);
        Answer b = solve(pigeonHole(holes, holes), Search::Modern, true);
        ASSERT_TRUE(a.satisfiable);
        EXPECT_EQ(a.model, b.model);
        EXPECT_EQ(a.stats.conflicts, b.stats.conflicts);
        EXPECT_EQ(a.stats.inspects, b.stats.inspects);
    }
}

// Rephases from the tenth conflict on, so that walks run on small problems near the threshold:
// the verdicts of the classic search and models that satisfy every clause, with a level-0 unit
// (so the walk meets satisfied clauses and false literals) and variables that no clause
// holds. Most walks here reach a model; the clauses satisfied at level 0 make some run.
TEST(ModernSearch, RephasesAndWalksKeepAnswers) {
    int walks = 0;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        Clauses clauses = random3Cnf(seed, 150, 639);
        clauses.push_back({1});
        clauses.push_back({1, 155});
        bool expected = solve(clauses, Search::Classic, false).satisfiable;
        for (bool eliminate : {false, true}) {
            testing::internal::CaptureStdout();
            Answer a = solve(clauses, Search::Modern, eliminate, 10, 2);
            walks +=
                testing::internal::GetCapturedStdout().find("Modern -- walk") != std::string::npos;
            ASSERT_EQ(a.satisfiable, expected) << "seed " << seed << ", eliminate " << eliminate;
            if (a.satisfiable) {
                EXPECT_FALSE(tools::findBrokenLine(clauseProblem(clauses), a.model).has_value())
                    << "seed " << seed << ", eliminate " << eliminate;
            }
        }
    }
    EXPECT_GT(walks, 10);
}

} // namespace
