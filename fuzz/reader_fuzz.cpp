// libFuzzer entry point; the work is in harness.cpp, shared with the regression test.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kindsat::fuzz::runInput(data, size);
    return 0;
}
