#include "support/kind_fixture.h"
#include "support/searches.h"
#include "tools/check.h"
#include "tools/problem.h"

namespace kindsat {
namespace {

using V = std::vector<int>;

TEST(AtMost, CreateFoldsLevelZeroDuplicatesAndPairs) {
    struct Case {
        const char* text;
        ParseStatus status;
        V assigned; // after reading
        V lits;     // of the object; empty: no object
        int bound;
    } cases[] = {
        {"xatmost 3 1 2 3 0", ParseStatus::Ok, {}, {}, 0},
        // The bound falls to 1 with one literal left.
        {"1 0 -2 0 -3 0 xatmost 2 1 2 3 4 0", ParseStatus::Ok, {-3, -2, 1}, {}, 0},
        {"1 0 xatmost 1 1 2 0", ParseStatus::Ok, {-2, 1}, {}, 0},
        {"xatmost 1 1 1 2 0", ParseStatus::Ok, {}, {1, 2}, 1},
        {"xatmost 1 1 -1 2 0", ParseStatus::Ok, {-2}, {}, 0},
        // The first pair goes; the moves bring the second together, and it stays.
        {"xatmost 2 1 -1 2 -2 0", ParseStatus::Ok, {}, {-2, 2}, 1},
        // The pair left behind holds one true literal, beyond the bound 0.
        {"xatmost 1 1 -1 2 -2 0", ParseStatus::Unsatisfiable, {2}, {}, 0},
        // Below 0 after the pair folding, not only after the level-0 folding.
        {"xatmost 1 1 -1 2 -2 3 0", ParseStatus::Unsatisfiable, {}, {}, 0},
        {"1 0 2 0 xatmost 1 1 2 3 0", ParseStatus::Unsatisfiable, {1, 2}, {}, 0},
        {"xatmost -1 1 0", ParseStatus::Unsatisfiable, {}, {}, 0},
        {"xatmost -2 0", ParseStatus::Unsatisfiable, {}, {}, 0},
        // A literal true at level 0 and given twice uses up the bound once, in either order.
        {"1 0 xatmost 1 1 1 2 0", ParseStatus::Ok, {-2, 1}, {}, 0},
        {"xatmost 1 1 1 2 0 1 0", ParseStatus::Ok, {-2, 1}, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded p(c.text);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.assigned(), c.assigned);
        AtMost* a = p.only<AtMost>();
        if (c.lits.empty()) {
            EXPECT_EQ(p.S.constraints.size(), 0);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Loaded::numbers(a->lits, a->size), c.lits);
        EXPECT_EQ(a->bound, c.bound);
    }
}

TEST(AtMost, ReachingTheBoundForcesTheRestAndUndoTakesCountsBack) {
    Loaded p("xatmost 2 1 2 3 0");
    AtMost* a = p.only<AtMost>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(p.decide(2), nullptr);
    EXPECT_EQ(a->trueCount, 1);
    EXPECT_EQ(p.value(3), l_Undef);
    EXPECT_EQ(p.decide(1), nullptr);
    EXPECT_EQ(a->trueCount, 2);
    EXPECT_EQ(p.value(-3), l_True);
    EXPECT_EQ(p.reasonOf(-3), a);
    // The first true literals in the order of lits, not of the trail.
    EXPECT_EQ(p.explain(a, -3), V({1, 2}));
    p.S.backtrackTo(1);
    EXPECT_EQ(a->trueCount, 1);
    EXPECT_EQ(p.value(3), l_Undef);
    p.S.backtrackTo(0);
    EXPECT_EQ(a->trueCount, 0);
}

TEST(AtMost, ConflictBeyondTheBoundCountsAndRegistersNothing) {
    // x1 and x2 are both true before the object sees either.
    Loaded p("xatmost 1 1 2 3 0");
    AtMost* a = p.only<AtMost>();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(p.S.assume(toLit(1)));
    ASSERT_TRUE(p.S.bind(toLit(2)));
    EXPECT_EQ(p.S.propagate(), a);
    EXPECT_EQ(p.value(-3), l_True); // forced at x1, with x2 passed over
    EXPECT_EQ(a->trueCount, 1);
    EXPECT_EQ(p.S.undo_lists[var(toLit(2))].size(), 0);
    EXPECT_EQ(p.explain(a, 0), V({1, 2}));
    p.S.backtrackTo(0);
    EXPECT_EQ(a->trueCount, 0);
}

// n + extra pigeons in n holes of the given capacity: a clause per pigeon, an atmost per hole.
std::string pigeons(int holes, int capacity, int extra) {
    std::string text;
    int count = holes * capacity + extra;
    auto p = [&](int i, int h) { return std::to_string(i * holes + h + 1); };
    for (int i = 0; i < count; i++) {
        for (int h = 0; h < holes; h++) text.append(p(i, h)).append(" ");
        text += "0\n";
    }
    for (int h = 0; h < holes; h++) {
        text.append("xatmost ").append(std::to_string(capacity));
        for (int i = 0; i < count; i++) text.append(" ").append(p(i, h));
        text += " 0\n";
    }
    return text;
}

// The modern search's one-shot runs turn atmost lines into sequential counters after some
// conflicts: the verdicts stay those of the native lines, the models satisfy the problem and hold
// its variables only, and long lines of bound one stay native.
TEST(AtMost, SequentialCountersOfTheModernSearchKeepVerdictsAndModels) {
    std::string long_line = "xatmost 1";
    for (int x = 1; x <= 70; x++) long_line.append(" ").append(std::to_string(x));
    struct Case {
        std::string text;
        bool satisfiable;
        int native_left; // atmost lines still native after a switch
    } cases[] = {
        {pigeons(3, 1, 1), false, 0},
        {pigeons(3, 1, 0), true, 0},
        {pigeons(3, 2, 1), false, 0},
        {pigeons(4, 3, 0), true, 0},
        // Literals fixed at level 0 use up the bound before the line becomes a sequential counter.
        {pigeons(3, 2, 1) + "1 0\n", false, 0},
        {"1 0 -1 2 0 xatmost 3 1 2 3 4 5 0 3 4 0 -3 -4 0", true, 0},
        {long_line + " 0 xatmost 1 1 2 3 0 1 2 0", true, 1},
        {long_line + " 0 xatmost 1 68 69 70 0 69 70 0 xatmost 2 71 72 73 0 71 72 0", true, 1},
    };
    for (const Case& c : cases) {
        for (int64_t after : {int64_t(0), int64_t(3), programDefaults().atmost_counters}) {
            SCOPED_TRACE(c.text + ", counters after " + std::to_string(after));
            Loaded p(c.text);
            ASSERT_EQ(p.status, ParseStatus::Ok);
            int vars = p.S.varCount();
            installSearch(p.S, Search::Modern);
            p.S.settings.eliminate = true;
            p.S.settings.atmost_counters = after;
            p.S.settings.counting = false; // it would refute the pigeons before any counter
            ASSERT_EQ(p.S.solve(), c.satisfiable);
            if (after == 0) {
                int native = 0;
                for (int i = 0; i < p.S.constraints.size(); i++)
                    native += p.S.constraints[i]->kind() == Kind::AtMost;
                EXPECT_EQ(native, c.native_left);
            }
            if (!c.satisfiable) continue;
            ASSERT_EQ(p.S.model.size(), vars);
            tools::Model model;
            for (int x = 0; x < vars; x++) model.push_back(asInt(p.S.model[x]));
            EXPECT_FALSE(
                tools::findBrokenLine(tools::readProblemText(c.text).problem, model).has_value());
        }
    }
}

// n + 1 pigeons in n holes as plain CNF: a clause per pigeon, a binary clause per pair in a hole.
std::string pairwisePigeons(int holes) {
    std::string text;
    auto p = [&](int i, int h) { return std::to_string(i * holes + h + 1); };
    for (int i = 0; i <= holes; i++) {
        for (int h = 0; h < holes; h++) text.append(p(i, h)).append(" ");
        text += "0\n";
    }
    for (int h = 0; h < holes; h++)
        for (int i = 0; i <= holes; i++)
            for (int j = i + 1; j <= holes; j++)
                text.append("-").append(p(i, h)).append(" -").append(p(j, h)).append(" 0\n");
    return text;
}

// The modern search's counting refutation: disjoint clauses that need more true literals than
// the atmost lines holding all their literals allow are refuted before any conflict; clauses
// that share a literal, hold one outside every line, or meet the lines' literals with the other
// sign do not count, and the lines are chosen to cover at the least bound. Binary clauses that
// forbid literals pairwise are lines of bound one; pairs that form no clique of three are not.
TEST(AtMost, CountingRefutesOnlyWhatTheSumProves) {
    struct Case {
        std::string text;
        bool refuted;
        bool satisfiable;
    } cases[] = {
        {pigeons(3, 1, 1), true, false},
        {pigeons(3, 2, 1), true, false},
        {pigeons(4, 3, 0), false, true},
        // Three jobs, two slots of one place: the slots' lines cover at bound 2, the jobs' at 3.
        {"1 2 0 3 4 0 5 6 0 xatmost 1 1 2 0 xatmost 1 3 4 0 xatmost 1 5 6 0 "
         "xatmost 1 1 3 5 0 xatmost 1 2 4 6 0",
         true, false},
        {"1 2 0 1 3 0 xatmost 1 1 2 3 0", false, true},
        {"1 2 0 3 4 0 xatmost 1 -1 -2 -3 -4 0", false, true},
        {"1 2 5 0 3 4 0 xatmost 1 1 2 3 4 0", false, true},
        {"1 2 0 1 -2 0 -1 2 0 -1 -2 0 xatmost 1 1 2 0", false, false},
        {pairwisePigeons(3), true, false},
        {pairwisePigeons(5), true, false},
        {"1 2 3 0 4 5 6 0 -1 -4 0 -2 -5 0 -3 -6 0", false, true},
    };
    for (const Case& c : cases)
        for (bool counting : {true, false}) {
            SCOPED_TRACE(c.text + (counting ? ", counting" : ""));
            Loaded p(c.text);
            ASSERT_EQ(p.status, ParseStatus::Ok);
            installSearch(p.S, Search::Modern);
            p.S.settings.counting = counting;
            EXPECT_EQ(p.S.solve(), c.satisfiable);
            if (!c.satisfiable) {
                EXPECT_EQ(p.S.stats.conflicts == 0, counting && c.refuted);
            }
        }
}

} // namespace
} // namespace kindsat
