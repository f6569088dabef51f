// The user tools: kindsat-check accepts every model kindsat prints and names the line a
// flipped value breaks; kindsat-cnf gives kindsat's verdict under cadical; inputs that cannot
// be checked or read get their own exit codes and messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/differential.h"
#include "support/generate.h"
#include "support/run.h"
#include "tools/check.h"

using namespace kindsat::tools;
using namespace kindsat::test;

namespace {

const char* const example_path = KINDSAT_SOURCE_DIR "/examples/all-kinds.cnf";

// Reads in binary mode so that the bytes arrive untranslated. A file that cannot be opened gives
// an empty string, not an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README example and seeded random problems, together of every kind.
std::vector<std::string> problemsOfEveryKind(int count) {
    // The example comes first, so callers get count + 1 texts.
    std::vector<std::string> texts{fileText(example_path)};
    std::vector<Problem> problems;
    for (uint64_t seed = 1; seed <= uint64_t(count); seed++) {
        problems.push_back(randomProblem(seed, 30));
        texts.push_back(problemText(problems.back()));
    }
    // Only the random problems are in this list, so the seeds alone must cover every kind; the
    // example cannot fill a gap. A failure is recorded, but the texts are still returned.
    EXPECT_TRUE(usesEveryKind(problems));
    return texts;
}

RunResult check(const std::string& problem_path, const std::string& report_path) {
    return runProgram({KINDSAT_CHECK_BINARY, problem_path, report_path});
}

// The report with another model in its MODEL: line.
std::string withModel(const std::string& report, const Model& model) {
    // The 7 is the length of "MODEL:\n", so start is the first character of the model line. The
    // report must contain that header. For the model {1, -1} the new line is "1, -1, ", and the
    // old line feed with all that follows it is kept.
    size_t start = report.find("MODEL:\n") + 7;
    std::string line;
    for (int value : model) line += std::to_string(value) + ", ";
    return report.substr(0, start) + line + report.substr(report.find('\n', start));
}

TEST(CheckTool, AcceptsKindsatsModelsAndNamesTheLineAFlipBreaks) {
    int satisfiable = 0, flips = 0;
    for (const std::string& text : problemsOfEveryKind(80)) {
        SCOPED_TRACE(text);
        TempFile problem(text);
        RunResult run = runKindsat({problem.path()});
        TempFile report(run.out, ".txt");
        RunResult r = check(problem.path(), report.path());
        Report printed = readReport(run.out);
        // A report without any verdict also lands here and fails, because the tool's message for
        // it lacks the text looked for below.
        if (printed.verdict != Verdict::Satisfiable) {
            EXPECT_EQ(r.exit_code, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("UNSATISFIABLE: no model to check"), std::string::npos);
            continue;
        }
        satisfiable++;
        Problem read = readProblemText(text).problem;
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "The model satisfies all " + std::to_string(read.lines.size()) +
                             " constraints.\n");
        // The first variable whose flip breaks a line: the tool names the first line broken.
        for (size_t x = 0; x < printed.model.size(); x++) {
            // Each try starts again from the printed model, so exactly one variable differs from
            // it. Values are 1 or -1, which makes negation the flip.
            Model model = printed.model;
            model[x] = -model[x];
            std::optional<Broken> broken = findBrokenLine(read, model);
            // This flip leaves every line satisfied, so it gives the tool nothing to name; the
            // next variable is tried.
            if (!broken) continue;
            TempFile flipped(withModel(run.out, model), ".txt");
            RunResult f = check(problem.path(), flipped.path());
            EXPECT_EQ(f.exit_code, 1);
            EXPECT_EQ(f.out, broken->what + "\n");
            flips++;
            // One flip per problem is enough, so flips never exceeds satisfiable.
            break;
        }
    }
    // These floors keep the test from passing on an almost empty sample: of the 81 problems, more
    // than 20 must be satisfiable and more than 20 must yield a breaking flip.
    EXPECT_GT(satisfiable, 20);
    EXPECT_GT(flips, 20);
}

