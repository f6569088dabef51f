// The Python module kindsat: a Solver in the shape of PySAT's, over kindsat::Engine (or, with
// threads, kindsat::Portfolio: the same calls), whose atmost, xor and matrix constraints are
// lines of their own rather than clauses. Every method is a few calls of the C++ API; the
// engine's errors become Python exceptions with its message.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "kindsat/portfolio.h"
#include "kindsat/solver.h"

namespace py = pybind11;
using kindsat::Engine;
using kindsat::ErrorCode;
using kindsat::Portfolio;
using kindsat::Value;
using kindsat::Verdict;

namespace {

// Puts the exception into Python's error indicator and throws the C++ object that carries it, so
// the GIL must be held. pybind11 turns it back into the Python exception where the bound call
// returns. As it never returns, callers need no break or return after it.
[[noreturn]] void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// Does nothing when the call succeeded, so engine calls can be wrapped in it directly. The context
// goes right behind the engine's message, which is why callers pass it with its own separator, as
// in ": 'var-decay'".
void check(const kindsat::Error& e, const std::string& context = "") {
    if (!e) return;
    std::string message = e.message + context;
    switch (e.code) {
    case ErrorCode::TooLarge:
        raise(PyExc_MemoryError, message);
    case ErrorCode::ProofFile:
    case ErrorCode::ProblemFile:
        raise(PyExc_OSError, message);
    default:
        raise(PyExc_ValueError, message);
    }
}

// The integers of a Python iterable. One beyond an int is kept beyond the engine's range, so
// that the engine refuses it with its own message.
void readNumbers(py::handle items, std::vector<int>& out) {
    // The vector may be the reused numbers_, so whatever an earlier line left there has to go
    // first.
    out.clear();
    // A list or tuple comes back as itself with a new reference, and any other iterable is
    // collected into a new list. Either way seq owns that reference and keeps the item pointers
    // below valid through the loop.
    py::object seq = py::reinterpret_steal<py::object>(
        PySequence_Fast(items.ptr(), "expected an iterable of integers"));
    if (!seq) throw py::error_already_set();
    Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.ptr());
    PyObject** item = PySequence_Fast_ITEMS(seq.ptr());
    out.reserve(size_t(n));
    for (Py_ssize_t i = 0; i < n; i++) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(item[i], &overflow);
        // -1 is both an ordinary literal and the conversion's failure value, so only a set error
        // indicator, for instance for a string item, tells the two apart.
        if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
        // 3000000000 becomes 2147483647, for example. The lower limit is -INT_MAX rather than
        // INT_MIN, so that every number stored here can be negated without overflow, which addXor
        // and atLeastLine rely on.
        if (overflow != 0 || v > INT_MAX || v < -INT_MAX)
            v = overflow < 0 || v < 0 ? -INT_MAX : INT_MAX;
        out.push_back(int(v));
    }
}

std::vector<int> numbersOf(py::handle items) {
    std::vector<int> out;
    readNumbers(items, out);
    return out;
}

// A PySAT formula object (CNF) gives its clauses; any other iterable is the clauses.
py::object clausesOf(py::handle formula) {
    // The test is for the attribute alone, so PySAT need not be imported, and any object with a
    // clauses member is accepted.
    if (py::hasattr(formula, "clauses")) return formula.attr("clauses");
    return py::reinterpret_borrow<py::object>(formula);
}

py::list literalList(const std::vector<int>& lits) {
    // The list is created at its full length with empty slots, and the loop has to fill each of
    // them before Python sees it.
    py::list out(lits.size());
    for (size_t i = 0; i < lits.size(); i++) out[i] = py::int_(lits[i]);
    return out;
}

// Methods hand a generic lambda to with, which runs it on whichever backend exists, so its body
// must compile for Engine and Portfolio alike. Python calls are serialized by the GIL, and
// solving_ covers the stretch in which run has given the GIL up. Constraints pass through the line
// builders at the end of the class, and solve and solveLimited both end in run.
class Solver {
    // One of the two, both null once deleted.
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Portfolio> portfolio_;
    bool solving_ = false; // while a thread solves without the GIL

