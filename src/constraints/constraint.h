// The one interface through which the engine reaches every constraint, problem constraint or
// learnt clause. Each kind is also its own factory: a default-constructed prototype is
// registered with the reader, which calls create on it for every line of that kind.
#pragma once

#include <cstdint>

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class Solver;

class Constraint {
  public:
    // The flags and the clause kind's header share one word, so that a clause's literals
    // follow right after it: a problem clause of three literals takes 24 bytes, not 32.
    // Set by clauses only: the solver's propagation calls their propagate directly (inlined)
    // instead of through the table, since nearly every visited watch is a clause.
    bool is_clause : 1 = false;
    // Set on a clause about to be freed (by the modern search, and by the classic reduction),
    // so that one pass over each watch list can drop every such clause.
    bool garbage : 1 = false;
    // Set on a clause that the root sweep is taking out, while its watch entries are dropped.
    bool dead : 1 = false;
    // Set on the classic search's learnt clauses, which live in the solver's learnt arena;
    // the other learnt clauses have blocks of their own.
    bool in_learnt_arena : 1 = false;
    // A clause's size << 1 | learnt (Clause::headerOf); 0 in the other kinds.
    uint32_t header : 28 = 0;

    // Builds a new constraint of this kind from the numbers of one problem line, at decision
    // level 0. Writes out (null, or the new object, already watched). False: a conflict.
    virtual bool create(Solver& S, Vec<int>& ints, Constraint** out) = 0;
    // Frees the object; unless freeOnly, takes it out of every watch list first.
    virtual void remove(Solver& S, bool freeOnly) = 0;
    // p has just become true. False: a conflict. keepWatch keeps the entry in p's list.
    virtual bool propagate(Solver& S, Lit p, bool& keepWatch) = 0;
    // At level 0 only: true when the constraint is satisfied for good.
    virtual bool simplify(Solver&) { return false; }
    // The variable of p (true until now) has just been unassigned.
    virtual void undo(Solver&, Lit) {}
    // Appends true literals that forced p, or (p == lit_Undef) that make this a conflict.
    virtual void explain(Solver& S, Lit p, Vec<Lit>& reasonOut) = 0;
    // The same on an intact trail, where literals assigned after p may be true too: appends
    // only literals assigned before p (by trail position), or every literal when p ==
    // lit_Undef. The modern search's analysis and minimisation rely on it.
    virtual void explainBefore(Solver& S, Lit p, Vec<Lit>& reasonOut) = 0;
    virtual const char* name() = 0;
    virtual ~Constraint() = default;
};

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
