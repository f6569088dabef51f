#include "search/modern/gauss/gauss.h"

#include <cinttypes>
#include <cstdio>

#include "constraints/xor.h"
#include "solver/solver.h"

namespace kindsat {

static bool bit(const uint64_t* row, int c) { return (row[c >> 6] >> (c & 63)) & 1; }

static Var findRoot(Vec<Var>& parent, Var x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
}

// The true literal of an assigned variable.
static Lit trueLit(Solver& S, Var x) { return Lit(x, S.value(x) == l_False); }

void Gauss::clear() {
    systems.clear();
    for (int i = 0; i < watches.size(); i++) watches[i].clear();
    conflict.clear();
}

bool Gauss::build(Solver& S, const Vec<Xor*>& xor_lines, const Vec<Vec<Lit>>& recovered,
                  bool eliminate) {
    clear();
    eliminated = false;
    trial = Trial{};
    trial.conflicts = S.stats.conflicts;
    int n = S.varCount();
    watches.growTo(n);
    reasons.growTo(n);
    reason_reduced.growTo(n, 0);
    while (column_of.size() < n) column_of.push(-1);
    Vec<Line> lines; // the xor lines, then (eliminating) the recovered xors
    for (int i = 0; i < xor_lines.size(); i++)
        lines.push(Line{xor_lines[i]->lits, xor_lines[i]->size});
    for (int i = 0; eliminate && i < recovered.size(); i++)
        lines.push(Line{recovered[i].data, recovered[i].size()});
    // Groups: the variables that lines connect, by union-find.
    Vec<Var> parent;
    for (Var x = 0; x < n; x++) parent.push(x);
    for (int i = 0; i < lines.size(); i++)
        for (int k = 1; k < lines[i].size; k++) {
            Var a = findRoot(parent, var(lines[i].lits[0]));
            Var b = findRoot(parent, var(lines[i].lits[k]));
            if (a != b) parent[a] = b;
        }
    Vec<Vec<int>> groups; // by root variable: its lines
    groups.growTo(n);
    for (int i = 0; i < lines.size(); i++) groups[findRoot(parent, var(lines[i].lits[0]))].push(i);
    Vec<int> one;
    for (Var x = 0; x < n; x++) {
        Vec<int>& g = groups[x];
        if (g.size() == 0) continue;
        int64_t width = 0;
        for (int i = 0; i < g.size(); i++) width += lines[g[i]].size;
        int64_t words = (width + 63) / 64;
        if (eliminate && g.size() > 1 && words * g.size() <= max_words) {
            eliminated = true;
            addSystem(S, lines, g, true);
            if (!S.ok) return false;
            S.stats.reduced_rows += systems.last().rhs.size();
        }
        // The lines stay rows of their own beside the reduced ones: a reduced row may be
        // longer than the lines it sums, and would then force later than they do.
        for (int i = 0; i < g.size() && g[i] < xor_lines.size(); i++) {
            one.clear();
            one.push(g[i]);
            addSystem(S, lines, one, false);
        }
    }
    return startRows(S);
}

void Gauss::addSystem(Solver& S, const Vec<Line>& lines, const Vec<int>& members, bool eliminate) {
    systems.push();
    XorSystem& sys = systems.last();
    sys.reduced = eliminate;
    // Columns: the unassigned variables; assigned ones (level 0) move into the right-hand side.
    for (int i = 0; i < members.size(); i++) {
        const Line& line = lines[members[i]];
        for (int k = 0; k < line.size; k++) {
            Var x = var(line.lits[k]);
            if (S.value(x) != l_Undef || column_of[x] >= 0) continue;
            column_of[x] = sys.vars.size();
            sys.vars.push(x);
        }
    }
    int cols = sys.vars.size();
    sys.words = (cols + 63) / 64;
    int rows = members.size();
    sys.bits.growTo(rows * sys.words);
    for (int c = 0; c < sys.words * rows; c++) sys.bits[c] = 0;
    for (int r = 0; r < rows; r++) {
        const Line& line = lines[members[r]];
        uint64_t* row = sys.row(r);
        bool odd = false;
        for (int k = 0; k < line.size; k++) {
            Lit q = line.lits[k];
            odd ^= sign(q);
            TruthValue v = S.value(var(q));
            if (v != l_Undef) {
                odd ^= v == l_True;
                continue;
            }
            int c = column_of[var(q)];
            row[c >> 6] ^= uint64_t(1) << (c & 63);
        }
        sys.rhs.push(odd);
    }
    for (int c = 0; c < cols; c++) column_of[sys.vars[c]] = -1;
    if (!eliminate) return;
    int rank = 0;
    for (int c = 0; c < cols && rank < rows; c++) {
        int p = rank;
        while (p < rows && !bit(sys.row(p), c)) p++;
        if (p == rows) continue;
        if (p != rank) {
            for (int w = 0; w < sys.words; w++) std::swap(sys.row(p)[w], sys.row(rank)[w]);
            std::swap(sys.rhs[p], sys.rhs[rank]);
        }
        const uint64_t* pivot = sys.row(rank);
        for (int r = 0; r < rows; r++) {
            if (r == rank || !bit(sys.row(r), c)) continue;
            uint64_t* row = sys.row(r);
            for (int w = c >> 6; w < sys.words; w++) row[w] ^= pivot[w];
            sys.rhs[r] ^= sys.rhs[rank];
        }
        rank++;
    }
    // The rows past the rank are empty: an odd one is the contradiction 0 = 1.
    for (int r = rank; r < rows; r++)
        if (sys.rhs[r]) S.ok = false;
    sys.rhs.shrink(rows - rank);
    sys.bits.shrink((rows - rank) * sys.words);
}

// Calls f(c) for each column c of the row in [from, to) until f returns true; returns that
// column or -1.
template <class F> static int scan(const uint64_t* row, int from, int to, F f) {
    if (from >= to) return -1;
    int last = (to - 1) >> 6;
    for (int w = from >> 6; w <= last; w++) {
        uint64_t bits = row[w];
        if (w == from >> 6) bits &= ~uint64_t(0) << (from & 63);
        if (w == last && (to & 63) != 0) bits &= ~(~uint64_t(0) << (to & 63));
        while (bits != 0) {
            int c = (w << 6) + __builtin_ctzll(bits);
            if (f(c)) return c;
            bits &= bits - 1;
        }
    }
    return -1;
}

bool Gauss::startRows(Solver& S) {
    for (int si = 0; si < systems.size(); si++) {
        XorSystem& sys = systems[si];
        int cols = sys.vars.size();
        sys.watch.growTo(2 * sys.rhs.size());
        for (int r = 0; r < sys.rhs.size(); r++) {
            int first = scan(sys.row(r), 0, cols, [](int) { return true; });
            int second = scan(sys.row(r), first + 1, cols, [](int) { return true; });
            if (second < 0) {
                // A row of one variable fixes it at the root; an empty one (its line is
                // assigned at level 0) holds or contradicts.
                sys.watch[2 * r] = sys.watch[2 * r + 1] = -1;
                if (first < 0 && sys.rhs[r]) S.ok = false;
                if (first < 0 ? sys.rhs[r] : !S.bind(Lit(sys.vars[first], !sys.rhs[r])))
                    return false;
                continue;
            }
            sys.watch[2 * r] = first;
            sys.watch[2 * r + 1] = second;
            watches[sys.vars[first]].push(RowWatch{si, r});
            watches[sys.vars[second]].push(RowWatch{si, r});
        }
    }
    return true;
}

void Gauss::rowLits(Solver& S, XorSystem& sys, int r, Var skip, Vec<Lit>& out) {
    scan(sys.row(r), 0, sys.vars.size(), [&](int c) {
        if (sys.vars[c] != skip) out.push(trueLit(S, sys.vars[c]));
        return false;
    });
}

static void dropWatch(Vec<Vec<Gauss::RowWatch>>& watches, Var x, int si, int r) {
    Vec<Gauss::RowWatch>& ws = watches[x];
    for (int i = 0; i < ws.size(); i++)
        if (ws[i].system == si && ws[i].row == r) {
            ws[i] = ws.last();
            ws.pop();
            return;
        }
}

// Moves row r's watches to columns a and b; slot k's column is the one being propagated,
// whose list the caller walks (keep: the entry stays there).
void Gauss::setWatches(int si, int r, int k, int a, int b, bool& keep) {
    XorSystem& sys = systems[si];
    int& mine = sys.watch[2 * r + k];
    int& theirs = sys.watch[2 * r + 1 - k];
    if (theirs != a && theirs != b) {
        int to = mine == a ? b : a;
        dropWatch(watches, sys.vars[theirs], si, r);
        theirs = to;
        watches[sys.vars[to]].push(RowWatch{si, r});
    }
    int to = theirs == a ? b : a;
    if (to == mine)
        keep = true;
    else {
        mine = to;
        watches[sys.vars[to]].push(RowWatch{si, r});
    }
}

// Row r of system si after the column in its watch slot k was assigned. False on a conflict.
bool Gauss::visit(Solver& S, int si, int r, int k, bool& keep) {
    XorSystem& sys = systems[si];
    int cols = sys.vars.size();
    const uint64_t* row = sys.row(r);
    int c = sys.watch[2 * r + k];
    int other = sys.watch[2 * r + 1 - k];
    int64_t passed = 0;
    auto account = [&](bool found) {
        S.row_scan_work += passed;
        if (!sys.reduced) return;
        trial.columns += passed;
        trial.found += found;
    };
    if (S.value(sys.vars[other]) == l_Undef) {
        auto open = [&](int d) {
            passed++;
            return d != other && S.value(sys.vars[d]) == l_Undef;
        };
        // From the replaced watch on, so that assignments in column order cost one pass.
        int d = scan(row, c + 1, cols, open);
        if (d < 0) d = scan(row, 0, c, open);
        if (d >= 0) {
            account(false);
            setWatches(si, r, k, d, other, keep);
            return true;
        }
    }
    // At most one unassigned column (or other was left assigned by a conflict): the parity of
    // the assigned ones, up to two unassigned and the two latest assigned columns.
    bool odd = sys.rhs[r];
    int open[2] = {-1, -1};
    int latest = -1, second = -1;
    scan(row, 0, cols, [&](int e) {
        passed++;
        Var x = sys.vars[e];
        if (S.value(x) == l_Undef) {
            if (open[0] < 0)
                open[0] = e;
            else if (open[1] < 0)
                open[1] = e;
            return false;
        }
        odd ^= S.value(x) == l_True;
        if (latest < 0 || S.trailPosition(x) > S.trailPosition(sys.vars[latest])) {
            second = latest;
            latest = e;
        } else if (second < 0 || S.trailPosition(x) > S.trailPosition(sys.vars[second]))
            second = e;
        return false;
    });
    account(open[1] < 0 && (open[0] >= 0 || odd));
    if (open[1] >= 0) {
        setWatches(si, r, k, open[0], open[1], keep);
        return true;
    }
    if (open[0] >= 0) {
        // Forces its last unassigned variable; the watches go to it and the latest assigned
        // column, so that backtracking frees a watched column first.
        setWatches(si, r, k, open[0], latest, keep);
        Var u = sys.vars[open[0]];
        Vec<Lit>& why = reasons[u];
        why.clear();
        rowLits(S, sys, r, u, why);
        reason_reduced[u] = sys.reduced;
        return S.bind(Lit(u, !odd), this);
    }
    if (odd) {
        keep = true;
        conflict_reduced = sys.reduced;
        conflict.clear();
        rowLits(S, sys, r, var_Undef, conflict);
        return false;
    }
    setWatches(si, r, k, latest, second, keep);
    return true;
}

Reason* Gauss::propagate(Solver& S, Lit p) {
    Var x = var(p);
    Vec<RowWatch>& ws = watches[x];
    int i = 0, j = 0;
    Reason* confl = nullptr;
    while (i < ws.size()) {
        RowWatch w = ws[i++];
        XorSystem& sys = systems[w.system];
        int k = sys.vars[sys.watch[2 * w.row]] == x ? 0 : 1;
        bool keep = false;
        S.stats.inspects++;
        if (!visit(S, w.system, w.row, k, keep)) confl = this;
        if (keep) ws[j++] = w;
        if (confl != nullptr) break;
    }
    while (i < ws.size()) ws[j++] = ws[i++];
    ws.shrink(i - j);
    return confl;
}

bool Gauss::trialOver(const Solver& S) const {
    return eliminated && !trial.decided && S.stats.conflicts - trial.conflicts >= trial_conflicts;
}

bool Gauss::pays(const Solver& S) {
    trial.decided = true;
    trial.conflicts = S.stats.conflicts - trial.conflicts;
    return trial.reasons_read >= trial.conflicts &&
           trial.columns <= max_columns_per_find * trial.found;
}

void Gauss::printTrial(const Solver& S, bool kept) const {
    std::printf(
        "%sModern -- xor elimination %s: %" PRId64 " reasons of reduced rows read in %" PRId64
        " conflicts (the rows forced or refuted %" PRId64 ", passing over %" PRId64 " columns)\n",
        S.line_prefix, kept ? "kept" : "off", trial.reasons_read, trial.conflicts, trial.found,
        trial.columns);
}

void Gauss::explainBefore(Solver&, Lit p, Vec<Lit>& reasonOut) {
    if (p == lit_Undef ? conflict_reduced : reason_reduced[var(p)]) trial.reasons_read++;
    const Vec<Lit>& from = p == lit_Undef ? conflict : reasons[var(p)];
    for (int i = 0; i < from.size(); i++) reasonOut.push(from[i]);
}

} // namespace kindsat
