// The one interface through which the engine reaches every constraint, problem constraint or
// learnt clause. Each kind is also its own factory: a default-constructed prototype is
// registered with the reader, which calls create on it for every line of that kind.
//
// The kinds and the kernel (solver/) know each other, as in every CDCL solver: a kind binds
// what it forces, adds its watches and its undo entries through the Solver, and the Solver calls
// the kinds back (propagate on a wake-up, undo, simplify, explain for the analyses). That loop
// is the one back arrow between the folders; every other dependency runs one way.
#pragma once

#include <cstdint>

#include "constraints/kinds.h"
#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class Solver;

// The tag of what is of no kind of the table: the modern search's Gauss-Jordan rows, a reason
// only.
constexpr Kind other_kind = Kind(kind_count);
// The tag of the linear constraints that the modern search learns (linear.h).
constexpr Kind linear_kind = Kind(kind_count + 1);
static_assert(kind_count + 1 < 8, "the tag has three bits");

// What the kernel records as the cause of an assigned literal or of a conflict, and what the
// analyses ask to explain it. Every constraint is one; the Gauss-Jordan rows are one without
// being a constraint, since no line makes them and no watch list holds them.
class Reason {
    // The tag, the flags and the clause kind's header share one word, so that a clause's
    // literals follow right after it: a problem clause of three literals takes 24 bytes, not
    // 32. Propagation and analysis tell a clause by the tag alone and call its code directly
    // (inlined) instead of through the table, since nearly every watch and reason is a clause.
    uint32_t kind_ : 3;

  public:
    Kind kind() const { return Kind(kind_); }
    // Set on a clause about to be freed (by the modern search, and by the classic reduction),
    // so that one pass over each watch list can drop every such clause.
    bool garbage : 1 = false;
    // Set on a clause that the root sweep is taking out, while its watch entries are dropped.
    bool dead : 1 = false;
    // Set on the learnt clauses that live in a search's learnt arena; the other learnt
    // clauses have blocks of their own.
    bool in_learnt_arena : 1 = false;
    // A clause's size << 1 | learnt (Clause::headerOf); 0 in the other kinds.
    uint32_t header : 26 = 0;

    // Appends true literals that forced p, or (p == lit_Undef) that make this a conflict. The
    // classic analysis and the final analysis of assumptions undo the trail as they walk back:
    // when they ask for p's reason, p and every literal assigned after it are unassigned
    // already, so a kind may read its reason off the assignment as it stands.
    virtual void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) = 0;
    // The same on an intact trail, where literals assigned after p may be true too and would
    // make the reason circular: appends only literals assigned before p (by trail position),
    // or every literal when p == lit_Undef. The modern search's analysis, minimisation and
    // shrinking walk the trail by index without undoing it. A kind that keeps what it
    // propagated by (the atmost's counted literals, the Gauss-Jordan rows as they stood) reads
    // that back; the others filter by trail position, which explain spares them. The two may
    // differ in order and, for a conflict, in the literals chosen: the classic search's
    // counters rest on explain's.
    virtual void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) = 0;
    virtual const char* name() = 0;
    // The variable of p (true until now) has just been unassigned; called for each entry that
    // the reason put in the variable's undo list.
    virtual void undo(Solver&, Lit) {}
    virtual ~Reason() = default;

  protected:
    explicit Reason(Kind kind = other_kind) : kind_(uint32_t(kind)) {}
};

// A reason that problem lines (or the searches) make, and that watch lists wake.
class Constraint : public Reason {
  public:
    // Builds a new constraint of this kind from the numbers of one problem line, at decision
    // level 0. Writes out (null, or the new object, already watched). False: a conflict.
    virtual bool create(Solver& S, Vec<int>& ints, Constraint** out) = 0;
    // Frees the object; unless freeOnly, takes it out of every watch list first.
    virtual void remove(Solver& S, bool freeOnly) = 0;
    // p has just become true. False: a conflict. keepWatch keeps the entry in p's list.
    virtual bool propagate(Solver& S, Lit p, bool& keepWatch) = 0;
    // At level 0 only: true when the constraint is satisfied for good.
    virtual bool simplify(Solver&) { return false; }

  protected:
    Constraint() = default;
    explicit Constraint(Kind kind) : Reason(kind) {}
};

// r as the kind class K (Clause, AtMost, Xor, Matrix), checked by the tag.
template <class K> K& as(Reason& r) {
    KS_CHECK("constraints", r.kind() == K::tag);
    return static_cast<K&>(r);
}
template <class K> const K& as(const Reason& r) {
    KS_CHECK("constraints", r.kind() == K::tag);
    return static_cast<const K&>(r);
}

// The trail position before which an explainBefore of p takes literals.
int explainLimit(const Solver& S, Lit p);

// Takes the first occurrence of c out of ws, keeping the order of the others.
void removeFromWatchList(Vec<Constraint*>& ws, Constraint* c);

// Appends the literal of each of the n numbers to ps, creating every variable they name. False,
// with S.beyond_memory set and nothing changed, when their tables would not fit in memory.
bool readLits(Solver& S, const int* ints, int n, Vec<Lit>& ps);

// Allocates one block for an object of class K followed by extra bytes, and constructs K in
// it; the kinds with inline literals use it, and free the block with safeFree.
template <class K> K* allocateWithTail(size_t extra_bytes) {
    void* block = safeMalloc<char>(sizeof(K) + extra_bytes);
    return new (block) K();
}

} // namespace kindsat
