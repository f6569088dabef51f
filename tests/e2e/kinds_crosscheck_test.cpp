// The kinds end to end: the mends as the user sees them (verdicts, messages, exit codes), every
// satisfiable run confirmed by the model checker, and random problems of all four kinds whose
// verdicts must agree with cadical on the CNF translation (and with brute force when small).
#include <gtest/gtest.h>

#include "support/differential.h"
#include "support/generate.h"
#include "support/run.h"
#include "tools/check.h"

using namespace kindsat::tools;
using namespace kindsat::test;

namespace {

// Runs kindsat on text; a satisfiable report's model must satisfy every line of it.
RunResult solveChecked(const std::string& text) {
    TempFile file(text);
    RunResult r = runKindsat({file.path()});
    Report report = readReport(r.out);
    if (report.verdict == Verdict::Satisfiable) {
        ReadResult problem = readProblemText(text);
        EXPECT_EQ(problem.error, "");
        std::optional<Broken> broken = findBrokenLine(problem.problem, report.model);
        EXPECT_FALSE(broken.has_value()) << text << broken.value_or(Broken{}).what;
    }
    return r;
}

const char* const trivial = "Trivial problem\nUNSATISFIABLE\n";

TEST(Kinds, VerdictsMessagesAndExitCodes) {
    const std::optional<Verdict> sat = Verdict::Satisfiable, unsat = Verdict::Unsatisfiable,
                                 none = std::nullopt;
    const char* const malformed = "PARSE ERROR! Malformed matrix constraint\n";
    struct Case {
        const char* text;
        int exit_code;
        std::optional<Verdict> verdict;
        const char* err;
    } cases[] = {
        // An xor with every literal folded away and an odd parity left.
        {"1 0\nxxor 1 0\n", 20, unsat, ""},
        // An atmost bound below 0 only after the pairs are folded.
        {"xatmost 1 1 -1 2 -2 3 0\n", 20, unsat, ""},
        {"xmatrix 0\n", 1, none, malformed},
        {"xmatrix 0 1 3 0\n", 1, none, malformed},
        {"xmatrix 2 1 0\n", 1, none, malformed},
        {"xmatrix 2 1 2 3 4 0\n", 1, none, malformed},
        {"xmatrix 2 1 2 3 1 7 0\n", 0, sat, ""},
        // Duplicates go before the level-0 folding, so the order of lines does not matter.
        {"1 0\nxxor 1 1 2 0\n", 0, sat, ""},
        {"1 0\nxatmost 1 1 1 2 0\n", 0, sat, ""},
        {"xatmost 1 1 1 2 0\n1 0\n", 0, sat, ""},
        // No fitting row: at reading, and during the search when both columns are bound by
        // the xors before the matrix sees either.
        {"xmatrix 2 1 2 0\n", 20, unsat, ""},
        {"xmatrix 2 1 2 3 3 1 1 0\nxxor 3 1 0\nxxor 3 -2 0\n", 0, unsat, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunResult r = solveChecked(c.text);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readReport(r.out).verdict, c.verdict);
        if (c.exit_code != 0) {
            EXPECT_EQ(r.out, c.exit_code == 20 ? trivial : "");
        }
        // The tools read the text with the same errors, and know where kindsat stops.
        ReadResult read = readProblemText(c.text);
        EXPECT_EQ(read.error, c.err);
        EXPECT_EQ(read.trivial_after.has_value(), c.exit_code == 20);
    }
}

TEST(Kinds, ModelsKeepTheMeaningOfTheLines) {
    struct Case {
        const char* text;
        const char* model;
    } cases[] = {
        {"1 0\nxxor 1 1 2 0\n", "1, 1, \n"},
        {"1 0\nxatmost 1 1 1 2 0\n", "1, -1, \n"},
        {"xmatrix 2 1 2 3 1 7 0\n", "1, -1, \n"},
    };
    for (const Case& c : cases) {
        RunResult r = solveChecked(c.text);
        EXPECT_NE(r.out.find("MODEL:\n" + std::string(c.model)), std::string::npos) << c.text;
    }
}

TEST(Kinds, ReadmeExampleUsesEveryKindAndItsModelHolds) {
    ReadResult example = readProblemFile(KINDSAT_SOURCE_DIR "/examples/all-kinds.cnf");
    ASSERT_EQ(example.error, "");
    EXPECT_TRUE(usesEveryKind({example.problem}));
    RunResult r = runKindsat({KINDSAT_SOURCE_DIR "/examples/all-kinds.cnf"});
    Report report = readReport(r.out);
    ASSERT_EQ(report.verdict, Verdict::Satisfiable);
    EXPECT_FALSE(findBrokenLine(example.problem, report.model).has_value());
}

TEST(Kinds, RandomProblemsAgreeWithCadicalAndBruteForce) {
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    // The portfolio of four modern searches too, whose members share clauses.
    for (const char* search : {"--search=classic", "--search=modern", "--threads=4"}) {
        SCOPED_TRACE(search);
        Solvers solvers{KINDSAT_BINARY, cadical, {search}};
        int verdicts[2] = {};
        for (uint64_t seed = 1000; seed < 1300; seed++) {
            Problem problem = randomProblem(seed, 40);
            Judgement j = judge(problem, solvers);
            EXPECT_EQ(j.finding, Finding::None)
                << "seed " << seed << ": " << findingName(j.finding) << ": " << j.detail << "\n"
                << problemText(problem);
            if (j.finding != Finding::None) continue;
            bool sat = j.verdict == Verdict::Satisfiable;
            verdicts[sat]++;
            if (problem.var_count <= 12) {
                EXPECT_EQ(bruteForceModel(problem).has_value(), sat) << problemText(problem);
            }
        }
        // Both verdicts are common, or the comparison says little.
        EXPECT_GT(verdicts[0], 60);
        EXPECT_GT(verdicts[1], 60);
    }
}

// Judges the problems that make draws for seeds 1 to 150; both verdicts must be common.
void judgeSeeds(Problem (*make)(uint64_t seed, int max_vars), int max_vars,
                const Solvers& solvers) {
    int verdicts[2] = {};
    for (uint64_t seed = 1; seed <= 150; seed++) {
        Problem problem = make(seed, max_vars);
        Judgement j = judge(problem, solvers);
        EXPECT_EQ(j.finding, Finding::None)
            << "seed " << seed << ": " << findingName(j.finding) << ": " << j.detail << "\n"
            << problemText(problem);
        if (j.finding == Finding::None) verdicts[j.verdict == Verdict::Satisfiable]++;
    }
    EXPECT_GT(verdicts[0], 20);
    EXPECT_GT(verdicts[1], 20);
}

// The xor lines of the modern search become eliminated rows, and so do the xors it recovers
// from their CNF translation; the searches must agree on problems made mostly of them.
TEST(Kinds, XorHeavyProblemsAgreeWithCadical) {
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    const struct {
        const char* search;
        Problem (*make)(uint64_t seed, int max_vars);
    } runs[] = {{"--search=classic", xorHeavyProblem},
                {"--search=modern", xorHeavyProblem},
                {"--search=modern", xorHeavyClauses}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.search) + (run.make == xorHeavyClauses ? " on clauses" : ""));
        judgeSeeds(run.make, 30, Solvers{KINDSAT_BINARY, cadical, {run.search}});
    }
}

// Atmost lines written as clauses (pairwise and as sequential counters) are recovered by the
// modern search: summed by the counting, and, with the switch forced at once, encoded as
// counters in place of their pairwise clauses; the verdicts and models must stay right.
TEST(Kinds, AtMostLinesAsClausesAgreeWithCadical) {
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    const std::vector<std::vector<std::string>> runs = {
        {"--search=modern"},
        {"--search=modern", "--atmost-counters=0"},
        {"--search=modern", "--atmost-counters=0", "--counting=off"}};
    for (const std::vector<std::string>& options : runs) {
        SCOPED_TRACE(options.back());
        judgeSeeds(atMostHeavyClauses, 40, Solvers{KINDSAT_BINARY, cadical, options});
    }
}

} // namespace
