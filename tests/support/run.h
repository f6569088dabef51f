// Running the built program from a test, and temporary problem files.
#pragma once

#include <string>
#include <vector>

namespace kindsat::test {

struct RunResult {
    std::string out; // standard output, byte for byte
    std::string err; // standard error, byte for byte
    int exit_code;   // the exit status, or 128 + signal number when killed by a signal
};

// Runs program with the given arguments (argv[0] included) and collects its output.
RunResult runProgram(const std::vector<std::string>& argv);

// Runs the program at path with exactly argv, which may be empty (not even a program name).
RunResult runProgram(const std::string& path, const std::vector<std::string>& argv);

// The path of a program found on PATH, or empty when there is none.
std::string findProgram(const std::string& name);

// Runs the built kindsat with the arguments after argv[0].
RunResult runKindsat(const std::vector<std::string>& args);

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

// The statistics block with the CPU time value and every "(... /sec)" rate masked, so
// outputs of two runs can be compared.
std::string maskTimes(const std::string& report);

// The program's statistics block with these counters, as maskTimes leaves it.
std::string maskedStatistics(int starts, int conflicts, int decisions, int propagations,
                             int inspects);

// True when the public benchmark problems are present (KINDSAT_CORPUS_DIR).
bool haveCorpus();

} // namespace kindsat::test
