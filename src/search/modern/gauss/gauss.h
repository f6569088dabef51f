// Gauss-Jordan elimination over the xor lines, for the modern search. The xor lines become
// rows of GF(2) systems, one per independent group of rows (rows that share no variable,
// directly or through other rows, are kept apart), bit-packed over the group's variables and
// brought into reduced row form at the root before the search starts. Linear combinations of
// the lines are what resolution on their CNF cannot find cheaply: a parity system without
// solution shows up as an empty row with odd right-hand side, and every row names its own
// variable that the others do not contain. The lines stay rows of their own beside the reduced
// ones, which may be longer than the lines they sum and so force later.
//
// During the search each row watches two of its unassigned variables, as a clause watches two
// literals: a row is looked at only when a watched variable is assigned, and then moves the
// watch, forces its last unassigned variable, or reports a conflict. The reason of a forced
// literal is the row as it stood, kept per variable, so analysis and minimisation read it
// like any other reason. A row's watches move to its latest assigned variables once it has no
// unassigned one left, so that backtracking always frees a watched variable first.
#pragma once

#include <cstdint>

#include "constraints/constraint.h"
#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class Xor;

class Gauss : public Reason {
  public:
    // The bit storage (rows times 64-bit words) above which a group is not eliminated: its
    // lines then stay rows of their own, each watched the same way.
    static constexpr int64_t max_words = int64_t(1) << 22;

    // At level 0: takes the xor lines into the systems (the Solver's watch lists must no
    // longer hold them) and, with eliminate, brings each group into reduced form. The xors
    // recovered from clauses join the groups only when eliminating: alone, each would
    // propagate what its clauses do. False: the rows have no common solution, or a level-0
    // bind failed.
    bool build(Solver& S, const Vec<Xor*>& lines, const Vec<Vec<Lit>>& recovered, bool eliminate);
    // Whether the reduced rows earn their keep, decided once per build after a trial of
    // trial_conflicts conflicts by a rule on counts, never on time, so that runs stay
    // repeatable. The rows force mostly what the clauses and lines force too (run after those
    // reach a fixpoint, they force next to nothing new, and the search takes many times the
    // conflicts); what they add is that they force first, with reasons that sum lines, which
    // resolution does not find cheaply. So they pay where conflict analysis reads at least one
    // reduced row's reason per conflict, at no more than max_columns_per_find columns passed
    // over per literal they force or conflict they find (mixed xor and clause problems take
    // 35 to 40; recovered xors in circuits 60 to 200, at up to 2.4 times the time per
    // conflict). Elsewhere the search rebuilds the rows without elimination.
    static constexpr int64_t trial_conflicts = 2000;
    static constexpr int64_t max_columns_per_find = 50;
    bool trialOver(const Solver& S) const;
    bool pays(const Solver& S);
    void printTrial(const Solver& S, bool kept) const; // the decision and its counts
    bool eliminated = false;                           // some group was reduced in the last build
    // The variable of p has just been assigned: visits the rows that watch it. Returns this
    // on a conflict, null otherwise.
    Reason* propagate(Solver& S, Lit p);

    // The rows as they stood when they forced p serve both analyses.
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override { explainBefore(S, p, reasonOut); }
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return "gauss"; }

    struct Line {
        const Lit* lits;
        int size;
    };
    struct RowWatch {
        int system;
        int row;
    };

  private:
    // What the reduced rows did since the build.
    struct Trial {
        int64_t conflicts = 0;    // the search's count at the build, then during the trial
        int64_t reasons_read = 0; // by analysis and minimisation
        int64_t found = 0;        // literals forced and conflicts found
        int64_t columns = 0;      // passed over
        bool decided = false;
    };
    Trial trial;

    // The rows of one group, bit-packed over its variables (the columns).
    struct XorSystem {
        bool reduced = false;
        Vec<Var> vars; // by column
        int words = 0;
        Vec<uint64_t> bits; // row r's words at r * words
        Vec<char> rhs;      // row r: the sum of its variables' values (true is 1), mod 2
        Vec<int> watch;     // row r's two watched columns at 2r and 2r + 1
        uint64_t* row(int r) { return bits.data + int64_t(r) * words; }
    };
    Vec<XorSystem> systems;
    Vec<Vec<RowWatch>> watches; // per variable: the rows watching it
    Vec<int> column_of;         // per variable, in build: its column in the system at hand, or -1
    Vec<Vec<Lit>> reasons;      // per variable forced here: the true literals that forced it
    Vec<Lit> conflict;
    Vec<char> reason_reduced; // per variable forced here: whether by a reduced row
    bool conflict_reduced = false;

    void clear();
    void addSystem(Solver& S, const Vec<Line>& lines, const Vec<int>& members, bool eliminate);
    bool startRows(Solver& S);
    bool visit(Solver& S, int si, int r, int k, bool& keep);
    void setWatches(int si, int r, int k, int a, int b, bool& keep);
    void rowLits(Solver& S, XorSystem& sys, int r, Var skip, Vec<Lit>& out);
};

} // namespace kindsat
