// The library's portfolio: engines of the modern search behind the Engine calls, each call
// handed to every member, and a solve that races them with the clause exchange between them.
#include "kindsat/portfolio.h"

#include <atomic>
#include <mutex>

#include "constraints/kinds.h"
#include "global/lit.h"
#include "global/sort.h"
#include "portfolio/portfolio.h"
#include "solver/solver.h"

namespace kindsat {

// The callbacks given to the engines hold this object's address and a member's index, so it must
// not move and engines keeps its size and order once made.
struct Portfolio::State {
    std::vector<Engine> engines;
    ClauseExchange exchange;
    // Member 0 takes each assumption at once, and says whether it is refused; the others take
    // them on their own threads as their solve starts.
    std::vector<int> assumptions;
    // Kept because setOption works out the members' diversification again and needs the seed then
    // in force.
    int64_t seed = int64_t(initial_seed);
    Verdict verdict = Verdict::Unknown;
    // The member whose answer stands for the last solve, -1 when none answered.
    int winner = -1;
    // The caller's own interrupt, kept apart from the engines' flags because solve raises and
    // clears those to stop the losers.
    std::atomic<bool> interrupted{false};
    std::function<bool()> stop;
    std::mutex stop_lock;
    std::atomic<bool> stop_said{false}; // stop answered true in this solve: every member stops

