// The frame of a user tool's main: whatever goes wrong inside, the tool ends with a message on
// standard error and its exit code for failure, never with an uncaught exception or an abort.
#pragma once

#include <functional>

namespace kindsat::tools {

// Gives what body gives; when memory runs out (a refused block or std::bad_alloc) or body
// throws, prints "NAME: PATH: WHAT" on standard error and gives failure_code.
int runTool(const char* name, const char* path, int failure_code, const std::function<int()>& body);

} // namespace kindsat::tools
