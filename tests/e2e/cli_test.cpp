// The command line: options, warnings, the usage text and the file that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cnf.h"
#include "support/run.h"
#include "tools/problem.h"

using namespace kindsat::test;

namespace {

const std::string usage_tail =
    " <input> [-v <level>]\n\n"
    "<input> - name of input file.\n"
    "<level> - number, determines program verbosity. When level=0 (default)\t\t\t   program "
    "prints just summary, when level=2 all information is printed.\n";

std::string usage(const std::string& program) {
    return "Program usage: \n\n" + program + usage_tail;
}

// One decision, so that the trace shows both levels.
const std::string problem = "p cnf 2 1\n1 2 0\n";

const std::string progress = "Solving -- conflicts=100   learnts=0   progress=0.0000 %\n";

const std::string trace = "0  assume(~x0)\n"
                          "1     bind(~x0)\n"
                          "1     bind(x1)\n"
                          "1     cancel(~x0)\n"
                          "1     unbind(x1)\n"
                          "1     unbind(~x0)\n";

const std::string report = maskedStatistics(1, 0, 2, 2, 1) + "MODEL:\n-1, 1, \nSATISFIABLE\n\n";

// The modern search eliminates both variables of the one clause before it searches; the
// model, extended to them, makes the clause's first literal true.
const std::string modern_report = "starts                : 1\n"
                                  "conflicts             : 0   (* /sec)\n"
                                  "decisions             : 1   (* /sec)\n"
                                  "propagations          : 0   (* /sec)\n"
                                  "inspects              : 0   (* /sec)\n"
                                  "CPU time              : * s\n"
                                  "MODEL:\n"
                                  "1, -1, \n"
                                  "SATISFIABLE\n"
                                  "\n";

const std::string no_level = "Warning, last parametr has no argument, ignored.\n";

std::string unknown(int i, const std::string& arg) {
    return "Warning, " + std::to_string(i) + ". argument is unknown (equal to \"" + arg +
           "\"). Argument ignored.\n";
}

} // namespace

TEST(CommandLine, Table) {
    TempFile file(problem);
    const std::string f = file.path();
    const std::string missing = "/nonexistent-dir/problem.cnf";
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
        int exit_code;
    } cases[] = {
        {{}, usage(KINDSAT_BINARY), "", 0},
        {{f}, report, "", 0},
        {{f, "-v"}, no_level + report, "", 0},
        {{f, "-v", "abc"}, report, "", 0},
        {{f, "-v", "-3"}, report, "", 0},
        {{f, "-v", "1"}, progress + report, "", 0},
        {{f, "-v", "2"}, progress + trace + report, "", 0},
        {{f, "-verbose", "2"}, progress + trace + report, "", 0},
        {{f, "-V", "2"}, progress + trace + report, "", 0},
        {{f, "-v", "4294967298"}, progress + trace + report, "", 0},         // wraps to 2
        {{f, "-v", "4294967297"}, progress + report, "", 0},                 // and this to 1
        {{f, "-v", "2", "-v"}, no_level + progress + trace + report, "", 0}, // keeps the 2
        {{f, "-x", "2"}, unknown(3, "2") + report, "", 0},
        // No line break after the lone "-" warning: the report goes on in the same line.
        {{f, "-"}, "Warning, 2. parameter is incorrect, equal to \"-\".n" + report, "", 0},
        {{"-v", "2", f}, unknown(2, "2") + unknown(3, f), "ERROR! Could not open file: -v\n", 1},
        {{missing}, "", "ERROR! Could not open file: " + missing + "\n", 1},
        {{f, "--search=classic"}, report, "", 0},
        {{f, "--search=modern"}, modern_report, "", 0},
        {{f, "--search=modern", "--search=classic", "-v", "1"}, progress + report, "", 0},
        {{f, "--search=fast"}, "", "ERROR! Bad value for option --search: fast\n", 1},
        {{f, "--search"}, "", "ERROR! Option --search needs a value after =\n", 1},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        RunResult r = runKindsat(c.args);
        EXPECT_EQ(maskTimes(r.out), c.out) << line;
        EXPECT_EQ(r.err, c.err) << line;
        EXPECT_EQ(r.exit_code, c.exit_code) << line;
    }
}

TEST(CommandLine, NoProgramName) {
    // An empty argument vector reaches the program as the single argument "".
    for (const std::vector<std::string>& argv : {std::vector<std::string>{}, {""}}) {
        RunResult r = runProgram(KINDSAT_BINARY, argv);
        EXPECT_EQ(r.out, usage("kindsat")) << argv.size();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exit_code, 0);
    }
}

// The modern search stops at the limits as the classic one does: the report of a stopped
// search, with the counters up to the stop.
TEST(CommandLine, ModernSearchStopsAtTheConflictLimit) {
    TempFile file(kindsat::tools::problemText(clauseProblem(pigeonHoleUncounted(9, 8))));
    RunResult r = runKindsat({file.path(), "--search=modern", "--conflicts=50"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("conflicts             : 50 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MODEL:\n\nUNKNOWN\n"), std::string::npos) << r.out;
}
