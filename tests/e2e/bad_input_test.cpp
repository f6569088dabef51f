// Malformed and extreme problem files: each gets its message and exit code, never a crash, a
// hang or a failed check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/run.h"

using namespace kindsat::test;

namespace {

struct BadInput {
    std::string name;
    std::string text; // the problem file
    int exit_code;
    std::string err;     // standard error, exactly
    std::string out_end; // how standard output ends; empty: nothing is printed
};

// Appending c as a char keeps a NUL as a real byte of the string, so unexpected('\0') expects a
// zero byte before the line feed. Input that ends too early is reported with the same NUL message.
std::string unexpected(char c) { return std::string("PARSE ERROR! Unexpected char: ") + c + "\n"; }

// The limit is 2^30 = 1073741824: it passes as a bound, while 1073741825 fails as a literal.
// 4294967297 is 2^32 + 1, which cut to 32 bits would be an ordinary 1, so the range has to be
// judged on the full value.
const char* const out_of_range = "PARSE ERROR! Number out of range\n";
const char* const solved_sat = "\nSATISFIABLE\n\n";

// One clause of millions of numbers over a thousand negative literals.
std::string millionsOfNumbers() {
    std::string text;
    // The literals run from -1 to -1000 and start over, each appearing 2000 times. All are
    // negative, so making any one variable false satisfies the clause.
    for (int i = 0; i < 2000000; i++) {
        text += '-';
        text += std::to_string(i % 1000 + 1);
        text += ' ';
    }
    return text + "0\n";
}

// An empty out_end needs its own branch: ends_with("") is true for every string, so a suffix test
// would accept output where none may appear.
void checkRun(const RunResult& r, int exit_code, const std::string& err,
              const std::string& out_end) {
    EXPECT_EQ(r.exit_code, exit_code);
    EXPECT_EQ(r.err, err);
    if (out_end.empty())
        EXPECT_EQ(r.out, "");
    else
        EXPECT_TRUE(r.out.ends_with(out_end)) << r.out;
}

} // namespace

TEST(BadInput, EveryCaseEndsCleanly) {
    const std::string long_name(5000, 'k');
    // Texts with a NUL inside pass their length, 8 and 6 bytes, because construction from a plain
    // C string would stop at the NUL and lose the rest of the case.
    const std::vector<BadInput> cases = {
        {"binary garbage", "\x01\xff\xfe\x80\n", 1, unexpected('\x01'), ""},
        {"garbage after a clause", "1 0\n\xff\xfe", 1, unexpected('\xff'), ""},
        {"NUL byte inside a clause", std::string("1 \0 2 0\n", 8), 1, unexpected('\0'), ""},
        {"NUL byte starting a line", std::string("1 0\n\0\n", 6), 1, unexpected('\0'), ""},
        {"ends inside a number", "1 0\n2 3", 1, unexpected('\0'), ""},
        {"ends after a sign", "1 -", 1, unexpected('\0'), ""},
        {"ends inside a kind name", "1 0\nxatmo", 1, unexpected('\0'), ""},
        {"long unknown kind name", "x" + long_name + " 1 2 0\n-1 0\n", 0, "", solved_sat},
        {"long kind name at the end", "x" + long_name, 1, unexpected('\0'), ""},
        {"long comment without a line feed", "c" + std::string(100000, '#'), 0, "",
         "MODEL:\n\nSATISFIABLE\n\n"},
        {"line of millions of numbers", millionsOfNumbers(), 0, "", solved_sat},
        {"number above 2^30", "1073741825 0\n", 1, out_of_range, ""},
        {"negative number below -2^30", "1 -1073741825 0\n", 1, out_of_range, ""},
        {"INT_MIN", "-2147483648 0\n", 1, out_of_range, ""},
        {"twenty digits", "99999999999999999999 0\n", 1, out_of_range, ""},
        {"bound out of range", "xatmost 4294967297 1 2 0\n", 1, out_of_range, ""},
        {"largest bound", "xatmost 1073741824 1 2 0\n", 0, "", solved_sat},
        {"largest column count", "xmatrix 1073741824 1 0\n", 1,
         "PARSE ERROR! Malformed matrix constraint\n", ""},
        {"atmost without a bound", "xatmost 0\n", 1,
         "PARSE ERROR! An atmost constraint needs a bound\n", ""},
        {"empty file", "", 0, "", "MODEL:\n\nSATISFIABLE\n\n"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile problem(c.text);
        checkRun(runKindsat({problem.path()}), c.exit_code, c.err, c.out_end);
    }
}

// Opening a directory succeeds; reading it fails. (A missing path: see the command line tests.)
TEST(BadInput, DirectoryAsProblemFile) {
    // The two literals are joined at compile time, and the same path must reappear unchanged in
    // the message.
    const std::string dir = KINDSAT_SOURCE_DIR "/examples";
    checkRun(runKindsat({dir}), 1, "ERROR! Could not read file: " + dir + "\n", "");
}
