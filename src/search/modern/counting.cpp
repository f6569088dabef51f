// A counting refutation for the modern search, tried once at the first solve.
// Clauses that share no literal each make one of their literals true, so m such clauses make at
// least m literals true (a line of at most b of n literals, read the other way, makes n - b of
// their negations true, and counts as n - b clauses); atmost lines that together hold every one of
// those literals let at most the sum of their bounds be true. Besides the atmost lines of the
// problem it sums the lines that clauses encode (atmost_recovery.h), so that the pigeon holes of
// plain CNF count too. When that sum is below m, no assignment satisfies the problem. This is one
// step of cutting planes (the constraints added up, each once), which resolution lacks: pigeon
// holes, and schedules with one job more than the slots hold, need exponentially long resolution
// proofs and fall to the sum at once. The clauses are taken in their order, the lines as a greedy
// cover (least bound per literal still to cover first), all within a count of steps. DRAT cannot
// state the sum, so a run with a DRAT proof skips it; a pseudo-Boolean proof states it as one sum
// of the clauses and the lines' linear forms (atmost_forms.h), whose slack is below 0.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <queue>
#include <vector>

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "proof/atmost_forms.h"
#include "proof/proof.h"
#include "search/modern/atmost_recovery.h"
#include "search/modern/search.h"

namespace kindsat {

namespace {

// A line of the sum: at most bound of its literals are true; an atmost line of the problem, or
// (atmost null) a recovered one.
struct Line {
    int64_t bound;
    const Lit* lits;
    int size;
    const AtMost* atmost = nullptr;
};

// What a refuting pass took: the clauses and the lines read the other way, whose literals need
// the true ones, and the lines that cover them.
struct Counted {
    std::vector<const Clause*> clauses;
    std::vector<int> taken_lines, cover;
};

// The refutation in a pseudo-Boolean proof: each taken clause by reverse unit propagation (it
// may be shorter than its problem line by literals false at the root), each line's form once,
// then the sum of all, taken lines once more when they cover too.
void proveByCounting(Solver& S, const std::vector<Line>& lines, const Counted& counted) {
    ProofWriter& proof = *S.proof;
    S.proofUnits();
    std::vector<int64_t> parts, forms(lines.size(), -1);
    for (const Clause* c : counted.clauses) {
        proof.add(lit_Undef, c->data, c->size());
        parts.push_back(proof.derived());
    }
    for (const std::vector<int>* list : {&counted.taken_lines, &counted.cover})
        for (int i : *list) {
            const Line& a = lines[size_t(i)];
            int64_t& form = forms[size_t(i)];
            if (form < 0)
                form = a.atmost != nullptr ? atMostLineForm(S, *a.atmost)
                                           : recoveredLineForm(S, a.lits, a.size, int(a.bound));
            parts.push_back(form);
        }
    PolishSum sum;
    for (size_t i = 0; i < parts.size(); i++) {
        sum.derived(proof, parts[i]);
        if (i > 0) sum.add();
    }
    proof.derive(sum);
    S.proofEmpty(nullptr);
}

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
    recoverAtMostLinesOnce();
    std::vector<Line> lines;
    int64_t literals = 0;
    for (int i = 0; i < S.constraints.size(); i++) {
        Constraint* c = S.constraints[i];
        if (c->kind() == Kind::Clause) {
            literals += as<Clause>(*c).size();
        } else if (c->kind() == Kind::AtMost) {
            const AtMost& a = as<AtMost>(*c);
            if (a.bound < 0) return false;
            lines.push_back({a.bound, a.lits, a.size, &a});
            literals += a.size;
        }
    }
    int64_t steps = 0, max_steps = 20 * literals + 1000000;
    for (int i = 0; i < found_lines.size(); i++)
        lines.push_back({found_lines.bounds[i], found_lines.line(i), found_lines.length(i)});
    if (lines.empty()) return false;

