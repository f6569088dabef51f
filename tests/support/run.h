// Running the built program from a test, and temporary problem files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kindsat::test {

struct RunResult {
    std::string out; // standard output, byte for byte
    std::string err; // standard error, byte for byte
    int exit_code;   // the exit status, or 128 + signal number when killed by a signal
    long peak_kb;    // the largest resident memory the program had, in kilobytes
};

// What a run gets besides its arguments: its standard input, and a signal sent to it a while
// after its start (none when signal is 0).
struct RunInput {
    std::string input;
    int signal = 0;
    int signal_after_ms = 0;
};

// Runs program with the given arguments (argv[0] included) and collects its output.
RunResult runProgram(const std::vector<std::string>& argv, const RunInput& with = {});

// Runs the program at path with exactly argv, which may be empty (not even a program name).
RunResult runProgram(const std::string& path, const std::vector<std::string>& argv,
                     const RunInput& with = {});

// The path of a program found on PATH, or empty when there is none.
std::string findProgram(const std::string& name);

// Runs the built kindsat with the arguments after argv[0].
RunResult runKindsat(const std::vector<std::string>& args, const RunInput& with = {});

// A file holding contents (binary-safe) that is removed when the object goes.
class TempFile {
  public:
    explicit TempFile(const std::string& contents, const std::string& suffix = ".cnf");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The statistics block (also with the "c " of the competition format) with the CPU and wall
// time, the peak memory and every "(... /sec)" rate masked, so outputs of two runs compare.
std::string maskTimes(const std::string& report);
// The first lines of the statistics at the end of a run (those of a classic one), as
// maskTimes leaves them.
std::string runStatistics(const std::string& prefix);

// The count of the report or statistics line with this label, such as
// "conflicts             : 12   (3000 /sec)", or -1 without one.
int64_t counter(const std::string& report, const std::string& label);

// The program's statistics block with these counters, as maskTimes leaves it; prefix leads
// every line ("c " in the competition format).
std::string maskedStatistics(int starts, int conflicts, int decisions, int propagations,
                             int inspects, const std::string& prefix = "");

// Whether the tests are built with AddressSanitizer: a program's memory is then mostly the
// sanitizer's, and it cannot start under an address-space limit (ulimit -v).
#if defined(__SANITIZE_ADDRESS__)
#define KINDSAT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KINDSAT_TEST_ASAN 1
#endif
#endif
#ifdef KINDSAT_TEST_ASAN
inline constexpr bool address_sanitizer = true;
#else
inline constexpr bool address_sanitizer = false;
#endif

// The machine's physical memory in bytes.
double physicalMemory();

// True when the public benchmark problems are present (KINDSAT_CORPUS_DIR).
bool haveCorpus();

// The reason a test that reads them gives for its skip without them.
inline constexpr const char* corpus_needed =
    "needs the benchmark problems at " KINDSAT_CORPUS_DIR " (KINDSAT_CORPUS_DIR)";

} // namespace kindsat::test
