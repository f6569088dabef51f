// A problem as the solver's own reader sees it: the kind and the numbers of every line it
// hands to a prototype. Reading goes through ProblemReader with recording prototypes, so every
// quirk of the format (kind names, dropped unknown kinds, malformed lines) is read exactly as
// kindsat reads it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "constraints/kinds.h"

namespace kindsat::tools {

struct Line {
    Kind kind;
    std::vector<int> numbers; // the signed numbers of the line, without the terminating 0

    bool operator==(const Line&) const = default;
};

// The signed literals of a line: everything but an atmost's bound and a matrix's column count
// and rows.
std::span<const int> literals(const Line& line);

struct Problem {
    std::vector<Line> lines;
    int var_count = 0; // the largest variable number any literal names
};

// Sets var_count from the literals of the lines.
void countVars(Problem& problem);

// The variables renumbered 1, 2, ... in the order they first appear.
Problem renumbered(const Problem& problem);

struct ReadResult {
    Problem problem;   // every line up to a syntax or read error
    std::string error; // empty, or the message kindsat gives for a syntax or read error
    // Set when kindsat finds the problem unsatisfiable while reading it ("Trivial problem"):
    // how many lines it reads. It stops after the last of them, so what follows, an error
    // included, never reaches it.
    std::optional<size_t> trivial_after;
};

// Reads a problem from text or from a file ("-": standard input; compressed or not, as kindsat
// reads it). Lines after the point where kindsat stops are still read, so that a problem reads
// back whole.
ReadResult readProblemText(const std::string& text);
ReadResult readProblemFile(const std::string& path);

// What kindsat acts on: a trivial read cut after its last line, without a later error.
ReadResult stopWhereKindsatStops(ReadResult read);

// The problem as a problem file: a problem line, then one line per constraint.
std::string problemText(const Problem& problem);

// One line as it appears in a problem file, without the line feed ("xatmost 1 2 3 0").
std::string lineText(const Line& line);

} // namespace kindsat::tools
