// kindsat as a library: add clauses, atmost, xor and matrix constraints, solve (again and
// again, under assumptions), and read the model. Every list of numbers is that of one problem
// file line without its final 0: the number v names variable v, -v its negation, |v| <= 2^30.
// Nothing here prints or ends the process; bad input is refused with an Error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kindsat/counters.h"
#include "kindsat/export.h"

namespace kindsat {

enum class Verdict {
    Unknown,       // not solved since the last change, or stopped by the terminate callback
    Satisfiable,   // a model was found: see value
    Unsatisfiable, // no model under the assumptions: see failed
};

enum class Value { Unknown, True, False };

enum class ErrorCode {
    None,
    Zero,          // a 0 among the numbers (in a problem file it would end the line)
    OutOfRange,    // a number of magnitude above 2^30
    TooLarge,      // a variable whose tables (for it and all below) would not fit in memory
    Malformed,     // the numbers do not form a line of the kind (the message says why)
    UnknownOption, // setOption: no setting of that name
    BadValue,      // setOption: a value outside the setting's range, or not whole
    ProofFile,     // writeProof, closeProof: the proof file cannot be opened or written
    ProblemFile,   // readProblem: the problem file cannot be opened or read
    Syntax,        // readProblem: the problem file has a syntax error
};

// A refused input changes nothing. True when there is an error. The message of readProblem's
// errors stays valid until the engine's next readProblem; every other message for good.
struct Error {
    ErrorCode code = ErrorCode::None;
    const char* message = "";
    explicit operator bool() const { return code != ErrorCode::None; }
};

// Which search solve runs: the modern one (the engine's default, and IPASIR's: conflict analysis
// with minimisation, glue-based restarts and reduction, variable elimination, inprocessing;
// much faster on large structured problems) or the classic one (the program's default without
// --search or --competition, and its counters and trace). Both give correct answers; their
// models may differ.
enum class Search { Classic, Modern };

// The formats of a proof (writeProof, the program's --proof-format): DRAT, binary or as text,
// checked against the CNF that kindsat-cnf writes; or a pseudo-Boolean proof that VeriPB checks
// against the OPB formula that kindsat-cnf --opb writes, in which sums of constraints state
// what DRAT cannot.
enum class ProofFormat { Binary, Text, VeriPB };

// The counters of the program's report and statistics, summed over every solve: one int64_t
// member per line of the counter table (kindsat/counters.h), such as starts and conflicts, and
// the modern search's own, such as restarts and eliminated (zero under the classic search).
struct Statistics {
#define KINDSAT_STATISTIC(member, ...) int64_t member = 0;
    KINDSAT_COUNTERS(KINDSAT_STATISTIC)
#undef KINDSAT_STATISTIC
};

class KINDSAT_API Engine {
  public:
    Engine();
    ~Engine();
    // The engine moved from is left empty, as if new.
    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;

    // addAtMost({2, 1, -3, 4}) is the line "xatmost 2 1 -3 4 0": at most 2 of 1, -3, 4 are
    // true. addXor holds when an even number of its literals are true (negate one literal for
    // odd parity). addMatrix takes the column count, the column literals, then the rows
    // (1 false, 2 any, 3 true per entry). Constraints stay for every later solve.
    Error addClause(const std::vector<int>& lits);
    Error addAtMost(const std::vector<int>& numbers);
    Error addXor(const std::vector<int>& lits);
    Error addMatrix(const std::vector<int>& numbers);

    // Adds every line of a problem file as the adds above take them, in the order of the file:
    // clauses and kind lines (a kind that is not known is dropped, as the program drops it),
    // from path or, for "-", standard input, plain or compressed (gzip, xz, bzip2, zstd where
    // built in). The file is read as the program reads it, up to the first line that leaves
    // the constraints without a model. A file that cannot be opened or read adds nothing; after
    // a syntax error the lines before it stay added. The problem line and cube lines are not
    // read.
    Error readProblem(const std::string& path);

    // Holds for the next solve only.
    Error assume(int lit);

    // The largest variable that a constraint or an assumption has named (0 before any), and
    // the constraints added (clauses and kind lines, one each): what a model's user counts.
    int maxVariable() const;
    int64_t constraintCount() const;

