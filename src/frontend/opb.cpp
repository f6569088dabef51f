// Pseudo-Boolean problems in the OPB format: a first line "* #variable= N #constraint= M",
// comment lines starting with '*', and constraints "+1 x1 -2 ~x3 >= 1 ;" (relations >=, <=
// and =, the degree after it). Each constraint is normalised to positive coefficients over
// distinct variables (a negative coefficient moves to the negated literal and raises the
// degree), saturated (no coefficient above the degree) and divided by its common coefficient
// when all are equal; what is then a sum of literals of at least k becomes a clause (k = 1),
// unit clauses (k = the number of literals) or an atmost line over the negations (at most
// n - k of them are true). Arithmetic is exact in 128 bits, so every 64-bit coefficient is
// read. Objectives, products of variables and constraints that keep other coefficients are
// refused with an ERROR! line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "frontend/reader.h"

namespace kindsat {

namespace {

using Wide = __int128;

bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A term as read: the coefficient of the literal's variable, negative when the literal is
// negated after moving it to the positive literal (c ~x = c - c x).
struct Term {
    int var;
    Wide coefficient;
};

} // namespace

bool isOpbText(const char* text, size_t length) {
    if (length == 0 || text[0] != '*') return false;
    const void* lf = std::memchr(text, '\n', length);
    size_t first_line = lf == nullptr ? length : size_t(static_cast<const char*>(lf) - text);
    std::string_view line(text, first_line);
    return line.find("#variable=") != std::string_view::npos;
}

// A number with an optional sign and at most 64 bits of magnitude: false when there is no
// number; too_wide when it has more bits.
static bool readWide(char*& cursor, Wide& value, bool& too_wide) {
    while (isBlank(*cursor)) cursor++;
    bool negative = *cursor == '-';
    if (*cursor == '-' || *cursor == '+') cursor++;
    while (isBlank(*cursor)) cursor++;
    if (!isDigit(*cursor)) return false;
    Wide magnitude = 0;
    const Wide limit = Wide(UINT64_MAX);
    too_wide = false;
    for (; isDigit(*cursor); cursor++) {
        magnitude = magnitude * 10 + (*cursor - '0');
        if (magnitude > limit) {
            too_wide = true;
            magnitude = limit;
        }
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// A literal "x5" or "~x5" at the cursor: the variable and whether it is negated; 0 when there
// is none, -1 when its number is out of range.
static int readOpbLit(char*& cursor, bool& negated) {
    while (isBlank(*cursor)) cursor++;
    negated = *cursor == '~';
    char* p = cursor + negated;
    if (*p != 'x' || !isDigit(p[1])) return 0;
    p++;
    int64_t number = 0;
    for (; isDigit(*p); p++)
        if ((number = number * 10 + (*p - '0')) > max_number) number = max_number + 1;
    cursor = p;
    return number == 0 || number > max_number ? -1 : int(number);
}

// Adds sum of terms >= degree to S as clauses and an atmost line; false when its coefficients
// are not all equal after saturation: a linear constraint, which no kind holds.
static bool addCardinality(ProblemReader& reader, Solver& S, std::vector<Term>& terms, Wide degree,
                           int& unwatched) {
    // One coefficient per variable, then each on its literal of positive coefficient.
    std::sort(terms.begin(), terms.end(),
              [](const Term& a, const Term& b) { return a.var < b.var; });
    Vec<int> lits;
    std::vector<Wide> coefficients;
    for (size_t i = 0; i < terms.size();) {
        Wide c = 0;
        int v = terms[i].var;
        for (; i < terms.size() && terms[i].var == v; i++) c += terms[i].coefficient;
        if (c == 0) continue;
        if (c < 0) degree -= c;
        lits.push(c > 0 ? v : -v);
        coefficients.push_back(c > 0 ? c : -c);
    }
    Vec<int> ints;
    if (degree <= 0) return true;
    Wide sum = 0;
    for (Wide& c : coefficients) {
        c = std::min(c, degree);
        sum += c;
    }
    if (sum < degree) { // no assignment reaches the degree: the empty clause
        reader.addConstraint(S, ints, "clause", unwatched);
        return true;
    }
    Wide common = coefficients[0];
    for (Wide c : coefficients)
        if (c != common) return false;
    int n = lits.size();
    int k = int((degree + common - 1) / common);
    if (k == 1) {
        reader.addConstraint(S, lits, "clause", unwatched);
    } else if (k == n) {
        for (int i = 0; i < n; i++) {
            ints.clear(false);
            ints.push(lits[i]);
            reader.addConstraint(S, ints, "clause", unwatched);
        }
    } else {
        ints.push(n - k);
        for (int i = 0; i < n; i++) ints.push(-lits[i]);
        reader.addConstraint(S, ints, "atmost", unwatched);
    }
    return true;
}

ParseStatus ProblemReader::parseOpb(char* text, size_t length, Solver& S, int& unwatched) {
    char* cursor = text;
    const char* end = text + length;
    layout = Layout{text};
    error = nullptr;
    error_line = 0;
    refused = false;
    std::vector<Term> terms;
    auto syntax = [&](const char* what) {
        fail(lineOf(cursor), "%s", what);
        return ParseStatus::SyntaxError;
    };
    auto refuse = [&](const char* what) {
        refused = true;
        fail(lineOf(cursor), "%s", what);
        return ParseStatus::SyntaxError;
    };
    for (;;) {
        while (isBlank(*cursor)) cursor++;
        if (cursor == end) break;
        if (*cursor == '*') {
            char* start = cursor;
            skipLine(cursor, end);
            if (start == text && strict) {
                // The declared counts, for the checks of a strict read.
                const char* v = std::strstr(start, "#variable=");
                const char* c = std::strstr(start, "#constraint=");
                if (v == nullptr || c == nullptr || v > cursor || c > cursor ||
                    std::sscanf(v, "#variable= %d", &layout.declared_vars) != 1 ||
                    std::sscanf(c, "#constraint= %d", &layout.declared_constraints) != 1) {
                    cursor = start;
                    return syntax("the first line is not \"* #variable= N #constraint= M\"");
                }
                layout.header_line = 1;
            }
            continue;
        }
        if (std::strncmp(cursor, "min:", 4) == 0 || std::strncmp(cursor, "max:", 4) == 0)
            return refuse("an objective is not supported: kindsat decides satisfiability only");
        int line = lineOf(cursor);
        terms.clear();
        for (;;) {
            Wide coefficient;
            bool too_wide = false;
            char* at = cursor;
            if (!readWide(cursor, coefficient, too_wide)) {
                cursor = at;
                break;
            }
            if (too_wide) return refuse("a coefficient beyond 64 bits is not supported");
            bool negated;
            int v = readOpbLit(cursor, negated);
            if (v == 0) return syntax("expected a variable (x1, ~x1) after a coefficient");
            if (v < 0) return syntax("Number out of range");
            bool second;
            char* after = cursor;
            if (readOpbLit(cursor, second) != 0)
                return refuse("a product of variables is not supported");
            cursor = after;
            terms.push_back(negated ? Term{v, -coefficient} : Term{v, coefficient});
            // c ~x counts as c - c x: the constant moves to the degree below.
            if (negated) terms.push_back(Term{0, coefficient});
        }
        while (isBlank(*cursor)) cursor++;
        int relation = 0; // 1: >=, -1: <=, 2: =
        if (cursor[0] == '>' && cursor[1] == '=') relation = 1;
        if (cursor[0] == '<' && cursor[1] == '=') relation = -1;
        if (cursor[0] == '=') relation = 2;
        if (relation == 0) return syntax("expected a coefficient or a relation (>=, <=, =)");
        cursor += relation == 2 ? 1 : 2;
        Wide degree;
        bool too_wide = false;
        if (!readWide(cursor, degree, too_wide)) return syntax("expected the degree");
        if (too_wide) return refuse("a coefficient beyond 64 bits is not supported");
        while (isBlank(*cursor)) cursor++;
        if (*cursor != ';') return syntax("expected ; after the degree");
        cursor++;
        // The constant terms of negated literals, taken out of the sum into the degree.
        Wide constant = 0;
        std::vector<Term> variables;
        for (const Term& t : terms)
            if (t.var == 0)
                constant += t.coefficient;
            else
                variables.push_back(t);
        for (int side : {1, -1}) {
            if (relation != 2 && relation != side) continue;
            std::vector<Term> sided = variables;
            for (Term& t : sided) t.coefficient *= side;
            if (!addCardinality(*this, S, sided, side * (degree - constant), unwatched)) {
                refused = true;
                fail(line, "a constraint whose coefficients are not all equal is not supported "
                           "(only cardinality constraints and clauses are)");
                return ParseStatus::SyntaxError;
            }
        }
        if (S.beyond_memory) allocationTooLarge();
        if (strict && layout.header_line != 0) {
            if (++layout.constraints > layout.declared_constraints) {
                fail(line, "more than the %d constraints of the first line",
                     layout.declared_constraints);
                return ParseStatus::SyntaxError;
            }
            if (S.varCount() > layout.declared_vars) {
                fail(line, "variable %d is above the %d variables of the first line", S.varCount(),
                     layout.declared_vars);
                return ParseStatus::SyntaxError;
            }
        }
        if (!S.ok) return ParseStatus::Unsatisfiable;
    }
    if (strict && layout.constraints != layout.declared_constraints) {
        fail(1, "the first line says %d constraints, the file has %d", layout.declared_constraints,
             layout.constraints);
        return ParseStatus::SyntaxError;
    }
    return ParseStatus::Ok;
}

} // namespace kindsat