    // f(engine or portfolio), while the solver is there and not solving.
    template <class F> decltype(auto) with(F&& f) {
        // Deletion is tested first because the dereferences below need one of the pointers. Both
        // return statements must deduce the same type, so f has to return the same type for an
        // Engine as for a Portfolio.
        if (!engine_ && !portfolio_) raise(PyExc_RuntimeError, "the solver was deleted");
        if (solving_) raise(PyExc_RuntimeError, "the solver is solving in another thread");
        if (portfolio_) return f(*portfolio_);
        return f(*engine_);
    }

  public:
    // threads 1 is one engine; more, or 0 for one per core, a portfolio of the modern search.
    Solver(const std::string& search, int threads) {
        if (search != "modern" && search != "classic")
            raise(PyExc_ValueError, "unknown search '" + search + "': 'modern' or 'classic'");
        if (threads < 0) raise(PyExc_ValueError, "threads is 0 (one per core), 1 or more");
        // By now threads is 0 or more, so anything but 1 means a portfolio: 0 and 8 with "classic"
        // are both refused here.
        if (threads != 1 && search == "classic")
            raise(PyExc_ValueError, "threads run the modern search, not 'classic'");
        if (threads != 1) {
            portfolio_ = std::make_unique<Portfolio>(threads);
            return;
        }
        engine_ = std::make_unique<Engine>();
        // Only "classic" is set explicitly; for "modern" the engine keeps the search it starts
        // with.
        if (search == "classic") engine_->setSearch(kindsat::Search::Classic);
    }

    // Again after a delete does nothing.
    void remove() {
        // The solving thread is inside the engine without the GIL, so freeing it now would pull it
        // away from under that thread. The check is written out instead of going through with,
        // which would raise on a second delete.
        if (solving_) raise(PyExc_RuntimeError, "the solver is solving in another thread");
        engine_.reset();
        portfolio_.reset();
    }

    int threads() {
        // The type of e is Engine& or Portfolio&, and if constexpr drops the other branch, so
        // Engine needs no members(). Both instantiations must return int for with to compile.
        return with([](auto& e) {
            if constexpr (std::is_same_v<decltype(e), Portfolio&>)
                return e.members();
            else
                return 1;
        });
    }

    void addClause(py::iterable lits) {
        with([&](auto& e) {
            // The whole iterable is converted before the engine is called, so a bad item raises
            // without adding part of a clause.
            readNumbers(lits, numbers_);
            check(e.addClause(numbers_));
        });
    }

    void appendFormula(py::object formula) {
        with([&](auto& e) {
            // Clauses go in one at a time: when the third is refused, the first two stay in the
            // solver.
            for (py::handle clause : clausesOf(formula)) {
                readNumbers(clause, numbers_);
                check(e.addClause(numbers_));
            }
        });
    }

    // At most k of lits: an atmost line, or for k = 0 a matrix whose one row is all false (an
    // atmost line's bound cannot be 0). Below 0 nothing satisfies it.
    void addAtMost(py::iterable lits, long long k) {
        with([&](auto& e) {
            std::vector<int> given = numbersOf(lits);
            atMostLine(e, given, k);
        });
    }

    // At least k of the distinct literals: at most (their count - k) of their negations.
    void addAtLeast(py::iterable lits, long long k) {
        with([&](auto& e) {
            std::vector<int> given = numbersOf(lits);
            atLeastLine(e, given, k);
        });
    }

    void addEquals(py::iterable lits, long long k) {
        with([&](auto& e) {
            // Both bounds come from one copy, since an iterator could be read only once. With 3
            // distinct literals and k = 5, the first line is capped at 3 and excludes nothing,
            // while the second gets the bound 5 is turned into, -1, and makes the constraint
            // unsatisfiable.
            std::vector<int> given = numbersOf(lits);
            atMostLine(e, given, k);
            atLeastLine(e, given, k);
        });
    }

