// kindsat-cnf PROBLEM: the problem (a file, or "-" for standard input, compressed or not) as
// plain DIMACS CNF with the same satisfiability, on standard output. The problem's variables
// keep their numbers; auxiliary ones come after.
// Exit codes: 0 written, 1 the problem cannot be read (a message on standard error), the
// translation does not fit in memory or the output cannot be written.
#include <cstdio>

#include "frontend/output.h"
#include "tools/problem.h"
#include "tools/run_tool.h"
#include "tools/translate.h"

using namespace kindsat::tools;

// The translation is made twice: once to count its clauses for the problem line, once to write
// them as they come, so that it is never held whole.
static void writeCnf(const Problem& problem) {
    size_t clauses = 0;
    int var_count = translate(problem, [&](std::span<const int>) { clauses++; });
    std::string text = "c original variables: " + std::to_string(problem.var_count) + "\n" +
                       problemLine(var_count, clauses);
    auto flush = [&] {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
    };
    translate(problem, [&](std::span<const int> lits) {
        appendClause(text, lits);
        if (text.size() >= 1 << 20) flush();
    });
    flush();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kindsat-cnf PROBLEM\n");
        return 1;
    }
    int code = runTool("kindsat-cnf", argv[1], 1, [&] {
        ReadResult read = stopWhereKindsatStops(readProblemFile(argv[1]));
        if (!read.error.empty()) {
            std::fprintf(stderr, "kindsat-cnf: %s: %s", argv[1], read.error.c_str());
            return 1;
        }
        writeCnf(read.problem);
        return 0;
    });
    if (code != 0) return code;
    if (!kindsat::stdoutWritten()) {
        std::fprintf(stderr, "kindsat-cnf: cannot write the output\n");
        return 1;
    }
    return 0;
}
