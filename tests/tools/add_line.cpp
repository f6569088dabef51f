/*
 * Hands a tools::Line to the engine's add function for its kind and passes the engine's Error back
 * unchanged, so one loop can load mixed problems.
 */
#include "tools/add_line.h"

namespace kindsat::test {

Error addLine(Engine& engine, const tools::Line& line) {
    switch (line.kind) {
    case tools::Kind::Clause:
        return engine.addClause(line.numbers);
    case tools::Kind::AtMost:
        return engine.addAtMost(line.numbers);
    case tools::Kind::Xor:
        return engine.addXor(line.numbers);
    case tools::Kind::Matrix:
        return engine.addMatrix(line.numbers);
    }
    return {};
}

} // namespace kindsat::test
