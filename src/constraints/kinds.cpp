// The table's prototypes and line checks, with every kind's class in view.
#include "constraints/kinds.h"

#include "constraints/atmost.h"
#include "constraints/clause.h"
#include "constraints/matrix.h"
#include "constraints/xor.h"

namespace kindsat {

Constraint* newPrototype(Kind kind) {
    switch (kind) {
// Each table row expands to one case, and the variadic part swallows the unused columns.
#define KINDSAT_NEW_PROTOTYPE(Class, ...)                                                          \
    case Kind::Class:                                                                              \
        return new Class();
        KINDSAT_KINDS(KINDSAT_NEW_PROTOTYPE)
#undef KINDSAT_NEW_PROTOTYPE
    }
    // Reached only by a value that is no enumerator of Kind.
    return nullptr;
}

bool checkLine(Kind kind, Solver& S, const Vec<int>& ints) {
    using LineCheck = bool (*)(Solver&, const Vec<int>&);
    // Entries follow the enumerators' order, so int(kind) is the index: Kind::AtMost is 1 and
    // finds AtMost::checkLine.
    static constexpr LineCheck checks[] = {
#define KINDSAT_LINE_CHECK(Class, name, api_add, line_check) line_check,
        KINDSAT_KINDS(KINDSAT_LINE_CHECK)
#undef KINDSAT_LINE_CHECK
    };
    LineCheck check = checks[int(kind)];
    // A null entry accepts every list and leaves S.malformed untouched.
    return check == nullptr || check(S, ints);
}

} // namespace kindsat
