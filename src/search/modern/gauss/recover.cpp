#include "search/modern/gauss/recover.h"

#include "constraints/clause.h"
#include "global/sort.h"
#include "solver/solver.h"

namespace kindsat {

namespace {

// A clause as a candidate: its variables in ascending order and the parity of its negative
// literals. An assignment of the key's variables is a bit mask, bit i the value of vars[i].
struct Key {
    int clause; // in S.constraints
    uint8_t size;
    bool odd;
    Var vars[max_recovered_xor];
};

static_assert(sizeof(Key) == 32);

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

// A variable's share of a hash of variable sets (splitmix64's finaliser).
uint64_t mix(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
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

// The xor of a key whose clauses forbid the parity class of its own clause.
void addXor(const Key& key, Vec<Vec<Lit>>& out) {
    // The sum of the variables is odd when the forbidden patterns are the even ones.
    out.push();
    for (int i = 0; i < key.size; i++) out.last().push(Lit(key.vars[i], i == 0 && !key.odd));
}

// A key waiting for shorter clauses: its index, and the patterns its own clauses and the
// level-0 values forbid.
struct Waiting {
    int key;
    uint64_t forbidden;
};

} // namespace

int64_t recoverXors(Solver& S, Vec<Vec<Lit>>& out) {
    out.clear();
    int n = S.varCount();
    int64_t work = 0;
    // A clause is keyed only when, by a count per hash of variable sets, enough clauses of its
    // size may share its variables to make half the patterns: most clauses share them with
    // none, and sorting them would cost more than the rest of the detection.
    auto candidate = [&](int i) {
        if (S.constraints[i]->kind() != Kind::Clause) return false;
        const Clause* c = static_cast<const Clause*>(S.constraints[i]);
        return c->size() >= min_recovered_xor && c->size() <= max_recovered_xor && distinctVars(c);
    };
    int bits = 10;
    while (bits < 23 && (1 << bits) < 2 * S.constraints.size()) bits++;
    auto bucket = [&](const Clause* c) {
        uint64_t h = 0;
        for (int k = 0; k < c->size(); k++) h += mix(uint64_t(var(c->data[k])));
        return int(h >> (64 - bits));
    };
    Vec<uint8_t> sharing; // per bucket: the clauses of variable sets with that hash, up to 255
    sharing.growTo(1 << bits, 0);
    for (int i = 0; i < S.constraints.size(); i++) {
        if (!candidate(i)) continue;
        work++;
        uint8_t& count = sharing[bucket(static_cast<const Clause*>(S.constraints[i]))];
        if (count < 255) count++;
    }
    Vec<Key> keys;
    for (int i = 0; i < S.constraints.size() && keys.size() < max_recovery_keys; i++) {
        if (!candidate(i)) continue;
        Clause* c = static_cast<Clause*>(S.constraints[i]);
        int size = c->size();
        if (sharing[bucket(c)] < 1 << (size - 2)) continue;
        work++;
        keys.push();
        Key& key = keys.last();
        key.clause = i;
        key.size = uint8_t(size);
        key.odd = false;
        for (int k = 0; k < size; k++) {
            key.vars[k] = var(c->data[k]);
            key.odd ^= sign(c->data[k]);
        }
        selectionSort(key.vars, size, [](Var a, Var b) { return a < b; });
    }
    sort(keys, keyLess);

    // The groups that their own clauses and level-0 values (unit clauses, which the problem no
    // longer holds) complete; the others wait for shorter clauses if at least half their
    // patterns are there, since a lone clause of k literals, common in any problem, would
    // cost the walk for nothing.
    Vec<int> position;
    position.growTo(n, -1);
    Vec<Waiting> pending;
    for (int first = 0; first < keys.size();) {
        const Key& key = keys[first];
        int k = key.size;
        int end = first + 1;
        while (end < keys.size() && sameVars(keys[end], key) && keys[end].odd == key.odd) end++;
        for (int i = 0; i < k; i++) position[key.vars[i]] = i;
        uint64_t forbidden = 0;
        for (int i = 0; i < k; i++)
            if (S.value(key.vars[i]) != l_Undef) {
                Lit unit(key.vars[i], S.value(key.vars[i]) == l_False);
                forbidden |= falsified(&unit, 1, position, k);
            }
        for (int g = first; g < end; g++) {
            const Clause* c = static_cast<const Clause*>(S.constraints[keys[g].clause]);
            forbidden |= falsified(c->data, c->size(), position, k);
        }
        for (int i = 0; i < k; i++) position[key.vars[i]] = -1;
        uint64_t needed = parityClass(k, key.odd);
        if ((forbidden & needed) == needed)
            addXor(key, out);
        else if (2 * __builtin_popcountll(forbidden & needed) >= __builtin_popcountll(needed))
            pending.push(Waiting{first, forbidden});
        first = end;
    }
    if (pending.size() == 0) return work;

    // The clauses shorter than the largest key, listed by the variables of waiting keys.
    Vec<char> wanted;
    wanted.growTo(n, 0);
    for (int p = 0; p < pending.size(); p++) {
        const Key& key = keys[pending[p].key];
        for (int i = 0; i < key.size; i++) wanted[key.vars[i]] = 1;
    }
    auto eachWanted = [&](auto f) {
        for (int i = 0; i < S.constraints.size(); i++) {
            if (S.constraints[i]->kind() != Kind::Clause) continue;
            Clause* c = static_cast<Clause*>(S.constraints[i]);
            if (c->size() < 2 || c->size() >= max_recovered_xor || !distinctVars(c)) continue;
            for (int k = 0; k < c->size(); k++)
                if (wanted[var(c->data[k])]) f(c, var(c->data[k]));
        }
    };
    Vec<int> start; // variable x's clauses at occ[start[x] .. start[x + 1])
    start.growTo(n + 1, 0);
    eachWanted([&](Clause*, Var x) { start[x + 1]++; });
    for (Var x = 0; x < n; x++) start[x + 1] += start[x];
    Vec<Clause*> occ;
    occ.growTo(start[n]);
    Vec<int> fill;
    for (Var x = 0; x < n; x++) fill.push(start[x]);
    eachWanted([&](Clause* c, Var x) { occ[fill[x]++] = c; });

    for (int p = 0; p < pending.size() && work < max_recovery_work; p++) {
        const Key& key = keys[pending[p].key];
        int k = key.size;
        uint64_t forbidden = pending[p].forbidden;
        uint64_t needed = parityClass(k, key.odd);
        for (int i = 0; i < k; i++) position[key.vars[i]] = i;
        // A shorter clause has two of the key's variables at least: all but the variable of
        // the longest list are enough to find it.
        int longest = 0;
        for (int i = 1; i < k; i++)
            if (start[key.vars[i] + 1] - start[key.vars[i]] >
                start[key.vars[longest] + 1] - start[key.vars[longest]])
                longest = i;
        for (int i = 0; i < k && (forbidden & needed) != needed; i++) {
            Var x = key.vars[i];
            if (i == longest) continue;
            work += start[x + 1] - start[x];
            for (int j = start[x]; j < start[x + 1]; j++)
                if (occ[j]->size() < k)
                    forbidden |= falsified(occ[j]->data, occ[j]->size(), position, k);
        }
        for (int i = 0; i < k; i++) position[key.vars[i]] = -1;
        if ((forbidden & needed) == needed) addXor(key, out);
    }
    return work;
}

} // namespace kindsat
