// The problem reader: loads the whole file into one block, walks it with a cursor, collects
// each constraint's numbers up to its 0 and hands them, by kind name, to the create of the
// registered prototype. Errors come back by value; the caller decides how to report them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "constraints/constraint.h"
#include "constraints/line_holds.h"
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
    // Strict: the problem line "p cnf V C" must come before the first constraint, no
    // variable may be above V, there must be exactly C constraints (clauses and kind lines),
    // and a kind line must name a registered kind. Otherwise the numbers of a problem line
    // are not read.
    bool strict = false;
    // The cubes of a problem whose problem line is "p inccnf": the numbers of its lines
    // "a L1 ... Lk 0" (which follow every constraint), each cube ended by a 0.
    Vec<int> cubes;
    // After a syntax error: the message, and for "Unexpected char: " the offending byte;
    // for the checks of the problem line and the cubes also the line number (from 1).
    const char* error = nullptr;
    char error_char = 0;
    int error_line = 0;
    // Whether that error refuses a problem that was read but cannot be held (an OPB objective,
    // say): "ERROR! ..." instead of "PARSE ERROR! ...".
    bool refused = false;
    // Whether record keeps every line handed to a kind: debug builds check the models of the
    // answers with them, and the program's portfolio builds its other members from them.
#ifdef NDEBUG
    bool keep_lines = false;
#else
    bool keep_lines = true;
#endif
    LineRecord record;

    ProblemReader() = default;
    ~ProblemReader();
    ProblemReader(const ProblemReader&) = delete;
    ProblemReader& operator=(const ProblemReader&) = delete;

    void registerKind(Constraint* proto);
    ParseStatus parseFile(FILE* file, Solver& S);
    // text holds length bytes and a zero byte after them; the parse cuts names out in place.
    ParseStatus parseBuffer(char* text, size_t length, Solver& S);
    // As parseBuffer, on a text from safeMalloc that it frees once the lines are read, before
    // the clauses are watched and the problem is simplified: the text of a large file and
    // the watch lists are never held at once.
    ParseStatus parseAndFree(char* text, size_t length, Solver& S);
    NumberStatus readInts(char*& cursor, Vec<int>& ints);
    // The lines of parseBuffer, up to the end or the first error or conflict.
    ParseStatus parseLines(char* text, size_t length, Solver& S, int& unwatched);
    void addConstraint(Solver& S, Vec<int>& ints, const char* kind, int& unwatched);
    // "PARSE ERROR! ...", with its line feed, for the last syntax error; the offending byte
    // may be a zero byte.
    std::string errorText() const;
    // errorText without "PARSE ERROR! " and the line feed.
    std::string errorMessage() const;
    // Writes errorText.
    void printError(FILE* out) const;

  private:
    ParseStatus parse(char* text, size_t length, Solver& S, bool free_text);
    // What one parse has seen of the problem line, the constraints and the cubes.
    struct Layout {
        const char* counted;      // line feeds are counted up to here
        int line = 1;             // the line of counted
        int header_line = 0;      // the line of the problem line, 0 before it
        bool incremental = false; // "p inccnf"
        int declared_vars = 0;    // V and C of "p cnf V C"
        int declared_constraints = 0;
        int constraints = 0;
        bool cube_seen = false;
        int weighed = 0; // constraint lines, for the weighing of the memory held
    };
    Layout layout;
    char error_text[160];

    int lineOf(const char* position);
    bool fail(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool readProblemLine(char*& cursor, const char* end);
    NumberStatus readCube(char*& cursor);
    ParseStatus numberError(NumberStatus status, char at);
    // The lines of a pseudo-Boolean problem (opb.cpp), as parseLines.
    ParseStatus parseOpb(char* text, size_t length, Solver& S, int& unwatched);
    bool checkConstraint(int line, const char* kind);
};

struct Text {
    char* data; // length bytes, then a zero byte; null when reading failed
    size_t length;
};

// Hands the line ints to the create of prototype, as the reader does: a clause line is built
// unwatched (watchClauses then watches the clauses from unwatched on), any other line after
// those are watched. Nothing once S is not ok.
void addLine(Solver& S, Constraint& prototype, Vec<int>& ints, int& unwatched);

// Registers every kind of the problem format (constraints/kinds.h), in the table's order.
void registerStandardKinds(ProblemReader& reader);

// A prototype that builds nothing: it hands each line of its kind to take, for those who build
// the problem elsewhere (the library, the tools). take answers false for a conflict, which ends
// the reading, and may set S.malformed to refuse the line.
class LineTaker : public Constraint {
  public:
    using Take = std::function<bool(Solver& S, Kind kind, Vec<int>& ints)>;
    LineTaker(Kind kind, Take take) : Constraint(kind), take_(std::move(take)) {}
    bool create(Solver& S, Vec<int>& ints, Constraint** out) override {
        *out = nullptr;
        return take_(S, kind(), ints);
    }
    // Never a constraint of a solver.
    void remove(Solver&, bool) override {}
    bool propagate(Solver&, Lit, bool&) override { return true; }
    void explain(Solver&, Lit, Vec<Lit>&) override {}
    void explainBefore(Solver&, Lit, Vec<Lit>&) override {}
    const char* name() override { return kindName(kind()); }

  private:
    Take take_;
};

// Registers a LineTaker for every kind, in the table's order.
void registerLineTakers(ProblemReader& reader, const LineTaker::Take& take);

// The whole file; between chunks, and when a signal interrupts a read that waits, it gives up
// (a null text) once stopped, when given, says so.
Text readFile(FILE* file, bool (*stopped)() = nullptr);
NumberStatus parseInt(char*& cursor, int& value);
// Whether a text is a pseudo-Boolean problem: a first line "* #variable= ...".
bool isOpbText(const char* text, size_t length);
void skipWhitespace(char*& cursor);
void skipLine(char*& cursor, const char* end);

} // namespace kindsat
