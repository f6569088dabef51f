#include "constraints/clause.h"

#include <cstddef>
#include <cstring>

#include "global/sort.h"
#include "solver/solver.h"

namespace kindsat {

// Clause is not standard-layout (it has a table), but the compilers we build with place the
// literals at a fixed offset, which offsetof reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static constexpr size_t literals_offset = offsetof(Clause, data);
#pragma GCC diagnostic pop
static_assert(literals_offset + 3 * sizeof(Lit) == 24, "a problem clause of three takes 24 bytes");

bool Clause::create(Solver& S, Vec<int>& ints, Constraint** out) {
    if (out != nullptr) *out = nullptr;
    KS_CHECK("constraints", S.decisionLevel() == 0);
    Vec<Lit>& ps = S.line_lits;
    ps.clear();
    if (!readLits(S, ints, ints.size(), ps)) return false;
    for (int j = 0; j < ps.size();) {
        TruthValue v = S.value(ps[j]);
        if (v == l_Undef)
            j++;
        else if (v == l_True)
            return true;
        else {
            ps[j] = ps.last();
            ps.pop();
        }
    }
    int n = ps.size();
    sortAndDedup(ps.data, n, LitLess()); // on the block, which stays for the next line
    ps.shrink(ps.size() - n);
    for (int k = 0; k < ps.size() - 1; k++)
        if (ps[k] == ~ps[k + 1]) return true;
    return buildClause(S, ps, reinterpret_cast<Clause**>(out));
}

bool Clause::buildClause(Solver& S, Vec<Lit>& ps, Clause** out) {
    if (out != nullptr) *out = nullptr;
    if (ps.size() == 0) return false;
    if (ps.size() == 1) return S.bind(ps[0]);
    int n = ps.size();
    // Problem clauses live as long as the solver: they come from its arena.
    static_assert(alignof(Clause) <= Arena::alignment);
    Clause* c = new (allocate(S.clause_arena, blockBytes(n, false))) Clause();
    c->header = headerOf(n, false);
    for (int i = 0; i < n; i++) c->data[i] = ps[i];
    if (!S.defer_watches) {
        S.watches[index(~c->data[0])].push(c);
        S.watches[index(~c->data[1])].push(c);
    }
    if (out != nullptr) *out = c;
    return true;
}

Clause* Clause::buildLearnt(Solver& S, const Vec<Lit>& ps, Arena& arena) {
    int n = ps.size();
    KS_CHECK("constraints", n >= 2);
    Clause* c = new (allocate(arena, blockBytes(n, true))) Clause();
    c->in_learnt_arena = true;
    c->header = headerOf(n, true);
    for (int i = 0; i < n; i++) c->data[i] = ps[i];
    c->activity() = 0.0f;
    // Watch, besides the asserting literal, one of the literals assigned last.
    int m = 1, best = S.level[var(ps[1])];
    for (int i = 2; i < n; i++)
        if (S.level[var(ps[i])] > best) {
            best = S.level[var(ps[i])];
            m = i;
        }
    c->data[1] = ps[m];
    c->data[m] = ps[1];
    S.watches[index(~c->data[0])].push(c);
    S.watches[index(~c->data[1])].push(c);
    return c;
}

void* Clause::allocate(Arena& arena, size_t bytes) {
    // From the tag, after the table pointer, to the end of the second literal.
    static_assert(sizeof(Clause) == sizeof(void*) + 2 * sizeof(uint32_t));
    return arena.allocate(bytes, sizeof(void*), literals_offset + 2 * sizeof(Lit));
}

// A problem clause's literals start in the tail of the Constraint part, right after its flag
// word. A learnt clause keeps four bytes more, the block its compaction copies: learnt clauses
// are few beside a large problem's.
size_t Clause::blockBytes(int n, bool learnt) {
    return learnt ? sizeof(Clause) + n * sizeof(Lit) + sizeof(float)
                  : literals_offset + n * sizeof(Lit);
}

Clause* Clause::moveTo(Arena& to, size_t tail_bytes) {
    static_assert(2 * sizeof(Lit) >= sizeof(Clause*),
                  "a clause's first two literals hold a pointer");
    size_t bytes = blockBytes(size(), learnt()) + tail_bytes;
    // Bytewise, table pointer and all: a relocation, as the lists' own growth does.
    void* block = allocate(to, bytes);
    std::memcpy(block, static_cast<const void*>(this), bytes);
    Clause* moved = static_cast<Clause*>(block);
    std::memcpy(data, &moved, sizeof(moved));
    return moved;
}

Clause* Clause::forwarded(Clause* old) {
    Clause* to;
    std::memcpy(&to, old->data, sizeof(to));
    return to;
}

void Clause::remove(Solver& S, bool freeOnly) {
    if (!freeOnly) {
        S.unwatch_work += S.watches[index(~data[0])].size() + S.watches[index(~data[1])].size();
        removeFromWatchList(S.watches[index(~data[0])], this);
        removeFromWatchList(S.watches[index(~data[1])], this);
        // A freed clause must not stay recorded as a reason (a later block at the same
        // address would pass isReason by accident).
        unsetReason(S);
    }
    bool from_arena = !learnt() || in_learnt_arena;
    this->~Clause();
    if (!from_arena) safeFree(reinterpret_cast<char*>(this));
}

void Clause::explain(Solver& S, Lit p, Vec<Lit>& reasonOut) {
    if (p != lit_Undef && p != data[0]) {
        KS_CHECK("constraints", size() == 2 && p == data[1] && S.value(data[0]) == l_False);
        reasonOut.push(~data[0]);
        return;
    }
    for (int i = p == lit_Undef ? 0 : 1; i < size(); i++) {
        KS_CHECK("constraints", S.value(data[i]) == l_False);
        reasonOut.push(~data[i]);
    }
}

// A clause's reason is its other literals, all false since before it propagated.
void Clause::explainBefore(Solver&, Lit p, Vec<Lit>& reasonOut) {
    if (p != lit_Undef && p != data[0]) {
        KS_CHECK("constraints", size() == 2 && p == data[1]);
        reasonOut.push(~data[0]);
        return;
    }
    for (int i = p == lit_Undef ? 0 : 1; i < size(); i++) reasonOut.push(~data[i]);
}

bool Clause::isReason(const Solver& S) const {
    return S.reason[var(data[0])] == this || (size() == 2 && S.reason[var(data[1])] == this);
}

void Clause::unsetReason(Solver& S) const {
    for (int w = 0; w < (size() == 2 ? 2 : 1); w++)
        if (S.reason[var(data[w])] == this) S.reason[var(data[w])] = nullptr;
}

} // namespace kindsat
