// The program on small problem texts: the report, the early exits and the reader's messages,
// byte for byte on both streams, with the exit code.
#include <gtest/gtest.h>

#include <string>

#include "tools/run.h"

using namespace kindsat::test;

namespace {

std::string statistics(int starts, int conflicts, int decisions, int propagations, int inspects) {
    auto line = [](const char* label, int value) {
        return std::string(label) + std::to_string(value) + "   (* /sec)\n";
    };
    return "starts                : " + std::to_string(starts) + "\n" +
           line("conflicts             : ", conflicts) +
           line("decisions             : ", decisions) +
           line("propagations          : ", propagations) +
           line("inspects              : ", inspects) + "CPU time              : * s\n";
}

const std::string nul(1, '\0');

} // namespace

TEST(EndToEnd, Reports) {
    struct Case {
        const char* name;
        std::string text, out;
        int exit_code;
    } cases[] = {
        {"empty file", "", statistics(1, 0, 1, 0, 0) + "MODEL:\n\nSATISFIABLE\n\n", 0},
        {"unsatisfiable after search", "p cnf 2 4\n1 2 0\n-1 2 0\n1 -2 0\n-1 -2 0\n",
         statistics(1, 2, 1, 2, 4) + "MODEL:\n\nUNSATISFIABLE\n\n", 0},
        {"unsatisfiable while read", "1 0\n-1 0\n", "Trivial problem\nUNSATISFIABLE\n", 20},
        // The conflict ends the reading: the bad line after it is never looked at.
        {"conflict before a syntax error", "1 0\n-1 0\nq 1 0\n", "Trivial problem\nUNSATISFIABLE\n",
         20},
        {"only 1 and 5 mentioned", "p cnf 5 1\n1 5 0\n",
         statistics(1, 0, 5, 5, 1) + "MODEL:\n-1, -1, -1, -1, 1, \nSATISFIABLE\n\n", 0},
    };
    for (const Case& c : cases) {
        TempFile problem(c.text);
        RunResult r = runKindsat({problem.path()});
        EXPECT_EQ(maskTimes(r.out), c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    }
}

// The README's first command, and the report it shows.
TEST(EndToEnd, BundledExample) {
    RunResult r = runKindsat({KINDSAT_SOURCE_DIR "/examples/all-kinds.cnf"});
    EXPECT_EQ(maskTimes(r.out),
              statistics(1, 0, 3, 6, 7) + "MODEL:\n-1, -1, 1, 1, -1, 1, \nSATISFIABLE\n\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

TEST(EndToEnd, ParseErrors) {
    struct Case {
        std::string text, err;
    } cases[] = {
        {"1 2 c 3 0\n", "PARSE ERROR! Unexpected char: c\n"},
        {"- 1 0\n", "PARSE ERROR! Unexpected char:  \n"},
        // The end of the text, and a zero byte before it, are both written as the raw byte.
        {"1 2", "PARSE ERROR! Unexpected char: " + nul + "\n"},
        {"1 0" + nul + "-1 0\n", "PARSE ERROR! Unexpected char: " + nul + "\n"},
        {"1073741825 0\n", "PARSE ERROR! Number out of range\n"},
        {"-99999999999999999999 0\n", "PARSE ERROR! Number out of range\n"},
        {"xatmost 0 1 2 0\n", "PARSE ERROR! An atmost constraint needs a bound\n"},
    };
    for (const Case& c : cases) {
        TempFile problem(c.text);
        RunResult r = runKindsat({problem.path()});
        EXPECT_EQ(r.out, "") << testing::PrintToString(c.text);
        EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.text);
        EXPECT_EQ(r.exit_code, 1) << testing::PrintToString(c.text);
    }
}

// A zero byte inside a comment goes with the comment.
TEST(EndToEnd, ZeroByteInComment) {
    TempFile problem("c a" + nul + "b\n-1 0\n");
    RunResult r = runKindsat({problem.path()});
    EXPECT_EQ(maskTimes(r.out), statistics(1, 0, 1, 1, 0) + "MODEL:\n-1, \nSATISFIABLE\n\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
}

// Opening a directory succeeds; reading it fails, and nothing is solved.
TEST(EndToEnd, UnreadableFile) {
    const std::string dir = KINDSAT_SOURCE_DIR "/examples";
    RunResult r = runKindsat({dir});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR! Could not read file: " + dir + "\n");
    EXPECT_EQ(r.exit_code, 1);
}
