// The library runs the searches the program runs: given the lines of a problem file, one solve
// gives the program's counters, model and verdict, the engine's default search those of
// --search=modern, the classic one those of the program's default.
#include <gtest/gtest.h>
#include <kindsat/solver.h>

#include "support/add_line.h"
#include "support/generate.h"
#include "support/run.h"
#include "tools/problem.h"

using namespace kindsat;
using namespace kindsat::test;
using namespace kindsat::tools;

namespace {

// The MODEL: line the engine would print, for as many variables as the report's has.
std::string modelLine(const Engine& engine, const std::string& report) {
    size_t start = report.find("MODEL:\n") + 7;
    std::string printed = report.substr(start, report.find('\n', start) - start);
    std::string line;
    for (size_t x = 1; line.size() < printed.size(); x++)
        line += engine.value(int(x)) == Value::True ? "1, " : "-1, ";
    return line;
}

void expectSameRun(const std::vector<Line>& lines, const std::string& what, Search search) {
    Engine engine;
    if (search == Search::Classic) engine.setSearch(search);
    for (const Line& line : lines) ASSERT_FALSE(addLine(engine, line)) << what;
    Verdict verdict = engine.solve();
    Statistics stats = engine.statistics();
    // Found unsatisfiable while adding: the program ends early there, without a report.
    if (stats.starts == 0) {
        EXPECT_EQ(verdict, Verdict::Unsatisfiable) << what;
        return;
    }
    std::string text;
    for (const Line& line : lines) text += lineText(line) + "\n";
    TempFile problem(text);
    RunResult run = runKindsat(search == Search::Classic
                                   ? std::vector<std::string>{problem.path()}
                                   : std::vector<std::string>{problem.path(), "--search=modern"});
    ASSERT_EQ(run.exit_code, 0) << what;
#define KINDSAT_EXPECT_COUNTER(member, label, per_second, search)                                  \
    if (std::string_view(#search) == "both") {                                                     \
        EXPECT_EQ(stats.member, counter(run.out, label)) << what << ": " << label;                 \
    }
    KINDSAT_COUNTERS(KINDSAT_EXPECT_COUNTER)
#undef KINDSAT_EXPECT_COUNTER
    if (verdict == Verdict::Satisfiable) {
        std::string model = modelLine(engine, run.out);
        EXPECT_NE(run.out.find("MODEL:\n" + model + "\nSATISFIABLE\n"), std::string::npos) << what;
        EXPECT_NE(model, "") << what;
    } else {
        EXPECT_EQ(verdict, Verdict::Unsatisfiable) << what;
        EXPECT_NE(run.out.find("MODEL:\n\nUNSATISFIABLE\n"), std::string::npos) << what;
    }
}

TEST(Library, SearchesAsTheProgramDoesOnCorpusProblems) {
    if (!haveCorpus()) GTEST_SKIP() << corpus_needed;
    for (const char* path : {"uf125/uf125-04.cnf", "uf250/uf250-01.cnf", "crafted-cadical/ph6.cnf",
                             "aim/aim-100-1_6-no-1.cnf", "uuf50/uuf50-01.cnf"}) {
        ReadResult read = readProblemFile(std::string(KINDSAT_CORPUS_DIR) + "/" + path);
        ASSERT_EQ(read.error, "") << path;
        for (Search search : {Search::Modern, Search::Classic})
            expectSameRun(read.problem.lines, path, search);
    }
}

TEST(Library, SearchesAsTheProgramDoesOnProblemsOfEveryKind) {
    for (uint32_t seed = 1; seed <= 12; seed++)
        for (Search search : {Search::Modern, Search::Classic})
            expectSameRun(randomLines(seed, 100, 200), "seed " + std::to_string(seed), search);
}

} // namespace