    // An odd number of the distinct literals true: the xor with every occurrence of one
    // literal negated, one whose negation is not in the list (which flips the parity of the
    // true ones, whatever repeats). A list of pairs only (x and -x) has one true literal per
    // pair: it holds as its clause does (always) when the pairs are odd in number, never
    // otherwise; no literals at all, never.
    void addXor(py::iterable lits, bool odd) {
        with([&](auto& e) {
            // The engine's xor asks for an even number of true literals, so only odd needs
            // rewriting. For [1, 2] the line becomes [-1, 2]: with only variable 1 true it has no
            // true literal and holds, and with both true it has one and fails.
            readNumbers(lits, numbers_);
            if (odd) {
                std::vector<int> sorted = numbers_;
                std::sort(sorted.begin(), sorted.end());
                // The sorted copy serves the lookups, while the search itself goes through
                // numbers_ and so picks the first unpaired literal in the caller's order.
                auto unpaired = std::find_if(numbers_.begin(), numbers_.end(), [&](int lit) {
                    return !std::binary_search(sorted.begin(), sorted.end(), -lit);
                });
                if (unpaired == numbers_.end()) {
                    // With pairs, this clause is always true but still passes the literals to the
                    // engine, which can refuse a bad one. With an empty list it is the empty
                    // clause, which nothing satisfies.
                    check(e.addClause(numbers_));
                    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
                    // Duplicates are gone, so [1, -1] leaves 2 literals, one pair and one true
                    // literal, which is odd and needs nothing more. [1, -1, 2, -2] leaves 4 and
                    // always has two true, so the empty clause makes it unsatisfiable.
                    if (sorted.size() % 4 == 0) check(e.addClause({})); // 2 literals per pair
                    return;
                }
                // Copied out because unpaired points into numbers_: the loop overwrites that very
                // element, and later occurrences must still be compared with the old value.
                int flipped = *unpaired;
                for (int& lit : numbers_)
                    if (lit == flipped) lit = -flipped;
            }
            check(e.addXor(numbers_));
        });
    }

    // Each row holds one entry per column: True, False, or None for either.
    void addMatrix(py::iterable columns, py::iterable rows) {
        with([&](auto& e) {
            std::vector<int> cols = numbersOf(columns);
            // The line is flat: the column count, the columns, then the entries row by row, 3 for
            // True, 1 for False and 2 for None. Columns [4, 7] with rows [True, None] and [False,
            // True] give 2 4 7 3 2 1 3.
            std::vector<int> line{int(cols.size())};
            line.insert(line.end(), cols.begin(), cols.end());
            for (py::handle row : rows) {
                size_t entries = 0;
                for (py::handle entry : row) {
                    // Only real booleans count as True or False; the integers 0 and 1 raise a
                    // TypeError, as no conversion is tried.
                    if (entry.is_none())
                        line.push_back(2);
                    else if (PyBool_Check(entry.ptr()))
                        line.push_back(entry.ptr() == Py_True ? 3 : 1);
                    else
                        raise(PyExc_TypeError, "a matrix entry is True, False or None (either)");
                    entries++;
                }
                // The flat line has no row separators, so a short row would shift the entries of
                // all rows after it. The engine sees the line only after the last row has passed,
                // so a bad row adds nothing.
                if (entries != cols.size())
                    raise(PyExc_ValueError, "a matrix row needs one entry per column");
            }
            check(e.addMatrix(line));
        });
    }

    py::object solve(py::iterable assumptions) { return run(assumptions, false); }

    // The unnamed flag only keeps the call's shape; it has no effect on the solve.
    py::object solveLimited(py::iterable assumptions, bool) { return run(assumptions, true); }

