// kindsat-check PROBLEM REPORT: whether the model in a report (kindsat's, or any solver's in the
// competition format) satisfies every line of the problem; check_tool below says it all.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frontend/output.h"
#include "tools/check.h"
#include "tools/command_line.h"
#include "tools/problem.h"
#include "tools/run_tool.h"

using namespace kindsat::tools;

// Returns the exit code for "no model to check", so a caller can report and leave in one
// statement.
static int cannotCheck(const char* path, const std::string& why) {
    std::fprintf(stderr, "kindsat-check: %s: %s\n", path, why.c_str());
    return 2;
}

static int check(const char* problem_path, const char* report_path) {
    // The problem is cut where kindsat stops reading, so a syntax error behind that point does not
    // prevent the check, and the variable count matches the model kindsat prints.
    ReadResult read = stopWhereKindsatStops(readProblemFile(problem_path));
    if (!read.error.empty()) {
        // Reader errors end in a line feed and cannotCheck adds its own.
        read.error.pop_back(); // the line feed
        return cannotCheck(problem_path, read.error);
    }
    Report report = readReportFile(report_path);
    // Comes before the verdict tests, because a report with an error can still carry a verdict and
    // a partly read model.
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
    // A result that did not reach standard output must not look like an answer, so this code
    // replaces both 0 and 1.
    if (!kindsat::stdoutWritten()) {
        std::fprintf(stderr, "kindsat-check: cannot write the output\n");
        return 2;
    }
    return exit_code;
}

static const ToolDescription check_tool{
    "kindsat-check", "usage: kindsat-check PROBLEM REPORT",
    "\n"
    "Checks that the model in REPORT satisfies every constraint of PROBLEM, each kind with the\n"
    "meaning kindsat gives it. REPORT is kindsat's standard output, at any verbosity, or any\n"
    "solver's output in the competition format (s and v lines). Either file may be \"-\",\n"
    "standard input (not both), and may be compressed.\n"
    "\n"
    "  -h, --help  print this text\n"
    "  --version   print the version\n"
    "\n"
    "Exit codes: 0 the model satisfies every constraint; 1 it breaks one, named on standard\n"
    "output; 2 no model to check, an input that cannot be read or does not fit in memory, bad\n"
    "arguments, or the output cannot be written (a message on standard error).\n",
    2};

int main(int argc, char** argv) {
    ToolArguments arguments = readToolArguments(argc, argv, check_tool);
    // Set when the arguments alone settle the run, which then ends before a file is opened.
    if (arguments.exit_code) return *arguments.exit_code;
    const std::vector<std::string>& files = arguments.files;
    // Standard input can be read only once, so it cannot supply both the problem and the report.
    if (files.size() != 2 || (files[0] == "-" && files[1] == "-")) {
        std::fprintf(stderr, "%s\n", check_tool.usage);
        return 2;
    }
    // The check runs inside runTool, and its return value tells whether the model holds (0),
    // breaks a line (1) or could not be checked (2).
    return runTool("kindsat-check", files[0].c_str(), 2,
                   [&] { return check(files[0].c_str(), files[1].c_str()); });
}
