// Atmost lines as sequential counters: the counter clauses force by unit propagation what the
// line forces, and fail where it fails; a solve that switches to them keeps its verdicts and
// gives models of the problem's own variables only, whether the counters stay after their trial
// or the lines come back.
#include <gtest/gtest.h>

#include <string>

#include "modern_fixture.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

std::string atMostText(int bound, const V& lits) {
    V numbers{bound};
    numbers.insert(numbers.end(), lits.begin(), lits.end());
    return tools::lineText(tools::Line{Kind::AtMost, numbers});
}

struct Outcome {
    bool conflict;
    V values; // of the line's literals, when there is no conflict

    bool operator==(const Outcome&) const = default;
};

// Makes the literals of lits true or false as signs says (0: left alone), each at a level of
// its own, then goes back to level 0.
Outcome assign(Solver& S, const V& lits, const V& signs) {
    Outcome out{false, {}};
    for (size_t i = 0; i < lits.size() && !out.conflict; i++) {
        if (signs[i] == 0) continue;
        Lit l = toLit(signs[i] * lits[i]);
        if (S.value(l) == l_True) continue;
        out.conflict = S.value(l) == l_False || !S.assume(l) || S.propagate() != nullptr;
    }
    if (!out.conflict)
        for (int d : lits) out.values.push_back(asInt(S.value(toLit(d))));
    S.backtrackTo(0);
    return out;
}

// Every partial assignment of the line's literals, made in the line's order.
TEST(Cardinality, CounterClausesForceWhatTheLineForces) {
    struct Case {
        int bound;
        V lits;
    } cases[] = {
        {1, {1, 2}},          {1, {1, 2, 3, 4}},    {2, {1, 2, 3, 4}}, {2, {1, -2, 3, -4, 5}},
        {3, {1, 2, 3, 4, 5}}, {4, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        std::string text = atMostText(c.bound, c.lits);
        SCOPED_TRACE(text);
        Loaded line(text);
        Modern counters(text);
        ASSERT_TRUE(counters.search.replaceAtMostLines());
        ASSERT_EQ(counters.S.propagate(), nullptr); // the counters' units
        // The line has gone; only its clauses are left.
        EXPECT_EQ(counters.clauses().size(), size_t(counters.S.constraints.size()));
        EXPECT_GT(counters.S.varCount(), line.S.varCount());
        size_t n = c.lits.size();
        V signs(n, -1);
        // Counts through every word of signs in -1, 0, 1.
        for (;;) {
            int true_count = 0;
            for (int s : signs) true_count += s == 1;
            Outcome expected = assign(line.S, c.lits, signs);
            EXPECT_EQ(expected.conflict, true_count > c.bound);
            EXPECT_EQ(assign(counters.S, c.lits, signs), expected);
            size_t i = 0;
            while (i < n && signs[i] == 1) signs[i++] = -1;
            if (i == n) break;
            signs[i]++;
        }
    }
}

TEST(Cardinality, SolvesOnCountersGiveModelsOfTheProblemsVariables) {
    struct Case {
        const char* text;
        bool satisfiable;
    } cases[] = {
        {"xatmost 2 1 2 3 4 5 0 1 2 0 3 4 0 -1 5 0", true},
        {"xatmost 2 1 2 3 4 5 0 1 2 0 3 4 0 5 0", false},
        // Three slots of two places, six jobs each allowed in two slots, then seven jobs.
        {"1 2 0 3 4 0 5 6 0 7 8 0 9 10 0 11 12 0 xatmost 2 1 3 5 7 0 xatmost 2 2 4 9 11 0 "
         "xatmost 2 6 8 10 12 0",
         true},
        {"1 2 0 3 4 0 5 6 0 7 8 0 9 10 0 11 12 0 13 14 0 xatmost 2 1 3 5 7 13 0 "
         "xatmost 2 2 4 9 11 0 xatmost 2 6 8 10 12 14 0",
         false},
    };
    for (const Case& c : cases) {
        for (bool eliminate : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (eliminate ? ", eliminating" : ""));
            Settings settings;
            settings.atmost_counters = 0;
            settings.counting = false;
            settings.eliminate = eliminate;
            Modern m(c.text, settings);
            int vars = m.S.varCount();
            EXPECT_EQ(m.solve(), c.satisfiable);
            EXPECT_GT(m.S.varCount(), vars);
            if (!c.satisfiable) continue;
            EXPECT_EQ(m.S.model.size(), vars);
            EXPECT_TRUE(m.modelHolds());
        }
    }
}

// Four pigeons in three holes as atmost lines or as pairwise clauses (recovered), and with a
// fourth hole open to the last pigeon; every solve switches to counters at once and stops after
// a conflict, the trial is judged on made-up learnt clauses, then the solve goes on.
TEST(Cardinality, TrialKeepsTheCountersOrGivesTheLinesBack) {
    auto pigeons = [](bool lines, bool fourth_hole) {
        std::string text;
        for (int p = 0; p < 4; p++) {
            for (int h = 0; h < 3; h++) text += std::to_string(3 * p + h + 1) + " ";
            text += p == 3 && fourth_hole ? "13 0 " : "0 ";
        }
        for (int h = 0; h < 3; h++) {
            V hole{h + 1, h + 4, h + 7, h + 10};
            if (lines) {
                text += atMostText(1, hole) + " ";
                continue;
            }
            for (size_t a = 0; a < hole.size(); a++)
                for (size_t b = a + 1; b < hole.size(); b++)
                    text += std::to_string(-hole[a]) + " " + std::to_string(-hole[b]) + " 0 ";
        }
        return text;
    };
    for (bool lines : {true, false})
        for (bool fourth_hole : {false, true})
            for (bool kept : {false, true}) {
                std::string text = pigeons(lines, fourth_hole);
                SCOPED_TRACE(text + (kept ? ", kept" : ", lines back"));
                Settings settings;
                settings.atmost_counters = 0;
                settings.counting = false;
                settings.eliminate = false;
                Modern m(text, settings);
                int vars = m.S.varCount();
                std::set<std::vector<int>> before = m.clauses();
                m.S.conflict_limit = 1;
                bool answered = m.solve();
                EXPECT_TRUE(!answered || fourth_hole);
                ASSERT_GT(m.S.varCount(), vars); // the counters' variables
                ASSERT_TRUE(m.search.takeClauseWatches());
                ASSERT_FALSE(m.search.counterTrialDue());
                Vec<Lit> learnt;
                m.toLits({1, kept ? vars + 1 : 2}, learnt);
                for (int i = 0; i < 10; i++) m.search.noteCounterLearnt(learnt);
                ASSERT_TRUE(m.search.endCounterTrial());
                m.search.returnClauseWatches();
                int atmosts = 0;
                for (int i = 0; i < m.S.constraints.size(); i++)
                    atmosts += m.S.constraints[i]->kind() == Kind::AtMost;
                EXPECT_EQ(atmosts, kept || !lines ? 0 : 3);
                bool counters_named = false;
                for (int x = vars + 1; x <= m.S.varCount(); x++) counters_named |= m.names(x);
                EXPECT_EQ(counters_named, kept);
                if (!kept) {
                    std::set<std::vector<int>> after = m.clauses();
                    EXPECT_TRUE(
                        std::includes(after.begin(), after.end(), before.begin(), before.end()));
                }
                m.S.conflict_limit = no_count_limit;
                EXPECT_EQ(m.solve(), fourth_hole);
                if (fourth_hole) {
                    EXPECT_EQ(m.S.model.size(), vars);
                    EXPECT_TRUE(m.modelHolds());
                }
            }
}

} // namespace
} // namespace kindsat
