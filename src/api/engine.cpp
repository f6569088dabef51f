// The library facade over the engine. Every add hands its numbers to the create of the kind's
// prototype, as the reader does for a problem file line, so a line means the same either way.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "constraints/kinds.h"
#include "constraints/line_holds.h"
#include "frontend/input.h"
#include "frontend/reader.h"
#include "kindsat/solver.h"
#include "proof/proof.h"
#include "search/install.h"
#include "solver/solver.h"

namespace kindsat {

struct Engine::State {
    ProofWriter proof; // before the solver, so that it is still there while the solver goes
    Solver solver;
    std::unique_ptr<Constraint> prototypes[kind_count];
    Vec<int> line;        // the numbers handed to create
    Vec<Lit> assumptions; // for the next solve
    Vec<Lit> restored;    // scratch of add: the literals a line may name
    bool assumption_refused = false;
    int max_variable = 0;
    int64_t constraint_count = 0;
    std::string read_error; // the message of readProblem's last error
    Verdict verdict = Verdict::Unknown;
    std::vector<int> failed; // sorted
    std::function<bool()> stop;
    // The end of the running solve's time setting, when it has one.
    bool timed = false;
    std::chrono::steady_clock::time_point deadline;
    std::function<void(const std::vector<int>&)> learn;
    int learn_max_length = 0;
    std::function<void(const std::vector<int>&, int)> learn_glue;
    int learn_glue_max_length = 0;
    std::vector<int> learnt; // the clause handed to learn
    std::function<void(const std::string&)> progress;
    std::function<bool(std::vector<int>&, int&)> import;
    std::vector<int> imported;                  // the clause filled by import
    std::atomic<bool> interrupt_request{false}; // the solver's stop_request
#ifndef NDEBUG
    LineRecord lines; // every line added
#endif