    // The budgets are only stored here. run hands them to the engine at the start of a limited
    // solve, so changing one does not affect a solve already running.
    void confBudget(long long conflicts) { conflict_budget_ = conflicts; }
    void timeBudget(double seconds) { time_budget_ = seconds; }

    // Any thread, also while another one solves.
    void interrupt() {
        // This avoids with on purpose, since with raises during a solve, which is just when an
        // interrupt is wanted. After a delete both pointers are null and the call does nothing.
        if (engine_) engine_->interrupt();
        if (portfolio_) portfolio_->interrupt();
    }
    void clearInterrupt() {
        if (engine_) engine_->clearInterrupt();
        if (portfolio_) portfolio_->clearInterrupt();
    }

    py::object getModel() {
        // The explicit return type is needed because the branches return different pybind11 types,
        // None and a list.
        return with([&](auto& e) -> py::object {
            if (e.verdict() != Verdict::Satisfiable) return py::none();
            int n = e.maxVariable();
            auto model = py::list(size_t(n));
            // Variables count from 1 and list slots from 0, so variable x is found at index x - 1.
            for (int x = 1; x <= n; x++) model[size_t(x - 1)] = py::int_(literal(e, x));
            return model;
        });
    }

    py::object getCore() {
        return with([&](auto& e) -> py::object {
            if (e.verdict() != Verdict::Unsatisfiable) return py::none();
            std::vector<int> core;
            // The engine is asked about each assumption of the last solve, so the core keeps their
            // order, and a literal assumed twice appears twice.
            for (int lit : assumptions_)
                if (e.failed(lit)) core.push_back(lit);
            return literalList(core);
        });
    }

    // After a solve that answered True: the model's literal of each variable of projection.
    py::list projectedModel(const std::vector<int>& projection) {
        // The verdict is not checked here, so the caller must have just had a True answer;
        // Models::next calls it right after one. The result follows the order of projection, which
        // lets the caller match literals to its own list.
        return with([&](auto& e) -> py::list {
            std::vector<int> model;
            for (int x : projection) model.push_back(literal(e, x));
            return literalList(model);
        });
    }

    int nofVars() {
        return with([](auto& e) { return e.maxVariable(); });
    }
    int64_t nofClauses() {
        return with([](auto& e) { return e.constraintCount(); });
    }

    py::dict accumStats() {
        kindsat::Statistics s = with([](auto& e) { return e.statistics(); });
        py::dict out;
// KINDSAT_COUNTERS applies this to each counter it lists, and the member's name becomes the
// dictionary key, so a counter added to that list reaches Python without a change here.
#define KINDSAT_STAT_ITEM(member, ...) out[#member] = s.member;
        KINDSAT_COUNTERS(KINDSAT_STAT_ITEM)
#undef KINDSAT_STAT_ITEM
        return out;
    }

    void setPhases(py::iterable lits) {
        with([&](auto& e) {
            // Phases are set one by one, so those before a refused literal stay in force.
            for (int lit : numbersOf(lits)) check(e.setPhase(lit));
        });
    }

    void setOption(const std::string& name, double value) {
        kindsat::Error e = with([&](auto& backend) { return backend.setOption(name, value); });
        check(e, ": '" + name + "'");
    }

    // A proof is one engine's: a portfolio's members learn apart.
    void writeProof(const std::string& path, bool text) {
        // The empty call only runs the checks for a deleted or solving solver. Together with the
        // portfolio test below, it guarantees that engine_ is not null in the rest of the method.
        with([](auto&) {});
        if (portfolio_) raise(PyExc_ValueError, "write_proof needs threads=1");
        if (engine_->constraintCount() > 0)
            raise(PyExc_ValueError, "write_proof comes before the first constraint");
        check(engine_->writeProof(path,
                                  text ? kindsat::ProofFormat::Text : kindsat::ProofFormat::Binary),
              ": " + path);
    }

