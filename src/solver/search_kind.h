// The two searches of the engine: the classic one and the modern one (solver/modern_search.h).
#pragma once

namespace kindsat {

enum class SearchKind { Classic, Modern };

} // namespace kindsat
