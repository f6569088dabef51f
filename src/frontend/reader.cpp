#include "frontend/reader.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "constraints/kinds.h"
#include "global/memory.h"

namespace kindsat {

// The memory held is weighed once per this many constraint lines: often enough that a problem
// grows little between two weighings, rarely enough to cost nothing.
constexpr int lines_per_weighing = 1 << 16;

ProblemReader::~ProblemReader() {
    for (int i = 0; i < prototypes.size(); i++) delete prototypes[i];
    prototypes.clear(true);
}

// The reader owns its prototypes and deletes them at its end, so a pointer registered twice would
// be deleted twice.
void ProblemReader::registerKind(Constraint* proto) {
    for (int i = 0; i < prototypes.size(); i++)
        if (prototypes[i] == proto) return;
    prototypes.push(proto);
}

void registerStandardKinds(ProblemReader& reader) {
    for (int k = 0; k < kind_count; k++) reader.registerKind(newPrototype(Kind(k)));
}

void registerLineTakers(ProblemReader& reader, const LineTaker::Take& take) {
    for (int k = 0; k < kind_count; k++) reader.registerKind(new LineTaker(Kind(k), take));
}

Text readFile(FILE* file, bool (*stopped)()) {
    const size_t chunk = 65536;
    size_t capacity = chunk, length = 0;
    char* data = safeMalloc<char>(capacity);
    while (!std::feof(file)) {
        if (stopped != nullptr && stopped()) {
            safeFree(data);
            return Text{nullptr, 0};
        }
        while (capacity - length < chunk) {
            capacity *= 2;
            if (int64_t(capacity) > memoryLimit()) allocationTooLarge();
            data = safeRealloc(data, capacity);
        }
        length += std::fread(data + length, 1, chunk, file);
        if (std::ferror(file) && errno == EINTR && stopped != nullptr) {
            clearerr(file);
            continue;
        }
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
    return parseAndFree(text.data, text.length, S);
}

// 9 to 13 run from tab to carriage return. As line feeds are blanks, a constraint may span lines
// and a line may hold several.
static bool isWhitespace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }
static bool isNameChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void skipWhitespace(char*& cursor) {
    while (isWhitespace(*cursor)) cursor++;
}

// memchr is bounded by end rather than stopped by a zero byte, so a comment may contain one; a
// last line without a line feed ends at end.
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
        // Tested after each digit, so magnitude cannot overflow its 64 bits however long the
        // number is; the cursor stays on the digit that went too far.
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
        // The closing 0 is consumed but not stored: "1 -2 0" gives 1 and -2. On an error ints
        // holds the numbers before it.
        if (status != NumberStatus::Ok || value == 0) return status;
        ints.push(value);
    }
}

// Clause lines in a row are built unwatched and watched together (see Solver::watchClauses);
// before any other kind's line, and at the end, the clauses from unwatched on are watched, so
// every watch list gets its entries in the order of the lines.
void addLine(Solver& S, Constraint& prototype, Vec<int>& ints, int& unwatched) {
    if (!S.ok) return;
    bool clause = prototype.kind() == Kind::Clause;
    if (!clause) S.watchClauses(unwatched);
    Constraint* out = nullptr;
    S.defer_watches = clause;
    S.ok = prototype.create(S, ints, &out);
    S.defer_watches = false;
    S.lines++;
    // The program cannot go on without the variables: it stops as when memory runs out.
    if (S.beyond_memory) allocationTooLarge();
    if (out != nullptr) S.constraints.push(out);
    if (!clause) unwatched = S.constraints.size();
}

void ProblemReader::addConstraint(Solver& S, Vec<int>& ints, const char* kind, int& unwatched) {
    if (!S.ok) return;
    for (int i = 0; i < prototypes.size(); i++)
        if (std::strcmp(prototypes[i]->name(), kind) == 0) {
            if (keep_lines)
                record.add(prototypes[i]->kind(),
                           std::span<const int>(ints.data, size_t(ints.size())));
            addLine(S, *prototypes[i], ints, unwatched);
            return;
        }
}

