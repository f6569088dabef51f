// A valid problem too large for the address space stops at the allocation check, the one
// abnormal stop allowed.
#include <gtest/gtest.h>

#include <csignal>

#include "support/run.h"

using namespace kindsat::test;

TEST(MemoryLimit, TooManyVariablesStopAtTheAllocationCheck) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under ulimit -v";
    // The one clause names variable 2^30, so the solver asks for 2^30 variables.
    TempFile problem("1073741824 0\n");
    RunResult r = runProgram(
        {"/bin/sh", "-c", "ulimit -v 200000; exec \"$0\" \"$1\"", KINDSAT_BINARY, problem.path()});
    EXPECT_EQ(r.exit_code, 128 + SIGABRT);
    EXPECT_TRUE(r.err.starts_with("kindsat: global:")) << r.err;
    EXPECT_TRUE(r.err.ends_with(": check failed: size == 0 || tmp != NULL\n")) << r.err;
    EXPECT_EQ(r.out, "");
}
