// The two searches of the engine: the classic one and the modern one (search/modern/search.h).
#pragma once

#include <cstdint>

namespace kindsat {

enum class SearchKind { Classic, Modern };

// The conflicts after which the modern search turns its short atmost lines into sequential
// counters (search/modern/cardinality.cpp), unless set otherwise.
constexpr int64_t default_encode_atmosts_after = 20000;

} // namespace kindsat