    // Only kindsat.read calls it, on a solver no other thread can reach yet.
    void read(const std::string& path) {
        with([&](auto& e) {
            kindsat::Error error;
            {
                py::gil_scoped_release release;
                // The error is only stored while the GIL is released. check may raise a Python
                // exception, so it has to wait until the inner scope has taken the GIL back.
                error = e.readProblem(path);
            }
            check(error);
        });
    }

  private:
    std::vector<int> numbers_;     // the numbers of the line being added
    std::vector<int> assumptions_; // those of the last solve
    long long conflict_budget_ = -1;
    double time_budget_ = -1;

    // An unknown value (a variable no constraint names) is given as false.
    template <class Backend> static int literal(const Backend& e, int x) {
        return e.value(x) == Value::True ? x : -x;
    }

    template <class Backend>
    void atMostLine(Backend& e, const std::vector<int>& lits, long long k) {
        long long n = (long long)lits.size();
        if (n == 0) {
            // With no literals the count is 0, so a bound of 0 or more holds by itself and adds
            // nothing, while a negative one becomes the empty clause.
            if (k < 0) check(e.addClause({}));
            return;
        }
        std::vector<int> line;
        if (k == 0) {
            // For [3, 5] the line is 2 3 5 1 1: two columns and one row with false for both, in
            // the format addMatrix builds.
            line.push_back(int(n));
            line.insert(line.end(), lits.begin(), lits.end());
            line.insert(line.end(), size_t(n), 1);
            return check(e.addMatrix(line));
        }
        // The bound comes first, then the literals. Clamping makes it fit an int without changing
        // its meaning: with 3 literals, 10 becomes 3, which excludes nothing, and -7 becomes -1,
        // which is as impossible.
        line.push_back(int(std::clamp(k, -1LL, n)));
        line.insert(line.end(), lits.begin(), lits.end());
        check(e.addAtMost(line));
    }

    template <class Backend>
    void atLeastLine(Backend& e, const std::vector<int>& lits, long long k) {
        // Duplicates must go before counting, since n enters the bound. At least 2 of [1, 1, 2, 3]
        // has 3 distinct literals and becomes at most 1 of -3, -2, -1; counting 4 would give at
        // most 2 and let a single true literal pass.
        std::vector<int> negated;
        for (int lit : lits) negated.push_back(-lit);
        std::sort(negated.begin(), negated.end());
        negated.erase(std::unique(negated.begin(), negated.end()), negated.end());
        long long n = (long long)negated.size();
        // A k of 0 or less gives the bound n, no restriction. Any k above n gives -1, which cannot
        // be met, and clamping first keeps the subtraction from overflowing for a huge k.
        atMostLine(e, negated, n - std::clamp(k, 0LL, n + 1));
    }

    // Defined below SignalWatch, which it uses.
    py::object run(py::iterable assumptions, bool limited);
};

// A solve on the main thread stops for a pending signal (Ctrl-C): after every conflict, and at
// most every 50 ms, the handlers run with the GIL; one that raises stops the solve, and its
// exception is raised once the engine has stopped. A portfolio's members on other threads
// leave the signals to member 0, which runs on the solving thread.
template <class Backend> class SignalWatch {
  public:
    explicit SignalWatch(Backend& engine) : engine_(engine) {
        py::module_ threading = py::module_::import("threading");
        // Python runs signal handlers on its main thread only, so a solve started elsewhere
        // installs no callback.
        if (!threading.attr("current_thread")().is(threading.attr("main_thread")())) return;
        engine_.setTerminate([this] {
            // The members of a portfolio may call this from their own threads; they leave before
            // touching next_ or raised_, which therefore need no lock.
            if (std::this_thread::get_id() != main_) return false;
            auto now = std::chrono::steady_clock::now();
            // The clock is tested before the GIL is requested, so most polls cost no wait for
            // other Python threads. next_ starts at the clock's zero, so the first poll already
            // looks for signals.
            if (now < next_) return false;
            next_ = now + std::chrono::milliseconds(50);
            py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() == 0) return false;
            // Moves the handler's exception out of the error indicator while the GIL is held. It
            // is kept rather than thrown, so that it does not unwind through the engine, and
            // returning true asks the engine to stop.
            raised_.emplace();
            return true;
        });
    }
    // The callback captures this, so it must not outlive the watch, including when an exception
    // leaves run.
    ~SignalWatch() { engine_.setTerminate({}); }
    void raisePending() {
        if (raised_) throw std::move(*raised_);
    }

  private:
    Backend& engine_;
    // The watch is created on the thread that then calls solve, so this is the thread the callback
    // compares with.
    std::thread::id main_ = std::this_thread::get_id();
    std::chrono::steady_clock::time_point next_{};
    std::optional<py::error_already_set> raised_;
};

