// The Gauss-Jordan rows of the modern search on small systems: what elimination finds at the
// root, what each decision forces or refutes, the reasons given (true literals assigned
// before the forced one), and propagation after backtracking.
#include "search/modern/gauss/gauss.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "search/modern/search.h"
#include "support/kind_fixture.h"
#include "support/searches.h"

using namespace kindsat;

namespace {

struct Rows {
    Loaded problem;
    Gauss gauss;
    Vec<Xor*> lines;
    bool built;

    Rows(const std::string& text, bool eliminate) : problem(text) {
        for (int i = 0; i < problem.S.constraints.size(); i++)
            if (problem.S.constraints[i]->kind() == Kind::Xor)
                lines.push(&as<Xor>(*problem.S.constraints[i]));
        built = gauss.build(problem.S, lines, {}, eliminate) && propagate();
    }

    // Propagates through the rows alone; false on a conflict.
    bool propagate() {
        Solver& S = problem.S;
        while (S.propQ.size() > 0)
            if (gauss.propagate(S, S.propQ.dequeue()) != nullptr) {
                S.propQ.clear();
                return false;
            }
        return true;
    }

    bool decide(int d) {
        EXPECT_TRUE(problem.S.assume(toLit(d)));
        return propagate();
    }

    // The literals forced by the rows, each with its reason, sorted.
    std::vector<std::vector<int>> forced() {
        Solver& S = problem.S;
        std::vector<std::vector<int>> out;
        for (int i = 0; i < S.trail.size(); i++) {
            Lit p = S.trail[i];
            if (S.reason[var(p)] != &gauss) continue;
            std::vector<int> why = problem.explainBefore(&gauss, toNumber(p));
            for (int q : why) {
                EXPECT_EQ(problem.value(q), l_True);
                EXPECT_LT(S.trailPosition(var(toLit(q))), i);
            }
            std::sort(why.begin(), why.end());
            why.insert(why.begin(), toNumber(p));
            out.push_back(why);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

using Forced = std::vector<std::vector<int>>; // each: the literal, then its reason

struct Case {
    const char* name;
    const char* text;
    bool eliminate;
    std::vector<int> decisions;
    bool consistent;
    Forced forced; // when consistent
};

TEST(Gauss, SmallSystems) {
    const Case cases[] = {
        {"one row forces its last variable", "xxor 1 2 3 0", true, {1, 2}, true, {{-3, 1, 2}}},
        {"a negated literal flips the parity", "xxor 1 -2 3 0", true, {1, 2}, true, {{3, 1, 2}}},
        // 1 2 3 and 1 2 4 add up to 3 4: deciding 3 forces 4, which no single line does.
        {"the sum of two rows forces", "xxor 1 2 3 0\nxxor 1 2 4 0", true, {3}, true, {{4, 3}}},
        {"without elimination the lines stay apart",
         "xxor 1 2 3 0\nxxor 1 2 4 0",
         false,
         {3},
         true,
         {}},
        {"an odd cycle has no solution",
         "xxor 1 2 0\nxxor 2 3 0\nxxor -1 3 0",
         true,
         {},
         false,
         {}},
        // Tseitin on the complete graph of four vertices with one odd vertex.
        {"odd total charge",
         "xxor 1 2 3 0\nxxor 1 4 5 0\nxxor 2 4 6 0\nxxor -3 5 6 0",
         true,
         {},
         false,
         {}},
        {"level-0 values move into the right-hand side",
         "1 0\nxxor 1 2 3 0",
         true,
         {2},
         true,
         {{-3, 2}}},
        {"rows chain",
         "xxor 1 2 0\nxxor 2 3 0\nxxor 3 4 0",
         true,
         {-4},
         true,
         {{-3, -4}, {-2, -4}, {-1, -4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows(c.text, c.eliminate);
        bool ok = rows.built;
        for (int d : c.decisions)
            if (ok) ok = rows.decide(d);
        ASSERT_EQ(ok, c.consistent);
        if (ok) {
            EXPECT_EQ(rows.forced(), c.forced);
        }
    }
}

TEST(Gauss, RootUnitIsBound) {
    Rows rows("xxor 1 2 0\nxxor 1 2 -3 0", true);
    ASSERT_TRUE(rows.built);
    EXPECT_EQ(rows.problem.value(3), l_True);
}

// Decisions that the rows could not see coming meet in a conflict, whose reason is a row's
// every variable; after backtracking the watches still find what the rows force.
TEST(Gauss, ConflictThenBacktrackKeepsPropagating) {
    Rows rows("xxor 1 2 3 4 0\nxxor 3 4 5 0", true);
    ASSERT_TRUE(rows.built);
    Solver& S = rows.problem.S;
    // The rows reduce to 1 2 5 and 3 4 5: assign 1, 2, 5 before propagating any.
    for (int d : {1, 2, 5}) {
        S.level_marks.push(S.trail.size());
        ASSERT_TRUE(S.bind(toLit(d)));
    }
    ASSERT_FALSE(rows.propagate());
    std::vector<int> conflict = rows.problem.explainBefore(&rows.gauss, 0);
    std::sort(conflict.begin(), conflict.end());
    EXPECT_EQ(conflict, (std::vector<int>{1, 2, 5}));

    S.backtrackTo(1);
    ASSERT_TRUE(rows.decide(-3));
    ASSERT_TRUE(rows.decide(2));
    // -4 follows from 1 2 3 4 or from 3 4 5, whichever row sees it first.
    Forced forced = rows.forced();
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_EQ(forced[0], (std::vector<int>{-5, 1, 2}));
    EXPECT_EQ(forced[1][0], -4);

    S.backtrackTo(0);
    ASSERT_TRUE(rows.decide(5));
    ASSERT_TRUE(rows.decide(4));
    ASSERT_TRUE(rows.decide(1));
    EXPECT_EQ(rows.forced(), (Forced{{-3, 4, 5}, {-2, 1, 5}}));
}

// The search rebuilds the rows without elimination when they do not pay, at level 0, where
// lines may have been assigned whole since the first build.
TEST(Gauss, RebuildAfterLevelZeroAssignments) {
    Rows rows("xxor 1 2 0\nxxor 3 4 5 0", true);
    ASSERT_TRUE(rows.built);
    Solver& S = rows.problem.S;
    ASSERT_TRUE(S.bind(toLit(1)));
    ASSERT_TRUE(rows.propagate());
    EXPECT_EQ(rows.problem.value(2), l_True);
    ASSERT_TRUE(rows.gauss.build(S, rows.lines, {}, false));
    ASSERT_TRUE(rows.decide(3));
    ASSERT_TRUE(rows.decide(4));
    EXPECT_EQ(rows.problem.value(5), l_False);

    S.backtrackTo(0);
    for (int d : {3, 4, 5}) ASSERT_TRUE(S.bind(toLit(d)));
    EXPECT_FALSE(rows.gauss.build(S, rows.lines, {}, false)); // three true: an odd count
    EXPECT_FALSE(S.ok);
}

// The rule that turns elimination off reads counts of a trial: the conflicts since the build,
// how often analysis read a reason of a reduced row, and the columns passed over per literal
// the reduced rows forced. In 1 2 3 and 1 2 4 the reduced row 3 4 alone forces 4 from 3, and
// the line 1 2 3 alone forces 3 from 1 and 2. In 1..60 and 1 61 the reduced row 2..61 passes
// over every column as 2 to 60 are decided, to force 61 at last.
TEST(Gauss, PaysWhereReducedRowsGiveReasonsCheaply) {
    const int64_t trial = Gauss::trial_conflicts;
    const std::string pair = "xxor 1 2 3 0\nxxor 1 2 4 0";
    std::string wide = "xxor";
    std::vector<int> two_to_sixty;
    for (int x = 1; x <= 60; x++) {
        wide += ' ';
        wide += std::to_string(x);
    }
    for (int x = 2; x <= 60; x++) two_to_sixty.push_back(x);
    wide += " 0\nxxor 1 61 0";
    struct RuleCase {
        const char* name;
        std::string text;
        std::vector<int> decisions;
        int explained; // the forced literal whose reason is read
        int64_t reads, conflicts;
        bool over, kept;
    };
    const RuleCase cases[] = {
        {"the trial runs on", pair, {3}, 4, 0, trial - 1, false, true},
        {"a reduced row's reason per conflict pays", pair, {3}, 4, trial, trial, true, true},
        {"fewer do not", pair, {3}, 4, trial - 1, trial, true, false},
        {"the lines' own reasons do not count", pair, {1, 2}, 3, trial, trial, true, false},
        {"nor do rows that pass over many columns per literal forced", wide, two_to_sixty, 61,
         trial, trial, true, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows(c.text, true);
        Solver& S = rows.problem.S;
        for (int d : c.decisions) ASSERT_TRUE(rows.decide(d));
        ASSERT_EQ(S.reason[var(toLit(c.explained))], &rows.gauss);
        for (int64_t i = 0; i < c.reads; i++) rows.problem.explainBefore(&rows.gauss, c.explained);
        S.stats.conflicts += c.conflicts;
        ASSERT_EQ(rows.gauss.trialOver(S), c.over);
        if (c.over) {
            EXPECT_EQ(rows.gauss.pays(S), c.kept);
            EXPECT_FALSE(rows.gauss.trialOver(S)); // decided once per build
        }
    }
}

// A single xor line over many variables costs work in proportion to its length in the modern
// search: each assignment wakes the row once, and the row's scan for an unassigned variable
// resumes after the watch it replaces.
TEST(Gauss, LongLineWorkIsLinear) {
    const int n = 16000;
    std::string text = "xxor";
    for (int x = 1; x <= n; x++) {
        text += ' ';
        text += std::to_string(x);
    }
    text += " 0\n";
    for (bool eliminate : {true, false}) {
        Loaded problem(text);
        installSearch(problem.S, Search::Modern);
        problem.S.settings.gauss = eliminate;
        ASSERT_TRUE(problem.S.solve());
        EXPECT_LT(problem.S.stats.inspects + problem.S.row_scan_work, int64_t(8) * n);
    }
}

} // namespace
