// How much memory the process may take, and how much it holds.
#pragma once

#include <cstdint>

namespace kindsat {

// The address-space limit, else the machine's memory; unknown, no limit.
int64_t memoryLimit();

// The bytes the process holds in blocks from malloc.
int64_t memoryInUse();

} // namespace kindsat
