/*
 * Reads at-most constraints back out of the problem's clauses, without changing the solver. One
 * pass closes the binary clauses into lists of what each literal excludes and grows cliques over
 * them; the other, run for each longer clause size, grows sets whose every subset of that size is
 * a clause. Both append to one list of finds, which is then sorted, stripped of repeats and
 * flattened into the caller's arrays. A single work counter runs through all of it, so a costly
 * early pass leaves less for later ones. Running out loses lines or makes them shorter, but what
 * is reported still follows from the clauses.
 */
#include "search/modern/atmost_recovery.h"

#include <algorithm>
#include <array>

#include "constraints/clause.h"
#include "global/sort.h"
#include "solver/solver.h"

namespace kindsat {

namespace {

// The literals a breadth-first walk of the implication graph visits from one literal at most.
constexpr int max_reached = 1024;

// A line found, before the repeats go: its literals sorted by code.
struct Found {
    std::vector<Lit> lits;
    int bound;
    // For bound one this is true only if each pair is itself a binary clause; a pair excluded
    // through a longer path makes it false.
    bool pairwise;
};

// The sorts, binary searches and the removal of repeats all rely on this one order, so they must
// change together.
bool codeLess(Lit a, Lit b) { return index(a) < index(b); }

// The problem clauses of m literals over m distinct variables.
std::vector<const Clause*> clausesOfSize(const Solver& S, int m) {
    std::vector<const Clause*> out;
    for (int i = 0; i < S.constraints.size(); i++) {
        if (S.constraints[i]->kind() != Kind::Clause) continue;
        const Clause* c = static_cast<const Clause*>(S.constraints[i]);
        if (c->size() != m || c->learnt()) continue;
        // A clause such as (x | x) or (x | -x) is passed over, because the passes count on m
        // different variables.
        bool distinct = true;
        for (int k = 0; k < m && distinct; k++)
            for (int j = 0; j < k && distinct; j++) distinct = var(c->data[j]) != var(c->data[k]);
        if (distinct) out.push_back(c);
    }
    return out;
}

// Lines of bound one: cliques of the relation "a reaches -b in the binary implication graph".
void exclusionCliques(const Solver& S, std::vector<Found>& found, int64_t& work, int64_t max_work) {
    std::vector<const Clause*> binaries = clausesOfSize(S, 2);
    if (binaries.empty()) return;
    // The implications are stored flat: those of code l lie in implied[start[l] .. start[l + 1]).
    // Counting into the slot after the literal's own lets the running sum turn counts into starts.
    int codes = 2 * S.varCount();
    // (x | y): -x implies y, -y implies x.
    std::vector<int> start(codes + 1, 0);
    for (const Clause* c : binaries)
        for (int k = 0; k < 2; k++) start[index(~c->data[k]) + 1]++;
    for (int l = 0; l < codes; l++) start[l + 1] += start[l];
    std::vector<Lit> implied(start[codes]);
    // A separate write position per literal, so that start keeps the range limits while implied is
    // filled.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const Clause* c : binaries)
        for (int k = 0; k < 2; k++) implied[fill[index(~c->data[k])]++] = c->data[1 - k];
    for (int l = 0; l < codes; l++)
        std::sort(implied.begin() + start[l], implied.begin() + start[l + 1], codeLess);
    work += 2 * int64_t(binaries.size());
    auto binary = [&](Lit a, Lit b) { // the clause (-a | -b)
        return std::binary_search(implied.begin() + start[index(a)],
                                  implied.begin() + start[index(a) + 1], ~b, codeLess);
    };

    // What each literal excludes (the negations of what it reaches), sorted by code.
    std::vector<int> excl_start(codes + 1, 0);
    std::vector<Lit> excluded;
    // Holds the last source literal that reached each code, so nothing has to be cleared between
    // walks.
    std::vector<int> stamp(codes, -1);
    std::vector<Lit> queue;
    for (int l = 0; l < codes; l++) {
        // Set before the skip below, so a literal without implications, or one left when the work
        // runs out, gets an empty range.
        excl_start[l] = int(excluded.size());
        if (start[l + 1] == start[l] || work > max_work) continue;
        queue.assign(1, Lit::fromCode(l));
        stamp[l] = l;
        // A walk cut short only misses exclusions. It can leave a listed as excluding b while b's
        // list lacks a.
        for (size_t q = 0; q < queue.size() && queue.size() < max_reached; q++) {
            int from = index(queue[q]);
            work += start[from + 1] - start[from];
            for (int k = start[from]; k < start[from + 1]; k++) {
                int to = index(implied[k]);
                if (stamp[to] == l) continue;
                stamp[to] = l;
                queue.push_back(implied[k]);
            }
        }
        // Entry 0 is the source itself. If l reaches -l, the negation would be l, and l must not
        // become its own partner in a clique.
        for (size_t q = 1; q < queue.size(); q++)
            if (queue[q] != ~Lit::fromCode(l)) excluded.push_back(~queue[q]);
        std::sort(excluded.begin() + excl_start[l], excluded.end(), codeLess);
    }
    excl_start[codes] = int(excluded.size());
    auto excludes = [&](Lit a, Lit b) {
        work += 8;
        return std::binary_search(excluded.begin() + excl_start[index(a)],
                                  excluded.begin() + excl_start[index(a) + 1], b, codeLess);
    };
    // Each clique grows from a pair that no clique before it holds, over the first literal's
    // other partners in code order, so that a literal in two lines (a pigeon's holes, a hole's
    // pigeons) gets both.
    std::vector<char> held(excluded.size(), 0); // by entry of excluded
    // The entry may be absent when b's walk or a's was cut short, hence the test before marking.
    auto hold = [&](Lit a, Lit b) {
        auto first = excluded.begin() + excl_start[index(a)];
        auto last = excluded.begin() + excl_start[index(a) + 1];
        auto at = std::lower_bound(first, last, b, codeLess);
        if (at != last && *at == b) held[size_t(at - excluded.begin())] = 1;
    };
    std::vector<Lit> clique;
    for (int l = 0; l < codes && work <= max_work; l++) {
        // With a, b, c in code order and clauses (-a | -b), (-a | -c), (-b | -c), the pair a, b
        // takes in c. All six ordered pairs are then held, so neither a, c nor b, c starts the
        // same clique again.
        for (int pair = excl_start[l]; pair < excl_start[l + 1] && work <= max_work; pair++) {
            if (held[pair]) continue;
            clique.assign({Lit::fromCode(l), excluded[pair]});
            for (int k = excl_start[l]; k < excl_start[l + 1] && work <= max_work; k++) {
                Lit b = excluded[k];
                bool all = k != pair;
                // Starts at 1 because b comes from the list of clique[0], which therefore excludes
                // it already.
                for (size_t m = 1; m < clique.size() && all; m++) all = excludes(clique[m], b);
                if (all) clique.push_back(b);
            }
            work += int64_t(clique.size()) * clique.size();
            for (size_t i = 0; i < clique.size(); i++)
                for (size_t j = 0; j < clique.size(); j++)
                    if (i != j) hold(clique[i], clique[j]);
            if (clique.size() < 3) continue;
            std::sort(clique.begin(), clique.end(), codeLess);
            bool pairwise = true;
            for (size_t i = 0; i < clique.size() && pairwise; i++)
                for (size_t j = 0; j < i && pairwise; j++) pairwise = binary(clique[i], clique[j]);
            found.push_back({clique, 1, pairwise});
        }
    }
}

// Lines of bound m - 1: sets every m of whose literals form a clause, as negations.
void uniformCliques(const Solver& S, int m, std::vector<Found>& found, int64_t& work,
                    int64_t max_work) {
    using Key = std::array<int, max_recovered_clause>;
    std::vector<const Clause*> clauses = clausesOfSize(S, m);
    // The smallest line has m + 1 literals and needs m + 1 different clauses: four for m = 3.
    if (clauses.size() < size_t(m + 1)) return;
    std::vector<std::pair<Key, int>> keys; // sorted literal codes, clause number
    for (size_t i = 0; i < clauses.size(); i++) {
        // Places past m stay zero in every key, so comparing whole arrays compares just the m
        // sorted codes.
        Key key{};
        for (int k = 0; k < m; k++) key[k] = index(clauses[i]->data[k]);
        selectionSort(key.data(), m, [](int a, int b) { return a < b; });
        keys.push_back({key, int(i)});
    }
    std::sort(keys.begin(), keys.end());
    work += int64_t(clauses.size()) * m;
    auto find = [&](const Key& key) {
        work += 4;
        // The number -1 sorts before any clause number, so the search lands on the first of
        // several equal keys.
        auto at = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key, -1));
        return at != keys.end() && at->first == key ? int(at - keys.begin()) : -1;
    };
    // By literal code: the keys holding it.
    int codes = 2 * S.varCount();
    // The numbers kept here are positions in the sorted keys, as are those of used, not clause
    // numbers.
    std::vector<std::vector<int>> occurs(codes);
    for (size_t i = 0; i < keys.size(); i++)
        for (int k = 0; k < m; k++) occurs[keys[i].first[k]].push_back(int(i));
    std::vector<char> used(keys.size(), 0);
    std::vector<Lit> set, candidates;
    for (size_t seed = 0; seed < keys.size() && work <= max_work; seed++) {
        if (used[seed]) continue;
        const Key& first = keys[seed].first;
        set.clear();
        for (int k = 0; k < m; k++) set.push_back(Lit::fromCode(first[k]));
        // Every member to come makes a clause with the seed's first m - 1 literals.
        candidates.clear();
        for (int other : occurs[first[0]]) {
            const Key& key = keys[other].first;
            work++;
            int outside = -1, shared = 0;
            for (int k = 0; k < m; k++) {
                bool in = std::find(first.begin(), first.begin() + m - 1, key[k]) !=
                          first.begin() + m - 1;
                if (in)
                    shared++;
                else
                    outside = key[k];
            }
            // For m = 3 and seed codes 2, 4, 6, the key 2, 4, 9 offers 9. The key 2, 4, 5 is
            // refused, since 5 is below 6 and that clause is a seed of its own; the seed itself is
            // refused too, as 6 is not above 6.
            if (shared == m - 1 && outside > first[m - 1])
                candidates.push_back(Lit::fromCode(outside));
        }
        std::sort(candidates.begin(), candidates.end(), codeLess);
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (Lit y : candidates) {
            // Stopping here is harmless to the result: set holds only members whose subsets were
            // all found.
            if (work > max_work) break;
            std::vector<Lit> grown = set;
            grown.push_back(y);
            std::sort(grown.begin(), grown.end(), codeLess);
            // Every m-subset with y is a clause: y and each (m - 1)-subset of the set.
            bool all = eachSubset(set, m - 1, [&](const Key& sub) {
                Key key{};
                std::copy(sub.begin(), sub.begin() + m - 1, key.begin());
                key[m - 1] = index(y);
                selectionSort(key.data(), m, [](int a, int b) { return a < b; });
                return find(key) >= 0;
            });
            if (all) set = grown;
        }
        // Marked clauses no longer start a set but can still support one, as find and occurs
        // ignore the mark. A second copy of a clause stays unmarked and may yield the same set
        // again, which the caller drops.
        eachSubset(set, m, [&](const Key& sub) {
            int at = find(sub);
            if (at >= 0) used[at] = 1;
            return work <= max_work;
        });
        if (int(set.size()) < m + 1) continue;
        // A clause says that its literals are not all false. If every three of -a, -b, -c, -d form
        // a clause, no three of a, b, c, d are true together, which gives bound 2.
        for (Lit& l : set) l = ~l;
        std::sort(set.begin(), set.end(), codeLess);
        found.push_back({set, m - 1, true});
    }
}

} // namespace

