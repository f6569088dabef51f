// The clause kind: a disjunction of literals, problem or learnt, watched by its first two
// literals. One block holds the header, the literals and (for learnt clauses) the activity.
#pragma once

#include <cstdint>

#include "constraints/constraint.h"
#include "constraints/kinds.h"
#include "solver/solver.h"

namespace kindsat {

class Clause : public Constraint {
  public:
    Lit data[]; // size literals, then one float

    static constexpr Kind tag = Kind::Clause;
    Clause() : Constraint(tag) {}

    bool create(Solver& S, Vec<int>& ints, Constraint** out) override;
    void remove(Solver& S, bool freeOnly) override;
    bool propagate(Solver& S, Lit p, bool& keepWatch) override;
    bool simplify(Solver& S) override;
    void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) override;
    const char* name() override { return kindName(tag); }

    // Makes a problem clause of ps unless it is empty (false) or a unit (bound at once, no
    // object).
    static bool buildClause(Solver& S, Vec<Lit>& ps, Clause** out);
    // A learnt clause of at least two literals in arena, watched on ps[0] and on one of the
    // literals assigned last.
    static Clause* buildLearnt(Solver& S, const Vec<Lit>& ps, Arena& arena);
    // The block of a clause of that many bytes in arena, placed so that a visit reads one cache
    // line: the tag, the size and the two watched literals.
    static void* allocate(Arena& arena, size_t bytes);
    // The bytes of the block buildClause takes for a clause of n literals.
    static size_t blockBytes(int n, bool learnt);
    // Copies a clause of an arena (a problem clause, or a learnt one) into to, with the
    // tail_bytes a search keeps after the activity, and leaves the new address over its first
    // literals for forwarded.
    Clause* moveTo(Arena& to, size_t tail_bytes = 0);
    static Clause* forwarded(Clause* old);

    // The longest clause the header holds; a longer one would need some 2^25 variables.
    static constexpr int max_size = (1 << 25) - 1;
    // The header of a clause of n literals; a longer clause than max_size is an allocation
    // failure.
    static uint32_t headerOf(int n, bool is_learnt) {
        if (n > max_size) allocationTooLarge();
        return (uint32_t(n) << 1) | (is_learnt ? 1u : 0u);
    }
    int size() const { return int(header >> 1); }
    bool learnt() const { return header & 1; }
    // The slot after the last literal is only ever accessed as a float.
    float& activity() {
        void* slot = data + size();
        return *static_cast<float*>(slot);
    }
    // Whether the clause forced a literal: its first, or either one of a binary clause, which
    // the modern propagation leaves in place when it forces the second.
    bool isReason(const Solver& S) const;
    // Takes the clause out of S.reason, where it is a reason.
    void unsetReason(Solver& S) const;

    // Learnt clauses of the modern search carry three more words after the activity: the
    // glue, the reduce round in which the clause was last used, and whether it was vivified.
    static constexpr size_t modern_tail_bytes = 3 * sizeof(uint32_t);
    uint32_t& glue() { return tailWord(0); }
    uint32_t& lastUsed() { return tailWord(1); }
    uint32_t& vivified() { return tailWord(2); }

  private:
    uint32_t& tailWord(int k) {
        void* slot = data + size() + 1 + k;
        return *static_cast<uint32_t*>(slot);
    }
};

// In the header, so that the solver's propagation can inline it.
inline bool Clause::propagate(Solver& S, Lit p, bool& keepWatch) {
    Lit false_lit = ~p;
    // The watched pair becomes (other, false_lit) without a branch on which slot held which:
    // the other watch is what remains of the pair's codes after taking out false_lit's.
    Lit other = Lit::fromCode(data[0].code ^ data[1].code ^ false_lit.code);
    // One of the two is false_lit: a product of differences, since a test of each slot would
    // bring the branch back.
    KS_CHECK("constraints", uint64_t(uint32_t(data[0].code ^ false_lit.code)) *
                                    uint32_t(data[1].code ^ false_lit.code) ==
                                0);
    data[0] = other;
    data[1] = false_lit;
    if (S.value(other) == l_True) {
        keepWatch = true;
        return true;
    }
    int n = size();
    for (int i = 2; i < n; i++)
        if (S.value(data[i]) != l_False) {
            data[1] = data[i];
            data[i] = false_lit;
            S.watches[index(~data[1])].push(this);
            return true;
        }
    keepWatch = true;
    return S.bind(data[0], this);
}

// In the header, so that the root sweep can inline it.
inline bool Clause::simplify(Solver& S) {
    KS_CHECK("constraints", S.decisionLevel() == 0);
    int n = size();
    for (int i = 0; i < n; i++)
        if (S.value(data[i]) == l_True) return true;
    return false;
}

struct ClauseActivityLess {
    bool operator()(Clause* x, Clause* y) const { return x->activity() < y->activity(); }
};

} // namespace kindsat
