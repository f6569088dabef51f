// Bounded variable addition (Manthey, Heule and Biere 2012, "Automated Reencoding of Boolean
// Formulas"), before the first elimination. When the clauses (l_i ∨ C_j) are in the problem for
// every literal l_i of a set L and every rest C_j of a set R, a fresh variable x replaces those
// |L|·|R| clauses by the |L| + |R| clauses (¬x ∨ l_i) and (x ∨ C_j), whose resolvents on x
// they are. Pairwise at-most-one constraints, the product-like encodings of crafted problems
// (dominating sets, cliques, colourings), shrink from quadratic to linear size, and the search
// learns about the fresh variables as it would about a sequential counter's. Each literal, most
// occurrences first, grows its L greedily while the clauses saved grow; its R starts as the
// literal's clauses. The fresh variables come after the problem's and stay out of the model,
// which needs no extension: the new clauses imply the old. In a proof each (¬x ∨ l_i) is a RAT
// clause on ¬x, each (x ∨ C_j) one on x whose resolvents are the replaced clauses.
#include <algorithm>
#include <queue>
#include <utility>

#include "search/modern/elimination.h"

namespace kindsat {

// The clauses saved by a fresh variable for literals lits and rests rests.
static int64_t saving(int64_t lits, int64_t rests) { return lits * rests - lits - rests; }

bool Elimination::factorable(const Clause* c) const {
    if (c->garbage || c->size() > factor_size_limit) return false;
    for (int k = 0; k < c->size(); k++)
        if (S.value(c->data[k]) != l_Undef || kept(var(c->data[k]))) return false;
    return true;
}

// The fresh variable x for the literals chosen and the rests of the clauses in rows (each the
// clause of the first literal, then its partners for the others, a row per rest).
void Elimination::addFactor(const Vec<Lit>& chosen, const Vec<Clause*>& rows) {
    Var x = S.addVar();
    int n = S.varCount();
    eliminated.growTo(n, 0);
    mark.growTo(2 * n, 0);
    occs.growTo(2 * n);
    touched.growTo(n, 0);
    occurrences.growTo(2 * n, 0);
    Lit first = chosen[0];
    int width = chosen.size();
    Vec<Lit> lits;
    for (int i = 0; i < width; i++) {
        lits.clear();
        lits.push(Lit(x, true));
        lits.push(chosen[i]);
        addCounted(lits);
    }
    for (int r = 0; r < rows.size(); r += width) {
        const Clause* c = rows[r];
        lits.clear();
        lits.push(Lit(x, false));
        for (int k = 0; k < c->size(); k++)
            if (c->data[k] != first) lits.push(c->data[k]);
        addCounted(lits);
        for (int i = 0; i < width; i++) {
            Clause* d = rows[r + i];
            if (d->garbage) continue; // a duplicate clause in two rows
            drop(d);
            for (int k = 0; k < d->size(); k++) occurrences[index(d->data[k])]--;
        }
    }
}

void Elimination::addCounted(Vec<Lit>& lits) {
    for (int k = 0; k < lits.size(); k++) occurrences[index(lits[k])]++;
    add(lits);
}

int Elimination::factor() {
    int n = S.varCount();
    occurrences.growTo(2 * n, 0);
    int64_t literals = 0;
    for (int l = 0; l < 2 * n; l++) {
        int count = 0;
        for (int i = 0; i < occs[l].size(); i++)
            if (factorable(occs[l][i])) count++;
        occurrences[l] = count;
        literals += count;
    }
    int64_t work = 0, limit = std::max(min_effort, factor_effort_per_literal * literals);
    // Literals by their count, most first; an entry whose count changed since is passed over.
    std::priority_queue<std::pair<int, int>> queue;
    for (int l = 0; l < 2 * n; l++)
        if (occurrences[l] > 1) queue.push({occurrences[l], l});
    Vec<Lit> chosen, candidates, pair_lits;
    Vec<Clause*> rows, next_rows, pairs;
    Vec<int> pair_rows, row_stamp, lit_count;
    Vec<char> is_chosen;
    int rows_seen = 0, added = 0;
    while (!queue.empty() && work <= limit) {
        auto [count, code] = queue.top();
        queue.pop();
        if (count != occurrences[code] || count < 2) continue;
        Lit first = Lit::fromCode(code);
        int codes = 2 * S.varCount();
        row_stamp.growTo(codes, 0);
        lit_count.growTo(codes, 0);
        is_chosen.growTo(codes, 0);
        chosen.clear();
        chosen.push(first);
        is_chosen[code] = 1;
        rows.clear();
        Vec<Clause*>& list = occs[code];
        for (int i = 0; i < list.size(); i++)
            if (factorable(list[i])) rows.push(list[i]);
        int width = 1;
        int64_t saved = saving(1, rows.size());
        for (;;) {
            // The clauses that differ from a row's first clause in the first literal only, each
            // with that literal and its row.
            candidates.clear();
            pairs.clear();
            pair_lits.clear();
            pair_rows.clear();
            for (int r = 0; r < rows.size(); r += width) {
                const Clause* c = rows[r];
                stamp++;
                rows_seen++;
                Lit least = lit_Undef;
                for (int k = 0; k < c->size(); k++) {
                    Lit l = c->data[k];
                    if (l == first) continue;
                    mark[index(l)] = stamp;
                    if (least == lit_Undef || occurrences[index(l)] < occurrences[index(least)])
                        least = l;
                }
                if (least == lit_Undef) continue;
                Vec<Clause*>& others = occs[index(least)];
                work += others.size();
                for (int i = 0; i < others.size(); i++) {
                    Clause* d = others[i];
                    if (d->size() != c->size() || !factorable(d)) continue;
                    work += d->size();
                    Lit other = lit_Undef;
                    int outside = 0;
                    for (int k = 0; k < d->size() && outside < 2; k++)
                        if (mark[index(d->data[k])] != stamp) {
                            other = d->data[k];
                            outside++;
                        }
                    // Not c again, nor c resolved on the first literal (strengthening, not
                    // addition), nor a partner of the row already.
                    if (outside != 1 || other == ~first || is_chosen[index(other)]) continue;
                    int o = index(other);
                    if (row_stamp[o] == rows_seen) continue; // a duplicate of d
                    row_stamp[o] = rows_seen;
                    if (lit_count[o]++ == 0) candidates.push(other);
                    pairs.push(d);
                    pair_lits.push(other);
                    pair_rows.push(r);
                }
            }
            Lit best = lit_Undef;
            for (int i = 0; i < candidates.size(); i++) {
                Lit l = candidates[i];
                if (best == lit_Undef || lit_count[index(l)] > lit_count[index(best)]) best = l;
            }
            int best_rows = best == lit_Undef ? 0 : lit_count[index(best)];
            for (int i = 0; i < candidates.size(); i++) lit_count[index(candidates[i])] = 0;
            if (best == lit_Undef || saving(width + 1, best_rows) <= saved) break;
            next_rows.clear();
            for (int i = 0; i < pairs.size(); i++) {
                if (pair_lits[i] != best) continue;
                for (int k = 0; k < width; k++) next_rows.push(rows[pair_rows[i] + k]);
                next_rows.push(pairs[i]);
            }
            rows.clear();
            for (int i = 0; i < next_rows.size(); i++) rows.push(next_rows[i]);
            chosen.push(best);
            is_chosen[index(best)] = 1;
            width++;
            saved = saving(width, best_rows);
        }
        for (int i = 0; i < chosen.size(); i++) is_chosen[index(chosen[i])] = 0;
        if (saved <= 0 || !S.varsFit(int64_t(S.varCount()) + 1)) continue;
        addFactor(chosen, rows);
        added++;
        Var x = S.varCount() - 1;
        for (int i = 0; i < chosen.size(); i++)
            queue.push({occurrences[index(chosen[i])], index(chosen[i])});
        for (int s = 0; s < 2; s++) queue.push({occurrences[index(Lit(x, s))], index(Lit(x, s))});
    }
    return added;
}

} // namespace kindsat
