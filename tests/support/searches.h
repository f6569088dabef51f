// The searches installed in a solver, for the unit tests that look inside one.
#pragma once

#include "search/classic/search.h"
#include "search/install.h"
#include "search/modern/search.h"

namespace kindsat::test {

inline ClassicSearch& classicOf(Solver& S) {
    installSearch(S, Search::Classic);
    return *static_cast<ClassicSearch*>(S.search);
}

inline ModernSearch& modernOf(Solver& S) {
    installSearch(S, Search::Modern);
    return *static_cast<ModernSearch*>(S.search);
}

} // namespace kindsat::test