int64_t recoverAtMostLines(const Solver& S, RecoveredLines& out, int64_t max_work) {
    out = RecoveredLines{};
    // The leading 0 gives starts one entry more than bounds, so the end of the last line can be
    // read like the others.
    out.starts.push_back(0);
    int64_t work = 0;
    std::vector<Found> found;
    exclusionCliques(S, found, work, max_work);
    for (int m = 3; m <= max_recovered_clause && work <= max_work; m++)
        uniformCliques(S, m, found, work, max_work);
    // Brings equal lines together, which the comparison with the neighbour below needs. The flag
    // can stay out of the order, since equal literals and bound give an equal flag.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.bound != b.bound
                   ? a.bound < b.bound
                   : std::lexicographical_compare(a.lits.begin(), a.lits.end(), b.lits.begin(),
                                                  b.lits.end(), codeLess);
    });
    for (size_t i = 0; i < found.size(); i++) {
        if (i > 0 && found[i].bound == found[i - 1].bound && found[i].lits == found[i - 1].lits)
            continue;
        out.lits.insert(out.lits.end(), found[i].lits.begin(), found[i].lits.end());
        out.starts.push_back(int(out.lits.size()));
        out.bounds.push_back(found[i].bound);
        out.pairwise.push_back(found[i].pairwise);
    }
    // The budget is tested between steps, so the sum returned can be somewhat above max_work.
    return work;
}

} // namespace kindsat