// Counts on from where the last call stopped, so a whole parse scans the text for line feeds at
// most once. Positions must therefore never go backwards; a smaller one would make the length wrap
// to a huge value.
int ProblemReader::lineOf(const char* position) {
    const char* p = layout.counted;
    while (const void* lf = std::memchr(p, '\n', size_t(position - p))) {
        layout.line++;
        p = static_cast<const char*>(lf) + 1;
    }
    layout.counted = position;
    return layout.line;
}

bool ProblemReader::fail(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 159 characters. error points into this reader, so it outlives the
    // parsed text but is overwritten by the next failure.
    std::vsnprintf(error_text, sizeof error_text, format, args);
    va_end(args);
    error = error_text;
    error_line = line;
    return false;
}

// A number of the problem line: digits only, at most limit.
static bool readCount(std::string_view word, int limit, int& count) {
    // Ten digits are enough for 2147483647 and cannot overflow 64 bits. count is stored before the
    // limit is tested and means something only when true is returned.
    if (word.empty() || word.size() > 10) return false;
    int64_t value = 0;
    for (char c : word) {
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    count = int(value);
    return value <= limit;
}

// The cursor is at the p; it ends after the line.
bool ProblemReader::readProblemLine(char*& cursor, const char* end) {
    const char* start = cursor;
    skipLine(cursor, end);
    // The fifth slot exists to notice surplus: "p cnf 3 2 9" has count 5 and is refused when
    // strict.
    std::string_view words[5];
    int count = 0;
    for (const char* p = start; p < cursor && count < 5;) {
        while (p < cursor && isWhitespace(*p)) p++;
        const char* word = p;
        while (p < cursor && !isWhitespace(*p)) p++;
        if (p > word) words[count++] = std::string_view(word, size_t(p - word));
    }
    bool incremental = count >= 2 && words[0] == "p" && words[1] == "inccnf";
    if (incremental) layout.incremental = true;
    if (!strict) return true;
    int line = lineOf(start);
    if (layout.header_line != 0) return fail(line, "a second problem line");
    bool cnf = count == 4 && words[0] == "p" && words[1] == "cnf" &&
               readCount(words[2], max_number, layout.declared_vars) &&
               readCount(words[3], INT32_MAX, layout.declared_constraints);
    if (!cnf && !(incremental && count == 2))
        return fail(line, "the problem line is not \"p cnf VARIABLES CONSTRAINTS\" or "
                          "\"p inccnf\"");
    layout.header_line = line;
    return true;
}

// The cursor is at the a of a cube line. A cube that names a variable above the problem line's
// (with --strict) is a syntax error with error set.
NumberStatus ProblemReader::readCube(char*& cursor) {
    int line = lineOf(cursor);
    cursor++;
    Vec<int> lits;
    NumberStatus status = readInts(cursor, lits);
    if (status != NumberStatus::Ok) return status;
    layout.cube_seen = true;
    for (int i = 0; i < lits.size(); i++) {
        int variable = lits[i] < 0 ? -lits[i] : lits[i];
        if (strict && !layout.incremental && variable > layout.declared_vars) {
            fail(line, "variable %d is above the %d variables of the problem line", variable,
                 layout.declared_vars);
            return NumberStatus::UnexpectedChar;
        }
        cubes.push(lits[i]);
    }
    // The cubes lie flat: "a 1 -2 0" and "a 3 0" give 1 -2 0 3 0, and an empty cube is a lone 0.
    cubes.push(0);
    return NumberStatus::Ok;
}

// A number that cannot be read, unless a check has already said what is wrong.
ParseStatus ProblemReader::numberError(NumberStatus status, char at) {
    // A set error_line means fail has already written the message. A null error makes errorText
    // name the character instead.
    if (error_line == 0) {
        error = status == NumberStatus::OutOfRange ? "Number out of range" : nullptr;
        error_char = at;
    }
    return ParseStatus::SyntaxError;
}

ParseStatus ProblemReader::parseBuffer(char* text, size_t length, Solver& S) {
    return parse(text, length, S, false);
}

ParseStatus ProblemReader::parseAndFree(char* text, size_t length, Solver& S) {
    return parse(text, length, S, true);
}

ParseStatus ProblemReader::parse(char* text, size_t length, Solver& S, bool free_text) {
    int unwatched = S.constraints.size();
    ParseStatus status = isOpbText(text, length) ? parseOpb(text, length, S, unwatched)
                                                 : parseLines(text, length, S, unwatched);
    if (free_text) safeFree(text);
    S.watchClauses(unwatched);
    if (status != ParseStatus::Ok) return status;
    S.simplifyAtRoot();
    return S.isOk() ? ParseStatus::Ok : ParseStatus::Unsatisfiable;
}

ParseStatus ProblemReader::parseLines(char* text, size_t length, Solver& S, int& unwatched) {
    char* cursor = text;
    const char* end = text + length;
    Vec<int> ints;
    layout = Layout{text};
    const int64_t memory_limit = memoryLimit();
    error = nullptr;
    refused = false;
    error_line = 0;
    for (;;) {
        skipWhitespace(cursor);
        if (cursor == end) break;
        if (*cursor == 'c') {
            skipLine(cursor, end);
            continue;
        }
        if (*cursor == 'p') {
            if (!readProblemLine(cursor, end)) return ParseStatus::SyntaxError;
            continue;
        }
        // Line numbers are counted only for the checks that name them.
        bool checked = strict || layout.incremental;
        int line = checked ? lineOf(cursor) : 0;
        if (layout.incremental && *cursor == 'a') {
            NumberStatus status = readCube(cursor);
            if (status != NumberStatus::Ok) return numberError(status, *cursor);
            continue;
        }
        if (layout.cube_seen) {
            fail(line, "a constraint after a cube");
            return ParseStatus::SyntaxError;
        }
        if (strict && layout.header_line == 0) {
            fail(line, "a constraint before the problem line");
            return ParseStatus::SyntaxError;
        }
        const char* kind = "clause";
        if (*cursor == 'x') {
            kind = ++cursor;
            while (isNameChar(*cursor)) cursor++;
            if (cursor != end) {
                // The cut may overwrite a line feed: count it first.
                if (checked || *cursor == '\n') lineOf(cursor + 1);
                *cursor++ = 0;
            }
        }
        NumberStatus status = readInts(cursor, ints);
        if (status != NumberStatus::Ok) return numberError(status, *cursor);
        if (strict && !checkConstraint(line, kind)) return ParseStatus::SyntaxError;
        addConstraint(S, ints, kind, unwatched);
        // The problem held so far, the text and the watches still to be made included, must
        // stay within the limit: weighed every so many lines, it is never left to grow until
        // the system stops the process.
        if (++layout.weighed % lines_per_weighing == 0 &&
            memoryInUse() + int64_t(2 * sizeof(Constraint*)) * (S.constraints.size() - unwatched) >
                memory_limit)
            allocationTooLarge();
        if (S.malformed != nullptr) {
            error = S.malformed;
            return ParseStatus::SyntaxError;
        }
        if (strict && !layout.incremental && S.varCount() > layout.declared_vars) {
            fail(line, "variable %d is above the %d variables of the problem line", S.varCount(),
                 layout.declared_vars);
            return ParseStatus::SyntaxError;
        }
        if (!S.ok) return ParseStatus::Unsatisfiable;
    }
    if (strict && layout.header_line == 0) {
        fail(0, "No problem line");
        return ParseStatus::SyntaxError;
    }
    if (strict && !layout.incremental && layout.constraints != layout.declared_constraints) {
        fail(layout.header_line, "the problem line says %d constraints, the file has %d",
             layout.declared_constraints, layout.constraints);
        return ParseStatus::SyntaxError;
    }
    return ParseStatus::Ok;
}

bool ProblemReader::checkConstraint(int line, const char* kind) {
    bool known = false;
    for (int i = 0; i < prototypes.size(); i++)
        known = known || std::strcmp(prototypes[i]->name(), kind) == 0;
    if (!known) return fail(line, "unknown kind \"%s\"", kind);
    if (!layout.incremental && ++layout.constraints > layout.declared_constraints)
        return fail(line, "more than the %d constraints of the problem line",
                    layout.declared_constraints);
    return true;
}

std::string ProblemReader::errorMessage() const {
    if (error_line > 0) return "Line " + std::to_string(error_line) + ": " + error;
    if (error == nullptr) return std::string("Unexpected char: ") + error_char;
    return error;
}

std::string ProblemReader::errorText() const {
    return (refused ? "ERROR! " : "PARSE ERROR! ") + errorMessage() + "\n";
}

void ProblemReader::printError(FILE* out) const {
    std::string text = errorText();
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace kindsat
