// Random sequences of calls of the C++ API, each answer checked against what the constraints
// mean. A sequence is a trace: one call a line, as drawTrace writes it and runTrace reads it.
//
//   search classic|modern       option NAME VALUE       phase LIT
//   clause|atmost|xor|matrix NUMBERS...                 assume LIT
//   import-kind plain|glued|none                        import GLUE LITS...
//   learn MAX plain|glued|off   terminate AFTER|off     interrupt MICROSECONDS|now
//   clear-interrupt             proof text|binary       move        solve
//   portfolio MEMBERS (first: the calls go to a Portfolio)
//
// "import" queues a clause that follows from the constraints, for the import callback to hand
// over; "interrupt" sends the interrupt from a second thread during the next solve (at once
// with "now"); "terminate N" stops every later solve at its N-th conflict; "move" moves the
// engine into a new object and back. Lines starting with # are comments.
#pragma once

#include <kindsat/solver.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/check.h"

namespace kindsat::test {

using Trace = std::vector<std::string>;

// The sequence of one seed: a random problem of any kind mix, added over several solves with
// calls of every other kind between them; with members above 1, on a portfolio of that many
// (its first call "portfolio N"), with the calls a portfolio has.
Trace drawTrace(uint64_t seed, int members = 1);

struct Outcome {
    std::string failure; // empty when every answer checked; else what went wrong, in short
    std::string detail;
    size_t line = 0; // the call where it showed
    // The trace imports a clause that does not follow from the constraints (a shrunk trace
    // that lost the lines it followed from): its answers prove nothing.
    bool invalid = false;
    long solves = 0, satisfiable = 0, unsatisfiable = 0, unknown = 0;
};

Outcome runTrace(const Trace& trace);

// Drops calls while runTrace still fails with the same failure.
Trace shrinkTrace(const Trace& trace, const std::string& failure);

// Shared by the drawing and the checking. Up to this many variables the checks try every
// assignment; above, they ask a fresh engine.
constexpr int brute_force_vars = 12;

// A setting of setOption as the header documents it, with the top of the values worth drawing.
struct SettingRange {
    const char* name;
    double low, high, usual_high;
    bool whole;
};
const SettingRange* settingRange(const std::string& name);

// "1 -2 3"
std::string litsText(const std::vector<int>& lits);

// The line of a problem as a trace line ("atmost 2 1 -3 4").
std::string callText(const tools::Line& line);

// Whether the problem with the literals assumed has a model; the model (of the problem's
// variables) when it has.
std::optional<tools::Model> modelUnder(const tools::Problem& problem, const std::vector<int>& lits,
                                       Search search = Search::Classic);

// Whether every model of the problem satisfies the clause, which names only its variables.
bool follows(const tools::Problem& problem, const std::vector<int>& clause);

Trace readTrace(const std::string& path);
bool writeTrace(const std::string& path, const Trace& trace);

} // namespace kindsat::test