TEST(CheckTool, ExitCodesAndMessages) {
    const std::string missing = "/nonexistent/kindsat-tools-input";
    // Some cases below hold pointers into this string through c_str(), so it has to outlive the
    // table and stay unmodified.
    const std::string example = fileText(example_path);
    const char* const example_report = "MODEL:\n-1, -1, 1, 1, -1, 1, \nSATISFIABLE\n";
    // Within this test these enumerators hide the types Problem and Report.
    enum About { Problem, Report, Neither };
    struct Case {
        // Null and "" are different cases: null leaves the path pointing at a missing file, while
        // "" creates an empty one.
        const char* problem; // text, or null for a missing file
        const char* report;  // likewise
        int exit_code;
        const char* out;
        About about;     // the file the message on standard error names
        std::string err; // after "kindsat-check: PATH: "
    } cases[] = {
        {nullptr, example_report, 2, "", Problem, "ERROR! Could not open file: " + missing + "\n"},
        {"x atmost 1 2 0\n", example_report, 2, "", Problem, "PARSE ERROR! Unexpected char: a\n"},
        {"xmatrix 2 1 0\n", example_report, 2, "", Problem,
         "PARSE ERROR! Malformed matrix constraint\n"},
        {"1 2 0\n", nullptr, 2, "", Report, "cannot open the report\n"},
        {"1 2 0\n", "", 2, "", Report, "no verdict (SATISFIABLE or UNSATISFIABLE)\n"},
        {"1 2 0\n", "SATISFIABLE\n", 2, "", Report, "SATISFIABLE without a MODEL: line\n"},
        {"1 2 0\n", "MODEL:\n1, 2, \nSATISFIABLE\n", 2, "", Report,
         "the MODEL: line is not a list of 1 and -1: 1, 2, \n"},
        {"1 0\n-1 0\n", "Trivial problem\nUNSATISFIABLE\n", 2, "", Report,
         "the verdict is UNSATISFIABLE: no model to check\n"},
        {"1 2 0\n", "MODEL:\n\nUNSATISFIABLE\n", 2, "", Report,
         "the verdict is UNSATISFIABLE: no model to check\n"},
        {"1 2 0\n-1 0\n", "MODEL:\n-1, 1, \nSATISFIABLE\n", 0,
         "The model satisfies all 2 constraints.\n", Neither, ""},
        // The README example with variable 2 flipped, and with a model too short.
        {example.c_str(), "MODEL:\n-1, 1, 1, 1, -1, 1, \nSATISFIABLE\n", 1,
         "constraint 2 is broken: xatmost 1 1 2 3 0\n", Neither, ""},
        {example.c_str(), "MODEL:\n-1, -1, \nSATISFIABLE\n", 1,
         "the model has 2 values for 6 variables\n", Neither, ""},
        // kindsat stops reading after the second line and never sees the error after it.
        {"1 0\n-1 0\nx atmost\n", "MODEL:\n1, \nSATISFIABLE\n", 1, "constraint 2 is broken: -1 0\n",
         Neither, ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so both files last until the tool has run and its output is
        // compared.
        std::optional<TempFile> problem, report;
        if (c.problem) problem.emplace(c.problem);
        if (c.report) report.emplace(c.report, ".txt");
        std::string problem_path = problem ? problem->path() : missing;
        std::string report_path = report ? report->path() : missing;
        SCOPED_TRACE(std::string(c.problem ? c.problem : "(missing)") + " with report " +
                     (c.report ? c.report : "(missing)"));
        RunResult r = check(problem_path, report_path);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, c.out);
        // For Neither this picks the report path, but the next line then expects an empty standard
        // error and ignores it.
        std::string named = c.about == Problem ? problem_path : report_path;
        EXPECT_EQ(r.err, c.about == Neither ? "" : "kindsat-check: " + named + ": " + c.err);
    }
    // A directory opens but cannot be read; a call without both files gets the usage.
    TempFile problem("1 0\n");
    // The problem file is readable here, so the failure can only concern the report.
    RunResult r = check(problem.path(), KINDSAT_SOURCE_DIR);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "kindsat-check: " KINDSAT_SOURCE_DIR ": cannot read the report\n");
    r = runProgram({KINDSAT_CHECK_BINARY, problem.path()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "usage: kindsat-check PROBLEM REPORT\n");
}

