// Gates among a candidate's clauses: where some clauses define the variable as an equivalence,
// an AND/OR, an XOR or an if-then-else of other variables, elimination resolves only the gate
// clauses against the rest, since the resolvents of two other clauses follow from those (Een
// and Biere 2005).
#include <bit>

#include "search/modern/elimination.h"

namespace kindsat {

// p = AND(a1..ak), from the clause (p | ~a1 | .. | ~ak) of longs and the binary clauses
// (~p | ai) of bins; k = 1 is an equivalence. Gives the index of the first such clause of longs
// from first on, or -1.
int Elimination::findAnd(Vec<Clause*>& longs, Vec<char>& long_gate, Vec<Clause*>& bins,
                         Vec<char>& bin_gate, Lit p, int first) {
    stamp++;
    for (int i = 0; i < bins.size(); i++) {
        Clause* c = bins[i];
        if (c->size() != 2 || !clean(c)) continue;
        mark[index(c->data[0] == ~p ? c->data[1] : c->data[0])] = stamp;
    }
    for (int i = first; i < longs.size(); i++) {
        Clause* c = longs[i];
        elimination_effort += c->size();
        bool gate = clean(c);
        for (int k = 0; k < c->size() && gate; k++)
            gate = c->data[k] == p || mark[index(~c->data[k])] == stamp;
        if (!gate) continue;
        long_gate[i] = 1;
        stamp++;
        for (int k = 0; k < c->size(); k++) mark[index(~c->data[k])] = stamp;
        for (int j = 0; j < bins.size(); j++) {
            Clause* b = bins[j];
            if (b->size() != 2 || !clean(b)) continue;
            Lit other = b->data[0] == ~p ? b->data[1] : b->data[0];
            if (mark[index(other)] == stamp) bin_gate[j] = 1;
        }
        return i;
    }
    return -1;
}

// The pivot as the parity of up to max_xor_size - 1 other variables: every one of the
// 2^(size-1) clauses over those variables with the same parity of negations. Gives the index
// of the first such clause of pos from first on, or -1.
int Elimination::findXor(int first) {
    for (int i = first; i < pos.size(); i++) {
        Clause* c = pos[i];
        int n = c->size();
        if (n < 3 || n > max_xor_size || !clean(c)) continue;
        int parity = 0;
        for (int k = 0; k < n; k++) parity ^= sign(c->data[k]) ? 1 : 0;
        stamp++;
        for (int k = 0; k < n; k++) mark[index(c->data[k])] = mark[index(~c->data[k])] = stamp;
        uint32_t found = 0;
        for (int side = 0; side < 2; side++) {
            Vec<Clause*>& list = side == 0 ? pos : neg;
            Vec<char>& gate = side == 0 ? pos_gate : neg_gate;
            for (int j = 0; j < list.size(); j++) {
                Clause* d = list[j];
                elimination_effort += d->size();
                if (d->size() != n || !clean(d)) continue;
                uint32_t pattern = 0;
                int negations = 0;
                bool fits = true;
                for (int q = 0; q < n && fits; q++) {
                    Lit l = d->data[q];
                    fits = mark[index(l)] == stamp;
                    int column = 0;
                    while (column < n && var(c->data[column]) != var(l)) column++;
                    if (sign(l)) {
                        pattern |= 1u << column;
                        negations++;
                    }
                }
                if (!fits || (negations & 1) != parity || (found >> pattern & 1)) continue;
                found |= 1u << pattern;
                gate[j] = 1;
            }
        }
        if (std::popcount(found) == 1 << (n - 1)) return i;
        for (int j = 0; j < pos_gate.size(); j++) pos_gate[j] = 0;
        for (int j = 0; j < neg_gate.size(); j++) neg_gate[j] = 0;
    }
    return -1;
}

// The index of the clause (a | b | c) in list, or -1.
int Elimination::findTernary(Vec<Clause*>& list, Lit a, Lit b, Lit c) {
    for (int i = 0; i < list.size(); i++) {
        Clause* d = list[i];
        elimination_effort++;
        if (d->size() != 3 || !clean(d)) continue;
        int hits = 0;
        for (int k = 0; k < 3; k++) hits += d->data[k] == a || d->data[k] == b || d->data[k] == c;
        if (hits == 3) return i;
    }
    return -1;
}

// p = ITE(c, t, e): (~p | ~c | t), (~p | c | e) among neg, (p | ~c | ~t), (p | c | ~e) among
// pos. Gives the index in neg of the first of the two from first on, or -1, and of the second
// in second.
int Elimination::findIte(Lit p, int first, int& second) {
    for (int i = first; i < neg.size(); i++) {
        Clause* a = neg[i];
        if (a->size() != 3 || !clean(a)) continue;
        for (int j = i + 1; j < neg.size(); j++) {
            Clause* b = neg[j];
            elimination_effort += 3;
            if (b->size() != 3 || !clean(b)) continue;
            for (int u = 0; u < 3; u++)
                for (int v = 0; v < 3; v++) {
                    Lit not_c = a->data[u], c = b->data[v];
                    if (not_c == ~p || c == ~p || not_c != ~c) continue;
                    Lit t = lit_Undef, e = lit_Undef;
                    for (int k = 0; k < 3; k++) {
                        if (a->data[k] != ~p && a->data[k] != not_c) t = a->data[k];
                        if (b->data[k] != ~p && b->data[k] != c) e = b->data[k];
                    }
                    int then_clause = findTernary(pos, p, not_c, ~t);
                    if (then_clause < 0) continue;
                    int else_clause = findTernary(pos, p, c, ~e);
                    if (else_clause < 0) continue;
                    neg_gate[i] = neg_gate[j] = 1;
                    pos_gate[then_clause] = pos_gate[else_clause] = 1;
                    second = j;
                    return i;
                }
        }
    }
    return -1;
}

// Moves the gate clauses of list to its front; gives their number.
int Elimination::partition(Vec<Clause*>& list, Vec<char>& gate) {
    int front = 0;
    for (int i = 0; i < list.size(); i++)
        if (gate[i]) {
            Clause* c = list[i];
            list[i] = list[front];
            list[front++] = c;
        }
    return front;
}

void Elimination::findGate(Var x) {
    Lit p(x, false);
    pos_gate.clear();
    neg_gate.clear();
    pos_gate.growTo(pos.size(), 0);
    neg_gate.growTo(neg.size(), 0);
    int second = 0;
    bool found = findAnd(pos, pos_gate, neg, neg_gate, p, 0) >= 0 ||
                 findAnd(neg, neg_gate, pos, pos_gate, ~p, 0) >= 0 || findXor(0) >= 0 ||
                 findIte(p, 0, second) >= 0;
    pos_gates = found ? partition(pos, pos_gate) : 0;
    neg_gates = found ? partition(neg, neg_gate) : 0;
}

} // namespace kindsat
