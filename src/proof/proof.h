// The proof of an unsatisfiable answer: one writer of added and deleted clauses, in DRAT (binary,
// as checkers read by default, or text) or as a pseudo-Boolean proof for VeriPB, where a clause
// is the constraint "sum of its literals >= 1", an added one is checked by reverse unit
// propagation and a deleted one is found by its terms. The engine calls it when it learns a
// clause, deletes one, takes a kind's reason into an analysis or fixes a literal at level 0;
// proof_log.cpp holds those calls. Write errors are kept and told by close.
//
// A pseudo-Boolean proof numbers its constraints: the formula's first (kindsat-cnf --opb), then
// each derived one. The writer counts what it derives, so that a later step can name an earlier
// one (relative to the last, as the checker allows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "global/lit.h"
#include "global/vec.h"
#include "kindsat/solver.h"

namespace kindsat {

class ProofWriter;

// A derivation in reverse Polish notation for a pseudo-Boolean proof (ProofWriter::derive):
// constraints and literal axioms pushed, the top two added, the top one multiplied, divided
// (every coefficient and the degree rounded up) or saturated (every coefficient cut to the
// degree).
class PolishSum {
  public:
    PolishSum& line(int64_t rank) { return word(rank); } // the constraint of a problem line
    PolishSum& derived(const ProofWriter& proof, int64_t d);
    PolishSum& axiom(const ProofWriter& proof, Lit p); // p >= 0
    PolishSum& add() { return word("+"); }
    PolishSum& multiply(int64_t k) { return word(k).word("*"); }
    PolishSum& divide(int64_t k) { return word(k).word("d"); }
    PolishSum& saturate() { return word("s"); }
    const std::string& text() const { return text_; }

  private:
    PolishSum& word(int64_t number) { return word(std::to_string(number).c_str()); }
    PolishSum& word(const char* w) {
        text_ += ' ';
        text_ += w;
        return *this;
    }
    std::string text_;
};

class ProofWriter {
  public:
    // Opens path for writing (truncating it); false when it cannot be opened.
    bool open(const char* path, ProofFormat format);
    bool isOpen() const { return file_ != nullptr; }
    bool pseudoBoolean() const { return format_ == ProofFormat::VeriPB; }
    // An added clause: first (unless lit_Undef), then the n literals. The empty clause ends a
    // pseudo-Boolean proof with its contradiction.
    void add(Lit first, const Lit* lits, int n);
    void remove(const Lit* lits, int n);

    // Pseudo-Boolean steps beyond clauses. A derived constraint's number is the count of
    // derived ones when it was made (derived() right after its step).
    int64_t derived() const { return derived_; }
    // The checker's reference to derived constraint d: relative to the last one.
    int64_t reference(int64_t d) const { return d - derived_ - 1; }
    // Writes the derivation; gives the derived constraint's number.
    int64_t derive(const PolishSum& sum);
    // Adds constraint, which names the new variable (by its name in the proof), by redundance:
    // with the variable set to value it holds, and it is the only constraint naming the
    // variable but those added so before it; gives its number. constraint is its terms and
    // degree ("2 ~y7 1 x1 1 x2 >= 2").
    int64_t redundant(const std::string& constraint, const std::string& variable, bool value);
    // A variable of the proof alone, new: p1, p2, ...
    std::string freshVariable();
    // The search's variables from first to before end (the counters of atmost lines) are its
    // own, named y1, y2, ... by their number: the formula's auxiliary variables, numbered after
    // the problem's, are x-variables.
    void ownVariables(Var first, Var end) {
        own_first_ = first;
        own_end_ = end;
    }
    // A literal in the checker's names: x1, ~x1 (y7, ~y7 for the search's own).
    std::string name(Lit p) const;
    // Appends a term of a constraint's text: "3 ~x1 ".
    void appendTerm(std::string& text, int64_t coefficient, Lit p) const;

    // Writes out what is buffered; false when some write failed.
    bool flush();
    // Flushes and closes; false when some write failed. Idempotent.
    bool close();
    ~ProofWriter();

  private:
    void step(const char* text, bool derives);
    void appendName(std::string& text, Lit p) const;
    void line(char kind, Lit first, const Lit* lits, int n);
    void pseudoBooleanClause(const char* rule, Lit first, const Lit* lits, int n);
    void literal(Lit p);
    std::FILE* file_ = nullptr;
    ProofFormat format_ = ProofFormat::Binary;
    bool failed_ = false;
    int64_t derived_ = 0;
    std::string line_; // the clause line at hand
    int64_t fresh_ = 0;
    Var own_first_ = 0, own_end_ = 0;
};

} // namespace kindsat
