// The program: reads the command line, has the problem file read, solves it and prints the
// statistics, the model and the verdict. It owns the exit codes: 0 after the usage text and
// after every completed solve, 1 for an unreadable file or a syntax error, 20 when the problem
// is found unsatisfiable while it is read.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "frontend/reader.h"
#include "solver/solver.h"

using namespace kindsat;

static double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Report lines are "label: value", the labels left-aligned in a field of this width.
constexpr int label_width = 22;

static void reportCounter(const char* label, int64_t count, bool per_second, double time) {
    std::printf("%-*s: %" PRId64, label_width, label, count);
    if (per_second) std::printf("   (%.0f /sec)", double(count) / time);
    std::printf("\n");
}

static void reportStatistics(const SearchStats& stats, double time) {
#define KINDSAT_REPORT_COUNTER(member, label, per_second)                                          \
    reportCounter(label, stats.member, per_second, time);
    KINDSAT_COUNTERS(KINDSAT_REPORT_COUNTER)
#undef KINDSAT_REPORT_COUNTER
    std::printf("%-*s: %g s\n", label_width, "CPU time", time);
}

static void printUsage(const char* program) {
    std::printf("Program usage: \n\n");
    std::printf("%s <input> [-v <level>]\n\n", program);
    std::printf("<input> - name of input file.\n");
    std::printf("<level> - number, determines program verbosity. When level=0 (default)\t\t\t   "
                "program prints just summary, when level=2 all information is printed.\n");
}

int main(int argc, char** argv) {
    // The early exits below end the process without destroying anything: the objects live
    // on the heap and only the completed run takes them down, in order. The pointers are
    // static so that the objects stay reachable at an early exit, which a leak checker would
    // otherwise report (and then drop the buffered output).
    static Solver* S = new Solver();
    static ProblemReader* reader = new ProblemReader();
    registerStandardKinds(*reader);
    S->verbosity = 0;

    for (int i = 2; i < argc; i++) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            if (arg[1] == 0)
                std::printf("Warning, %i. parameter is incorrect, equal to \"-\".n", i);
            else if (arg[1] == 'v' || arg[1] == 'V') {
                if (++i >= argc)
                    std::printf("Warning, last parametr has no argument, ignored.\n");
                else
                    S->verbosity = int(std::strtol(argv[i], nullptr, 10));
            }
        } else
            std::printf("Warning, %i. argument is unknown (equal to \"%s\"). Argument ignored.\n",
                        i, arg);
    }
    if (argc < 2) {
        // Linux starts a program given no arguments at all with argv[0] = "", not argc 0.
        bool named = argc > 0 && argv[0] != nullptr && argv[0][0] != 0;
        printUsage(named ? argv[0] : "kindsat");
        return 0;
    }

    FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "ERROR! Could not open file: %s\n", argv[1]);
        return 1;
    }
    ParseStatus status = reader->parseFile(file, *S);
    std::fclose(file);
    switch (status) {
    case ParseStatus::ReadError:
        std::fprintf(stderr, "ERROR! Could not read file: %s\n", argv[1]);
        return 1;
    case ParseStatus::SyntaxError:
        std::fflush(stdout);
        reader->printError(stderr);
        return 1;
    case ParseStatus::Unsatisfiable:
        std::printf("Trivial problem\nUNSATISFIABLE\n");
        return 20;
    case ParseStatus::Ok:
        break;
    }

    bool result = S->solve();
    reportStatistics(S->stats, cpuSeconds());
    std::printf("MODEL:\n");
    for (int x = 0; x < S->model.size(); x++) std::printf("%i, ", asInt(S->model[x]));
    std::printf("\n");
    std::printf(result ? "SATISFIABLE\n" : "UNSATISFIABLE\n");
    std::printf("\n");
    delete reader;
    delete S;
    return 0;
}
