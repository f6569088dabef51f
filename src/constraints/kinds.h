// The kinds of constraint of the problem format, one table line each: the class, the name its
// lines carry after the letter x, the C++ API's add that takes its lines, and the check that
// rejects a malformed line (none: every list of numbers is a line of the kind). The reader's
// registration, the API's adds and the per-kind rows of the tools and tests are generated from
// this table: a new kind is its class file, a line here, and its rows in the tools.
#pragma once

#include <iterator>

#include "global/vec.h"

// X(Class, name, api_add, line_check)
#define KINDSAT_KINDS(X)                                                                           \
    X(Clause, "clause", addClause, nullptr)                                                        \
    X(AtMost, "atmost", addAtMost, AtMost::checkLine)                                              \
    X(Xor, "xor", addXor, nullptr)                                                                 \
    X(Matrix, "matrix", addMatrix, Matrix::checkLine)

namespace kindsat {

class Constraint;
class Solver;

// Also the tag in every constraint's header word (constraint.h).
enum class Kind {
#define KINDSAT_KIND_ENUM(Class, ...) Class,
    KINDSAT_KINDS(KINDSAT_KIND_ENUM)
#undef KINDSAT_KIND_ENUM
};

constexpr const char* kind_names[] = {
#define KINDSAT_KIND_NAME(Class, name, ...) name,
    KINDSAT_KINDS(KINDSAT_KIND_NAME)
#undef KINDSAT_KIND_NAME
};

constexpr int kind_count = int(std::size(kind_names));

constexpr const char* kindName(Kind kind) { return kind_names[int(kind)]; }

// A new default-constructed object of the kind's class, to be registered as its prototype.
Constraint* newPrototype(Kind kind);

// Whether the numbers form a line of the kind; when not, S.malformed says why.
bool checkLine(Kind kind, Solver& S, const Vec<int>& ints);

} // namespace kindsat
