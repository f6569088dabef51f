// A problem as the solver's own reader sees it: the kind and the numbers of every line it
// hands to a prototype. Reading goes through ProblemReader with recording prototypes, so every
// quirk of the format (kind names, dropped unknown kinds, malformed lines) is read exactly as
// kindsat reads it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kindsat::tools {

enum class Kind { Clause, AtMost, Xor, Matrix };

// The name after the letter x on a kind line ("clause", "atmost", "xor", "matrix").
const char* kindName(Kind kind);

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
    Problem problem;
    std::string error; // empty, or the message kindsat gives for a syntax or read error
};

// Reads a problem from text or from a file. A line after one that kindsat would find
// unsatisfiable while reading is still read (kindsat stops there and reports no later error).
ReadResult readProblemText(const std::string& text);
ReadResult readProblemFile(const std::string& path);

// The problem as a problem file: a problem line, then one line per constraint.
std::string problemText(const Problem& problem);

// One line as it appears in a problem file, without the line feed ("xatmost 1 2 3 0").
std::string lineText(const Line& line);

} // namespace kindsat::tools
