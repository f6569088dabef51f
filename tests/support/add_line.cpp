/*
 * Passes a line's numbers to the engine call for its kind, through a switch generated from
 * KINDSAT_KINDS, and returns that call's Error.
 */
#include "support/add_line.h"

namespace kindsat::test {

Error addLine(Engine& engine, const tools::Line& line) {
    switch (line.kind) {
#define KINDSAT_ADD_LINE(Class, name, api_add, ...)                                                \
    case Kind::Class:                                                                              \
        return engine.api_add(line.numbers);
        KINDSAT_KINDS(KINDSAT_ADD_LINE)
#undef KINDSAT_ADD_LINE
    }
    // Reached only when line.kind matches no listed kind; nothing is added.
    return {};
}

} // namespace kindsat::test
