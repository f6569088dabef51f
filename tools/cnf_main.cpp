// kindsat-cnf PROBLEM: the problem (a file, or "-" for standard input, compressed or not) as
// plain DIMACS CNF with the same satisfiability, on standard output. The problem's variables
// keep their numbers; auxiliary ones come after.
// Exit codes: 0 written, 1 the problem cannot be read (a message on standard error) or the
// output cannot be written.
#include <cstdio>

#include "frontend/output.h"
#include "tools/problem.h"
#include "tools/translate.h"

using namespace kindsat::tools;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kindsat-cnf PROBLEM\n");
        return 1;
    }
    ReadResult read = stopWhereKindsatStops(readProblemFile(argv[1]));
    if (!read.error.empty()) {
        std::fprintf(stderr, "kindsat-cnf: %s: %s", argv[1], read.error.c_str());
        return 1;
    }
    std::string text = "c original variables: " + std::to_string(read.problem.var_count) + "\n" +
                       dimacsText(toCnf(read.problem));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!kindsat::stdoutWritten()) {
        std::fprintf(stderr, "kindsat-cnf: cannot write the output\n");
        return 1;
    }
    return 0;
}