    int codes = 2 * S.varCount();
    constexpr char free_lit = 0, taken = 1, in_clause = 2, covered = 3;
    std::vector<char> mark, in_line(codes, 0);
    for (const Line& a : lines)
        for (int k = 0; k < a.size; k++) in_line[index(a.lits[k])] = 1;
    // First with every clause; where binary clauses were taken, once more without them (the
    // binary clauses of an encoding's auxiliary variables may ask as much as the lines that hold
    // them give, and hide the sum of the longer ones); then with the clauses from the last (the
    // holes' clauses of an onto pigeon hole, written first, hide the pigeons').
    bool refuted = false;
    int64_t clauses = 0, bounds = 0; // the true literals needed, and the most the lines allow
    Counted counted;
    bool binary_taken = false;
    for (int pass = 0; pass < 3 && !refuted; pass++) {
        if (pass == 1 && !binary_taken) continue;
        int shortest = pass == 1 ? 3 : 2;
        mark.assign(codes, free_lit);
        clauses = bounds = 0;
        counted = Counted{};
        // What is taken: literals that lie in lines, sharing none with those taken before.
        auto take = [&](const Lit* lits, int size, bool negated, int64_t need) {
            int k = 0;
            for (; k < size; k++) {
                int l = index(negated ? ~lits[k] : lits[k]);
                if (mark[l] != free_lit || !in_line[l]) break;
                mark[l] = in_clause;
            }
            steps += size;
            bool fits = k == size;
            for (int j = 0; j < k; j++)
                mark[index(negated ? ~lits[j] : lits[j])] = fits ? taken : free_lit;
            if (fits) clauses += need;
            return fits;
        };
        // First the lines read as at least size - bound of the negations true (rows of at least
        // half, against columns of at most half, in subset cardinality), then the clauses.
        for (int i = 0; i < int(lines.size()); i++) {
            const Line& a = lines[size_t(i)];
            if (a.size - a.bound >= 2 && steps <= max_steps &&
                take(a.lits, a.size, true, a.size - a.bound))
                counted.taken_lines.push_back(i);
        }
        int n = S.constraints.size();
        for (int j = 0; j < n && steps <= max_steps; j++) {
            Constraint* constraint = S.constraints[pass == 2 ? n - 1 - j : j];
            if (constraint->kind() != Kind::Clause) continue;
            const Clause* c = static_cast<const Clause*>(constraint);
            if (c->learnt() || c->size() < shortest) continue;
            bool fits = take(c->data, c->size(), false, 1);
            if (fits) counted.clauses.push_back(c);
            binary_taken = binary_taken || (pass == 0 && fits && c->size() == 2);
        }

        // The cheapest cover of the taken literals, stopped once the bounds reach the clauses.
        std::priority_queue<Offer> offers;
        for (int i = 0; i < int(lines.size()); i++) {
            int64_t gain = 0;
            for (int k = 0; k < lines[i].size; k++) gain += mark[index(lines[i].lits[k])] == taken;
            steps += lines[i].size;
            if (gain > 0) offers.push({lines[i].bound, gain, i});
        }
        int64_t left = 0;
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
            counted.cover.push_back(o.line);
            for (int k = 0; k < a.size; k++) {
                char& m = mark[index(a.lits[k])];
                if (m == taken) {
                    m = covered;
                    left--;
                }
            }
        }
        refuted = left == 0 && bounds < clauses && steps <= max_steps;
    }
    S.stats.counting_refutations += refuted;
    if (S.verbosity >= 1)
        std::printf("%sModern -- counting: %" PRId64 " disjoint clauses, atmost bounds %" PRId64
                    "%s (steps %" PRId64 ")\n",
                    S.line_prefix, clauses, bounds, refuted ? ": unsatisfiable" : "", steps);
    if (refuted && S.proof != nullptr) proveByCounting(S, lines, counted);
    return refuted;
}

} // namespace kindsat
