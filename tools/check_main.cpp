// kindsat-check PROBLEM REPORT: whether the model in a report (kindsat's, or any solver's in the
// competition format) satisfies every line of the problem. Either input may be "-", standard
// input. Exit codes: 0 it does, 1 it breaks a line (named on standard output), 2 there is no
// model to check, an input cannot be read or the output cannot be written (a message on
// standard error).
#include <cstdio>
#include <cstring>
#include <optional>

#include "frontend/output.h"
#include "tools/check.h"
#include "tools/problem.h"
#include "tools/run_tool.h"

using namespace kindsat::tools;

static int cannotCheck(const char* path, const std::string& why) {
    std::fprintf(stderr, "kindsat-check: %s: %s\n", path, why.c_str());
    return 2;
}

static int check(const char* problem_path, const char* report_path) {
    ReadResult read = stopWhereKindsatStops(readProblemFile(problem_path));
    if (!read.error.empty()) {
        read.error.pop_back(); // the line feed
        return cannotCheck(problem_path, read.error);
    }
    Report report = readReportFile(report_path);
    if (!report.error.empty()) return cannotCheck(report_path, report.error);
    if (!report.verdict)
        return cannotCheck(report_path, "no verdict (SATISFIABLE or UNSATISFIABLE)");
    if (report.verdict == Verdict::Unsatisfiable)
        return cannotCheck(report_path, "the verdict is UNSATISFIABLE: no model to check");
    if (report.verdict == Verdict::Unknown)
        return cannotCheck(report_path, "the verdict is UNKNOWN: no model to check");
    if (report.from_value_lines) {
        // Variables past the problem's are another encoding's (kindsat-cnf's auxiliaries).
        report.model.resize(size_t(read.problem.var_count), 0);
        for (size_t x = 0; x < report.model.size(); x++)
            if (report.model[x] == 0)
                return cannotCheck(report_path, "the v lines give no value to variable " +
                                                    std::to_string(x + 1));
    }

    int exit_code = 0;
    if (std::optional<Broken> broken = findBrokenLine(read.problem, report.model)) {
        std::printf("%s\n", broken->what.c_str());
        exit_code = 1;
    } else
        std::printf("The model satisfies all %zu constraints.\n", read.problem.lines.size());
    if (!kindsat::stdoutWritten()) {
        std::fprintf(stderr, "kindsat-check: cannot write the output\n");
        return 2;
    }
    return exit_code;
}

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "-") == 0 && std::strcmp(argv[2], "-") == 0)) {
        std::fprintf(stderr, "usage: kindsat-check PROBLEM REPORT\n");
        return 2;
    }
    return runTool("kindsat-check", argv[1], 2, [&] { return check(argv[1], argv[2]); });
}
