// A counting refutation for the modern search, tried once at the first solve of a problem with
// atmost lines, without a proof. Clauses that share no literal each make one of their literals
// true, so m such clauses make at least m literals true; atmost lines that together hold every
// one of those literals let at most the sum of their bounds be true. When that sum is below m, no
// assignment satisfies the problem. This is one step of cutting planes (the constraints added up,
// each once), which resolution lacks: pigeon holes, and schedules with one job more than the slots
// hold, need exponentially long resolution proofs and fall to the sum at once. The clauses are
// taken in their order, the lines as a greedy cover (least bound per literal still to cover
// first), all within a count of steps. DRAT cannot state the sum, so a run with a proof skips it.
#include <cinttypes>
#include <cstdio>
#include <queue>
#include <vector>

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "solver/modern_search.h"

namespace kindsat {

namespace {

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

} // namespace

bool ModernSearch::refutedByCounting() {
    std::vector<const AtMost*> lines;
    int64_t literals = 0;
    for (int i = 0; i < S.constraints.size(); i++)
        if (const AtMost* a = dynamic_cast<const AtMost*>(S.constraints[i])) {
            if (a->bound < 0) return false;
            lines.push_back(a);
            literals += a->size;
        }
    if (lines.empty()) return false;
    int64_t steps = 0, max_steps = 20 * literals + 1000000;

    // Which lines hold each literal, by literal code.
    int codes = 2 * S.varCount();
    std::vector<int> start(codes + 1, 0), holder;
    for (const AtMost* a : lines)
        for (int k = 0; k < a->size; k++) start[index(a->lits[k]) + 1]++;
    for (int l = 0; l < codes; l++) start[l + 1] += start[l];
    holder.resize(start[codes]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < int(lines.size()); i++)
        for (int k = 0; k < lines[i]->size; k++) holder[fill[index(lines[i]->lits[k])]++] = i;

    // The clauses whose literals all lie in lines, sharing none with the clauses taken before.
    constexpr char free_lit = 0, taken = 1, in_clause = 2, covered = 3;
    std::vector<char> mark(codes, free_lit);
    int64_t clauses = 0;
    for (int i = 0; i < S.constraints.size() && steps <= max_steps; i++) {
        if (!S.constraints[i]->is_clause) continue;
        const Clause* c = static_cast<const Clause*>(S.constraints[i]);
        if (c->learnt()) continue;
        int k = 0;
        for (; k < c->size(); k++) {
            int l = index(c->data[k]);
            if (mark[l] != free_lit || start[l] == start[l + 1]) break;
            mark[l] = in_clause;
        }
        steps += c->size();
        bool fits = k == c->size();
        for (int j = 0; j < k; j++) mark[index(c->data[j])] = fits ? taken : free_lit;
        clauses += fits;
    }

    // The cheapest cover of the taken literals, stopped once the bounds reach the clauses.
    std::vector<int64_t> gain(lines.size(), 0);
    std::priority_queue<Offer> offers;
    for (int i = 0; i < int(lines.size()); i++) {
        for (int k = 0; k < lines[i]->size; k++) gain[i] += mark[index(lines[i]->lits[k])] == taken;
        if (gain[i] > 0) offers.push({lines[i]->bound, gain[i], i});
    }
    int64_t bounds = 0, left = 0;
    for (int l = 0; l < codes; l++) left += mark[l] == taken;
    while (left > 0 && bounds < clauses && !offers.empty() && steps <= max_steps) {
        Offer o = offers.top();
        offers.pop();
        const AtMost* a = lines[o.line];
        steps += a->size;
        int64_t now = 0;
        for (int k = 0; k < a->size; k++) now += mark[index(a->lits[k])] == taken;
        if (now == 0) continue;
        if (now != o.gain) {
            offers.push({a->bound, now, o.line});
            continue;
        }
        bounds += a->bound;
        for (int k = 0; k < a->size; k++) {
            char& m = mark[index(a->lits[k])];
            if (m == taken) {
                m = covered;
                left--;
            }
        }
    }
    bool refuted = left == 0 && bounds < clauses && steps <= max_steps;
    if (S.verbosity >= 1)
        std::printf("%sModern -- counting: %" PRId64 " disjoint clauses, atmost bounds %" PRId64
                    "%s (steps %" PRId64 ")\n",
                    S.line_prefix, clauses, bounds, refuted ? ": unsatisfiable" : "", steps);
    return refuted;
}

} // namespace kindsat