TEST(CnfTool, GivesKindsatsVerdictUnderCadical) {
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    int verdicts[2] = {};
    for (const std::string& text : problemsOfEveryKind(100)) {
        SCOPED_TRACE(text);
        TempFile problem(text);
        Report report = readReport(runKindsat({problem.path()}).out);
        ASSERT_TRUE(report.verdict);
        RunResult r = runProgram({KINDSAT_CNF_BINARY, problem.path()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Problem read = readProblemText(text).problem;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
                  "c original variables: " + std::to_string(read.var_count) + "\n");
        TempFile cnf(r.out);
        CadicalAnswer peer = runCadical(cadical, cnf.path(), read.var_count);
        ASSERT_EQ(peer.verdict, report.verdict);
        // The problem's variables kept their numbers: cadical's values for them are a model.
        if (peer.verdict == Verdict::Satisfiable) {
            EXPECT_FALSE(findBrokenLine(read, peer.model).has_value());
        }
        verdicts[peer.verdict == Verdict::Satisfiable]++;
    }
    EXPECT_GT(verdicts[0], 20);
    EXPECT_GT(verdicts[1], 20);
}

TEST(CnfTool, ExitCodesAndMessages) {
    const std::string missing = "/nonexistent/kindsat-tools-input";
    RunResult r = runProgram({KINDSAT_CNF_BINARY, missing});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kindsat-cnf: " + missing + ": ERROR! Could not open file: " + missing + "\n");
    TempFile bad("1 0\nx atmost\n");
    r = runProgram({KINDSAT_CNF_BINARY, bad.path()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "kindsat-cnf: " + bad.path() + ": PARSE ERROR! Unexpected char: a\n");
    // kindsat stops reading after the second line: the CNF of what it reads, no error.
    TempFile trivial("1 0\n-1 0\nx atmost\n");
    r = runProgram({KINDSAT_CNF_BINARY, trivial.path()});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "c original variables: 1\np cnf 1 2\n1 0\n-1 0\n");
    EXPECT_EQ(r.err, "");
    r = runProgram({KINDSAT_CNF_BINARY});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "usage: kindsat-cnf [--opb] PROBLEM\n");
}

// The OPB formula: constraint i is line i (an xor or matrix line holds its place with ">= 0"),
// an atmost line over its distinct literals (a pair stays, as the checker reads it: one true),
// then the xor and matrix lines' clauses, over the auxiliary variables after the problem's.
TEST(CnfTool, WritesTheOpbFormulaALineAConstraint) {
    TempFile problem("p cnf 4 5\n1 -2 0\nxatmost 2 1 1 -3 3 4 0\nxxor 1 2 0\n"
                     "xmatrix 2 3 4 3 1 1 3 0\n0\n");
    RunResult r = runProgram({KINDSAT_CNF_BINARY, "--opb", problem.path()});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "* #variable= 7 #constraint= 19\n"
                     "1 x1 1 ~x2 >= 1 ;\n"
                     "-1 ~x3 -1 x1 -1 x3 -1 x4 >= -2 ;\n"
                     ">= 0 ;\n"
                     ">= 0 ;\n"
                     ">= 1 ;\n"
                     "1 ~x5 1 x1 1 x2 >= 1 ;\n"
                     "1 ~x5 1 ~x1 1 ~x2 >= 1 ;\n"
                     "1 x5 1 ~x1 1 x2 >= 1 ;\n"
                     "1 x5 1 x1 1 ~x2 >= 1 ;\n"
                     "1 ~x5 >= 1 ;\n"
                     "1 ~x6 1 x3 >= 1 ;\n"
                     "1 ~x6 1 ~x4 >= 1 ;\n"
                     "1 ~x7 1 ~x3 >= 1 ;\n"
                     "1 ~x7 1 x4 >= 1 ;\n"
                     "1 x6 1 x7 >= 1 ;\n"
                     "1 x3 1 x7 >= 1 ;\n"
                     "1 ~x3 1 x6 >= 1 ;\n"
                     "1 x4 1 x6 >= 1 ;\n"
                     "1 ~x4 1 x7 >= 1 ;\n");
}

// Both tools: -h and --help print the usage and a description, --version the version, an
// unknown option anywhere is refused with the usage and the tool's error code.
TEST(Tools, HelpVersionAndUnknownOptions) {
    struct Tool {
        const char* binary;
        const char* name;
        const char* usage;
        int error_code;
    };
    TempFile problem("1 0\n");
    for (const Tool& tool :
         {Tool{KINDSAT_CHECK_BINARY, "kindsat-check", "usage: kindsat-check PROBLEM REPORT\n", 2},
          Tool{KINDSAT_CNF_BINARY, "kindsat-cnf", "usage: kindsat-cnf [--opb] PROBLEM\n", 1}}) {
        SCOPED_TRACE(tool.name);
        for (const char* help : {"-h", "--help"}) {
            RunResult r = runProgram({tool.binary, help});
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_TRUE(r.out.starts_with(tool.usage)) << r.out;
            EXPECT_NE(r.out.find("Exit codes: 0 "), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
        }
        RunResult r = runProgram({tool.binary, "--version"});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, std::string(tool.name) + " " KINDSAT_VERSION "\n");
        for (const char* option : {"--frobnicate", "-x", "--help=1"}) {
            r = runProgram({tool.binary, problem.path(), option});
            EXPECT_EQ(r.exit_code, tool.error_code);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err,
                      std::string(tool.name) + ": unknown option: " + option + "\n" + tool.usage);
        }
    }
}

} // namespace
