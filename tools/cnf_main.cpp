// kindsat-cnf PROBLEM: the problem as plain DIMACS CNF with the same satisfiability, on standard
// output, or with --opb as an OPB formula; cnf_tool below says it all.
#include <cstdio>
#include <string>

#include "frontend/output.h"
#include "tools/command_line.h"
#include "tools/problem.h"
#include "tools/run_tool.h"
#include "tools/translate.h"

using namespace kindsat::tools;

// The translation is made twice: once to count its clauses for the problem line, once to write
// them as they come, so that it is never held whole.
static void writeCnf(const Problem& problem) {
    // Both passes must produce the same clauses, or the counts in the problem line would be wrong.
    // The variable count includes the auxiliaries and is known only when the first pass returns.
    size_t clauses = 0;
    int var_count = translate(problem, [&](std::span<const int>) { clauses++; });
    std::string text = "c original variables: " + std::to_string(problem.var_count) + "\n" +
                       problemLine(var_count, clauses);
    // The result of fwrite is not looked at here: main asks stdoutWritten once at the end.
    auto flush = [&] {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
    };
    translate(problem, [&](std::span<const int> lits) {
        appendClause(text, lits);
        // Text goes out in pieces of about 1 MiB, so memory use depends on the longest clause and
        // not on the size of the translation.
        if (text.size() >= 1 << 20) flush();
    });
    // Writes what is left since the last full piece. For a translation without clauses that is the
    // two header lines alone.
    flush();
}

// The OPB formula, made twice for the same reason.
static void writeOpb(const Problem& problem) {
    // The header of an OPB file states both counts, so they have to be known before the first
    // constraint is written.
    size_t constraints = 0;
    int var_count = translateOpb(problem, [&](const std::string&) { constraints++; });
    std::string text = "* #variable= " + std::to_string(var_count) +
                       " #constraint= " + std::to_string(constraints) + "\n";
    auto flush = [&] {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
    };
    translateOpb(problem, [&](const std::string& constraint) {
        text += constraint;
        // The callback receives a constraint without its line end, unlike appendClause above,
        // which is handed the whole buffer.
        text += '\n';
        if (text.size() >= 1 << 20) flush();
    });
    flush();
}

static const ToolDescription cnf_tool{
    "kindsat-cnf",
    "usage: kindsat-cnf [--opb] PROBLEM",
    "\n"
    "Writes PROBLEM (a file, or \"-\" for standard input, compressed or not) as plain DIMACS CNF\n"
    "with the same satisfiability on standard output, so that any solver can read it. The\n"
    "problem's variables keep their numbers (a model of the CNF, cut to them, is a model of the\n"
    "problem); auxiliary variables come after them, from the number the first line gives:\n"
    "\"c original variables: N\".\n"
    "\n"
    "With --opb it writes PROBLEM as an OPB formula instead, against which VeriPB checks the\n"
    "pseudo-Boolean proofs of kindsat --proof-format=veripb: constraint i is the i-th line (a\n"
    "clause \"sum >= 1\", an atmost line \"-sum >= -bound\", an xor or matrix line \">= 0\"),\n"
    "followed by the clauses that translate the xor and matrix lines; variable v is xv.\n"
    "\n"
    "  -h, --help  print this text\n"
    "  --version   print the version\n"
    "  --opb       write the OPB formula\n"
    "\n"
    "Exit codes: 0 written; 1 the problem cannot be read, has a syntax error or does not fit in\n"
    "memory, bad arguments, or the output cannot be written (a message on standard error).\n",
    1,
    {"--opb"}};

int main(int argc, char** argv) {
    ToolArguments arguments = readToolArguments(argc, argv, cnf_tool);
    // Ends the run when reading the arguments has already decided its exit code.
    if (arguments.exit_code) return *arguments.exit_code;
    if (arguments.files.size() != 1) {
        std::fprintf(stderr, "%s\n", cnf_tool.usage);
        return 1;
    }
    const char* path = arguments.files[0].c_str();
    // The lambda's return value is the outcome of the translation: 1 after a problem that cannot
    // be read, 0 once the text has been handed to stdout.
    int code = runTool("kindsat-cnf", path, 1, [&] {
        ReadResult read = stopWhereKindsatStops(readProblemFile(path));
        if (!read.error.empty()) {
            // The message brings its own line feed, so the format has none.
            std::fprintf(stderr, "kindsat-cnf: %s: %s", path, read.error.c_str());
            return 1;
        }
        // --opb is the one flag this tool declares, so a flag being present at all selects the OPB
        // formula.
        if (arguments.flags.empty())
            writeCnf(read.problem);
        else
            writeOpb(read.problem);
        return 0;
    });
    // A failed run has its own code, so the output is tested only after a translation that went
    // through.
    if (code != 0) return code;
    // Asked last, after the final flush of the writers, since a full disk or a closed pipe may
    // show only then.
    if (!kindsat::stdoutWritten()) {
        std::fprintf(stderr, "kindsat-cnf: cannot write the output\n");
        return 1;
    }
    return 0;
}
