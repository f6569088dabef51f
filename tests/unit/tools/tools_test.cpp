// The test tools themselves: the recording reader, the model checker, the CNF numbering, the
// generator and the shrinker. The CNF's meaning is checked against cadical end to end.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/differential.h"
#include "support/generate.h"
#include "tools/check.h"
#include "tools/problem.h"
#include "tools/translate.h"

namespace kindsat::tools {

using namespace test;
namespace {

// A read error is reported without ending the test, so the caller goes on with the problem as far
// as it was read. Texts that should fail call readProblemText directly instead.
Problem read(const std::string& text) {
    ReadResult r = readProblemText(text);
    EXPECT_EQ(r.error, "") << text;
    return r.problem;
}

// Only literals raise var_count: the atmost bound 9 leaves it at 2, and so do the row entries and
// the leftover 9 of the last matrix. The xclause1 line is dropped whole, its variable 7 included.
// The header's clause count of 2 does not limit the reading either, since a third clause follows
// it and is kept.
TEST(RecordingReader, ReadsTheFormatAsTheSolverDoes) {
    struct Case {
        const char* text;
        std::vector<Line> lines;
        int var_count;
    } cases[] = {
        {"p cnf 3 2\n1 -3 0 c note\n2 3 0 -1 0",
         {{Kind::Clause, {1, -3}}, {Kind::Clause, {2, 3}}, {Kind::Clause, {-1}}},
         3},
        {"xatmost-1 2 0", {{Kind::AtMost, {1, 2}}}, 2},
        {"xatmost 9 2 0", {{Kind::AtMost, {9, 2}}}, 2},
        {"xxor 1 2 0 xclause1 7 0", {{Kind::Xor, {1, 2}}}, 2},
        {"xmatrix 1 5 3 0", {{Kind::Matrix, {1, 5, 3}}}, 5},
        {"xmatrix 2 1 2 3 1 9 0", {{Kind::Matrix, {2, 1, 2, 3, 1, 9}}}, 2},
        {"xxor 0 0", {{Kind::Xor, {}}, {Kind::Clause, {}}}, 0},
    };
    for (const Case& c : cases) {
        Problem p = read(c.text);
        EXPECT_TRUE(p.lines == c.lines) << c.text;
        EXPECT_EQ(p.var_count, c.var_count) << c.text;
    }
}

// The text "1 2" ends before its closing 0, so the unexpected character is the NUL at the end. Its
// expected message is built with an explicit length of 32, because a plain C string would stop at
// that NUL. A matrix of width 2 with one literal is malformed, and so is a full row holding the
// entry 4.
TEST(RecordingReader, RejectsWhatTheSolverRejects) {
    struct Case {
        const char* text;
        std::string error;
    } cases[] = {
        {"x atmost 1 2 0", "PARSE ERROR! Unexpected char: a\n"},
        {"1 2", std::string("PARSE ERROR! Unexpected char: \0\n", 32)},
        {"xatmost 0 1 2 0", "PARSE ERROR! An atmost constraint needs a bound\n"},
        {"xmatrix 2 1 0", "PARSE ERROR! Malformed matrix constraint\n"},
        {"xmatrix 1 1 4 0", "PARSE ERROR! Malformed matrix constraint\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(readProblemText(c.text).error, c.error) << c.text;
}

TEST(RecordingReader, KnowsWhereKindsatStops) {
    struct Case {
        const char* text;
        // How many lines had been read when the contradiction was found, or none when no
        // contradiction came before the end of the text or the first syntax error.
        std::optional<size_t> trivial_after;
        size_t lines;      // read in all
        std::string error; // of the whole text
    } cases[] = {
        {"1 0\n-1 0\n2 3 0\n", 2, 3, ""},
        // Only the propagation at the end of the text finds the conflict.
        {"1 0\n-1 2 3 0\n-2 0\n-3 0\n", 4, 4, ""},
        {"xxor 1 1 2 0\nxatmost -1 1 0\nx atmost\n", 2, 2, "PARSE ERROR! Unexpected char: a\n"},
        {"x atmost\n1 0\n-1 0\n", std::nullopt, 0, "PARSE ERROR! Unexpected char: a\n"},
        {"1 0\n2 -1 0\n", std::nullopt, 2, ""},
    };
    // The whole text is read first and cut afterwards. In the third case an atmost with bound -1
    // can never hold, so the cut falls after 2 lines and the syntax error behind it must vanish
    // from the cut result. In the fourth the error comes first, so it stays and no lines are kept.
    for (const Case& c : cases) {
        ReadResult whole = readProblemText(c.text);
        EXPECT_EQ(whole.trivial_after, c.trivial_after) << c.text;
        EXPECT_EQ(whole.problem.lines.size(), c.lines) << c.text;
        EXPECT_EQ(whole.error, c.error) << c.text;
        ReadResult seen = stopWhereKindsatStops(whole);
        EXPECT_EQ(seen.problem.lines.size(), c.trivial_after.value_or(c.lines)) << c.text;
        EXPECT_EQ(seen.error, c.trivial_after ? "" : c.error) << c.text;
    }
    // Lines after the stop still count their variables, the cut problem its own.
    ReadResult whole = readProblemText("1 0\n-1 0\n7 0\n");
    EXPECT_EQ(whole.problem.var_count, 7);
    EXPECT_EQ(stopWhereKindsatStops(whole).problem.var_count, 1);
}

// An xor holds when an even number of its distinct literals is true: "1 1" is the set {1}, which
// fails when variable 1 is true, and the empty xor holds. A matrix lists its width, that many
// literals, then rows in which 3 wants the literal true, 1 wants it false and 2 accepts both.
// Width 2 with literals 1 2 and rows (3,1) and (1,3) therefore wants exactly one of them true, and
// a matrix without rows never holds.
TEST(ModelChecker, LinesHoldByTheirKind) {
    struct Case {
        const char* line;
        Model model;
        bool holds;
    } cases[] = {
        {"1 -2 0", {-1, -1}, true},
        {"1 -2 0", {-1, 1}, false},
        {"0", {}, false},
        // A literal given twice counts once; a literal and its negation both count.
        {"xatmost 1 1 1 2 0", {1, -1}, true},
        {"xatmost 1 1 -1 0", {1}, true},
        {"xatmost 1 1 -1 2 0", {-1, 1}, false},
        {"xatmost -1 1 0", {-1}, false},
        {"xxor 1 1 0", {1}, false},
        {"xxor 1 1 0", {-1}, true},
        {"xxor 1 -1 0", {-1}, false},
        {"xxor 1 -2 0", {1, -1}, true},
        {"xxor 0", {}, true},
        {"xmatrix 2 1 2 3 1 1 3 0", {1, -1}, true},
        {"xmatrix 2 1 2 3 1 1 3 0", {1, 1}, false},
        {"xmatrix 2 -1 2 3 2 0", {-1, 1}, true},
        {"xmatrix 2 1 2 3 1 7 0", {1, 1}, false}, // the unfilled last row is no row
        {"xmatrix 2 1 2 0", {1, 1}, false},
    };
    for (const Case& c : cases) {
        Problem p = read(c.line);
        // Must stop the test when it fails, because the next statement indexes the first line.
        ASSERT_EQ(p.lines.size(), 1u) << c.line;
        EXPECT_EQ(holds(p.lines[0], c.model), c.holds) << c.line;
    }
}

// With the model {1, -1} the clause holds, but the xor has one true literal, an odd number. The
// index is 1 while the message counts from 1 and says "constraint 2". A model of one value for two
// variables gives index -1, as no line is to blame.
TEST(ModelChecker, NamesTheFirstBrokenLine) {
    Problem p = read("1 2 0\nxxor 1 2 0\nxatmost 1 -1 2 0\n");
    EXPECT_FALSE(findBrokenLine(p, {1, 1}).has_value());
    std::optional<Broken> broken = findBrokenLine(p, {1, -1});
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->line, 1);
    EXPECT_EQ(broken->what, "constraint 2 is broken: xxor 1 2 0");
    EXPECT_EQ(findBrokenLine(p, {1}).value().line, -1);
}

// Statistics lines such as "starts : 1" are skipped. The model line needs a comma after its last
// value too, so "-1" alone is an error, while spaces around the commas are free. An empty model
// line is valid, and output without a verdict line leaves the verdict unset.
TEST(ModelChecker, ReadsKindsatReports) {
    Report sat = readReport("starts : 1\nMODEL:\n-1, 1, \nSATISFIABLE\n\n");
    EXPECT_EQ(sat.verdict, Verdict::Satisfiable);
    EXPECT_EQ(sat.model, Model({-1, 1}));
    EXPECT_EQ(sat.error, "");
    Report trivial = readReport("Trivial problem\nUNSATISFIABLE\n");
    EXPECT_EQ(trivial.verdict, Verdict::Unsatisfiable);
    EXPECT_EQ(trivial.error, "");
    Report unsat = readReport("MODEL:\n\nUNSATISFIABLE\n\n");
    EXPECT_EQ(unsat.verdict, Verdict::Unsatisfiable);
    EXPECT_EQ(unsat.error, "");
    EXPECT_FALSE(readReport("").verdict);
    // No variables at all: an empty model.
    EXPECT_EQ(readReport("MODEL:\n\nSATISFIABLE\n").error, "");
    EXPECT_EQ(readReport("MODEL:\n1,-1 ,\nSATISFIABLE\n").model, Model({1, -1}));
    for (const char* bad : {"MODEL:\n1, 0, \nSATISFIABLE\n", "MODEL:\n1, x, \nSATISFIABLE\n",
                            "MODEL:\n1 -1\nSATISFIABLE\n", "MODEL:\n1, 2, \nSATISFIABLE\n",
                            "MODEL:\n-1\nSATISFIABLE\n", "starts : 1\nSATISFIABLE\n"})
        EXPECT_NE(readReport(bad).error, "") << bad;
}

// The four lines together name variables 1 to 4, so auxiliaries start at 5 and end at 9. The bound
// and the matrix row entries are not variables and must not shift that start.
TEST(CnfTranslation, OriginalVariablesKeepTheirNumbers) {
    Problem p = read("-2 0\nxatmost 1 1 2 3 0\nxxor 3 4 0\nxmatrix 1 -4 3 1 0\n");
    Cnf cnf = toCnf(p);
    EXPECT_EQ(cnf.clauses.front(), std::vector<int>({-2}));
    // Counter: 2 * 1 registers; chain: 1; selectors: 2.
    EXPECT_EQ(cnf.var_count, 4 + 2 + 1 + 2);
    for (const std::vector<int>& clause : cnf.clauses)
        for (int d : clause) EXPECT_LE(std::abs(d), cnf.var_count);
    EXPECT_EQ(dimacsText(Cnf{2, {{1, -2}, {}}}), "p cnf 2 2\n1 -2 0\n0\n");
}

// The folding of create: a pair uses up one of an atmost's bound and flips an xor's parity,
// and a column every row fixes is a unit clause, so unit propagation forces what kindsat forces.
TEST(CnfTranslation, FoldsAsTheKindsDo) {
    // In the third case the pairs 1 -1 and 2 -2 each have one true literal, which uses up the
    // bound of 2 and leaves 0 for variable 3, hence the unit -3. In the fourth, two pairs exceed
    // the bound of 1, which gives the empty clause. In the first, the pair 2 -2 adds one true
    // literal, so 1 must be true to make the number even.
    struct Case {
        const char* line;
        std::vector<int> unit;
    } cases[] = {
        {"xxor 1 2 -2 0\n", {1}},
        {"xxor 1 1 -1 0\n", {}},
        {"xatmost 2 1 -1 2 -2 3 0\n", {-3}},
        {"xatmost 1 1 -1 2 -2 0\n", {}},
        {"xmatrix 2 1 2 3 1 3 3 0\n", {1}},
        {"xmatrix 2 1 2 1 1 1 3 0\n", {-1}},
    };
    for (const Case& c : cases) {
        Cnf cnf = toCnf(read(c.line));
        bool found = std::find(cnf.clauses.begin(), cnf.clauses.end(), c.unit) != cnf.clauses.end();
        EXPECT_TRUE(found) << c.line;
    }
    // The pair uses the bound exactly and no literal remains to be restricted, so the line always
    // holds and needs no clause.
    EXPECT_EQ(toCnf(read("xatmost 1 1 -1 0\n")).clauses.size(), 0u);
}

// Unit propagation from the given true literals: false on a conflict, else the values of the
// variables (1 true, -1 false, 0 open).
bool propagate(const Cnf& cnf, const std::vector<int>& units, std::vector<int>& value) {
    // Variables count from 1, so entry 0 stays unused and the vector has one entry more than there
    // are variables.
    value.assign(size_t(cnf.var_count + 1), 0);
    // Negating the stored value gives the value of a negative literal: with variable 3 false, the
    // entry is -1 and literal -3 yields 1. Open stays 0 for both signs.
    auto val = [&](int d) { return d > 0 ? value[size_t(d)] : -value[size_t(-d)]; };
    for (int d : units) value[size_t(std::abs(d))] = d > 0 ? 1 : -1;
    // Passes repeat until one changes nothing, since a value set by a late clause can make an
    // earlier clause unit.
    for (bool changed = true; changed;) {
        changed = false;
        for (const std::vector<int>& clause : cnf.clauses) {
            int open = 0, last = 0;
            bool satisfied = false;
            for (int d : clause) {
                satisfied = satisfied || val(d) == 1;
                if (val(d) == 0) open++, last = d;
            }
            if (satisfied || open > 1) continue;
            // With no literal true and none open the clause is violated. An empty clause ends here
            // as well, on the first pass.
            if (open == 0) return false;
            // One literal is open and the others are false, so it must be true. For the clause
            // {-1, 2} with variable 1 true, last is 2 and variable 2 becomes true.
            value[size_t(std::abs(last))] = last > 0 ? 1 : -1;
            changed = true;
        }
    }
    return true;
}

// Beyond the size of a sequential counter an atmost line becomes a cardinality network. Its
// clauses are Horn, so propagation without a conflict means satisfiable; it must find a
// conflict exactly when more than k inputs are true, and with k true force the others false.
TEST(CnfTranslation, CardinalityNetworkPropagatesWhatTheLineForces) {
    for (int n = 2; n <= 9; n++)
        for (int k = 1; k < n; k++) {
            // The bound comes first in numbers, followed by the literals 1 to n. The inner loop
            // stops at k = n - 1, because a bound of n would forbid nothing.
            Line line{Kind::AtMost, {k}};
            for (int x = 1; x <= n; x++) line.numbers.push_back(x);
            Problem p{{line}, n};
            // The second argument of 0 asks for a network even at these small sizes, where trying
            // all input sets is still cheap: at most 512 for n = 9.
            Cnf network = toCnf(p, 0);
            ASSERT_GT(network.var_count, n);
            // Bit x - 1 of set says whether input x is true. For n = 3, set 5 makes inputs 1 and 3
            // true and input 2 false.
            for (unsigned set = 0; set < 1u << n; set++) {
                SCOPED_TRACE(testing::Message() << "n " << n << " k " << k << " set " << set);
                std::vector<int> chosen, all;
                for (int x = 1; x <= n; x++) {
                    bool in = (set >> (x - 1)) & 1;
                    if (in) chosen.push_back(x);
                    all.push_back(in ? x : -x);
                }
                std::vector<int> value;
                int count = int(chosen.size());
                EXPECT_EQ(propagate(network, all, value), count <= k);
                // Sets of k + 1 true inputs are the smallest that must conflict. A larger set
                // contains such a set and more units cannot undo a conflict, so the check with
                // only the true inputs given would add nothing.
                if (count > k + 1) continue;
                EXPECT_EQ(propagate(network, chosen, value), count <= k);
                if (count == k) {
                    // Only the k true inputs were given, so a value on one of the other inputs can
                    // come from propagation alone.
                    for (int x = 1; x <= n; x++) EXPECT_NE(value[size_t(x)], 0) << x;
                }
            }
        }
    // Far past a counter's size the clauses stay few: n log^2 k, not n k.
    Line large{Kind::AtMost, {50000}};
    for (int x = 1; x <= 100000; x++) large.numbers.push_back(x);
    size_t clauses = 0;
    // The clauses are counted as they come and not stored. The limit below is 28.9 million,
    // against 5 billion for n k.
    translate(Problem{{large}, 100000}, [&](std::span<const int>) { clauses++; });
    EXPECT_LT(clauses, size_t(100000) * 17 * 17);
}

TEST(Generator, SameSeedSameProblemAndEveryProblemReadsBack) {
    EXPECT_EQ(problemText(randomProblem(7, 40)), problemText(randomProblem(7, 40)));
    EXPECT_NE(problemText(randomProblem(7, 40)), problemText(randomProblem(8, 40)));
    std::vector<Problem> problems;
    for (uint64_t seed = 1; seed <= 200; seed++) {
        Problem p = randomProblem(seed, 40);
        Problem back = read(problemText(p));
        EXPECT_TRUE(back.lines == p.lines) << seed;
        problems.push_back(p);
    }
    // Asked of the 200 problems together, as a single random problem may lack a kind.
    EXPECT_TRUE(usesEveryKind(problems));
}

TEST(Shrinker, KeepsTheFailureAndDropsTheRest) {
    struct Case {
        const char* line; // hidden among random lines
        bool (*fails)(const Line&);
        Line smallest;
    } cases[] = {
        {"xxor 1 7 2 -3 5 0",
         [](const Line& l) {
             auto lits = literals(l);
             return l.kind == Kind::Xor && std::count(lits.begin(), lits.end(), 7) &&
                    std::count(lits.begin(), lits.end(), -3);
         },
         {Kind::Xor, {7, -3}}},
        {"xmatrix 3 1 4 2 3 1 2 1 3 2 2 2 1 9 0",
         [](const Line& l) {
             auto lits = literals(l);
             return l.kind == Kind::Matrix && std::count(lits.begin(), lits.end(), 4);
         },
         {Kind::Matrix, {1, 4}}},
    };
    for (const Case& c : cases) {
        Problem p = randomProblem(3, 20);
        Line hidden = read(c.line).lines[0];
        p.lines.insert(p.lines.begin() + long(p.lines.size() / 2), hidden);
        // A problem fails as soon as one of its lines does, so the shrinker may remove the random
        // lines around the hidden one. It must also cut the line itself: the xor down to 7 and -3
        // in their old order, the matrix from width 3 to width 1 with literal 4 and no rows.
        auto fails = [&](const Problem& q) {
            return std::any_of(q.lines.begin(), q.lines.end(), c.fails);
        };
        Problem small = shrink(p, fails);
        ASSERT_EQ(small.lines.size(), 1u) << c.line;
        EXPECT_TRUE(small.lines[0] == c.smallest) << lineText(small.lines[0]);
    }
}

} // namespace
} // namespace kindsat::tools