    State() {
        for (int k = 0; k < kind_count; k++) prototypes[k].reset(newPrototype(Kind(k)));
        solver.settings = libraryDefaults();
        solver.stop_request = &interrupt_request;
    }
    Error add(Kind kind, std::span<const int> numbers);
    Error read(const std::string& path);
    void tellLearnt(const Vec<Lit>& clause, int glue);
    bool nextImported(Vec<int>& numbers);
    void connectLearn();
    void connectTerminate();
    void followSearch();
    bool solveWithinLimits(Vec<Lit>& assumptions);
    void checkModel() const;
};

static Error checkNumber(int d) {
    if (d == 0) return {ErrorCode::Zero, "The number 0 is not allowed here"};
    if (d < -max_number || d > max_number) return {ErrorCode::OutOfRange, "Number out of range"};
    return {};
}

static const Error too_large{ErrorCode::TooLarge, "Not enough memory for a variable this large"};

Error Engine::State::add(Kind kind, std::span<const int> numbers) {
    for (int d : numbers)
        if (Error e = checkNumber(d)) return e;
    solver.backtrackTo(0); // a kind creates at level 0 only
    if (solver.search != nullptr) {
        // Numbers that name no literal (a bound, a matrix's table) may restore a variable for
        // nothing, which costs only time.
        restored.clear();
        for (int d : numbers)
            if (d != 0 && std::abs(d) <= solver.varCount()) restored.push(toLit(d));
        solver.search->aboutToName(restored);
    }
    line.clear();
    for (int d : numbers) line.push(d);
    Constraint* out = nullptr;
    bool satisfiable = prototypes[int(kind)]->create(solver, line, &out);
    // A kind finds a line malformed, or its variables beyond the memory, before it changes
    // anything, so there is nothing to undo.
    if (solver.beyond_memory) {
        solver.beyond_memory = false;
        return too_large;
    }
    if (solver.malformed != nullptr) {
        Error e{ErrorCode::Malformed, solver.malformed};
        solver.malformed = nullptr;
        return e;
    }
    if (out != nullptr) solver.constraints.push(out);
    solver.lines++;
    if (!satisfiable) solver.ok = false;
    verdict = Verdict::Unknown;
    constraint_count++;
    for (int d : lineLiterals(kind, numbers)) max_variable = std::max(max_variable, std::abs(d));
#ifndef NDEBUG
    lines.add(kind, numbers);
#endif
    return {};
}

void Engine::State::tellLearnt(const Vec<Lit>& clause, int glue) {
    bool plain = learn && clause.size() <= learn_max_length;
    bool glued = learn_glue && clause.size() <= learn_glue_max_length;
    if (!plain && !glued) return;
    learnt.clear();
    for (int i = 0; i < clause.size(); i++) learnt.push_back(toNumber(clause[i]));
    if (plain) learn(learnt);
    if (glued) learn_glue(learnt, glue);
}

void Engine::State::connectLearn() {
    solver.learn = nullptr;
    if (learn || learn_glue)
        solver.learn = [](void* st, const Vec<Lit>& clause, int glue) {
            static_cast<State*>(st)->tellLearnt(clause, glue);
        };
    solver.learn_state = this;
}

// A model that leaves a variable open or breaks a line is a wrong answer. Debug builds look
// for one after every Satisfiable answer.
void Engine::State::checkModel() const {
#ifndef NDEBUG
    KS_CHECK("api", solver.model.size() == solver.varCount() && lines.heldBy(solver.model));
#endif
}

// Appends the glue and the numbers of the next clause that import gives, skipping those it
// cannot hold.
bool Engine::State::nextImported(Vec<int>& numbers) {
    for (;;) {
        imported.clear();
        int glue = 0;
        if (!import(imported, glue)) return false;
        if (std::any_of(imported.begin(), imported.end(), [](int d) { return checkNumber(d); }))
            continue;
        numbers.push(glue);
        for (int d : imported) numbers.push(d);
        return true;
    }
}

Engine::Engine() : state(std::make_unique<State>()) {}
Engine::~Engine() = default;
// The engine moved from is left a new empty one, so that every call on it stays valid.
Engine::Engine(Engine&& other) noexcept
    : state(std::exchange(other.state, std::make_unique<State>())) {}
Engine& Engine::operator=(Engine&& other) noexcept {
    if (this != &other) state = std::exchange(other.state, std::make_unique<State>());
    return *this;
}

#define KINDSAT_ENGINE_ADD(Class, name, api_add, ...)                                              \
    Error Engine::api_add(const std::vector<int>& numbers) {                                       \
        return state->add(Kind::Class, numbers);                                                   \
    }
KINDSAT_KINDS(KINDSAT_ENGINE_ADD)
#undef KINDSAT_ENGINE_ADD

// The reader walks the file as the program's does; each line it reads goes to add. A line that
// add refuses is a syntax error, as in the program, unless it is beyond the memory.
Error Engine::State::read(const std::string& path) {
    Input input = readInput(path.c_str());
    if (input.status != InputStatus::Ok) {
        read_error = inputError(input, path.c_str()).substr(std::strlen("ERROR! "));
        return {ErrorCode::ProblemFile, read_error.c_str()};
    }
    Error refused;
    ProblemReader reader;
    registerLineTakers(reader, [&](Solver& reading, Kind kind, Vec<int>& ints) {
        refused = add(kind, std::span<const int>(ints.data, size_t(ints.size())));
        if (refused) reading.malformed = refused.message;
        return solver.ok;
    });
    Solver reading;
    ParseStatus status = reader.parseAndFree(input.text.data, input.text.length, reading);
    if (refused.code == ErrorCode::TooLarge) return refused;
    if (status == ParseStatus::SyntaxError) {
        read_error = path + ": " + reader.errorMessage();
        return {ErrorCode::Syntax, read_error.c_str()};
    }
    return {};
}

Error Engine::readProblem(const std::string& path) { return state->read(path); }

int Engine::maxVariable() const { return state->max_variable; }

int64_t Engine::constraintCount() const { return state->constraint_count; }

Error Engine::assume(int lit) {
    state->verdict = Verdict::Unknown;
    Error e = checkNumber(lit);
    if (!e && !readLits(state->solver, &lit, 1, state->assumptions)) {
        state->solver.beyond_memory = false;
        e = too_large;
    }
    if (!e) state->max_variable = std::max(state->max_variable, std::abs(lit));
    // The next solve cannot answer the question asked, so it answers nothing.
    if (e) state->assumption_refused = true;
    return e;
}

Verdict Engine::solve() {
    State& st = *state;
    Solver& S = st.solver;
    st.failed.clear();
    if (st.assumption_refused) {
        st.assumption_refused = false;
        st.assumptions.clear();
        return st.verdict = Verdict::Unknown;
    }
    installSearch(S, S.settings.search);
    // What the adds bound is propagated first, so the queue holds no pending literal and can
    // be emptied: its storage then does not grow from one solve to the next.
    if (Constraint* confl = S.ok ? S.propagate() : nullptr) {
        S.ok = false;
        S.proofEmpty(confl);
    }
    S.propQ.clear();
    bool satisfiable = st.solveWithinLimits(st.assumptions);
    st.assumptions.clear();
    if (satisfiable) {
        st.checkModel();
        st.verdict = Verdict::Satisfiable;
    } else
        st.verdict = S.stopped ? Verdict::Unknown : Verdict::Unsatisfiable;
    for (int i = 0; i < S.failed_assumptions.size(); i++)
        st.failed.push_back(toNumber(S.failed_assumptions[i]));
    std::sort(st.failed.begin(), st.failed.end());
    return st.verdict;
}

// The settings time and conflicts hold for this solve, and are then unset.
bool Engine::State::solveWithinLimits(Vec<Lit>& assumptions) {
    Settings& settings = solver.settings;
    int64_t conflicts = solver.stats.conflicts;
    solver.conflict_limit = settings.conflicts >= no_count_limit - conflicts
                                ? no_count_limit
                                : conflicts + settings.conflicts;
    timed = settings.time != no_time_limit;
    if (timed)
        deadline = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(std::min(settings.time, 1e9)));
    connectTerminate();
    bool satisfiable = solver.solve(assumptions);
    settings.time = Settings().time;
    settings.conflicts = Settings().conflicts;
    solver.conflict_limit = no_count_limit;
    timed = false;
    connectTerminate();
    return satisfiable;
}

