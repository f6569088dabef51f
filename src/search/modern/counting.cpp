// A counting refutation for the modern search, tried once at the first solve, without a proof.
// Clauses that share no literal each make one of their literals true, so m such clauses make at
// least m literals true; atmost lines that together hold every one of those literals let at most
// the sum of their bounds be true. Besides the atmost lines of the problem, binary clauses state
// lines of bound one: (x | y) forbids -x and -y together, and literals pairwise so forbidden
// (a clique, grown greedily from each literal) are a line, so that the pigeon holes of plain CNF
// count too. When that sum is below m, no
// assignment satisfies the problem. This is one step of cutting planes (the constraints added up,
// each once), which resolution lacks: pigeon holes, and schedules with one job more than the slots
// hold, need exponentially long resolution proofs and fall to the sum at once. The clauses are
// taken in their order, the lines as a greedy cover (least bound per literal still to cover
// first), all within a count of steps. DRAT cannot state the sum, so a run with a proof skips it.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <queue>
#include <vector>

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "search/modern/search.h"

namespace kindsat {

namespace {

// A line of the sum: at most bound of its literals are true.
struct Line {
    int64_t bound;
    const Lit* lits;
    int size;
};

// A line offered to the cover: bound per newly covered literal, as the fraction bound / gain.
struct Offer {
    int64_t bound, gain;
    int line;
    // The priority queue takes the largest first: the smallest fraction, then the first line.
    bool operator<(const Offer& o) const {
        if (bound * o.gain != o.bound * gain) return bound * o.gain > o.bound * gain;
        return line > o.line;
    }
};

// The cliques of three or more literals among those that the binary clauses forbid pairwise,
// one grown from each literal over its neighbours in code order, into pool (each clique's
// literals, then lit_Undef).
void binaryCliques(const Solver& S, std::vector<Lit>& pool, int64_t& steps, int64_t max_steps) {
    std::vector<const Clause*> binaries;
    for (int i = 0; i < S.constraints.size(); i++) {
        if (S.constraints[i]->kind() != Kind::Clause) continue;
        const Clause* c = static_cast<const Clause*>(S.constraints[i]);
        if (c->size() == 2 && !c->learnt()) binaries.push_back(c);
    }
    if (binaries.empty()) return;
    // The literals each literal forbids, by literal code: (x | y) forbids -x with -y.
    int codes = 2 * S.varCount();
    std::vector<int> start(codes + 1, 0);
    for (const Clause* c : binaries)
        for (int k = 0; k < 2; k++) start[index(~c->data[k]) + 1]++;
    for (int l = 0; l < codes; l++) start[l + 1] += start[l];
    std::vector<Lit> next(start[codes]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const Clause* c : binaries)
        for (int k = 0; k < 2; k++) next[fill[index(~c->data[k])]++] = ~c->data[1 - k];
    for (int l = 0; l < codes; l++) std::sort(next.begin() + start[l], next.begin() + start[l + 1]);
    auto adjacent = [&](Lit a, Lit b) {
        steps += 8;
        return std::binary_search(next.begin() + start[index(a)],
                                  next.begin() + start[index(a) + 1], b);
    };
    std::vector<Lit> clique;
    for (int l = 0; l < codes && steps <= max_steps; l++) {
        if (start[l + 1] - start[l] < 2) continue;
        clique.assign(1, Lit::fromCode(l));
        for (int k = start[l]; k < start[l + 1] && steps <= max_steps; k++) {
            Lit b = next[k];
            bool all = true;
            for (size_t m = 1; m < clique.size() && all; m++) all = adjacent(clique[m], b);
            if (all) clique.push_back(b);
        }
        if (clique.size() < 3) continue;
        pool.insert(pool.end(), clique.begin(), clique.end());
        pool.push_back(lit_Undef);
    }
}

} // namespace

bool ModernSearch::refutedByCounting() {
    std::vector<Line> lines;
    int64_t literals = 0;
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        if (c->kind() == Kind::Clause) {
            literals += as<Clause>(*c).size();
        } else if (c->kind() == Kind::AtMost) {
            const AtMost& a = as<AtMost>(*c);
            if (a.bound < 0) return false;
            lines.push_back({a.bound, a.lits, a.size});
            literals += a.size;
        }
    }
    int64_t steps = 0, max_steps = 20 * literals + 1000000;
    std::vector<Lit> pool;
    binaryCliques(S, pool, steps, max_steps);
    for (size_t i = 0; i < pool.size(); i++) {
        size_t end = i;
        while (pool[end] != lit_Undef) end++;
        lines.push_back({1, &pool[i], int(end - i)});
        i = end;
    }
    if (lines.empty() || steps > max_steps) return false;

    // The clauses whose literals all lie in lines, sharing none with the clauses taken before.
    int codes = 2 * S.varCount();
    constexpr char free_lit = 0, taken = 1, in_clause = 2, covered = 3;
    std::vector<char> mark(codes, free_lit), in_line(codes, 0);
    for (const Line& a : lines)
        for (int k = 0; k < a.size; k++) in_line[index(a.lits[k])] = 1;
    int64_t clauses = 0;
    for (int i = 0; i < S.constraints.size() && steps <= max_steps; i++) {
        if (S.constraints[i]->kind() != Kind::Clause) continue;
        const Clause* c = static_cast<const Clause*>(S.constraints[i]);
        if (c->learnt()) continue;
        int k = 0;
        for (; k < c->size(); k++) {
            int l = index(c->data[k]);
            if (mark[l] != free_lit || !in_line[l]) break;
            mark[l] = in_clause;
        }
        steps += c->size();
        bool fits = k == c->size();
        for (int j = 0; j < k; j++) mark[index(c->data[j])] = fits ? taken : free_lit;
        clauses += fits;
    }

    // The cheapest cover of the taken literals, stopped once the bounds reach the clauses.
    std::priority_queue<Offer> offers;
    for (int i = 0; i < int(lines.size()); i++) {
        int64_t gain = 0;
        for (int k = 0; k < lines[i].size; k++) gain += mark[index(lines[i].lits[k])] == taken;
        steps += lines[i].size;
        if (gain > 0) offers.push({lines[i].bound, gain, i});
    }
    int64_t bounds = 0, left = 0;
    for (int l = 0; l < codes; l++) left += mark[l] == taken;
    while (left > 0 && bounds < clauses && !offers.empty() && steps <= max_steps) {
        Offer o = offers.top();
        offers.pop();
        const Line& a = lines[o.line];
        steps += a.size;
        int64_t now = 0;
        for (int k = 0; k < a.size; k++) now += mark[index(a.lits[k])] == taken;
        if (now == 0) continue;
        if (now != o.gain) {
            offers.push({a.bound, now, o.line});
            continue;
        }
        bounds += a.bound;
        for (int k = 0; k < a.size; k++) {
            char& m = mark[index(a.lits[k])];
            if (m == taken) {
                m = covered;
                left--;
            }
        }
    }
    bool refuted = left == 0 && bounds < clauses && steps <= max_steps;
    S.stats.counting_refutations += refuted;
    if (S.verbosity >= 1)
        std::printf("%sModern -- counting: %" PRId64 " disjoint clauses, atmost bounds %" PRId64
                    "%s (steps %" PRId64 ")\n",
                    S.line_prefix, clauses, bounds, refuted ? ": unsatisfiable" : "", steps);
    return refuted;
}

} // namespace kindsat