py::object Solver::run(py::iterable assumptions, bool limited) {
    Verdict verdict = with([&](auto& e) {
        // Everything is converted before the first assume, so a bad item raises while the engine
        // still holds no assumption of this call.
        std::vector<int> assumed = numbersOf(assumptions);
        for (int lit : assumed)
            if (kindsat::Error error = e.assume(lit)) {
                // If the third literal is refused, the first two are already assumed and would
                // otherwise carry over into the next solve.
                e.solve(); // answers Unknown at once and drops the assumptions
                check(error);
            }
        // Recorded only once the engine has accepted every literal, because getCore later asks it
        // about each of these.
        assumptions_ = std::move(assumed);
        if (limited && conflict_budget_ >= 0)
            check(e.setOption("conflicts", double(conflict_budget_)));
        if (limited && time_budget_ >= 0) check(e.setOption("time", time_budget_));
        // Created before solving_ is set, because its constructor runs Python code that can raise,
        // and a flag left true would lock the solver for good.
        SignalWatch watch(e);
        solving_ = true;
        Verdict answer;
        {
            py::gil_scoped_release release;
            // answer is declared outside the scope, so that the GIL is back before solving_
            // changes and before any Python object is touched.
            answer = e.solve();
        }
        solving_ = false;
        // Comes after solving_ is cleared: the exception, such as KeyboardInterrupt, leaves run
        // here, and the solver must accept calls afterwards.
        watch.raisePending();
        return answer;
    });
    if (verdict == Verdict::Unknown) return py::none();
    return py::bool_(verdict == Verdict::Satisfiable);
}

// enum_models: solves, yields the model (or its projection) and blocks it, until no model is
// left.
class Models {
  public:
    // The assumptions are stored as a Python list because every step passes them to solve anew,
    // which a one-shot iterator would not survive.
    Models(py::object solver, std::vector<int> assumptions, std::optional<std::vector<int>> onto)
        : solver_(std::move(solver)), assumptions_(literalList(assumptions)),
          projection_(std::move(onto)) {}

    py::list next() {
        Solver& s = solver_.cast<Solver&>();
        py::object answer = s.solve(assumptions_);
        // An interrupted solve answers None and ends the iteration just as False does, so the end
        // alone does not prove that every model was seen.
        if (answer.is_none() || !answer.cast<bool>()) throw py::stop_iteration();
        // The model has to be read before the blocking clause goes in, because a changed solver no
        // longer offers one.
        py::list model =
            projection_ ? s.projectedModel(*projection_) : s.getModel().cast<py::list>();
        py::list block(model.size());
        // The model [1, -2] is blocked by the clause [-1, 2], which asks for at least one
        // difference. An empty model or projection gives the empty clause, so there is one step
        // and then the end.
        for (size_t i = 0; i < model.size(); i++) block[i] = py::int_(-model[i].cast<int>());
        s.addClause(block);
        return model;
    }

  private:
    // Holds a reference, so the solver outlives the iterator even when the caller keeps only the
    // latter.
    py::object solver_;
    py::list assumptions_;
    std::optional<std::vector<int>> projection_;
};

} // namespace

