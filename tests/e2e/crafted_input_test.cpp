// Problem files made to cost far more than their size, run through the program. The limits are
// on work that shows from outside: the peak memory, and the address space the program may
// have; the comparisons of the sort are counted in the unit tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/generate.h"
#include "support/run.h"

using namespace kindsat::test;

namespace {

// A line of the problem format: its head (a kind, a bound), the numbers, the final 0.
std::string line(const std::string& head, const std::vector<int>& numbers) {
    std::string text = head;
    for (int d : numbers) text += std::to_string(d) + ' ';
    return text += "0\n";
}

std::vector<int> firstVariables(int n) {
    std::vector<int> lits(size_t(n), 0);
    for (int x = 1; x <= n; x++) lits[size_t(x - 1)] = x;
    return lits;
}

} // namespace

TEST(CraftedInputs, CostWhatTheyHold) {
    const std::vector<int> killer = sortKillerOrder(20000);
    const std::string sat = "\nSATISFIABLE\n\n";
    const std::string no_memory = "ERROR! Not enough memory to read file: ";
    struct Crafted {
        std::string name;
        std::string text;
        int exit_code;
        std::string out_end;   // how standard output ends
        std::string err_start; // how standard error starts
        long max_peak_mb;      // 0: no limit
        long address_space_kb; // run under this limit; 0: none
    } cases[] = {
        {"clause in the sort-killer order", line("", killer), 0, sat, "", 0, 0},
        {"atmost in the sort-killer order", line("xatmost 10000 ", killer), 0, sat, "", 0, 0},
        {"xor in the sort-killer order", line("xxor ", sortKillerOrder(2000)), 0, sat, "", 0, 0},
        // Its watches pile onto one variable after another (5000 literals took 125 MB).
        {"long xor", line("xxor ", firstVariables(5000)), 0, sat, "", 40, 0},
        // Named alone, a variable needs tables for every variable below it (170 GB for
        // 2^30); they are weighed before anything is allocated.
        {"variable 2^30 named alone", "1073741824 0\n", 1, "", no_memory, 64, 2 << 20},
        {"variable within the address space", "2000000 0\n", 0, sat, "", 0, 1 << 20},
    };
    for (const Crafted& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.address_space_kb != 0 && address_sanitizer) continue;
        TempFile problem(c.text);
        std::string limit = "ulimit -v " + std::to_string(c.address_space_kb) + "; ";
        RunResult r = runProgram({"/bin/sh", "-c",
                                  (c.address_space_kb != 0 ? limit : "") + "exec \"$0\" \"$1\"",
                                  KINDSAT_BINARY, problem.path()});
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_TRUE(r.out.ends_with(c.out_end)) << r.out;
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        if (c.max_peak_mb != 0 && !address_sanitizer) {
            EXPECT_LT(r.peak_kb, c.max_peak_mb * 1024);
        }
    }
}