    explicit State(int members) : engines(size_t(members)), exchange(members, max_number) {}
    void connect(int member);
};

// Gives one member its varied settings and ties it to the exchange. Both callbacks run inside that
// member's solve, on its thread, and pass its index so that the exchange knows who offers and who
// takes.
void Portfolio::State::connect(int member) {
    Engine& engine = engines[size_t(member)];
    for (const SettingValue& setting : diversification(member, seed))
        mustHold(!engine.setOption(setting.name, setting.value));
    engine.setLearn(ClauseExchange::max_length,
                    [this, member](const std::vector<int>& clause, int glue) {
                        exchange.offer(member, clause, glue);
                    });
    engine.setImport([this, member](std::vector<int>& clause, int& glue) {
        std::span<const int> taken;
        if (!exchange.take(member, taken, glue)) return false;
        clause.assign(taken.begin(), taken.end());
        return true;
    });
}

// The loop goes by the engines really made, since memberCount decides their number from the
// argument.
Portfolio::Portfolio(int members) : state(std::make_unique<State>(memberCount(members))) {
    for (int k = 0; k < this->members(); k++) state->connect(k);
}

Portfolio::~Portfolio() = default;

int Portfolio::members() const { return int(state->engines.size()); }

// Member 0 tries the line first. If it refuses, no other member has seen the line and all still
// hold the same problem; once it accepts, the others must accept too.
#define KINDSAT_PORTFOLIO_ADD(Class, name, api_add, ...)                                           \
    Error Portfolio::api_add(const std::vector<int>& numbers) {                                    \
        state->verdict = Verdict::Unknown;                                                         \
        Error e = state->engines[0].api_add(numbers);                                              \
        if (e) return e;                                                                           \
        for (size_t k = 1; k < state->engines.size(); k++)                                         \
            mustHold(!state->engines[k].api_add(numbers));                                         \
        return e;                                                                                  \
    }
KINDSAT_KINDS(KINDSAT_PORTFOLIO_ADD)
#undef KINDSAT_PORTFOLIO_ADD

Error Portfolio::readProblem(const std::string& path) {
    State& st = *state;
    st.verdict = Verdict::Unknown;
    if (path == "-")
        return {ErrorCode::ProblemFile, "A portfolio reads a named file, not standard input"};
    // One slot for each member, so the threads write their results without a lock.
    std::vector<Error> errors(st.engines.size());
    auto read = [&](int member) {
        errors[size_t(member)] = st.engines[size_t(member)].readProblem(path);
        // A read never counts as a win, as every member needs the whole problem.
        return false;
    };
    // A member the system gives no thread reads on the caller's.
    race(
        members(), read, [](int) {}, read);
    // Member 0's error, or one member's alone (memory ran out, or the file changed meanwhile).
    for (const Error& e : errors)
        if (e) return e;
    return {};
}

int Portfolio::maxVariable() const { return state->engines[0].maxVariable(); }

int64_t Portfolio::constraintCount() const { return state->engines[0].constraintCount(); }

// The literal is kept even when member 0 refuses it. The others then meet the same number in
// solve: after assume(0) each member refuses it and answers Unknown, so the portfolio does too.
Error Portfolio::assume(int lit) {
    state->verdict = Verdict::Unknown;
    state->assumptions.push_back(lit);
    return state->engines[0].assume(lit);
}

Verdict Portfolio::solve() {
    State& st = *state;
    std::vector<Verdict> verdicts(st.engines.size(), Verdict::Unknown);
    st.stop_said.store(false);
    st.winner = race(
        members(),
        [&](int member) {
            Engine& engine = st.engines[size_t(member)];
            // Member 0 already holds the assumptions from assume. A refusal here needs no
            // handling, since the engine's own solve then answers Unknown.
            if (member > 0)
                for (int lit : st.assumptions) engine.assume(lit);
            verdicts[size_t(member)] = engine.solve();
            // Only Satisfiable or Unsatisfiable wins; a member that gives up leaves the race to
            // the others.
            return verdicts[size_t(member)] != Verdict::Unknown;
        },
        [&](int winner) {
            // interrupt only sets an atomic flag, so it may be called while the other members are
            // solving.
            for (int k = 0; k < members(); k++)
                if (k != winner) st.engines[size_t(k)].interrupt();
        });
    st.assumptions.clear();
    // The losers' stop was for this solve; an interrupt of the caller's holds on.
    for (Engine& engine : st.engines) engine.clearInterrupt();
    // Read after the flags are cleared, while interrupt sets interrupted before it raises them, so
    // a caller's interrupt that comes during the race is not wiped out.
    if (st.interrupted.load())
        for (Engine& engine : st.engines) engine.interrupt();
    st.verdict = st.winner >= 0 ? verdicts[size_t(st.winner)] : Verdict::Unknown;
    return st.verdict;
}

Verdict Portfolio::verdict() const { return state->verdict; }

// Only the winner's model counts. The verdict is checked here as well because assume reaches
// member 0 alone: had member 2 won, its engine would still report the old model after a new
// assumption.
Value Portfolio::value(int lit) const {
    if (state->winner < 0 || state->verdict != Verdict::Satisfiable) return Value::Unknown;
    return state->engines[size_t(state->winner)].value(lit);
}

bool Portfolio::failed(int lit) const {
    if (state->winner < 0 || state->verdict != Verdict::Unsatisfiable) return false;
    return state->engines[size_t(state->winner)].failed(lit);
}

int Portfolio::winner() const { return state->winner; }

// Adds up the work of all members, losers included: a counter at 300 in one and 500 in another
// gives 800.
Statistics Portfolio::statistics() const {
    Statistics sum;
    for (const Engine& engine : state->engines) {
        Statistics s = engine.statistics();
#define KINDSAT_SUM_COUNTER(member, ...) sum.member += s.member;
        KINDSAT_COUNTERS(KINDSAT_SUM_COUNTER)
#undef KINDSAT_SUM_COUNTER
    }
    return sum;
}

Portfolio::Sharing Portfolio::sharing() const {
    ClauseExchange::Counts counts = state->exchange.counts();
    return {counts.exported, counts.imported, counts.filtered};
}

// Every member polls the same stop function from its own thread. The lock keeps two of them from
// running it at once, and stop_said passes one true answer on to all.
void Portfolio::setTerminate(std::function<bool()> stop) {
    State& st = *state;
    st.stop = std::move(stop);
    for (Engine& engine : st.engines) {
        if (!st.stop) {
            engine.setTerminate(nullptr);
            continue;
        }
        engine.setTerminate([&st] {
            // Once stop has said true it is not asked again in this solve, and the members leave
            // without waiting for the lock. The next solve resets the flag.
            if (st.stop_said.load(std::memory_order_relaxed)) return true;
            std::lock_guard<std::mutex> guard(st.stop_lock);
            // Another member may have been told true while this one waited for the lock.
            if (!st.stop_said.load() && st.stop()) st.stop_said.store(true);
            return st.stop_said.load();
        });
    }
}

void Portfolio::interrupt() {
    state->interrupted.store(true);
    for (Engine& engine : state->engines) engine.interrupt();
}

void Portfolio::clearInterrupt() {
    state->interrupted.store(false);
    for (Engine& engine : state->engines) engine.clearInterrupt();
}

Error Portfolio::setPhase(int lit) {
    if (Error e = state->engines[0].setPhase(lit)) return e;
    for (size_t k = 1; k < state->engines.size(); k++) mustHold(!state->engines[k].setPhase(lit));
    return {};
}

// Member 0 checks the value and keeps it as given. The others take it too, but where their
// diversification sets the same name, that setting is put back on top, so a caller's option does
// not make the members alike.
Error Portfolio::setOption(std::string_view name, double value) {
    State& st = *state;
    if (name == "search" && value != 1)
        return {ErrorCode::BadValue, "A portfolio runs the modern search only"};
    if (Error e = st.engines[0].setOption(name, value)) return e;
    // Stored before the loop, whose diversification must be worked out from the new seed.
    if (name == "seed") st.seed = int64_t(value);
    for (int k = 1; k < members(); k++) {
        Engine& engine = st.engines[size_t(k)];
        mustHold(!engine.setOption(name, value));
        for (const SettingValue& setting : diversification(k, st.seed))
            if (setting.name == name) mustHold(!engine.setOption(setting.name, setting.value));
    }
    return {};
}

} // namespace kindsat
