/*
 * Writes the solver's reasoning to a proof file as it goes, in one of two families: DRAT clauses
 * (text or binary) through line, or pseudo-Boolean steps through step and pseudoBooleanClause. add
 * and remove choose between them by the format that open set. The pseudo-Boolean side numbers what
 * it derives in derived_, and later steps cite those numbers, so each line that makes a constraint
 * must raise the count by exactly one. A write error sets failed_, which lasts until the next open
 * and is reported by flush and close.
 */
#include "proof/proof.h"

#include <charconv>

namespace kindsat {

bool ProofWriter::open(const char* path, ProofFormat format) {
    close();
    file_ = std::fopen(path, "wb");
    format_ = format;
    failed_ = false;
    derived_ = 0;
    // An empty range: appendName gives every variable the letter x until it is widened.
    own_first_ = own_end_ = 0;
    if (file_ == nullptr) return false;
    // Must come before the first write to the stream.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    // The formula's constraints first; the checker counts them itself.
    if (pseudoBoolean()) step("pseudo-Boolean proof version 1.1\nf", false);
    return true;
}

// Binary DRAT numbers a literal 2 * v + sign (v counted from 1) and writes it in 7-bit groups,
// low first, the high bit set on all but the last.
void ProofWriter::literal(Lit p) {
    if (format_ == ProofFormat::Text) {
        std::fprintf(file_, "%s%d ", sign(p) ? "-" : "", var(p) + 1);
        return;
    }
    // Variable index 99, negated, gives 2 * 100 + 1 = 201, written as the bytes 201 (73 with the
    // high bit) and 1. No code yields a zero byte, so line can end a clause with 0.
    unsigned code = 2u * unsigned(var(p) + 1) + (sign(p) ? 1u : 0u);
    while (code > 127) {
        std::putc(int(code & 127) | 128, file_);
        code >>= 7;
    }
    std::putc(int(code), file_);
}

static void appendNumber(std::string& text, int64_t number) {
    char digits[24];
    // to_chars writes no terminator, so the end it returns bounds the text; 24 characters hold any
    // int64_t.
    text.append(digits, std::to_chars(digits, digits + sizeof(digits), number).ptr);
}

void ProofWriter::appendName(std::string& text, Lit p) const {
    if (sign(p)) text += '~';
    text += var(p) >= own_first_ && var(p) < own_end_ ? 'y' : 'x';
    appendNumber(text, var(p) + 1);
}

std::string ProofWriter::name(Lit p) const {
    std::string text;
    appendName(text, p);
    return text;
}

void ProofWriter::appendTerm(std::string& text, int64_t coefficient, Lit p) const {
    appendNumber(text, coefficient);
    text += ' ';
    appendName(text, p);
    text += ' ';
}

std::string ProofWriter::freshVariable() {
    std::string text = "p";
    appendNumber(text, ++fresh_);
    return text;
}

PolishSum& PolishSum::derived(const ProofWriter& proof, int64_t d) {
    return word(proof.reference(d));
}

PolishSum& PolishSum::axiom(const ProofWriter& proof, Lit p) { return word(proof.name(p).c_str()); }

int64_t ProofWriter::derive(const PolishSum& sum) {
    step(("pol" + sum.text()).c_str(), true);
    return derived_;
}

int64_t ProofWriter::redundant(const std::string& constraint, const std::string& variable,
                               bool value) {
    std::string text = "red ";
    text += constraint;
    text += " ; ";
    text += variable;
    text += value ? " -> 1" : " -> 0";
    step(text.c_str(), true);
    return derived_;
}

void ProofWriter::step(const char* text, bool derives) {
    if (file_ == nullptr) return;
    std::fputs(text, file_);
    std::putc('\n', file_);
    // The header passes false, as it derives nothing that derive or redundant could return.
    derived_ += derives;
    if (std::ferror(file_)) failed_ = true;
}

void ProofWriter::pseudoBooleanClause(const char* rule, Lit first, const Lit* lits, int n) {
    line_ = rule;
    line_ += ' ';
    if (first != lit_Undef) appendTerm(line_, 1, first);
    for (int i = 0; i < n; i++) appendTerm(line_, 1, lits[i]);
    line_ += ">= 1 ;\n";
    std::fwrite(line_.data(), 1, line_.size(), file_);
}

void ProofWriter::add(Lit first, const Lit* lits, int n) {
    if (file_ == nullptr) return;
    if (!pseudoBoolean()) {
        line('a', first, lits, n);
        return;
    }
    pseudoBooleanClause("rup", first, lits, n);
    derived_++;
    // The empty clause is the contradiction; -1 points the checker at the constraint just added.
    if (first == lit_Undef && n == 0) std::fputs("c -1\n", file_);
    if (std::ferror(file_)) failed_ = true;
}

void ProofWriter::remove(const Lit* lits, int n) {
    if (file_ == nullptr) return;
    if (!pseudoBoolean()) {
        line('d', lit_Undef, lits, n);
        return;
    }
    // Deletes by content, not by number, so derived_ stays as it is.
    pseudoBooleanClause("del find", lit_Undef, lits, n);
    if (std::ferror(file_)) failed_ = true;
}

void ProofWriter::line(char kind, Lit first, const Lit* lits, int n) {
    bool binary = format_ == ProofFormat::Binary;
    if (binary)
        std::putc(kind, file_);
    else if (kind == 'd')
        std::fputs("d ", file_);
    // first leads the clause because DRAT checkers take the first literal as the RAT pivot.
    if (first != lit_Undef) literal(first);
    for (int i = 0; i < n; i++) literal(lits[i]);
    if (binary)
        std::putc(0, file_);
    else
        std::fputs("0\n", file_);
    if (std::ferror(file_)) failed_ = true;
}

bool ProofWriter::flush() {
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

bool ProofWriter::close() {
    if (file_ == nullptr) return !failed_;
    flush();
    // Buffered output may fail only here, so the result counts too.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

ProofWriter::~ProofWriter() { close(); }

} // namespace kindsat
