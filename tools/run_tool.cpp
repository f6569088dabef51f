/*
 * Runs a tool's body so that a standard exception becomes a message and a returned failure_code,
 * while the out_of_memory handler prints its message and ends the process on the spot.
 */
#include "tools/run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "global/vec.h"

namespace kindsat::tools {

namespace {

const char* tool_name;
const char* tool_path;
int tool_failure_code;

void fail(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", tool_name, tool_path, what);
}

} // namespace

int runTool(const char* name, const char* path, int failure_code,
            const std::function<int()>& body) {
    tool_name = name;
    tool_path = path;
    tool_failure_code = failure_code;
    out_of_memory = [] {
        fail("not enough memory");
        // _Exit runs no destructors and need not flush streams, so fail has to flush stdout first.
        std::_Exit(tool_failure_code);
    };
    try {
        return body();
    } catch (const std::bad_alloc&) {
        fail("not enough memory");
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return failure_code;
}

} // namespace kindsat::tools
