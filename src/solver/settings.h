// The search's settings by name, for setOption of the library: one entry per setting with its
// range and the field it writes in the solver. The defaults are those of the program.
#pragma once

#include <string_view>

#include "solver/solver.h"

namespace kindsat {

struct Setting {
    const char* name;
    double min;
    double max;
    bool integer; // only whole numbers
    void (*set)(Solver& S, double value);
};

// Null for a name that is no setting.
const Setting* findSetting(std::string_view name);

} // namespace kindsat
