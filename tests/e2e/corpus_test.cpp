// The small problems of the public corpus, both verdicts: the program must agree with the
// manifest and with cadical, and every model it prints must satisfy the problem.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run.h"
#include "tools/check.h"
#include "tools/problem.h"

using namespace kindsat::test;
using kindsat::tools::findBrokenLine;
using kindsat::tools::readProblemFile;
using kindsat::tools::readReport;

struct Problem {
    std::string path; // relative to the corpus
    bool satisfiable;
};

// Small enough that the whole set runs in a few seconds, also in the sanitizer build.
static std::vector<Problem> smallProblems() {
    std::ifstream manifest(KINDSAT_CORPUS_DIR "/manifest.tsv");
    std::vector<Problem> problems;
    std::string line;
    std::getline(manifest, line); // the column names
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string path, verdict;
        int vars, clauses;
        fields >> path >> vars >> clauses >> verdict;
        if (vars <= 50 && clauses <= 300 && verdict != "UNKNOWN")
            problems.push_back({path, verdict == "SAT"});
    }
    return problems;
}

TEST(Corpus, SmallProblemsAgreeWithCadical) {
    std::string cadical = findProgram("cadical");
    if (cadical.empty()) GTEST_SKIP() << "needs cadical on PATH";
    if (!haveCorpus()) GTEST_SKIP() << corpus_needed;
    std::vector<Problem> problems = smallProblems();
    ASSERT_GT(problems.size(), 100u);
    int verdicts[2] = {0, 0};
    for (const Problem& problem : problems) {
        SCOPED_TRACE(problem.path);
        std::string file = KINDSAT_CORPUS_DIR "/" + problem.path;
        // -f: one file announces fewer clauses than it holds.
        RunResult peer = runProgram({cadical, "-q", "-n", "-f", file});
        ASSERT_TRUE(peer.exit_code == 10 || peer.exit_code == 20) << peer.err;
        EXPECT_EQ(peer.exit_code == 10, problem.satisfiable);

        for (const char* search : {"--search=classic", "--search=modern"}) {
            SCOPED_TRACE(search);
            RunResult r = runKindsat({file, search});
            EXPECT_EQ(r.err, "");
            bool satisfiable =
                r.exit_code == 0 && r.out.find("\nSATISFIABLE\n") != std::string::npos;
            if (r.exit_code == 20) {
                EXPECT_EQ(r.out, "Trivial problem\nUNSATISFIABLE\n");
            } else {
                EXPECT_EQ(r.exit_code, 0);
            }
            EXPECT_EQ(satisfiable, peer.exit_code == 10);
            kindsat::tools::Report report = readReport(r.out);
            EXPECT_EQ(report.error, "");
            if (satisfiable) {
                EXPECT_FALSE(
                    findBrokenLine(readProblemFile(file).problem, report.model).has_value());
            } else {
                EXPECT_TRUE(report.model.empty());
            }
            verdicts[satisfiable]++;
        }
    }
    EXPECT_GT(verdicts[0], 40);
    EXPECT_GT(verdicts[1], 40);
}

// The output of -v 1 without its status lines, which show times and come by the clock; the
// other progress lines name events.
std::string withoutStatusLines(const std::string& out) {
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Modern --  ", 0) != 0 && line.rfind("Modern --   ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Same file and options, same run: the counters, the model and the event lines repeat; the
// status lines come on their schedule, one at every mode switch at least.
TEST(Corpus, ModernSearchRepeatsItself) {
    if (!haveCorpus()) GTEST_SKIP() << corpus_needed;
    for (const char* path : {"/blocksworld/bw_large.d.cnf", "/uf250/uf250-01.cnf"}) {
        std::string file = KINDSAT_CORPUS_DIR + std::string(path);
        RunResult first = runKindsat({file, "--search=modern", "-v", "1"});
        RunResult second = runKindsat({file, "--search=modern", "-v", "1"});
        EXPECT_EQ(first.exit_code, 0) << path;
        EXPECT_NE(first.out.find("Modern --  seconds      MB   conflicts"), std::string::npos)
            << path;
        EXPECT_NE(first.out.find("%  stable\n"), std::string::npos) << path;
        EXPECT_EQ(maskTimes(withoutStatusLines(first.out)),
                  maskTimes(withoutStatusLines(second.out)))
            << path;
    }
}