    // Learnt clauses and activities carry over from one solve to the next. Limits for the next
    // solve only, after which it answers Unknown: setOption("conflicts", n) stops it after its
    // n-th conflict, setOption("time", seconds) after that much wall-clock time (both may be
    // set, beside setTerminate and interrupt).
    Verdict solve();
    Verdict verdict() const;
    // The value of a literal in the model; Unknown unless the verdict is Satisfiable, and for
    // variables that no constraint or assumption has named.
    Value value(int lit) const;
    // After Unsatisfiable: whether the assumption lit is among those the proof used. Those
    // assumptions alone already have no model with the constraints; none means the
    // constraints have no model at all.
    bool failed(int lit) const;
    Statistics statistics() const;

    // For every later solve; the default is Search::Modern, set up as the program's modern
    // search (with the setting "eliminate" on: see setOption). setSearch(Search::Classic)
    // gives the classic program's search. setPhase, setImport and the settings of setOption
    // that name both searches steer either.
    void setSearch(Search search);

    // Asked after every conflict; true stops the solve with Unknown. An empty function unsets.
    void setTerminate(std::function<bool()> stop);
    // Told every learnt clause of at most max_length literals. An empty function unsets.
    void setLearn(int max_length, std::function<void(const std::vector<int>& clause)> learn);
    // The same with the clause's glue: the number of decision levels among its literals when
    // it was learnt (level 0 not counted; 1 for a unit). Its first literal is the one the
    // clause asserted. Both kinds of learn callback may be set; each is told.
    void setLearn(int max_length,
                  std::function<void(const std::vector<int>& clause, int glue)> learn);
    // Told each status line of the modern search, as the program's -v 1 prints it without the
    // newline: a header, then a line a few times a second at first and at growing intervals
    // later, and at every switch between its modes (wall seconds since the engine was made,
    // memory in MB, conflicts, propagations per second, restarts, learnt clauses kept,
    // constraints and variables left, the share eliminated, the mode). The header comes again
    // before the first line after each set. Called on the solving thread; progress may not throw
    // or call the engine. The classic search tells nothing. An empty function unsets.
    void setProgress(std::function<void(const std::string& line)> progress);
    // Clauses that other solvers learnt on the same constraints: at every restart and at the
    // start of a solve (the classic search: under assumptions only, and also every
    // import-interval conflicts at the root), next is asked until it answers false; each true
    // answer gives one clause in clause (passed empty). Each must follow from the constraints: it
    // is kept as a learnt clause, which reduction may delete. Clauses with a 0 or a number above
    // 2^30, or with a variable that no constraint names, are dropped; the empty clause makes the
    // constraints unsatisfiable. The solve goes on meanwhile. next may not throw or call the
    // engine; an empty function unsets.
    void setImport(std::function<bool(std::vector<int>& clause)> next);
    // The same with the clause's glue where the other solver told it (left 0: not known). The
    // modern search keeps a clause of glue 2 or less for good and lets reduction weigh the rest
    // by glue; without a glue it takes the clause's length. Setting one kind of import unsets
    // the other.
    void setImport(std::function<bool(std::vector<int>& clause, int& glue)> next);

    // Any thread may interrupt: the running solve, or the next one, stops at its next conflict
    // or decision with Unknown, and so does every solve until clearInterrupt.
    void interrupt();
    void clearInterrupt();

    // Diversification, for portfolios of engines on one problem. setPhase(lit): a decision on
    // the variable of lit makes lit true first (without one, see the setting "phase"); the
    // modern search starts every solve from these phases and then saves its own.
    Error setPhase(int lit);
    // The settings by name: `kindsat --help` lists them with their ranges and defaults (the
    // library's where they differ from the program's), "--var-decay=X" as "var-decay". Switches
    // take 0 and 1 for off and on, "search" 0 and 1 for classic and modern (as setSearch);
    // "time" (seconds) and "conflicts" limit the next solve only, which then answers Unknown.
    // A setting whose help line says "read at the first solve" is read at the modern search's
    // first solve; the others at every solve or when they are used. With "eliminate" on (the
    // default), a variable that a later clause, kind line or assumption names comes back first;
    // imported clauses that name an eliminated variable are dropped, and setPhase does not steer
    // it.
    Error setOption(std::string_view name, double value);

    // Writes a proof in format to the file at path (truncated): the program's --proof. Call it
    // before adding constraints; the proof is checked against what kindsat-cnf writes for the
    // constraints as problem lines (with --opb for ProofFormat::VeriPB). It holds the learnt
    // clauses, and the empty clause once a solve answers Unsatisfiable with no failed
    // assumption. Clauses taken from setImport are not justified in a DRAT proof, and refused
    // while a pseudo-Boolean proof is written. The file is complete after closeProof or when
    // the engine goes.
    Error writeProof(const std::string& path, ProofFormat format = ProofFormat::Binary);
    Error closeProof();

  private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace kindsat
