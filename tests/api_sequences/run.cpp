/*
 * Replays a trace on a real engine or portfolio and stops at the first answer that contradicts
 * what the checks know. runTrace picks the engine type, runWith feeds the lines to Run::call, and
 * accepted constraints and assumptions also go into Run's own record. solve judges the verdict
 * against that record, with modelUnder as the second opinion, and a proof is checked after the
 * last line. A mismatch leaves as a Failure that runWith turns into an Outcome; shrinkTrace
 * replays shorter traces and compares that outcome's failure text.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include <kindsat/portfolio.h>

#include "sequences.h"
#include "support/add_line.h"
#include "support/run.h"
#include "tools/translate.h"

namespace kindsat::test {

using tools::Broken;
using tools::Line;
using tools::Model;
using tools::Problem;

std::optional<Model> modelUnder(const Problem& problem, const std::vector<int>& lits,
                                Search search) {
    // Opposite literals have no model. This also covers variables beyond the problem's count,
    // whose literals are left out below because nothing else constrains them.
    for (int lit : lits)
        if (std::find(lits.begin(), lits.end(), -lit) != lits.end()) return std::nullopt;
    Problem with = problem;
    for (int lit : lits)
        if (std::abs(lit) <= problem.var_count) with.lines.push_back(Line{Kind::Clause, {lit}});
    if (problem.var_count <= brute_force_vars) return bruteForceModel(with);
    Engine fresh;
    fresh.setSearch(search);
    for (const Line& line : problem.lines) addLine(fresh, line);
    for (int lit : lits) fresh.assume(lit);
    if (fresh.solve() != Verdict::Satisfiable) return std::nullopt;
    Model model(size_t(problem.var_count), -1);
    for (int x = 1; x <= problem.var_count; x++)
        if (fresh.value(x) == Value::True) model[size_t(x - 1)] = 1;
    if (std::optional<Broken> broken = findBrokenLine(with, model))
        throw std::runtime_error("the model of a fresh engine breaks " + broken->what);
    return model;
}

std::string litsText(const std::vector<int>& lits) {
    std::string text;
    for (int lit : lits) {
        if (!text.empty()) text += ' ';
        text += std::to_string(lit);
    }
    return text;
}

// A clause follows when the problem has no model that makes all its literals false: for {1, -2} it
// tries -1 and 2 together. The empty clause follows only from a problem without a model.
bool follows(const Problem& problem, const std::vector<int>& clause) {
    std::vector<int> negated;
    for (int lit : clause) {
        if (lit == 0 || std::abs(lit) > problem.var_count) return false;
        negated.push_back(-lit);
    }
    return !modelUnder(problem, negated);
}

namespace {

// shrinkTrace and the tester's count of repeated failures compare what alone, so it has to be the
// same text for each occurrence; literals and other varying parts belong in detail.
struct Failure {
    std::string what, detail;
};

[[noreturn]] void fail(const std::string& what, const std::string& detail = "") {
    throw Failure{what, detail};
}

// A trace being run: the engine (or a portfolio of engines), and what the checks know of it.
template <class Solver> struct Run {
    // Guards the calls that only an Engine has with if constexpr, so that they are never compiled
    // for a Portfolio.
    static constexpr bool portfolio = std::is_same_v<Solver, Portfolio>;
    Solver engine;
    Search search = Search::Modern; // the engine's default
    Problem problem;                // the lines the engine took
    std::set<int> named;
    // The accepted ones since the last solve, which uses them up.
    std::vector<int> assumptions;
    bool assumption_refused = false; // the next solve answers Unknown at once (README)
    std::deque<std::pair<std::vector<int>, int>> imports; // not handed over yet
    struct Learnt {
        std::vector<int> clause;
        int glue; // -1: told without one
        int max_length;
    };
    std::vector<Learnt> learnt;
    int terminate_after = 0, terminate_asked = 0;
    bool terminated = false;
    // Delay for the next solve's interrupt; -1 means none is due, and 0 is a real delay.
    int interrupt_after_us = -1;
    // Atomic because the interrupting thread sets it. It stays set until clear-interrupt, over
    // several solves if need be.
    std::atomic<bool> interrupted{false};
    Statistics statistics; // after the last solve
    std::string proof_path;
    // The proof can be checked: it was asked for before any constraint, a solve refuted the
    // constraints, and no clause was imported (imports are not justified in it).
    bool proof_from_start = false, refuted = false, imported = false;
    std::string callback_fault; // callbacks may not throw: they leave what they saw here
    Outcome outcome;

    template <class... Args> explicit Run(Args... args) : engine(args...) {}
    ~Run() {
        if (!proof_path.empty()) unlink(proof_path.c_str());
    }

    void add(const Line& line);
    void setImport(const std::string& kind);
    void setLearn(int max, const std::string& kind);
    void solve();
    void checkModel();
    void checkUnsatisfiable();
    void checkLearnt();
    void checkProof();
    void call(const std::string& text);
    void callEngine(const std::string& op, std::istream& in, const std::string& text);
};

// The error of a list of literals: the first 0 or number above 2^30 in it decides.
ErrorCode literalsError(const std::vector<int>& lits) {
    // The order matters: {0, 2^30 + 1} is Zero, the reverse is OutOfRange. 2^30 itself is still
    // allowed.
    for (int lit : lits)
        if (lit == 0 || std::abs(lit) > 1 << 30)
            return lit == 0 ? ErrorCode::Zero : ErrorCode::OutOfRange;
    return ErrorCode::None;
}

template <class Solver> void Run<Solver>::add(const Line& line) {
    Error e = addLine(engine, line);
    // Every list of valid literals is a clause or an xor line; the other kinds are judged by
    // the engine.
    if ((line.kind == Kind::Clause || line.kind == Kind::Xor) &&
        e.code != literalsError(line.numbers))
        fail("the add of a line answers with the wrong error", callText(line));
    // A refused line must not reach the record, or the later checks would judge the engine by a
    // constraint it does not hold.
    if (e) return;
    // An accepted line may change the answer, so the old verdict and model must be gone; variable
    // 1 serves as the probe.
    if (engine.verdict() != Verdict::Unknown || engine.value(1) != Value::Unknown)
        fail("an answer left standing after an add");
    problem.lines.push_back(line);
    for (int lit : literals(line)) named.insert(std::abs(lit));
    countVars(problem);
}

template <class Solver> void Run<Solver>::setImport(const std::string& kind) {
    // Serves both callback forms. It captures this, and the engine keeps it after this function
    // returns, so the Run must stay where it is. imported is set when a clause is handed over, not
    // when it is queued, since a clause that still waits does not affect the proof.
    auto next = [this](std::vector<int>& clause, int& glue) {
        if (!clause.empty() || glue != 0)
            callback_fault = "import callback given a clause that is not empty";
        if (imports.empty()) return false;
        imported = true;
        clause = imports.front().first;
        glue = imports.front().second;
        imports.pop_front();
        return true;
    };
    if (kind == "glued")
        engine.setImport(next);
    else if (kind == "plain")
        engine.setImport([next](std::vector<int>& clause) {
            int glue = 0;
            return next(clause, glue);
        });
    else
        engine.setImport(std::function<bool(std::vector<int>&)>());
}

template <class Solver> void Run<Solver>::setLearn(int max, const std::string& kind) {
    if (kind == "off") {
        engine.setLearn(0, std::function<void(const std::vector<int>&)>());
        engine.setLearn(0, std::function<void(const std::vector<int>&, int)>());
    } else if (kind == "glued")
        engine.setLearn(max, [this, max](const std::vector<int>& clause, int glue) {
            // The limit is stored with the clause, so that it is judged by the one in force when
            // it was learnt.
            learnt.push_back({clause, glue, max});
        });
    else
        engine.setLearn(max, [this, max](const std::vector<int>& clause) {
            learnt.push_back({clause, -1, max});
        });
}

template <class Solver> void Run<Solver>::checkModel() {
    Model model(size_t(problem.var_count), -1);
    // Assumptions may name variables that no constraint has, so the loop can run past the model's
    // size; the test on var_count below guards the write.
    int vars = problem.var_count;
    for (int lit : assumptions) vars = std::max(vars, std::abs(lit));
    std::set<int> must(named.begin(), named.end());
    for (int lit : assumptions) must.insert(std::abs(lit));
    for (int x = 1; x <= vars; x++) {
        Value v = engine.value(x), n = engine.value(-x);
        if (v == Value::Unknown && must.count(x))
            fail("no value in the model", "variable " + std::to_string(x));
        // x is true exactly when -x is false, and both are Unknown together; variables outside
        // must may be Unknown.
        if ((v == Value::True) != (n == Value::False) ||
            (v == Value::Unknown) != (n == Value::Unknown))
            fail("value of x and -x disagree", "variable " + std::to_string(x));
        if (x <= problem.var_count && v == Value::True) model[size_t(x - 1)] = 1;
    }
    if (std::optional<Broken> broken = findBrokenLine(problem, model))
        fail("model breaks a constraint", broken->what);
    for (int lit : assumptions)
        if (engine.value(lit) != Value::True)
            fail("model breaks an assumption", std::to_string(lit));
}

template <class Solver> void Run<Solver>::checkUnsatisfiable() {
    std::vector<int> failed;
    for (int lit : assumptions)
        if (engine.failed(lit)) failed.push_back(lit);
    // With no failed assumption the constraints alone are contradictory. That stays so, as lines
    // are only added, and it is what makes the proof worth checking.
    refuted = refuted || failed.empty();
    std::set<int> assumed(assumptions.begin(), assumptions.end());
    // Probes literals that were not assumed, one of them on a variable beyond the problem; the
    // loop after it probes the opposite of each assumption.
    for (int lit : {1, -1, problem.var_count + 1})
        if (!assumed.count(lit) && engine.failed(lit))
            fail("failed names a literal not assumed", std::to_string(lit));
    for (int lit : assumptions)
        if (!assumed.count(-lit) && engine.failed(-lit))
            fail("failed names a literal not assumed", std::to_string(-lit));
    // The failed assumptions must contradict the constraints by themselves: if 2 and 3 of 1, 2, 3
    // failed, the problem with 2 and 3 may have no model. Large problems are solved with the other
    // search, so that one search does not confirm its own mistake. If a model exists, the full
    // list tells a wrong verdict from a list of failed assumptions that is too short.
    if (modelUnder(problem, failed, search == Search::Classic ? Search::Modern : Search::Classic)) {
        if (modelUnder(problem, assumptions))
            fail("wrong Unsatisfiable", "assumptions " + litsText(assumptions));
        fail("the failed assumptions alone have a model",
             "failed " + litsText(failed) + " of " + litsText(assumptions));
    }
}

template <class Solver> void Run<Solver>::checkLearnt() {
    for (size_t i = 0; i < learnt.size(); i++) {
        const std::vector<int>& clause = learnt[i].clause;
        int glue = learnt[i].glue;
        if (int(clause.size()) > learnt[i].max_length || clause.empty())
            fail("learnt clause of a length not asked for", litsText(clause));
        if (glue != -1 && (glue < 1 || glue > int(clause.size())))
            fail("learnt clause with a glue out of range",
                 litsText(clause) + " glue " + std::to_string(glue));
        // A fresh engine per clause costs too much on large problems: the first few there.
        if ((problem.var_count <= brute_force_vars || i < 2) && !follows(problem, clause))
            fail("learnt clause does not follow from the constraints", litsText(clause));
    }
    learnt.clear();
}

// drat-trim as the build names it, else on PATH; none: proofs are not checked.
const std::string& dratTrim() {
    // Looked up once: when several tester threads arrive together, the language makes them wait
    // for a single initialisation of the local static.
    static const std::string path =
        std::string(KINDSAT_DRAT_TRIM).empty() ? findProgram("drat-trim") : KINDSAT_DRAT_TRIM;
    return path;
}

template <class Solver> void Run<Solver>::checkProof() {
    if (proof_path.empty()) return;
    // The close comes first, so that the file is complete before drat-trim reads it, and its error
    // is reported even for a proof that cannot be judged.
    if (Error e = engine.closeProof()) fail("closeProof cannot write the proof", e.message);
    if (!proof_from_start || !refuted || imported || dratTrim().empty()) return;
    TempFile cnf(tools::dimacsText(tools::toCnf(problem)));
    RunResult check = runProgram({dratTrim(), cnf.path(), proof_path});
    std::erase(check.out, '\r'); // drat-trim's progress lines
    std::istringstream lines(check.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("s ", 0) == 0) {
            if (line == "s VERIFIED") return;
            fail("drat-trim does not verify the proof", line);
        }
    fail("drat-trim does not verify the proof", "no verdict: " + check.err);
}

template <class Solver> void Run<Solver>::solve() {
    terminate_asked = 0;
    terminated = false;
    // The interrupt comes from a second thread while the solve runs; not at all when the solve
    // ends first, so that the run does not wait for it.
    std::atomic<bool> solved{false};
    std::thread interrupter;
    // The delay is copied into the thread, because the member is reset to -1 while the thread may
    // still be starting.
    if (interrupt_after_us >= 0)
        interrupter = std::thread([this, &solved, us = interrupt_after_us] {
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
            while (!solved && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            // The solve can still end between this test and the interrupt. interrupted is then set
            // anyway, and an Unknown from the next solve is accepted.
            if (solved) return;
            interrupted = true;
            engine.interrupt();
        });
    interrupt_after_us = -1;
    Verdict verdict = engine.solve();
    solved = true;
    // The join must come before the first fail below: destroying a thread that is still joinable
    // ends the program.
    if (interrupter.joinable()) interrupter.join();
    outcome.solves++;
    if (!callback_fault.empty()) fail(callback_fault);
    if (engine.verdict() != verdict) fail("verdict() differs from the answer of solve");
    Statistics now = engine.statistics();
    if (now.conflicts < statistics.conflicts || now.decisions < statistics.decisions ||
        now.propagations < statistics.propagations)
        fail("statistics went down over a solve");
    statistics = now;
    if (verdict != Verdict::Satisfiable && engine.value(1) != Value::Unknown)
        fail("a value without a model");
    checkLearnt();
    if (verdict == Verdict::Satisfiable) {
        outcome.satisfiable++;
        checkModel();
    } else if (verdict == Verdict::Unsatisfiable) {
        outcome.unsatisfiable++;
        checkUnsatisfiable();
    } else {
        outcome.unknown++;
        // An Unknown needs a cause known to the run. The reverse is not asked: an interrupted
        // solve may still have found its answer.
        if (!terminated && !interrupted && !assumption_refused)
            fail("Unknown without an interrupt or a terminate");
    }
    if (assumption_refused && verdict != Verdict::Unknown)
        fail("an answer after a refused assumption");
    assumption_refused = false;
    assumptions.clear();
}

template <class Solver> void Run<Solver>::call(const std::string& text) {
    std::istringstream in(text);
    std::string op;
    in >> op;
    for (int k = 0; k < kind_count; k++)
        if (op == kind_names[k]) {
            Line line{Kind(k), {}};
            for (int d; in >> d;) line.numbers.push_back(d);
            return add(line);
        }
    if (op == "portfolio") {
        // The run was made a portfolio's for this line, the trace's first.
    } else if (op == "search") {
        std::string name;
        in >> name;
        search = name == "modern" ? Search::Modern : Search::Classic;
        if constexpr (portfolio)
            fail("a call that a portfolio does not have", text);
        else
            engine.setSearch(search);
    } else if (op == "option") {
        std::string name;
        double value;
        in >> name >> value;
        // An unknown name decides before the value is looked at. For phase, 2 and 0.5 both expect
        // BadValue, the latter since the setting is whole.
        const SettingRange* s = settingRange(name);
        ErrorCode expected =
            !s ? ErrorCode::UnknownOption
            : value < s->low || value > s->high || (s->whole && value != std::floor(value))
                ? ErrorCode::BadValue
                : ErrorCode::None;
        if (engine.setOption(name, value).code != expected)
            fail("setOption answers with the wrong error", text);
    } else if (op == "assume") {
        int lit;
        in >> lit;
        Error e = engine.assume(lit);
        if (e.code != literalsError({lit}))
            fail("assume answers with the wrong error", std::to_string(lit));
        if (!e) assumptions.push_back(lit);
        if (!e && engine.verdict() != Verdict::Unknown)
            fail("an answer left standing after an assume");
        assumption_refused = assumption_refused || e;
    } else if (op == "terminate") {
        std::string after;
        in >> after;
        if (after == "off") return engine.setTerminate({});
        terminate_after = std::stoi(after);
        engine.setTerminate([this] {
            // With terminate 3 the first two questions of a solve get false, the third and later
            // ones true; solve resets the count.
            terminated = terminated || ++terminate_asked >= terminate_after;
            return terminated;
        });
    } else if (op == "interrupt") {
        std::string after;
        in >> after;
        if (after == "now") {
            interrupted = true;
            engine.interrupt();
        } else
            interrupt_after_us = std::stoi(after);
    } else if (op == "clear-interrupt") {
        engine.clearInterrupt();
        interrupted = false;
    } else if (op == "clear-interrupt") {
        engine.clearInterrupt();
        interrupted = false;
    } else if (op == "solve")
        solve();
    else if constexpr (portfolio)
        fail("a call that a portfolio does not have", text);
    else
        callEngine(op, in, text);
}

// The calls of an Engine that a Portfolio does not have.
template <class Solver>
void Run<Solver>::callEngine(const std::string& op, std::istream& in, const std::string& text) {
    if (op == "phase") {
        int lit;
        in >> lit;
        if (engine.setPhase(lit).code != literalsError({lit}))
            fail("setPhase answers with the wrong error", std::to_string(lit));
    } else if (op == "import-kind") {
        std::string kind;
        in >> kind;
        setImport(kind);
    } else if (op == "import") {
        int glue;
        std::vector<int> clause;
        in >> glue;
        for (int d; in >> d;) clause.push_back(d);
        if (!follows(problem, clause)) {
            // Marks a trace that is itself at fault. Shrinking can drop the clause an import
            // followed from, and shrinkTrace rejects such traces by this flag.
            outcome.invalid = true;
            fail("imported clause does not follow from the constraints", litsText(clause));
        }
        imports.emplace_back(clause, glue);
    } else if (op == "learn") {
        int max;
        std::string kind;
        in >> max >> kind;
        setLearn(max, kind);
    } else if (op == "proof") {
        std::string format;
        in >> format;
        if (format == "unwritable") {
            if (engine.writeProof("/nonexistent/proof.drat").code != ErrorCode::ProofFile)
                fail("writeProof takes a path that cannot be written");
            // The engine ends an earlier proof here: it is no longer checked.
            proof_from_start = false;
            return;
        }
        // mkstemp creates the file and fills in the X's; the descriptor is closed since the engine
        // is given the path, not the descriptor.
        char path[] = "/tmp/kindsat-api-proof-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) fail("cannot make a temporary proof file");
        close(fd);
        // Set before writeProof is tried, so the destructor removes the file on a failure too.
        proof_path = path;
        proof_from_start = problem.lines.empty();
        if (Error e = engine.writeProof(proof_path,
                                        format == "text" ? ProofFormat::Text : ProofFormat::Binary))
            fail("writeProof refused a writable file", e.message);
    } else if (op == "move") {
        // The engine left behind must act like a new one: no constraints, so Satisfiable, and
        // variable 1 without a value. Then the contents move back and the run goes on.
        Engine moved(std::move(engine));
        if (engine.solve() != Verdict::Satisfiable || engine.value(1) != Value::Unknown)
            fail("an engine moved from is not as new");
        engine = std::move(moved);
        if (engine.statistics().conflicts != statistics.conflicts)
            fail("a moved engine lost its statistics");
    } else
        fail("unknown call", text);
}

template <class Solver, class... Args> Outcome runWith(const Trace& trace, Args... args) {
    Run<Solver> run(args...);
    // The extra step at i == trace.size() checks the proof, so a failure there reports a line just
    // past the last.
    for (size_t i = 0; i <= trace.size(); i++) {
        if (i < trace.size() && (trace[i].empty() || trace[i][0] == '#')) continue;
        try {
            if (i < trace.size())
                run.call(trace[i]);
            else if constexpr (!Run<Solver>::portfolio)
                run.checkProof();
        } catch (const Failure& f) {
            run.outcome.failure = f.what;
            run.outcome.detail = f.detail;
            run.outcome.line = i;
            break;
        } catch (const std::exception& e) {
            // Also catches what std::stoi throws on a malformed number and the runtime_error of
            // modelUnder.
            run.outcome.failure = e.what();
            run.outcome.line = i;
            break;
        }
    }
    return run.outcome;
}

} // namespace

// A trace whose first call is "portfolio N" runs on a portfolio of N members.
Outcome runTrace(const Trace& trace) {
    for (const std::string& line : trace) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("portfolio ", 0) == 0)
            return runWith<Portfolio>(trace, std::stoi(line.substr(10)));
        break;
    }
    return runWith<Engine>(trace);
}

Trace shrinkTrace(const Trace& trace, const std::string& failure) {
    Trace small = trace;
    // Drops chunks of lines as long as the same failure remains, starting with half the trace and
    // halving down to single lines. If no shorter trace fails in the same way, the trace comes
    // back whole.
    for (size_t chunk = std::max<size_t>(1, small.size() / 2);; chunk /= 2) {
        bool dropped = false;
        for (size_t at = 0; at < small.size();) {
            Trace fewer = small;
            fewer.erase(fewer.begin() + long(at),
                        fewer.begin() + long(std::min(at + chunk, fewer.size())));
            Outcome outcome = runTrace(fewer);
            if (!outcome.invalid && outcome.failure == failure) {
                // at stays put after a drop, because the next lines have moved into its place.
                small = fewer;
                dropped = true;
            } else
                at += chunk;
        }
        if (chunk == 1 && !dropped) break;
        // The loop's halving turns 2 back into 1, so single-line sweeps repeat until one drops
        // nothing; a chunk of 0 would never advance at.
        if (chunk == 1) chunk = 2;
    }
    return small;
}

// A file that cannot be opened gives an empty trace, which is how the caller notices.
Trace readTrace(const std::string& path) {
    Trace trace;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) trace.push_back(line);
    return trace;
}

bool writeTrace(const std::string& path, const Trace& trace) {
    std::ofstream out(path);
    for (const std::string& line : trace) out << line << '\n';
    return bool(out);
}

} // namespace kindsat::test
