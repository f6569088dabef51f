#include "proof/proof.h"

namespace kindsat {

bool ProofWriter::open(const char* path, bool binary) {
    close();
    file_ = std::fopen(path, "wb");
    binary_ = binary;
    failed_ = false;
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return file_ != nullptr;
}

// Binary DRAT numbers a literal 2 * v + sign (v counted from 1) and writes it in 7-bit groups,
// low first, the high bit set on all but the last.
void ProofWriter::literal(Lit p) {
    if (!binary_) {
        std::fprintf(file_, "%s%d ", sign(p) ? "-" : "", var(p) + 1);
        return;
    }
    unsigned code = 2u * unsigned(var(p) + 1) + (sign(p) ? 1u : 0u);
    while (code > 127) {
        std::putc(int(code & 127) | 128, file_);
        code >>= 7;
    }
    std::putc(int(code), file_);
}

void ProofWriter::line(char kind, Lit first, const Lit* lits, int n) {
    if (file_ == nullptr) return;
    if (binary_)
        std::putc(kind, file_);
    else if (kind == 'd')
        std::fputs("d ", file_);
    if (first != lit_Undef) literal(first);
    for (int i = 0; i < n; i++) literal(lits[i]);
    if (binary_)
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
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

ProofWriter::~ProofWriter() { close(); }

} // namespace kindsat
