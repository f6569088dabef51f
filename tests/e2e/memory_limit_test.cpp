// A problem too large for the memory limit, however small its file, stops with an error while
// it is read: its variables' tables, its text, decompressed or from a pipe, or the constraints
// built from a text that fits.
#include <gtest/gtest.h>

#include "support/run.h"

using namespace kindsat::test;

namespace {

// The output of a shell command, or empty when it fails.
std::string shellOutput(const std::string& command) {
    RunResult r = runProgram({"/bin/sh", "-c", command});
    return r.exit_code == 0 ? r.out : "";
}

} // namespace

TEST(MemoryLimit, ProblemsBeyondTheLimitStopWithAnError) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under ulimit -v";
    const std::string limit = "ulimit -v 100000; ";
    // 8 MiB of clauses compressed once and repeated: an archive of a few kilobytes that holds
    // 160 MiB of text.
    const std::string clauses = "yes '1 -2 3 0' | head -c 8M";
    TempFile plain(shellOutput(clauses + "; yes '1 -2 3 0' | head -c 52M"));
    struct Case {
        std::string what, input, shell; // the input file, or a shell command piped into it
    };
    std::vector<Case> cases = {
        {"a variable whose tables do not fit", "", "echo 1073741824 0"},
        {"a text that fits, its clauses not", plain.path(), ""},
        {"a text from a pipe that never ends", "", "yes '1 -2 3 0' 2>/dev/null"},
    };
    std::vector<std::unique_ptr<TempFile>> archives;
    for (const char* command : {"gzip", "xz", "bzip2", "zstd"}) {
        if (findProgram(command).empty()) continue;
        std::string once = shellOutput(clauses + " | " + command + " -c");
        std::string bytes;
        for (int i = 0; i < 20; i++) bytes += once;
        archives.push_back(std::make_unique<TempFile>(bytes, ".z"));
        cases.push_back({command, archives.back()->path(), ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string input = c.input.empty() ? "-" : c.input;
        std::string run = limit + "exec \"$0\" \"$1\"";
        if (!c.shell.empty()) run = c.shell + " | (" + limit + "exec \"$0\" \"$1\")";
        RunResult r = runProgram({"/bin/sh", "-c", run, KINDSAT_BINARY, input});
        EXPECT_EQ(r.err, "ERROR! Not enough memory to read file: " + input + "\n");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
    }
}

// The tools too end with a message and their exit code for failure, never with an uncaught
// exception or an abort.
TEST(MemoryLimit, ToolsBeyondTheLimitStopWithAnError) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under ulimit -v";
    TempFile problem(shellOutput("yes '1 -2 3 0' | head -c 60M")), report("SATISFIABLE\n");
    struct Case {
        std::vector<std::string> argv;
        int exit_code;
        std::string err;
    } cases[] = {
        {{KINDSAT_CNF_BINARY, problem.path()}, 1, "kindsat-cnf: "},
        {{KINDSAT_CHECK_BINARY, problem.path(), report.path()}, 2, "kindsat-check: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[0]);
        std::vector<std::string> argv{"/bin/sh", "-c", "ulimit -v 100000; exec \"$@\"", "sh"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        RunResult r = runProgram(argv);
        EXPECT_EQ(r.err, c.err + problem.path() + ": not enough memory\n");
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, "");
    }
}
