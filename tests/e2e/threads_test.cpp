// --threads: a portfolio of modern searches in one process. Refused beside the classic search,
// the same program at 1, the winner's report with one line more, limits per member or for the
// whole run, and a proof from one search only.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "support/cnf.h"
#include "support/run.h"
#include "tools/check.h"

using namespace kindsat::test;
using namespace kindsat::tools;

namespace {

std::string cnfText(const Clauses& clauses) { return problemText(clauseProblem(clauses)); }

// Unsatisfiable, some thousand conflicts for one search: enough for the members to share.
const std::string random_unsat = cnfText(random3Cnf(5, 150, 680));

std::string portfolioLine(const std::string& out) {
    size_t at = out.find("portfolio             : ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

} // namespace

TEST(Threads, CommandLine) {
    TempFile file("p cnf 2 1\n1 2 0\n");
    RunResult classic = runKindsat({file.path(), "--threads=2", "--search=classic"});
    EXPECT_EQ(classic.err, "ERROR! --threads runs the modern search, not --search=classic\n");
    EXPECT_EQ(classic.exit_code, 1);
    EXPECT_EQ(runKindsat({file.path(), "--threads=-1"}).err,
              "ERROR! Bad value for option --threads: -1\n");
    // One thread is the program as it was, with either search.
    for (std::vector<std::string> search :
         {std::vector<std::string>{}, {"--search=modern", "-v", "1"}, {"--competition"}}) {
        std::vector<std::string> args{file.path()};
        args.insert(args.end(), search.begin(), search.end());
        std::string plain = maskTimes(runKindsat(args).out);
        args.push_back("--threads=1");
        EXPECT_EQ(maskTimes(runKindsat(args).out), plain);
    }
}

TEST(Threads, ReportIsTheWinnersWithOneLineMore) {
    TempFile unsat(random_unsat);
    RunResult r = runKindsat({unsat.path(), "--threads=4", "-v", "1"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Portfolio -- 4 searches that share learnt clauses of glue up to 2\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\nUNSATISFIABLE\n"), std::string::npos);
    // The six lines, then the portfolio's, then the model.
    size_t cpu = r.out.find("CPU time              : ");
    std::string line = portfolioLine(r.out);
    ASSERT_NE(line, "");
    EXPECT_EQ(r.out.find(line), r.out.find('\n', cpu) + 1);
    EXPECT_EQ(r.out.find("MODEL:"), r.out.find(line) + line.size() + 1);
    EXPECT_NE(line.find(" of 4 answered; in all: "), std::string::npos) << line;
    // The members learnt from each other, and the sums are the members' counts.
    EXPECT_EQ(line.find("clauses exported 0,"), std::string::npos) << line;
    EXPECT_EQ(line.find("imported 0,"), std::string::npos) << line;
    int64_t winner_conflicts = counter(r.out, "conflicts");
    size_t sum_at = line.find(" conflicts, ");
    int64_t sum = std::stoll(line.substr(line.rfind(' ', sum_at - 1) + 1));
    EXPECT_GT(sum, winner_conflicts);

    // Satisfiable, in the competition format: the winner's model, checked.
    TempFile sat(cnfText(random3Cnf(3, 200, 800)));
    RunResult found = runKindsat({sat.path(), "--threads=0", "--competition"});
    EXPECT_EQ(found.exit_code, 10);
    EXPECT_NE(found.out.find("c portfolio             : member "), std::string::npos);
    TempFile report(found.out, ".txt");
    RunResult check = runProgram({KINDSAT_CHECK_BINARY, sat.path(), report.path()});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

TEST(Threads, LimitsHoldPerMemberOrForTheRun) {
    TempFile hard(cnfText(pigeonHole(12, 11)));
    // --conflicts holds for each member: four stop at their 50th conflict.
    RunResult counted =
        runKindsat({hard.path(), "--threads=4", "--conflicts=50", "--counting=off"});
    EXPECT_NE(counted.out.find("MODEL:\n\nUNKNOWN\n"), std::string::npos);
    EXPECT_EQ(counter(counted.out, "conflicts"), 50);
    EXPECT_NE(portfolioLine(counted.out)
                  .find("none of 4 members answered; in all: 4 starts, 200 "
                        "conflicts"),
              std::string::npos)
        << counted.out;
    // --time is the wall time of the whole run, and a signal stops every member.
    auto start = std::chrono::steady_clock::now();
    RunResult timed = runKindsat({hard.path(), "--threads=4", "--time=0.5", "--counting=off"});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(timed.out.find("MODEL:\n\nUNKNOWN\n"), std::string::npos);
    EXPECT_LT(seconds, 5.0);
    RunResult stopped =
        runKindsat({hard.path(), "--threads=4", "--counting=off"}, RunInput{"", SIGINT, 300});
    EXPECT_EQ(stopped.exit_code, 130);
    EXPECT_NE(stopped.out.find("none of 4 members answered"), std::string::npos);
}

TEST(Threads, ProofFromOneSearchOnly) {
    TempFile unsat(random_unsat);
    TempFile proof("", ".drat");
    RunResult r = runKindsat({unsat.path(), "--threads=4", "--proof=" + proof.path(), "-v", "1"});
    EXPECT_NE(r.out.find("Portfolio -- one search only, since a proof holds one search's "
                         "clauses\n"),
              std::string::npos);
    EXPECT_EQ(portfolioLine(r.out), "");
    EXPECT_NE(r.out.find("\nUNSATISFIABLE\n"), std::string::npos);
}

// Sharing in rounds: the same report twice, but for times and rates, with clauses shared.
TEST(Threads, RoundsOfSharingRepeat) {
    auto withoutTimes = [](const std::string& out) {
        std::string masked = maskTimes(out);
        size_t sharing = masked.find("; sharing ");
        return sharing == std::string::npos
                   ? masked
                   : masked.erase(sharing, masked.find('\n', sharing) - sharing);
    };
    TempFile unsat(random_unsat);
    TempFile sat(cnfText(random3Cnf(3, 200, 850)));
    for (const TempFile* file : {&unsat, &sat}) {
        std::vector<std::string> args{file->path(), "--threads=4", "--share-every=100"};
        RunResult first = runKindsat(args);
        EXPECT_EQ(portfolioLine(first.out).find("imported 0,"), std::string::npos) << first.out;
        EXPECT_EQ(withoutTimes(runKindsat(args).out), withoutTimes(first.out));
    }
    RunResult said = runKindsat({unsat.path(), "--threads=2", "--share-every=100", "-v", "1"});
    EXPECT_NE(said.out.find("Portfolio -- 2 searches that share learnt clauses of glue up to 2 "
                            "every 100 conflicts (a repeatable run)\n"),
              std::string::npos);
}
