// A problem file's line handed to the C++ API, to the add of its kind.
#pragma once

#include <kindsat/solver.h>

#include "tools/problem.h"

namespace kindsat::test {

Error addLine(Engine& engine, const tools::Line& line);

} // namespace kindsat::test
