#include "harness.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "constraints/matrix.h"
#include "constraints/xor.h"
#include "frontend/reader.h"
#include "solver/solver.h"

namespace kindsat::fuzz {

namespace {

struct Line {
    bool clause;
    std::vector<int> ints;
};

// Registered in place of a real prototype: keeps every line it is given for the checks and
// hands it on. Only create and name are ever called on a prototype.
class Recorder : public Constraint {
  public:
    Recorder(Constraint* real, std::vector<Line>& lines) : real(real), lines(lines) {}
    ~Recorder() override { delete real; }
    bool create(Solver& S, Vec<int>& ints, Constraint** out) override {
        lines.push_back({std::strcmp(real->name(), "clause") == 0,
                         std::vector<int>(ints.data, ints.data + ints.size())});
        return real->create(S, ints, out);
    }
    void remove(Solver&, bool) override { std::abort(); }
    bool propagate(Solver&, Lit, bool&) override { std::abort(); }
    void explain(Solver&, Lit, Vec<Lit>&) override { std::abort(); }
    const char* name() override { return real->name(); }

  private:
    Constraint* real;
    std::vector<Line>& lines;
};

// Up to this many variables, an unsatisfiable verdict on clauses alone is checked against every
// assignment.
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

bool holds(const std::vector<int>& clause, const Vec<TruthValue>& model) {
    for (int d : clause)
        if (model[(d < 0 ? -d : d) - 1] == TruthValue(d > 0)) return true;
    return false;
}

bool clausesHold(const std::vector<Line>& lines, const Vec<TruthValue>& model) {
    for (const Line& line : lines)
        if (line.clause && !holds(line.ints, model)) return false;
    return true;
}

void checkModel(const Solver& S, const std::vector<Line>& lines) {
    KS_CHECK("fuzz", S.model.size() == S.varCount());
    for (int x = 0; x < S.model.size(); x++)
        KS_CHECK("fuzz", S.model[x] == l_True || S.model[x] == l_False);
    KS_CHECK("fuzz", clausesHold(lines, S.model));
}

// False when some assignment satisfies every line; true when none does, or when there are too
// many variables or lines of other kinds to tell.
bool unsatisfiableOrUnknown(const std::vector<Line>& lines, int vars) {
    if (vars > max_enumerated_variables) return true;
    for (const Line& line : lines)
        if (!line.clause) return true;
    Vec<TruthValue> assignment;
    assignment.growTo(vars);
    for (int bits = 0; bits < 1 << vars; bits++) {
        for (int x = 0; x < vars; x++) assignment[x] = TruthValue(((bits >> x) & 1) != 0);
        if (clausesHold(lines, assignment)) return false;
    }
    return true;
}

} // namespace

Outcome runInput(const uint8_t* data, size_t size) {
    if (namesTooManyVariables(data, size)) return Outcome::Skipped;
    std::vector<char> text(data, data + size);
    text.push_back(0);

    Solver S;
    S.terminate = overBudget;
    S.terminate_state = &S;
    std::vector<Line> lines;
    ProblemReader reader;
    reader.registerKind(new Recorder(new Clause(), lines));
    reader.registerKind(new Recorder(new AtMost(), lines));
    reader.registerKind(new Recorder(new Xor(), lines));
    reader.registerKind(new Recorder(new Matrix(), lines));

    switch (reader.parseBuffer(text.data(), size, S)) {
    case ParseStatus::Ok:
        break;
    case ParseStatus::Unsatisfiable:
        KS_CHECK("fuzz", unsatisfiableOrUnknown(lines, S.varCount()));
        return Outcome::Unsatisfiable;
    case ParseStatus::SyntaxError:
    case ParseStatus::ReadError:
        return Outcome::ParseError;
    }
    if (S.solve()) {
        checkModel(S, lines);
        return Outcome::Satisfiable;
    }
    KS_CHECK("fuzz", S.decisionLevel() == 0);
    if (S.stopped) return Outcome::Stopped;
    KS_CHECK("fuzz", unsatisfiableOrUnknown(lines, S.varCount()));
    return Outcome::Unsatisfiable;
}

} // namespace kindsat::fuzz
