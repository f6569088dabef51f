// The way back from elimination: every model of the clauses left extends to a model of the
// problem, and restoring eliminated variables gives their clauses back, with those of every
// variable they reach, so that later clauses and assumptions may name them. The problems are
// random circuits, whose gates come in every shape elimination knows, some with random clauses
// besides.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

std::string circuit(uint32_t seed) {
    int inputs = 3 + int(seed % 2), gates = 6 + int(seed % 3);
    test::Clauses clauses = test::randomCircuit(seed, inputs, gates, inputs + 1);
    if (seed % 3 == 0) {
        test::Clauses extra = test::random3Cnf(seed, inputs + gates, 3);
        clauses.insert(clauses.end(), extra.begin(), extra.end());
    }
    return tools::problemText(test::clauseProblem(clauses));
}

// The variables the original names and the clauses left do not.
V gone(const Modern& m) {
    V out;
    for (int x = 1; x <= m.original.var_count; x++)
        if (!m.names(x)) out.push_back(x);
    return out;
}

TEST(Extend, EveryModelOfTheClausesLeftExtends) {
    int eliminated = 0;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        SCOPED_TRACE(circuit(seed));
        Modern m(circuit(seed));
        m.search.eliminate(Vec<Lit>(), true);
        eliminated += int(gone(m).size());
        m.expectFaithful();
    }
    EXPECT_GT(eliminated, 60);
}

TEST(Extend, RestoringGivesTheClausesBack) {
    for (uint32_t seed = 1; seed <= 10; seed++) {
        SCOPED_TRACE(circuit(seed));
        V eliminated;
        {
            Modern m(circuit(seed));
            m.search.eliminate(Vec<Lit>(), true);
            eliminated = gone(m);
            m.search.restoreAll();
            EXPECT_TRUE(gone(m).empty());
            tools::Problem left = m.clauseProblem();
            for (const tools::Model& model : everyAssignment(m.S.varCount()))
                EXPECT_EQ(satisfies(left, model), satisfies(m.original, model));
        }
        for (int x : eliminated) {
            SCOPED_TRACE(x);
            Modern m(circuit(seed));
            m.search.eliminate(Vec<Lit>(), true);
            Vec<Lit> lits;
            Modern::toLits({-x}, lits);
            m.search.restore(lits);
            m.expectFaithful(x);
        }
    }
}

// Elimination at the first solve, then solves that assume each literal in turn, eliminated or
// not: the verdicts of the problem with that literal, and models of it.
TEST(Extend, AssumptionsNamingEliminatedVariablesKeepAnswers) {
    Settings settings;
    settings.eliminate = true;
    for (uint32_t seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(circuit(seed));
        Modern m(circuit(seed), settings);
        ASSERT_TRUE(m.solve());
        EXPECT_TRUE(m.modelHolds());
        EXPECT_FALSE(gone(m).empty());
        for (int x = 1; x <= m.original.var_count; x++)
            for (int d : {x, -x}) {
                SCOPED_TRACE(d);
                bool expected = false;
                for (const tools::Model& model : everyAssignment(m.original.var_count))
                    expected = expected ||
                               (satisfies(m.original, model) && model[x - 1] == (d > 0 ? 1 : -1));
                ASSERT_EQ(m.solve({d}), expected);
                if (!expected) continue;
                EXPECT_TRUE(m.modelHolds());
                EXPECT_EQ(m.model()[x - 1], d > 0 ? 1 : -1);
            }
    }
}

} // namespace
} // namespace kindsat
