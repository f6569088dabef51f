// Collects what a piece of code prints on standard output (the engine's trace and progress
// lines go there through printf).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kindsat::test {

template <class F> std::string captureStdout(F&& run) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    run();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace kindsat::test
