// Checks of internal consistency. A failed check prints the expression, the unit that made it
// and the line on standard error and aborts. Every check stays active in every build: the
// allocation check in particular is relied on, since no caller ever handles a null block.
#pragma once

namespace kindsat {

[[noreturn]] void checkFailed(const char* expr, const char* unit, int line);

} // namespace kindsat

#define KS_CHECK(unit, expr) ((expr) ? (void)0 : ::kindsat::checkFailed(#expr, unit, __LINE__))
