// A problem file's line handed to the C++ API, to the add of its kind: of an Engine or of a
// Portfolio.
#pragma once

#include <kindsat/solver.h>

#include "tools/problem.h"

namespace kindsat::test {

template <class Solver> Error addLine(Solver& solver, const tools::Line& line) {
    switch (line.kind) {
#define KINDSAT_ADD_LINE(Class, name, api_add, ...)                                                \
    case Kind::Class:                                                                              \
        return solver.api_add(line.numbers);
        KINDSAT_KINDS(KINDSAT_ADD_LINE)
#undef KINDSAT_ADD_LINE
    }
    return {};
}

} // namespace kindsat::test
