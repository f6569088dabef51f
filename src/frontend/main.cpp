// The program: reads the command line, has the problem read, solves it (or its cubes) and
// prints the report. It owns the exit codes: 0 after the usage text and after every completed
// or stopped solve, 1 for a bad command line, an unreadable input, a syntax error or a report
// that cannot be written, 20 when the problem is found unsatisfiable while it is read; with
// --competition 10 and 20 for the verdicts; after SIGINT or SIGTERM the process ends as killed
// by the signal.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "frontend/cubes.h"
#include "frontend/input.h"
#include "frontend/limits.h"
#include "frontend/options.h"
#include "frontend/output.h"
#include "frontend/portfolio.h"
#include "frontend/reader.h"
#include "frontend/report.h"
#include "proof/proof.h"
#include "search/install.h"
#include "solver/solver.h"

using namespace kindsat;

// At every exit: a report that did not reach standard output must not pass for success,
// whatever the exit code was to be.
static void failOnLostOutput() {
    if (stdoutWritten()) return;
    std::fputs("ERROR! Could not write output\n", stderr);
    std::_Exit(1);
}

// The proof file of --proof, or null.
static ProofWriter* proof = nullptr;

// Ends the run with code once the proof is complete on disk, also before a stop by a signal
// ends the process. A proof that could not be written fails the run, whatever the code was.
static int finish(int code) {
    if (proof != nullptr && !proof->close()) {
        std::fprintf(stderr, "ERROR! Could not write proof\n");
        std::exit(1);
    }
    return exitCode(code);
}

int main(int argc, char** argv) {
    std::atexit(failOnLostOutput);
    // The early exits below end the process without destroying anything: the objects live
    // on the heap and only the completed run takes them down, in order. The pointers are
    // static so that the objects stay reachable at an early exit, which a leak checker would
    // otherwise report (and then drop the buffered output).
    static Solver* S = new Solver();
    static ProblemReader* reader = new ProblemReader();
    registerStandardKinds(*reader);

    CommandLine line = parseCommandLine(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "ERROR! %s\n", line.error.c_str());
        return 1;
    }
    const ProgramOptions& options = line.options;
    // Linux starts a program given no arguments at all with argv[0] = "", not argc 0.
    const char* program = argc > 0 && argv[0] != nullptr && argv[0][0] != 0 ? argv[0] : "kindsat";
    if (options.help) {
        printUsage(program);
        printSearchAdvice();
        printOptionLines();
        return 0;
    }
    if (options.version) {
        std::printf("kindsat %s\n", KINDSAT_VERSION);
        return 0;
    }
    Report report(options.competition);
    S->verbosity = readClassicOptions(argv, line.arguments, report.prefix());
    S->line_prefix = report.prefix();
    S->settings = line.settings;
    // A truncated file is refused rather than answered, as a competition expects.
    reader->strict = options.strict || options.competition;
    if (line.arguments.empty()) {
        if (line.any_long) {
            std::fprintf(stderr, "ERROR! No input file\n");
            return 1;
        }
        printUsage(program);
        return 0;
    }
    installLimits(*S);
    const char* path = argv[line.arguments[0]];
    if (!options.proof.empty()) {
        if (isInputFile(path, options.proof.c_str())) {
            std::fprintf(stderr, "ERROR! The proof file is the input file: %s\n",
                         options.proof.c_str());
            return 1;
        }
    }

    // Memory that runs out while the problem is read (a refused block, or an operator new that
    // fails) is the problem's size, not a fault.
    static const char* reading = path;
    out_of_memory = [] {
        std::fprintf(stderr, "ERROR! Not enough memory to read file: %s\n", reading);
        std::exit(finish(1));
    };
    std::set_new_handler(out_of_memory);
    // A proof holds the clauses of one search; the members of a portfolio take each other's.
    int members = memberCount(options.threads);
    if (members > 1 && !options.proof.empty()) {
        if (S->verbosity >= 1)
            std::printf(
                "%sPortfolio -- one search only, since a proof holds one search's clauses\n",
                report.prefix());
        members = 1;
    }
    if (members > 1) reader->keep_lines = true;
    Input input = readInput(path, stopSignalled);
    readingDone();
    // A stop before the problem is read whole ends the run as a stop of its search does.
    if (input.status == InputStatus::Stopped) return finish(report.result(*S, Verdict::Unknown));
    if (input.status != InputStatus::Ok) {
        std::fprintf(stderr, "%s\n", inputError(input, path).c_str());
        return finish(1);
    }
    ParseStatus status = reader->parseAndFree(input.text.data, input.text.length, *S);
    switch (status) {
    case ParseStatus::ReadError: // only a parse that reads the file itself gives it
        std::fprintf(stderr, "ERROR! Could not read file: %s\n", path);
        return finish(1);
    case ParseStatus::SyntaxError:
        std::fflush(stdout);
        reader->printError(stderr);
        return finish(1);
    case ParseStatus::Unsatisfiable:
    case ParseStatus::Ok:
        break;
    }
    // Only a problem read whole opens (and truncates) the proof file, so an input error leaves
    // it as it was. What the reading fixed at level 0 is written in the proof's first lines.
    if (!options.proof.empty()) {
        proof = new ProofWriter();
        if (!proof->open(options.proof.c_str(), options.proof_format)) {
            std::fprintf(stderr, "ERROR! Could not open proof file: %s\n", options.proof.c_str());
            return 1;
        }
        S->proof = proof;
    }
    out_of_memory = nullptr;
    std::set_new_handler(nullptr);
    if (status == ParseStatus::Unsatisfiable) {
        S->proofEmpty(nullptr);
        return finish(report.trivial());
    }

    // Counter variables would take numbers after the problem's, which a solve per cube
    // cannot undo for the next (programDefaults).
    if (reader->cubes.size() > 0) S->settings.atmost_counters = no_count_limit;
    installSearch(*S, S->settings.search);
    static ProgramPortfolio* portfolio = nullptr;
    if (members > 1) {
        portfolio = new ProgramPortfolio(*S, reader->record, members, options.share_every);
        if (S->verbosity >= 1) {
            std::printf("%sPortfolio -- %d searches that share learnt clauses of glue up to %d",
                        report.prefix(), members, ClauseExchange::max_glue);
            if (options.share_every > 0)
                std::printf(" every %lld conflicts (a repeatable run)",
                            (long long)options.share_every);
            std::printf("\n");
        }
    }
    CubeSolve solve = [](std::span<const int> cube) { return solveUnder(*S, cube); };
    if (portfolio != nullptr)
        solve = [](std::span<const int> cube) { return portfolio->solve(cube); };
    // Cubes are solves under assumptions, one after the other.
    Verdict verdict = reader->cubes.size() > 0 ? solveCubes(reader->cubes, solve)
                      : portfolio != nullptr   ? portfolio->solve({})
                                               : verdictOf(*S, S->solve());
    const Solver& answer = portfolio != nullptr ? portfolio->winner() : *S;
#ifndef NDEBUG
    KS_CHECK("frontend", verdict != Verdict::Satisfiable || reader->record.heldBy(answer.model));
#endif
    PortfolioSummary summary;
    if (portfolio != nullptr) summary = portfolio->summary();
    int code = report.result(answer, verdict, portfolio != nullptr ? &summary : nullptr);
    delete portfolio;
    delete reader;
    delete S;
    return finish(code);
}
