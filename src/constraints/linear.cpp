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

Lit LinearSum::litOf(Var x) const {
    int64_t v = at(x);
    return v == 0 ? lit_Undef : Lit(x, v < 0);
}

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

void LinearSum::saturate() {
    for (int i = 0; i < vars.size(); i++) {
        int64_t& v = coefs[vars[i]];
        if (v > degree) v = degree;
        if (v < -degree) v = -degree;
    }
}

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
        ::new (safeMalloc<char>(sizeof(Linear) + n * (sizeof(Term) + 1))) Linear());
    c->degree = degree;
    c->size = n;
    for (int i = 0; i < n; i++) c->terms[i] = terms[i];
    std::sort(c->terms, c->terms + n, [](const Term& a, const Term& b) { return a.coef > b.coef; });
    for (int i = 0; i < n; i++) c->watched()[i] = 0;
    return c;
}

void Linear::watch(int k, Vec<int>& newly_watched) {
    if (watched()[k] == 0) newly_watched.push(k);
    watched()[k] = 1;
}

bool Linear::attach(Solver& S, Vec<int>& newly_watched) {
    int64_t sum = 0;
    for (int k = 0; k < size; k++) {
        watch(k, newly_watched);
        if (S.value(terms[k].lit) != l_False) sum += terms[k].coef;
    }
    return settle(S, sum, newly_watched) != Woken::Conflict;
}

Linear::Woken Linear::wake(Solver& S, int t, Vec<int>& newly_watched) {
    if (watched()[t] != 1) {
        watched()[t] = 0;
        return Woken::Drop;
    }
    // The largest coefficients first: far from forcing anything, a few of them are enough.
    int64_t sum = 0, need = degree + terms[0].coef;
    int k = 0;
    for (; k < size && sum < need; k++)
        if (watched()[k] == 1 && S.value(terms[k].lit) != l_False) sum += terms[k].coef;
    S.stats.linear_visits += k;
    if (sum < need) {
        S.stats.linear_visits += size;
        for (k = 0; k < size && sum < need; k++)
            if (watched()[k] != 1 && S.value(terms[k].lit) != l_False) {
                watch(k, newly_watched);
                sum += terms[k].coef;
            }
        Woken woken = settle(S, sum, newly_watched);
        if (woken == Woken::Drop) watched()[t] = 0; // its entry goes
        return woken;
    }
    // The false terms met on the way leave the watches, as in settle.
    for (int j = 0; j < k; j++)
        if (watched()[j] == 1 && S.value(terms[j].lit) == l_False) watched()[j] = 2;
    watched()[t] = 0;
    return Woken::Drop;
}

// With sum the watched coefficients not false: enough of them, and the false terms leave the
// watches (they add nothing at this assignment, nor at any it returns to). Else every term not
// false is watched and sum less the degree is the slack, which forces every unassigned literal of
// a larger coefficient; the false terms are watched too then, so that none of them can come back
// and go false again unseen while the watches hold too little.
Linear::Woken Linear::settle(Solver& S, int64_t sum, Vec<int>& newly_watched) {
    if (sum >= degree + terms[0].coef) {
        for (int k = 0; k < size; k++)
            if (watched()[k] == 1 && S.value(terms[k].lit) == l_False) watched()[k] = 2;
        return Woken::Drop;
    }
    for (int k = 0; k < size; k++) watch(k, newly_watched);
    int64_t slack = sum - degree;
    if (slack < 0) return Woken::Conflict;
    for (int k = 0; k < size && terms[k].coef > slack; k++)
        if (S.value(terms[k].lit) == l_Undef) S.bind(terms[k].lit, this);
    return Woken::Keep;
}

bool Linear::isReason(const Solver& S) const {
    for (int k = 0; k < size; k++)
        if (S.reason[var(terms[k].lit)] == this) return true;
    return false;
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
    int limit = explainLimit(S, p);
    for (int k = 0; k < size; k++) {
        Lit l = terms[k].lit;
        if (S.value(l) == l_False && S.trailPosition(var(l)) < limit) reasonOut.push(~l);
    }
}

} // namespace kindsat
