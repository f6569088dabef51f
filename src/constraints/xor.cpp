/*
 * Keeps a parity over literals: create folds a line at level 0 to distinct free literals and puts
 * an odd rest into the sign of the first, so that all later code asks for an even count. propagate
 * relies on the order of lits: position 0 is the literal it may force, position 1 the one it
 * replaces. rewatchAtRoot restores that order after literals were fixed elsewhere, and the explain
 * methods read reasons off the current values.
 */
#include "constraints/xor.h"

#include <algorithm>
#include <vector>

#include "constraints/fold.h"

namespace kindsat {

static void watchBoth(Solver& S, Lit q, Constraint* c) {
    S.watches[index(q)].push(c);
    S.watches[index(~q)].push(c);
}

// The literals the translation chains: the distinct ones without those whose negation is given.
static int translationSize(const Vec<int>& ints) {
    std::vector<int> set(ints.data, ints.data + ints.size());
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    int size = 0;
    // For 1, 2, 2, 3, -3 the set is -3, 1, 2, 3, of which 1 and 2 count: size 2.
    for (int d : set) size += !std::binary_search(set.begin(), set.end(), -d);
    return size;
}

bool Xor::create(Solver& S, Vec<int>& ints, Constraint** out) {
    *out = nullptr;
    KS_CHECK("constraints", S.decisionLevel() == 0);
    Vec<Lit> ps;
    if (!readLits(S, ints, ints.size(), ps)) return false;
    int64_t chain = S.translation_vars;
    // Counted from the numbers as given, before folding, so that literals fixed at level 0 do not
    // shift the chains of later lines.
    S.translation_vars += std::max(translationSize(ints) - 1, 0);
    int given = ps.size();
    Folded f = foldAtRoot(S, ps);
    bool odd = ((f.true_count + f.pair_count) & 1) != 0;
    int m = ps.size();
    // Nothing left to carry the parity: satisfied when it is even, impossible when odd.
    if (m == 0) return !odd;
    // With a third literal already true, a and b need exactly one true; ~a and b then need an even
    // number.
    if (odd) ps[0] = ~ps[0];
    if (m == 1) return S.bind(~ps[0]);
    Xor* c = allocateWithTail<Xor>(m * sizeof(Lit));
    c->size = m;
    c->chain = m == given ? chain : -1;
    for (int k = 0; k < m; k++) {
        c->lits[k] = ps[k];
        watchBoth(S, ps[k], c);
    }
    *out = c;
    return true;
}

static void unwatchAll(Solver& S, Xor* c) {
    for (int k = 0; k < c->size; k++)
        for (int side = 0; side < 2; side++) {
            Vec<Constraint*>& ws = S.watches[index(c->lits[k]) ^ side];
            int count = 0;
            // create watches every literal and propagate may watch lits[1] once more, so a list
            // can hold c several times; an entry left behind would outlive the object.
            for (int i = 0; i < ws.size(); i++) count += ws[i] == c;
            while (count-- > 0) removeFromWatchList(ws, c);
        }
}

void Xor::remove(Solver& S, bool freeOnly) {
    if (!freeOnly) unwatchAll(S, this);
    this->~Xor();
    safeFree(reinterpret_cast<char*>(this));
}

bool Xor::rewatchAtRoot(Solver& S) {
    KS_CHECK("constraints", S.decisionLevel() == 0);
    unwatchAll(S, this);
    int free = 0;
    bool odd = false;
    for (int k = 0; k < size; k++) {
        TruthValue v = S.value(lits[k]);
        if (v == l_Undef) {
            Lit t = lits[free];
            lits[free++] = lits[k];
            lits[k] = t;
        } else if (v == l_True) {
            odd = !odd;
        }
    }
    // create makes no object of fewer than two literals, so lits[1] exists, though it may be
    // fixed.
    watchBoth(S, lits[0], this);
    watchBoth(S, lits[1], this);
    if (free == 1) return S.bind(odd ? lits[0] : ~lits[0], this);
    return free > 1 || !odd;
}

bool Xor::propagate(Solver& S, Lit p, bool& keepWatch) {
    if (lits[0] == p || lits[0] == ~p) {
        Lit t = lits[0];
        lits[0] = lits[1];
        lits[1] = t;
    }
    bool odd = false;
    for (int i = 1; i < size; i++) {
        TruthValue v = S.value(lits[i]);
        if (v == l_Undef) {
            Lit t = lits[1];
            lits[1] = lits[i];
            lits[i] = t;
            // keepWatch stays untouched on this path; the entry under the opposite literal has to
            // be taken out here.
            removeFromWatchList(S.watches[index(~p)], this);
            watchBoth(S, lits[1], this);
            return true;
        }
        if (v == l_True) odd = !odd;
    }
    keepWatch = true;
    // With b at position 0 and a and c true, odd has flipped twice, so b is forced false.
    return S.bind(odd ? lits[0] : ~lits[0], this);
}

void Xor::explain(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    for (int i = 0; i < size; i++) {
        if (var(lits[i]) == var(p)) continue;
        reasonOut.push(S.value(lits[i]) == l_True ? lits[i] : ~lits[i]);
    }
}

// The xor forces its last unassigned variable, so every other one was assigned before it.
void Xor::explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    int limit = explainLimit(S, p);
    for (int i = 0; i < size; i++) {
        Var x = var(lits[i]);
        if (x == var(p)) continue;
        KS_CHECK("constraints", S.value(x) != l_Undef && S.trailPosition(x) < limit);
        reasonOut.push(S.value(lits[i]) == l_True ? lits[i] : ~lits[i]);
    }
}

} // namespace kindsat