PYBIND11_MODULE(kindsat, m) {
    m.doc() = "kindsat: a SAT solver with native atmost, xor and matrix constraints.\n\n"
              "Solver has the methods of PySAT's Solver (add_clause, append_formula, solve, "
              "solve_limited, get_model, get_core, enum_models, ...) and adds atmost, atleast, "
              "equals, xor and matrix constraints natively. read() loads a problem file.";
    m.attr("__version__") = KINDSAT_VERSION;

    // Registered before Solver, so that the generated signature of enum_models can name the Python
    // type.
    py::class_<Models>(m, "ModelIterator", "The models of Solver.enum_models, one per step.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &Models::next);

    py::class_<Solver>(m, "Solver",
                       R"(A SAT solver over clauses, atmost, xor and matrix constraints.

Literals are nonzero integers: v is variable v, -v its negation (|v| <= 2**30). Constraints
stay for every later solve; learnt clauses carry over. Use it as a context manager, or call
delete() to release it early.

search: "modern" (the default: for large and structured problems) or "classic".
bootstrap_with: clauses to add first (an iterable of lists of literals, or a PySAT CNF).
threads: 1 (the default) or more modern searches at once, each on a thread of its own and each
differently set up, that share their short learnt clauses; the first answer is the solver's
(0: one per available core). Solves release the GIL.)")
        .def(py::init([](const std::string& search, py::object bootstrap_with, int threads) {
                 // Until the factory returns, the unique_ptr owns the solver, so a clause refused
                 // in bootstrap_with frees it and Python gets only the exception.
                 auto solver = std::make_unique<Solver>(search, threads);
                 if (!bootstrap_with.is_none()) solver->appendFormula(bootstrap_with);
                 return solver;
             }),
             py::arg("search") = "modern", py::arg("bootstrap_with") = py::none(),
             py::arg("threads") = 1)
        .def_property_readonly("threads", &Solver::threads,
                               "The searches that each solve runs at once.")
        .def("__enter__", [](py::object self) { return self; })
        .def(
            "__exit__",
            [](Solver& s, py::args) {
                s.remove();
                // False tells Python not to swallow an exception raised inside the with block.
                return false;
            },
            "Deletes the solver.")
        .def("delete", &Solver::remove,
             "Releases the solver and its memory; a proof being written is complete afterwards. "
             "Every later call but interrupt raises RuntimeError.")
        .def("add_clause", &Solver::addClause, py::arg("lits"),
             "Adds the clause: at least one of lits is true.")
        .def("append_formula", &Solver::appendFormula, py::arg("formula"),
             "Adds every clause of formula (an iterable of lists of literals, or a PySAT CNF).")
        .def("add_atmost", &Solver::addAtMost, py::arg("lits"), py::arg("k"),
             "At most k of lits are true (a literal given twice counts once), natively.")
        .def("add_atleast", &Solver::addAtLeast, py::arg("lits"), py::arg("k"),
             "At least k of the distinct lits are true, natively (as at most n - k of their "
             "negations).")
        .def("add_equals", &Solver::addEquals, py::arg("lits"), py::arg("k"),
             "Exactly k of the distinct lits are true: add_atmost and add_atleast.")
        .def("add_xor", &Solver::addXor, py::arg("lits"), py::arg("odd") = false,
             "An even number of lits are true, or with odd=True an odd number (no literals and "
             "odd=True: unsatisfiable). A literal given twice counts once.")
        .def("add_matrix", &Solver::addMatrix, py::arg("columns"), py::arg("rows"),
             "Some row fits the columns' values: each row has one entry per column, True, False "
             "or None (either). No rows: unsatisfiable.")
        .def("solve", &Solver::solve, py::arg("assumptions") = py::list(),
             "Solves under the assumptions (literals that hold for this solve only): True "
             "(a model, see get_model) or False (none; see get_core). None only when "
             "interrupted. Ctrl-C stops it and raises KeyboardInterrupt. Other threads run "
             "meanwhile.")
        .def("solve_limited", &Solver::solveLimited, py::arg("assumptions") = py::list(),
             py::arg("expect_interrupt") = false,
             "As solve, within the budgets of conf_budget and time_budget: True, False, or "
             "None when a budget ran out or interrupt was called. interrupt works whatever "
             "expect_interrupt says.")
        .def("conf_budget", &Solver::confBudget, py::arg("budget") = -1,
             "Every later solve_limited stops after this many conflicts of its own (-1: no "
             "limit).")
        .def("time_budget", &Solver::timeBudget, py::arg("seconds") = -1,
             "Every later solve_limited stops after this many seconds of wall-clock time (-1: "
             "no limit).")
        .def("interrupt", &Solver::interrupt,
             "From any thread: the running solve, or the next one, stops with None, and so "
             "does every solve until clear_interrupt.")
        .def("clear_interrupt", &Solver::clearInterrupt, "Undoes interrupt.")
        .def("get_model", &Solver::getModel,
             "After a solve that answered True: a literal per variable 1..nof_vars(), v when "
             "true and -v when false; otherwise (also after a change since) None.")
        .def("get_core", &Solver::getCore,
             "After a solve that answered False: the assumptions that alone have no model "
             "with the constraints (empty: the constraints have none); otherwise None.")
        .def(
            "enum_models",
            [](py::object self, py::iterable assumptions, std::optional<py::iterable> projection) {
                std::optional<std::vector<int>> onto;
                if (projection) {
                    onto = numbersOf(*projection);
                    // Only the variable matters here, so -3 selects variable 3, and the yielded
                    // sign comes from the model alone.
                    for (int& x : *onto) x = std::abs(x);
                }
                // Nothing is solved yet; the first step of the iterator does that. Passing self as
                // an object lets the iterator share ownership of the solver.
                return Models(self, numbersOf(assumptions), std::move(onto));
            },
            py::arg("assumptions") = py::list(), py::arg("projection") = py::none(),
            "Yields the models one by one, each blocked by a clause once yielded (the clauses "
            "stay). With projection (variables), yields each model's literals of those "
            "variables, and blocks only them: each assignment of them that extends to a "
            "model, once.")
        .def("nof_vars", &Solver::nofVars,
             "The largest variable that a constraint or an assumption has named.")
        .def("nof_clauses", &Solver::nofClauses,
             "The constraints added: clauses and native lines, one each.")
        .def("accum_stats", &Solver::accumStats,
             "The counters of every solve so far, by name (conflicts, decisions, "
             "propagations, restarts, ...).")
        .def("set_phases", &Solver::setPhases, py::arg("literals"),
             "A decision on the variable of each literal makes it true first.")
        .def("set_option", &Solver::setOption, py::arg("name"), py::arg("value"),
             "A setting of the engine by the name of its long option without '--' (see "
             "`kindsat --help`): set_option('var-decay', 0.9); switches take True and False, "
             "'search' 0 (classic) or 1 (modern).")
        .def("write_proof", &Solver::writeProof, py::arg("path"), py::arg("text") = false,
             "Writes a DRAT proof to path (binary, or text with text=True): call it before the "
             "first constraint, with threads=1. The file is complete once the solver is deleted.")
        .def(
            "supports_atmost", [](Solver&) { return true; }, "True: add_atmost is native.");

    m.def(
        "read",
        [](const std::string& path, const std::string& search, int threads) {
            // The solver stays local until the file is read, so no other thread can call it while
            // read has released the GIL, and a failed read frees it.
            auto solver = std::make_unique<Solver>(search, threads);
            solver->read(path);
            return solver;
        },
        py::arg("path"), py::arg("search") = "modern", py::arg("threads") = 1,
        "A new Solver holding the problem file at path, clauses and kind lines (\"-\": standard "
        "input; plain or compressed: gzip, xz, bzip2, zstd), with the threads of Solver (each "
        "member reads the file; then not standard input). Raises OSError when it cannot be "
        "read, ValueError for a syntax error.");
}
