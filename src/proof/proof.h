// The DRAT proof of an unsatisfiable answer: one writer of added and deleted clauses, in the
// binary format (as checkers read by default) or as text. The engine calls it when it learns a
// clause, deletes one, takes a kind's reason into an analysis or fixes a literal at level 0;
// proof_log.cpp holds those calls. Write errors are kept and told by close.
#pragma once

#include <cstdio>

#include "global/lit.h"
#include "global/vec.h"

namespace kindsat {

class ProofWriter {
  public:
    // Opens path for writing (truncating it); false when it cannot be opened.
    bool open(const char* path, bool binary);
    bool isOpen() const { return file_ != nullptr; }
    // An added clause: first (unless lit_Undef), then the n literals.
    void add(Lit first, const Lit* lits, int n) { line('a', first, lits, n); }
    void remove(const Lit* lits, int n) { line('d', lit_Undef, lits, n); }
    // Writes out what is buffered; false when some write failed.
    bool flush();
    // Flushes and closes; false when some write failed. Idempotent.
    bool close();
    ~ProofWriter();

  private:
    void line(char kind, Lit first, const Lit* lits, int n);
    void literal(Lit p);
    std::FILE* file_ = nullptr;
    bool binary_ = true;
    bool failed_ = false;
};

} // namespace kindsat