Verdict Engine::verdict() const { return state->verdict; }

Value Engine::value(int lit) const {
    const Vec<TruthValue>& model = state->solver.model;
    if (state->verdict != Verdict::Satisfiable || checkNumber(lit)) return Value::Unknown;
    Lit p = toLit(lit);
    if (var(p) >= model.size()) return Value::Unknown;
    TruthValue v = sign(p) ? ~model[var(p)] : model[var(p)];
    return v == l_True ? Value::True : v == l_False ? Value::False : Value::Unknown;
}

bool Engine::failed(int lit) const {
    return state->verdict == Verdict::Unsatisfiable &&
           std::binary_search(state->failed.begin(), state->failed.end(), lit);
}

Statistics Engine::statistics() const {
    const Counters& s = state->solver.stats;
    Statistics out;
#define KINDSAT_COPY_COUNTER(member, ...) out.member = s.member;
    KINDSAT_COUNTERS(KINDSAT_COPY_COUNTER)
#undef KINDSAT_COPY_COUNTER
    return out;
}

// The classic search knows nothing of eliminated variables: once it is chosen they come back
// at once, before the lines that follow. The modern search is made at its next solve.
void Engine::State::followSearch() {
    if (solver.settings.search == Search::Classic && solver.search != nullptr)
        installSearch(solver, Search::Classic);
}

void Engine::setSearch(Search search) {
    mustHold(!setOption("search", search == Search::Modern ? 1 : 0));
}

void Engine::State::connectTerminate() {
    solver.terminate = nullptr;
    if (stop || timed)
        solver.terminate = [](void* st) {
            State& state = *static_cast<State*>(st);
            return (state.timed && std::chrono::steady_clock::now() >= state.deadline) ||
                   (state.stop && state.stop());
        };
    solver.terminate_state = this;
}

void Engine::setProgress(std::function<void(const std::string& line)> progress) {
    state->progress = std::move(progress);
    Solver& S = state->solver;
    S.status = nullptr;
    if (state->progress)
        S.status = [](void* st, const char* line) { static_cast<State*>(st)->progress(line); };
    S.status_state = state.get();
    S.status_header_due = true;
}

void Engine::setTerminate(std::function<bool()> stop) {
    state->stop = std::move(stop);
    state->connectTerminate();
}

void Engine::setLearn(int max_length, std::function<void(const std::vector<int>&)> learn) {
    state->learn = std::move(learn);
    state->learn_max_length = max_length;
    state->connectLearn();
}

void Engine::setLearn(int max_length, std::function<void(const std::vector<int>&, int)> learn) {
    state->learn_glue = std::move(learn);
    state->learn_glue_max_length = max_length;
    state->connectLearn();
}

void Engine::setImport(std::function<bool(std::vector<int>&)> next) {
    if (!next) return setImport(std::function<bool(std::vector<int>&, int&)>());
    setImport([next = std::move(next)](std::vector<int>& clause, int&) { return next(clause); });
}

void Engine::setImport(std::function<bool(std::vector<int>&, int&)> next) {
    Solver& S = state->solver;
    state->import = std::move(next);
    S.import = nullptr;
    if (state->import)
        S.import = [](void* st, Vec<int>& numbers) {
            return static_cast<State*>(st)->nextImported(numbers);
        };
    S.import_state = state.get();
}

void Engine::interrupt() { state->interrupt_request.store(true, std::memory_order_relaxed); }

void Engine::clearInterrupt() { state->interrupt_request.store(false, std::memory_order_relaxed); }

Error Engine::setPhase(int lit) {
    if (Error e = checkNumber(lit)) return e;
    Lit p = toLit(lit);
    Vec<signed char>& phase = state->solver.phase;
    phase.growTo(var(p) + 1, 0);
    phase[var(p)] = sign(p) ? -1 : 1;
    return {};
}

Error Engine::setOption(std::string_view name, double value) {
    switch (setSetting(state->solver.settings, name, value)) {
    case SetResult::UnknownName:
        return {ErrorCode::UnknownOption, "No setting of that name"};
    case SetResult::BadValue:
        return {ErrorCode::BadValue, "Value outside the setting's range"};
    case SetResult::Set:
        break;
    }
    state->followSearch();
    return {};
}

Error Engine::writeProof(const std::string& path, ProofFormat format) {
    state->solver.proof = nullptr;
    if (!state->proof.open(path.c_str(), format))
        return {ErrorCode::ProofFile, "The proof file cannot be opened"};
    state->solver.proof = &state->proof;
    return {};
}

Error Engine::closeProof() {
    state->solver.proof = nullptr;
    if (!state->proof.close()) return {ErrorCode::ProofFile, "The proof could not be written"};
    return {};
}

} // namespace kindsat
