// The problem reader: loads the whole file into one block, walks it with a cursor, collects
// each constraint's numbers up to its 0 and hands them, by kind name, to the create of the
// registered prototype. Errors come back by value; the caller decides how to report them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "constraints/constraint.h"
#include "solver/solver.h"

namespace kindsat {

enum class ParseStatus {
    Ok,            // read; the problem may be satisfiable
    Unsatisfiable, // a conflict at level 0 while reading
    SyntaxError,   // see ProblemReader::error
    ReadError,     // the file could not be read to its end
};

enum class NumberStatus { Ok, UnexpectedChar, OutOfRange };

class ProblemReader {
  public:
    Vec<Constraint*> prototypes;
    // After a syntax error: the message, and for "Unexpected char: " the offending byte.
    const char* error = nullptr;
    char error_char = 0;

    ProblemReader() = default;
    ~ProblemReader();
    ProblemReader(const ProblemReader&) = delete;
    ProblemReader& operator=(const ProblemReader&) = delete;

    void registerKind(Constraint* proto);
    ParseStatus parseFile(FILE* file, Solver& S);
    // text holds length bytes and a zero byte after them; the parse cuts names out in place.
    ParseStatus parseBuffer(char* text, size_t length, Solver& S);
    NumberStatus readInts(char*& cursor, Vec<int>& ints);
    void addConstraint(Solver& S, Vec<int>& ints, const char* kind);
    // "PARSE ERROR! ...", with its line feed, for the last syntax error; the offending byte
    // may be a zero byte.
    std::string errorText() const;
    // Writes errorText.
    void printError(FILE* out) const;
};

struct Text {
    char* data; // length bytes, then a zero byte; null when reading failed
    size_t length;
};

// Registers every kind of the problem format (constraints/kinds.h), in the table's order.
void registerStandardKinds(ProblemReader& reader);

Text readFile(FILE* file);
NumberStatus parseInt(char*& cursor, int& value);
void skipWhitespace(char*& cursor);
void skipLine(char*& cursor, const char* end);

} // namespace kindsat
