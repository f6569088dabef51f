#include "constraints/linear.h"

#include <algorithm>

#include "solver/solver.h"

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
    Linear* c = allocateWithTail<Linear>(n * (sizeof(Term) + sizeof(int)));
    c->degree = degree;
    c->size = n;
    c->slack = -degree;
    for (int i = 0; i < n; i++) {
        c->terms[i] = terms[i];
        c->slack += terms[i].coef;
    }
    std::sort(c->terms, c->terms + n, [](const Term& a, const Term& b) { return a.coef > b.coef; });
    return c;
}

// The largest coefficients come first, so the scan stops at the first one within the slack.
static bool forceBySlack(Solver& S, Linear* c) {
    if (c->slack < 0) return false;
    for (int k = 0; k < c->size && c->terms[k].coef > c->slack; k++)
        if (S.value(c->terms[k].lit) == l_Undef) S.bind(c->terms[k].lit, c);
    return true;
}

bool Linear::attach(Solver& S) {
    int* order = countedTerms();
    for (int k = 0; k < size; k++)
        if (S.value(terms[k].lit) == l_False) order[counted++] = k;
    // Undone latest first: counted in the order of the trail.
    std::sort(order, order + counted, [&](int a, int b) {
        return S.trailPosition(var(terms[a].lit)) < S.trailPosition(var(terms[b].lit));
    });
    for (int k = 0; k < counted; k++) {
        slack -= terms[order[k]].coef;
        S.undo_lists[var(terms[order[k]].lit)].push(this);
    }
    return forceBySlack(S, this);
}

bool Linear::falsify(Solver& S, int t) {
    slack -= terms[t].coef;
    countedTerms()[counted++] = t;
    S.undo_lists[var(terms[t].lit)].push(this);
    return forceBySlack(S, this);
}

bool Linear::isReason(const Solver& S) const {
    for (int k = 0; k < size; k++)
        if (S.reason[var(terms[k].lit)] == this) return true;
    return false;
}

bool Linear::create(Solver&, Vec<int>&, Constraint**) {
    KS_CHECK("constraints", false);
    return false;
}

void Linear::remove(Solver&, bool) {
    this->~Linear();
    safeFree(reinterpret_cast<char*>(this));
}

bool Linear::propagate(Solver& S, Lit p, bool& keepWatch) {
    keepWatch = true;
    for (int k = 0; k < size; k++)
        if (terms[k].lit == ~p) return falsify(S, k);
    return true;
}

void Linear::undo(Solver&, Lit p) {
    int t = countedTerms()[--counted];
    KS_CHECK("constraints", var(terms[t].lit) == var(p));
    slack += terms[t].coef;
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
