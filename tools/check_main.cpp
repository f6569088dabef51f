// kindsat-check PROBLEM REPORT: whether the model in a kindsat report satisfies every line of
// the problem. Exit codes: 0 it does, 1 it breaks a line (named on standard output), 2 there is
// no model to check or an input cannot be read (a message on standard error).
#include <cstdio>
#include <optional>

#include "tools/check.h"
#include "tools/problem.h"

using namespace kindsat::tools;

static int cannotCheck(const char* path, const std::string& why) {
    std::fprintf(stderr, "kindsat-check: %s: %s\n", path, why.c_str());
    return 2;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kindsat-check PROBLEM REPORT\n");
        return 2;
    }
    const char* problem_path = argv[1];
    const char* report_path = argv[2];
    ReadResult read = stopWhereKindsatStops(readProblemFile(problem_path));
    if (!read.error.empty()) {
        read.error.pop_back(); // the line feed
        return cannotCheck(problem_path, read.error);
    }
    Report report = readReportFile(report_path);
    if (!report.error.empty()) return cannotCheck(report_path, report.error);
    if (report.verdict == Verdict::None)
        return cannotCheck(report_path, "no verdict (SATISFIABLE or UNSATISFIABLE)");
    if (report.verdict == Verdict::Unsatisfiable)
        return cannotCheck(report_path, "the verdict is UNSATISFIABLE: no model to check");

    if (std::optional<Broken> broken = findBrokenLine(read.problem, report.model)) {
        std::printf("%s\n", broken->what.c_str());
        return 1;
    }
    std::printf("The model satisfies all %zu constraints.\n", read.problem.lines.size());
    return 0;
}
