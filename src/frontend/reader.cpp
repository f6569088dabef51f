#include "frontend/reader.h"

#include <cstdint>
#include <cstring>

#include "constraints/kinds.h"

namespace kindsat {

ProblemReader::~ProblemReader() {
    for (int i = 0; i < prototypes.size(); i++) delete prototypes[i];
    prototypes.clear(true);
}

void ProblemReader::registerKind(Constraint* proto) {
    for (int i = 0; i < prototypes.size(); i++)
        if (prototypes[i] == proto) return;
    prototypes.push(proto);
}

void registerStandardKinds(ProblemReader& reader) {
    for (int k = 0; k < kind_count; k++) reader.registerKind(newPrototype(Kind(k)));
}

Text readFile(FILE* file) {
    const size_t chunk = 65536;
    size_t capacity = chunk, length = 0;
    char* data = safeMalloc<char>(capacity);
    while (!std::feof(file)) {
        while (capacity - length < chunk) {
            capacity *= 2;
            data = safeRealloc(data, capacity);
        }
        length += std::fread(data + length, 1, chunk, file);
        // A read error never reaches the end of the file: nothing is parsed from a part.
        if (std::ferror(file)) {
            safeFree(data);
            return Text{nullptr, 0};
        }
    }
    data = safeRealloc(data, length + 1);
    data[length] = 0;
    return Text{data, length};
}

ParseStatus ProblemReader::parseFile(FILE* file, Solver& S) {
    Text text = readFile(file);
    if (text.data == nullptr) return ParseStatus::ReadError;
    ParseStatus status = parseBuffer(text.data, text.length, S);
    safeFree(text.data);
    return status;
}

static bool isWhitespace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }
static bool isNameChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void skipWhitespace(char*& cursor) {
    while (isWhitespace(*cursor)) cursor++;
}

void skipLine(char*& cursor, const char* end) {
    const void* lf = std::memchr(cursor, '\n', size_t(end - cursor));
    cursor = lf == nullptr ? const_cast<char*>(end) : static_cast<char*>(const_cast<void*>(lf)) + 1;
}

// A zero byte is never a digit, a sign or a blank, so the terminating zero after the text
// stops every loop here without a length test.
NumberStatus parseInt(char*& cursor, int& value) {
    skipWhitespace(cursor);
    bool negative = false;
    if (*cursor == '-') {
        negative = true;
        cursor++;
    } else if (*cursor == '+')
        cursor++;
    if (!isDigit(*cursor)) return NumberStatus::UnexpectedChar;
    int64_t magnitude = 0;
    while (isDigit(*cursor)) {
        magnitude = magnitude * 10 + (*cursor - '0');
        if (magnitude > max_number) return NumberStatus::OutOfRange;
        cursor++;
    }
    value = int(negative ? -magnitude : magnitude);
    return NumberStatus::Ok;
}

NumberStatus ProblemReader::readInts(char*& cursor, Vec<int>& ints) {
    ints.clear(false);
    for (;;) {
        int value;
        NumberStatus status = parseInt(cursor, value);
        if (status != NumberStatus::Ok || value == 0) return status;
        ints.push(value);
    }
}

void ProblemReader::addConstraint(Solver& S, Vec<int>& ints, const char* kind) {
    if (!S.ok) return;
    for (int i = 0; i < prototypes.size(); i++)
        if (std::strcmp(prototypes[i]->name(), kind) == 0) {
            Constraint* out = nullptr;
            S.ok = prototypes[i]->create(S, ints, &out);
            if (out != nullptr) S.constraints.push(out);
            return;
        }
}

ParseStatus ProblemReader::parseBuffer(char* text, size_t length, Solver& S) {
    char* cursor = text;
    const char* end = text + length;
    Vec<int> ints;
    for (;;) {
        skipWhitespace(cursor);
        if (cursor == end) break;
        if (*cursor == 'c' || *cursor == 'p') {
            skipLine(cursor, end);
            continue;
        }
        const char* kind = "clause";
        if (*cursor == 'x') {
            kind = ++cursor;
            while (isNameChar(*cursor)) cursor++;
            if (cursor != end) *cursor++ = 0;
        }
        NumberStatus status = readInts(cursor, ints);
        if (status != NumberStatus::Ok) {
            error = status == NumberStatus::OutOfRange ? "Number out of range" : nullptr;
            error_char = *cursor;
            return ParseStatus::SyntaxError;
        }
        addConstraint(S, ints, kind);
        if (S.malformed != nullptr) {
            error = S.malformed;
            return ParseStatus::SyntaxError;
        }
        if (!S.ok) return ParseStatus::Unsatisfiable;
    }
    S.simplifyAtRoot();
    return S.isOk() ? ParseStatus::Ok : ParseStatus::Unsatisfiable;
}

std::string ProblemReader::errorText() const {
    std::string text = "PARSE ERROR! ";
    if (error == nullptr)
        text += std::string("Unexpected char: ") + error_char;
    else
        text += error;
    return text + "\n";
}

void ProblemReader::printError(FILE* out) const {
    std::string text = errorText();
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace kindsat
