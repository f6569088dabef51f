// The core of the reader fuzzer: one input through the reader and, when it parses, through the
// solver under a small conflict budget. A broken property stops the process with a failed
// check, so libFuzzer keeps the input; the normal test suite replays saved inputs through the
// same function.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kindsat::fuzz {

enum class Outcome {
    Skipped,       // names more variables than worth a run
    ParseError,    // a syntax error, reported by value
    Unsatisfiable, // while reading or by the search
    Satisfiable,   // the model passed the checks
    Stopped,       // the conflict budget ran out
};

// Inputs naming a variable above this are valid but only measure memory.
constexpr int max_variables = 100000;
constexpr int conflict_budget = 200;

Outcome runInput(const uint8_t* data, size_t size);

} // namespace kindsat::fuzz
