#include "harness.h"

#include <string>

#include "frontend/reader.h"
#include "search/install.h"
#include "solver/solver.h"
#include "tools/check.h"
#include "tools/problem.h"

namespace kindsat::fuzz {

namespace {

// Up to this many variables, an unsatisfiable verdict is checked against every assignment.
constexpr int max_enumerated_variables = 10;

// Whether a run of digits in the data reads as a number that is in range but above
// max_variables; numbers beyond the range are parse errors and stay in.
bool namesTooManyVariables(const uint8_t* data, size_t size) {
    int64_t value = -1;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] >= '0' && data[i] <= '9') {
            int64_t next = (value < 0 ? 0 : value) * 10 + (data[i] - '0');
            value = next > max_number ? int64_t(max_number) + 1 : next;
            continue;
        }
        if (value > max_variables && value <= max_number) return true;
        value = -1;
    }
    return false;
}

bool overBudget(void* state) {
    return static_cast<Solver*>(state)->stats.conflicts >= conflict_budget;
}

void checkModel(const Solver& S, const tools::Problem& problem) {
    tools::Model model;
    for (int x = 0; x < S.model.size(); x++) {
        KS_CHECK("fuzz", S.model[x] == l_True || S.model[x] == l_False);
        model.push_back(S.model[x] == l_True ? 1 : -1);
    }
    KS_CHECK("fuzz", !tools::findBrokenLine(problem, model));
}

bool unsatisfiableOrUnknown(const tools::Problem& problem) {
    return problem.var_count > max_enumerated_variables || !tools::bruteForceModel(problem);
}

// Reads the text (a copy: the reader cuts the buffer it is given) and solves it with one
// search, checking what it answers against the lines as kindsat_formats read them.
Outcome solveWith(Search search, std::string text, const tools::ReadResult& read) {
    Solver S;
    S.settings.eliminate = true;
    S.terminate = overBudget;
    S.terminate_state = &S;
    ProblemReader reader;
    registerStandardKinds(reader);

    // Where the recording read says kindsat stops, it must stop.
    switch (reader.parseBuffer(text.data(), text.size(), S)) {
    case ParseStatus::Ok:
        KS_CHECK("fuzz", read.error.empty() && !read.trivial_after);
        break;
    case ParseStatus::Unsatisfiable:
        KS_CHECK("fuzz", read.trivial_after.has_value());
        KS_CHECK("fuzz", unsatisfiableOrUnknown(tools::stopWhereKindsatStops(read).problem));
        return Outcome::Unsatisfiable;
    case ParseStatus::SyntaxError:
    case ParseStatus::ReadError:
        KS_CHECK("fuzz", !read.error.empty() && !read.trivial_after);
        return Outcome::ParseError;
    }
    installSearch(S, search);
    if (S.solve()) {
        checkModel(S, read.problem);
        return Outcome::Satisfiable;
    }
    KS_CHECK("fuzz", S.decisionLevel() == 0);
    if (S.stopped) return Outcome::Stopped;
    KS_CHECK("fuzz", unsatisfiableOrUnknown(read.problem));
    return Outcome::Unsatisfiable;
}

} // namespace

Outcome runInput(const uint8_t* data, size_t size) {
    if (namesTooManyVariables(data, size)) return Outcome::Skipped;
    std::string text(reinterpret_cast<const char*>(data), size);
    tools::ReadResult read = tools::readProblemText(text);
    Outcome classic = solveWith(Search::Classic, text, read);
    Outcome modern = solveWith(Search::Modern, text, read);
    // Where both searches finish, they agree.
    KS_CHECK("fuzz",
             classic == modern || classic == Outcome::Stopped || modern == Outcome::Stopped);
    return classic;
}

} // namespace kindsat::fuzz
