// The program on problem files, from the text to what it prints: the report, the early exits,
// the reader's messages and malformed or extreme inputs, byte for byte on both streams, with
// the exit code. None may crash, hang or fail a check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

using namespace kindsat::test;

namespace {

std::string satisfiable(const std::string& model) {
    return "MODEL:\n" + model + "\nSATISFIABLE\n\n";
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; i++) out += text;
    return out;
}

std::string unexpected(char c) { return std::string("PARSE ERROR! Unexpected char: ") + c + "\n"; }

const char* const out_of_range = "PARSE ERROR! Number out of range\n";
const char* const trivial = "Trivial problem\nUNSATISFIABLE\n";
const std::string nul(1, '\0');

// One clause of millions of numbers over a thousand negative literals.
std::string millionsOfNumbers() {
    std::string text;
    for (int i = 0; i < 2000000; i++) {
        text += '-';
        text += std::to_string(i % 1000 + 1);
        text += ' ';
    }
    return text + "0\n";
}

} // namespace

TEST(ProblemFiles, FromTextToReport) {
    const std::string long_name(5000, 'k');
    struct Case {
        std::string name;
        std::string text;
        int exit_code;
        std::string out; // standard output, times masked
        std::string err;
    } cases[] = {
        // Reports.
        {"empty file", "", 0, maskedStatistics(1, 0, 1, 0, 0) + satisfiable(""), ""},
        {"two clauses, one a unit", "p cnf 2 2\n1 2 0\n-1 0\n", 0,
         maskedStatistics(1, 0, 1, 2, 1) + satisfiable("-1, 1, "), ""},
        {"only 1 and 5 mentioned", "p cnf 5 1\n1 5 0\n", 0,
         maskedStatistics(1, 0, 5, 5, 1) + satisfiable("-1, -1, -1, -1, 1, "), ""},
        {"unsatisfiable after search", "p cnf 2 4\n1 2 0\n-1 2 0\n1 -2 0\n-1 -2 0\n", 0,
         maskedStatistics(1, 2, 1, 2, 4) + "MODEL:\n\nUNSATISFIABLE\n\n", ""},
        {"unsatisfiable while read", "1 0\n-1 0\n", 20, trivial, ""},
        // The conflict ends the reading: the bad line after it is never looked at.
        {"conflict before a syntax error", "1 0\n-1 0\nq 1 0\n", 20, trivial, ""},
        // A zero byte inside a comment goes with the comment.
        {"zero byte in a comment", "c a" + nul + "b\n-1 0\n", 0,
         maskedStatistics(1, 0, 1, 1, 0) + satisfiable("-1, "), ""},
        {"long unknown kind name", "x" + long_name + " 1 2 0\n-1 0\n", 0,
         maskedStatistics(1, 0, 1, 1, 0) + satisfiable("-1, "), ""},
        {"long comment without a line feed", "c" + std::string(100000, '#'), 0,
         maskedStatistics(1, 0, 1, 0, 0) + satisfiable(""), ""},
        {"line of millions of numbers", millionsOfNumbers(), 0,
         maskedStatistics(1, 0, 1001, 1000, 0) + satisfiable(repeated("-1, ", 1000)), ""},
        {"largest bound", "xatmost 1073741824 1 2 0\n", 0,
         maskedStatistics(1, 0, 3, 2, 0) + satisfiable("-1, -1, "), ""},
        // Pseudo-Boolean problems: by the first line, whatever the file's name.
        {"OPB exactly one",
         "* #variable= 2 #constraint= 2\n+1 x1 +1 x2 >= 1 ;\n+1 x1 +1 x2 <= 1 ;\n", 0,
         maskedStatistics(1, 0, 2, 2, 2) + satisfiable("-1, 1, "), ""},
        {"OPB beyond reach", "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 >= 3 ;\n", 20, trivial,
         ""},
        {"OPB objective", "* #variable= 1 #constraint= 0\nmin: +1 x1 ;\n", 1, "",
         "ERROR! Line 2: an objective is not supported: kindsat decides satisfiability only\n"},
        {"OPB without its first line", "* a comment\n+1 x1 >= 1 ;\n", 1, "", unexpected('*')},
        // Syntax errors: nothing on standard output.
        {"letter inside a clause", "1 2 c 3 0\n", 1, "", unexpected('c')},
        {"blank after a sign", "- 1 0\n", 1, "", unexpected(' ')},
        {"binary garbage", "\x01\xff\xfe\x80\n", 1, "", unexpected('\x01')},
        {"garbage after a clause", "1 0\n\xff\xfe", 1, "", unexpected('\xff')},
        // The end of the text, and a zero byte before it, are both written as the raw byte.
        {"ends inside a clause", "1 2", 1, "", unexpected('\0')},
        {"zero byte after a clause", "1 0" + nul + "-1 0\n", 1, "", unexpected('\0')},
        {"zero byte inside a clause", "1 " + nul + " 2 0\n", 1, "", unexpected('\0')},
        {"zero byte starting a line", "1 0\n" + nul + "\n", 1, "", unexpected('\0')},
        {"ends inside a number", "1 0\n2 3", 1, "", unexpected('\0')},
        {"ends after a sign", "1 -", 1, "", unexpected('\0')},
        {"ends inside a kind name", "1 0\nxatmo", 1, "", unexpected('\0')},
        {"long kind name at the end", "x" + long_name, 1, "", unexpected('\0')},
        {"number above 2^30", "1073741825 0\n", 1, "", out_of_range},
        {"negative number below -2^30", "1 -1073741825 0\n", 1, "", out_of_range},
        {"INT_MIN", "-2147483648 0\n", 1, "", out_of_range},
        {"twenty digits", "99999999999999999999 0\n", 1, "", out_of_range},
        {"twenty digits, negative", "-99999999999999999999 0\n", 1, "", out_of_range},
        {"bound out of range", "xatmost 4294967297 1 2 0\n", 1, "", out_of_range},
        {"atmost without a bound", "xatmost 0 1 2 0\n", 1, "",
         "PARSE ERROR! An atmost constraint needs a bound\n"},
        {"largest column count", "xmatrix 1073741824 1 0\n", 1, "",
         "PARSE ERROR! Malformed matrix constraint\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile problem(c.text);
        RunResult r = runKindsat({problem.path()});
        EXPECT_EQ(maskTimes(r.out), c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code, c.exit_code);
    }
}

// The README's first command, and the report it shows.
TEST(ProblemFiles, BundledExample) {
    RunResult r = runKindsat({KINDSAT_SOURCE_DIR "/examples/all-kinds.cnf"});
    EXPECT_EQ(maskTimes(r.out),
              maskedStatistics(1, 0, 3, 6, 7) + satisfiable("-1, -1, 1, 1, -1, 1, "));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

// Opening a directory succeeds; reading it fails, and nothing is solved. (A missing path: see
// the command line tests.)
TEST(ProblemFiles, DirectoryAsProblemFile) {
    const std::string dir = KINDSAT_SOURCE_DIR "/examples";
    RunResult r = runKindsat({dir});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR! Could not read file: " + dir + "\n");
    EXPECT_EQ(r.exit_code, 1);
}

// A report that cannot be written is a failure, never a silent success: standard output to a
// full device, and closed (the problem file opened next then takes its descriptor, read-only).
TEST(ProblemFiles, LostOutputIsAnError) {
    TempFile sat("1 2 0\n"), unsat_while_read("1 0\n-1 0\n");
    TempFile report(runKindsat({sat.path()}).out);
    const std::string lost = "ERROR! Could not write output\n";
    struct Case {
        std::vector<std::string> argv;
        int exit_code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{KINDSAT_BINARY, sat.path()}, 1, lost},
        {{KINDSAT_BINARY, unsat_while_read.path()}, 1, lost},
        {{KINDSAT_BINARY, sat.path(), "-v", "2"}, 1, lost},
        {{KINDSAT_BINARY}, 1, lost}, // the usage text
        {{KINDSAT_CNF_BINARY, sat.path()}, 1, "kindsat-cnf: cannot write the output\n"},
        {{KINDSAT_CHECK_BINARY, sat.path(), report.path()},
         2,
         "kindsat-check: cannot write the output\n"},
    };
    for (const std::string redirect : {">/dev/full", ">&-"})
        for (const Case& c : cases) {
            SCOPED_TRACE(redirect + " " + c.argv[0]);
            std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$@\" " + redirect, "sh"};
            argv.insert(argv.end(), c.argv.begin(), c.argv.end());
            RunResult r = runProgram(argv);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.exit_code, c.exit_code);
        }
}
