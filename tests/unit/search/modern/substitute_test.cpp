// Equivalent literals and congruent gates: the literals of a cycle of binary clauses, and the
// outputs of two gates of one type on the same inputs, are merged into one representative;
// frozen variables stay, a literal equal to its negation refutes the problem, the clauses left
// follow from the problem and their models extend to it, learnt clauses are renamed too, and
// later solves may assume any literal again.
#include <gtest/gtest.h>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

// The variables the original names and the clauses left do not.
V gone(const Modern& m) {
    V out;
    for (int x = 1; x <= m.original.var_count; x++)
        if (!m.names(x)) out.push_back(x);
    return out;
}

TEST(Substitute, MergesEquivalentLiteralsAndCongruentGates) {
    struct Case {
        const char* why;
        const char* text;
        V frozen;
        V gone;
    } cases[] = {
        {"a cycle", "-1 2 0 -2 3 0 -3 1 0 1 4 5 0 -2 4 6 0 3 -5 -6 0", {}, {2, 3}},
        {"a negation", "1 2 0 -1 -2 0 2 3 4 0 -2 -3 4 0", {}, {2}},
        {"a frozen representative", "-1 2 0 -2 3 0 -3 1 0 1 4 5 0 -2 4 6 0", {3}, {1, 2}},
        {"all frozen", "-1 2 0 -2 1 0 1 3 4 0 -2 3 -4 0", {1, 2}, {}},
        {"4 = 1 & 2 = 3",
         "-3 1 0 -3 2 0 3 -1 -2 0 -4 2 0 -4 1 0 4 -2 -1 0 3 5 6 0 -4 -5 0",
         {},
         {4}},
        {"4 = 1 | 2 = 3", "3 -1 0 3 -2 0 -3 1 2 0 4 -2 0 4 -1 0 -4 2 1 0 3 5 6 0 -4 -5 0", {}, {4}},
        {"4 = -1 | -2 = -3",
         "-3 1 0 -3 2 0 3 -1 -2 0 4 1 0 4 2 0 -4 -1 -2 0 3 5 6 0 4 -5 0",
         {},
         {4}},
        {"4 = 1 ^ 2 = -3",
         "-3 1 2 0 -3 -1 -2 0 3 -1 2 0 3 1 -2 0 4 1 2 0 4 -1 -2 0 -4 -1 2 0 -4 1 -2 0 3 5 0",
         {},
         {4}},
        {"5 = 1 ? 2 : 3 = 4",
         "-4 -1 2 0 -4 1 3 0 4 -1 -2 0 4 1 -3 0 "
         "-5 1 3 0 -5 -1 2 0 5 1 -3 0 5 -1 -2 0 4 6 7 0 -5 -6 0",
         {},
         {5}},
        // The merged ANDs make the XORs over their outputs congruent.
        {"5 = 3 ^ 6 = 4 ^ 6 = 7",
         "-3 1 0 -3 2 0 3 -1 -2 0 -4 1 0 -4 2 0 4 -1 -2 0 "
         "-5 3 6 0 -5 -3 -6 0 5 -3 6 0 5 3 -6 0 "
         "-7 4 6 0 -7 -4 -6 0 7 -4 6 0 7 4 -6 0 5 7 8 0",
         {},
         {4, 7}},
        {"other inputs", "-3 1 0 -3 2 0 3 -1 -2 0 -4 1 0 -4 5 0 4 -1 -5 0 3 4 0", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Modern m(c.text);
        Vec<Lit> frozen;
        Modern::toLits(c.frozen, frozen);
        ASSERT_TRUE(m.search.substituteAtStart(frozen));
        EXPECT_EQ(gone(m), c.gone);
        m.expectFaithful();
    }
}

TEST(Substitute, ALiteralEqualToItsNegationRefutes) {
    Modern m("-1 2 0 -2 -1 0 1 3 0 -3 1 0 1 4 5 0");
    EXPECT_FALSE(m.search.substituteAtStart(Vec<Lit>()));
    EXPECT_FALSE(m.S.ok);
}

TEST(Substitute, CongruenceOffLeavesGates) {
    Settings settings;
    settings.congruence = false;
    Modern m("-3 1 0 -3 2 0 3 -1 -2 0 -4 2 0 -4 1 0 4 -2 -1 0 3 5 0 -4 -5 0", settings);
    ASSERT_TRUE(m.search.substituteAtStart(Vec<Lit>()));
    EXPECT_EQ(gone(m), V{});
}

// During the search the learnt clauses are renamed as well: 2 becomes 1, a clause with both
// becomes shorter or a tautology that goes.
TEST(Substitute, RenamesLearntClauses) {
    Modern m("-1 3 0 -3 2 0 -2 1 0 1 4 5 0 -2 4 6 0 3 -5 -6 0");
    ASSERT_TRUE(m.search.takeClauseWatches());
    m.learnt({2, 4, 5}, 3);
    m.learnt({-1, -2, 6}, 3);
    m.learnt({-1, 3, 6}, 3);
    m.learnt({-4, 5, 6}, 3);
    ASSERT_TRUE(m.search.substitute(Vec<Lit>()));
    EXPECT_EQ(m.learnts(), (std::multiset<V>{{1, 4, 5}, {-1, 6}, {-4, 5, 6}}));
    EXPECT_EQ(gone(m), (V{2, 3}));
    m.search.returnClauseWatches();
    m.expectFaithful();
}

// Two copies of a random circuit on the same inputs, with random clauses on some: substitution
// at the first solve merges the copies' gates; solves that then assume each literal, merged or
// not, give the problem's verdict with that literal, and models of it. Xors recovered from
// clauses keep their variables, so the recovery is off.
TEST(Substitute, LaterSolvesMayAssumeMergedVariables) {
    int merged = 0;
    for (bool eliminate : {false, true})
        for (uint32_t seed = 1; seed <= 8; seed++) {
            int inputs = 3 + int(seed % 2), gates = 5;
            test::Clauses clauses = test::randomCircuit(seed, inputs, gates, inputs + 1);
            test::Clauses copy = test::randomCircuit(seed, inputs, gates, inputs + gates + 1);
            clauses.insert(clauses.end(), copy.begin(), copy.end());
            if (seed % 2 == 0) {
                test::Clauses extra = test::random3Cnf(seed, inputs + 2 * gates, 4);
                clauses.insert(clauses.end(), extra.begin(), extra.end());
            }
            std::string text = tools::problemText(test::clauseProblem(clauses));
            SCOPED_TRACE(text);
            Settings settings;
            settings.substitute = true;
            settings.eliminate = eliminate;
            settings.xor_recovery = false;
            Modern m(text, settings);
            std::vector<tools::Model> models;
            for (const tools::Model& model : everyAssignment(m.original.var_count))
                if (satisfies(m.original, model)) models.push_back(model);
            ASSERT_EQ(m.solve(), !models.empty());
            if (models.empty()) continue;
            EXPECT_TRUE(m.modelHolds());
            if (!eliminate) merged += int(gone(m).size());
            for (int x = 1; x <= m.original.var_count; x++)
                for (int d : {x, -x}) {
                    SCOPED_TRACE(d);
                    bool expected = false;
                    for (const tools::Model& model : models)
                        expected = expected || model[x - 1] == (d > 0 ? 1 : -1);
                    ASSERT_EQ(m.solve({d}), expected);
                    if (!expected) continue;
                    EXPECT_TRUE(m.modelHolds());
                    EXPECT_EQ(m.model()[x - 1], d > 0 ? 1 : -1);
                }
        }
    EXPECT_GT(merged, 30); // of the 40 gates of the copies
}

} // namespace
} // namespace kindsat
