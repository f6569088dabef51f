#include "gauss/recover.h"

#include "constraints/clause.h"
#include "global/sort.h"
#include "solver/solver.h"

namespace kindsat {

namespace {

// A clause as a candidate: its variables in ascending order and the parity of its negative
// literals. An assignment of the key's variables is a bit mask, bit i the value of vars[i].
struct Key {
    Clause* clause;
    int size;
    bool odd;
    Var vars[max_recovered_xor];
};

bool sameVars(const Key& a, const Key& b) {
    if (a.size != b.size) return false;
    for (int i = 0; i < a.size; i++)
        if (a.vars[i] != b.vars[i]) return false;
    return true;
}

bool keyLess(const Key& a, const Key& b) {
    if (a.size != b.size) return a.size < b.size;
    for (int i = 0; i < a.size; i++)
        if (a.vars[i] != b.vars[i]) return a.vars[i] < b.vars[i];
    return a.odd < b.odd;
}

// A clause of distinct variables (a repeated one would break the patterns).
bool distinctVars(const Clause* c) {
    for (int k = 0; k < c->size(); k++)
        for (int j = 0; j < k; j++)
            if (var(c->data[j]) == var(c->data[k])) return false;
    return true;
}

// The assignments (of a key with k variables) that the clause of lits falsifies, as a set of
// 2^k bits; position[x] is x's place in the key or -1. Empty when a variable is outside the key.
uint64_t falsified(const Lit* lits, int size, const Vec<int>& position, int k) {
    uint32_t fixed = 0, values = 0;
    for (int i = 0; i < size; i++) {
        int p = position[var(lits[i])];
        if (p < 0) return 0;
        fixed |= 1u << p;
        if (sign(lits[i])) values |= 1u << p; // a negative literal is false when x is true
    }
    uint64_t set = 0;
    for (uint32_t a = 0; a < (1u << k); a++)
        if ((a & fixed) == values) set |= uint64_t(1) << a;
    return set;
}

// The assignments of k variables with an odd (or even) number of true ones.
uint64_t parityClass(int k, bool odd) {
    uint64_t set = 0;
    for (uint32_t a = 0; a < (1u << k); a++)
        if ((__builtin_popcount(a) & 1) == int(odd)) set |= uint64_t(1) << a;
    return set;
}

} // namespace

int64_t recoverXors(Solver& S, Vec<Vec<Lit>>& out) {
    out.clear();
    int n = S.varCount();
    int64_t work = 0;
    Vec<Key> keys;
    Vec<Vec<Clause*>> shorter; // per variable: the clauses below the largest size, with it
    shorter.growTo(n);
    for (int i = 0; i < S.constraints.size(); i++) {
        if (!S.constraints[i]->is_clause) continue;
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        int size = c->size();
        if (size < 2 || size > max_recovered_xor || !distinctVars(c)) continue;
        work++;
        if (size < max_recovered_xor)
            for (int k = 0; k < size; k++) shorter[var(c->data[k])].push(c);
        if (size < min_recovered_xor) continue;
        keys.push();
        Key& key = keys.last();
        key.clause = c;
        key.size = size;
        key.odd = false;
        for (int k = 0; k < size; k++) {
            key.vars[k] = var(c->data[k]);
            key.odd ^= sign(c->data[k]);
        }
        selectionSort(key.vars, size, [](Var a, Var b) { return a < b; });
    }
    sort(keys, [](const Key& a, const Key& b) {
        return keyLess(a, b) || (!keyLess(b, a) && a.clause < b.clause);
    });

    Vec<int> position;
    position.growTo(n, -1);
    for (int first = 0; first < keys.size() && work < max_recovery_work;) {
        const Key& key = keys[first];
        int k = key.size;
        int end = first + 1;
        while (end < keys.size() && sameVars(keys[end], key) && keys[end].odd == key.odd) end++;
        for (int i = 0; i < k; i++) position[key.vars[i]] = i;
        // A value fixed at the root is a unit clause, which the problem no longer holds.
        uint64_t forbidden = 0;
        for (int i = 0; i < k; i++)
            if (S.value(key.vars[i]) != l_Undef) {
                Lit unit(key.vars[i], S.value(key.vars[i]) == l_False);
                forbidden |= falsified(&unit, 1, position, k);
            }
        for (int g = first; g < end; g++) {
            const Clause* c = keys[g].clause;
            forbidden |= falsified(c->data, c->size(), position, k);
        }
        uint64_t needed = parityClass(k, key.odd);
        for (int i = 0; i < k && (forbidden & needed) != needed; i++) {
            const Vec<Clause*>& occ = shorter[key.vars[i]];
            work += occ.size();
            for (int j = 0; j < occ.size(); j++)
                if (occ[j]->size() < k)
                    forbidden |= falsified(occ[j]->data, occ[j]->size(), position, k);
        }
        for (int i = 0; i < k; i++) position[key.vars[i]] = -1;
        if ((forbidden & needed) == needed) {
            // The sum of the variables is odd when the forbidden patterns are the even ones.
            out.push();
            for (int i = 0; i < k; i++) out.last().push(Lit(key.vars[i], i == 0 && !key.odd));
        }
        first = end;
    }
    return work;
}

} // namespace kindsat
