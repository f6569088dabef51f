/*
 * Does the arithmetic of linear constraints, whose true literals' coefficients must add up to a
 * degree, and propagates them by counting. LinearSum accumulates scaled constraints and yields
 * terms, from which make builds a Linear. attach then picks the terms to watch, wake answers each
 * one turning false, and undo gives coefficients back as the trail unwinds. These three share
 * slack: the coefficients of the watched terms not yet counted false, less the degree. The
 * watching and forcing rest on make's sorting by falling coefficient, which puts the largest in
 * terms[0].
 */
#include "constraints/linear.h"

#include <algorithm>

#include "solver/solver.h"

// The watch flags lie past the flexible array of terms in the same block; GCC's object-size
// check takes each write to them for a write past the last term.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

namespace kindsat {

void LinearSum::clear() {
    for (int i = 0; i < vars.size(); i++) {
        coefs[vars[i]] = 0;
        listed[vars[i]] = 0;
    }
    vars.clear();
    degree = 0;
}

// The coefficient's sign is the literal's: -2 at x stands for 2 ~x, and 0 for no term, even while
// x stays listed.
Lit LinearSum::litOf(Var x) const {
    int64_t v = at(x);
    return v == 0 ? lit_Undef : Lit(x, v < 0);
}

// False means a number reached linear_limit; the sum is then partly changed and fit only for
// clear.
bool LinearSum::add(const Term* terms, int n, int64_t d, int64_t factor) {
    int64_t scaled;
    if (__builtin_mul_overflow(d, factor, &scaled) || scaled >= linear_limit) return false;
    degree += scaled;
    if (degree >= linear_limit) return false;
    for (int i = 0; i < n; i++) {
        int64_t a;
        if (__builtin_mul_overflow(terms[i].coef, factor, &a) || a >= linear_limit) return false;
        Var x = var(terms[i].lit);
        if (x >= coefs.size()) {
            coefs.growTo(x + 1, 0);
            listed.growTo(x + 1, 0);
        }
        if (!listed[x]) {
            listed[x] = 1;
            vars.push(x);
        }
        // With 3 x held, adding 5 ~x leaves 2 ~x and takes 3 off the degree.
        int64_t& v = coefs[x];
        int64_t signed_a = sign(terms[i].lit) ? -a : a;
        // a l + b ~l is min(a, b) + |a - b| times the literal of the larger: the constant
        // leaves the degree.
        if ((v < 0) != (signed_a < 0) && v != 0) degree -= std::min(a, v < 0 ? -v : v);
        v += signed_a;
        if (v >= linear_limit || v <= -linear_limit) return false;
    }
    return true;
}

// A coefficient above the degree does no more than one equal to it, as either satisfies the
// constraint alone. The degree must not be negative.
void LinearSum::saturate() {
    for (int i = 0; i < vars.size(); i++) {
        int64_t& v = coefs[vars[i]];
        if (v > degree) v = degree;
        if (v < -degree) v = -degree;
    }
}

// Magnitudes round up: with k = 3 a coefficient of -7 becomes -3 and a degree of 7 becomes 3.
void LinearSum::divide(int64_t k) {
    for (int i = 0; i < vars.size(); i++) {
        int64_t& v = coefs[vars[i]];
        v = v < 0 ? -((-v + k - 1) / k) : (v + k - 1) / k;
    }
    degree = (degree + k - 1) / k;
}

int LinearSum::terms(Vec<Term>& out) const {
    out.clear();
    for (int i = 0; i < vars.size(); i++)
        if (Lit l = litOf(vars[i]); l != lit_Undef) out.push(Term{coefOf(vars[i]), l});
    return out.size();
}

Linear* Linear::make(const Vec<Term>& terms, int64_t degree) {
    int n = terms.size();
    Linear* c = static_cast<Linear*>(
        ::new (safeMalloc<char>(sizeof(Linear) + n * (sizeof(Term) + sizeof(int) + 1))) Linear());
    c->degree = degree;
    c->size = n;
    for (int i = 0; i < n; i++) c->terms[i] = terms[i];
    std::sort(c->terms, c->terms + n, [](const Term& a, const Term& b) { return a.coef > b.coef; });
    for (int i = 0; i < n; i++) c->watched()[i] = 0;
    return c;
}

void Linear::watch(int k, Vec<int>& newly_watched) {
    watched()[k] = 1;
    watching++;
    slack += terms[k].coef;
    newly_watched.push(k);
}

void Linear::keepFalse(Solver& S, int k) {
    undoStack()[kept_false++] = k;
    S.undo_lists[var(terms[k].lit)].push(this);
}

void Linear::undo(Solver&, Lit p) {
    // Unassignment runs backwards along the trail, so the term on top is p's.
    int k = undoStack()[--kept_false];
    KS_CHECK("solver", var(terms[k].lit) == var(p));
    slack += terms[k].coef;
    // Once the stack is shorter than when the search for watches ran out, a term may be free
    // again, and wake searches anew.
    if (kept_false < exhausted_at) exhausted_at = 0;
}

bool Linear::attach(Solver& S, Vec<int>& newly_watched) {
    S.stats.linear_visits += size;
    slack = -degree;
    int k = 0;
    // A slack of at least the largest coefficient forces nothing: 3a + 2b + 2c + d >= 3, all
    // unassigned, watches a, b and c for a slack of 4 and leaves d.
    for (; k < size && slack < terms[0].coef; k++)
        if (S.value(terms[k].lit) != l_False) watch(k, newly_watched);
    next = k % size;
    if (slack >= terms[0].coef) return true;
    // Every term not false is watched and falls short: the false ones are watched too, their
    // coefficients returning as they are unassigned, latest first.
    int first = newly_watched.size();
    for (k = 0; k < size; k++)
        if (watched()[k] == 0) {
            watched()[k] = 1;
            watching++;
            newly_watched.push(k);
        }
    int* added = newly_watched.data + first;
    std::sort(added, newly_watched.data + newly_watched.size(), [&](int a, int b) {
        return S.trailPosition(var(terms[a].lit)) < S.trailPosition(var(terms[b].lit));
    });
    for (int j = first; j < newly_watched.size(); j++) keepFalse(S, newly_watched[j]);
    return force(S) != Woken::Conflict;
}

void Linear::watchMore(Solver& S, int position, Vec<int>& newly_watched) {
    int seen = 0;
    for (; seen < size && watching < size && slack < terms[0].coef; seen++) {
        int k = next;
        next = next + 1 == size ? 0 : next + 1;
        if (watched()[k] != 0) continue;
        Lit l = terms[k].lit;
        // A term false later on the trail is yet to wake the constraint: it counts until then.
        if (S.value(l) != l_False || S.trailPosition(var(l)) > position) watch(k, newly_watched);
    }
    S.stats.linear_visits += seen;
}

Linear::Woken Linear::wake(Solver& S, int t, Vec<int>& newly_watched) {
    KS_CHECK("solver", watched()[t] == 1);
    S.stats.linear_visits++;
    slack -= terms[t].coef;
    if (exhausted_at == 0) {
        // In attach's example, c turning false leaves a slack of 2, watching d lifts it to 3, and
        // c's watch can go.
        if (slack < terms[0].coef) watchMore(S, S.trailPosition(var(terms[t].lit)), newly_watched);
        if (slack >= terms[0].coef) {
            watched()[t] = 0;
            watching--;
            return Woken::Drop;
        }
    }
    keepFalse(S, t);
    // Marks that the search found too little, so later wakes skip it until undo clears the mark.
    if (exhausted_at == 0) exhausted_at = kept_false;
    return force(S);
}

// With every term not false watched: a negative slack is a conflict, else it forces every
// unassigned term of a larger coefficient.
Linear::Woken Linear::force(Solver& S) {
    if (slack < 0) return Woken::Conflict;
    // Falling coefficients end the walk early: a slack of 2 over 3, 2, 2 forces just the 3.
    int k = 0;
    for (; k < size && terms[k].coef > slack; k++)
        if (S.value(terms[k].lit) == l_Undef) S.bind(terms[k].lit, this);
    S.stats.linear_visits += k;
    return Woken::Keep;
}

bool Linear::isReason(const Solver& S) const {
    for (int k = 0; k < size; k++)
        if (S.reason[var(terms[k].lit)] == this) return true;
    return false;
}

// Without this the undo lists would keep pointers to a destroyed object. Slack is not restored, so
// the counts no longer match the trail afterwards.
void Linear::leaveUndoLists(Solver& S) {
    for (int i = 0; i < kept_false; i++) {
        Vec<Reason*>& undos = S.undo_lists[var(terms[undoStack()[i]].lit)];
        int j = 0;
        for (int u = 0; u < undos.size(); u++)
            if (undos[u] != this) undos[j++] = undos[u];
        undos.shrink(undos.size() - j);
    }
    kept_false = 0;
}

void Linear::destroy() {
    this->~Linear();
    safeFree(reinterpret_cast<char*>(this));
}

void Linear::explain(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    for (int k = 0; k < size; k++)
        if (terms[k].lit != p && S.value(terms[k].lit) == l_False) reasonOut.push(~terms[k].lit);
}

void Linear::explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    // For a conflict the limit is the number of assigned literals, past the last position, so
    // every false term goes in.
    int limit = explainLimit(S, p);
    for (int k = 0; k < size; k++) {
        Lit l = terms[k].lit;
        if (S.value(l) == l_False && S.trailPosition(var(l)) < limit) reasonOut.push(~l);
    }
}

} // namespace kindsat
