// The counters of a run, in the order of the program's report: the member that holds the count
// (in kindsat::Statistics and in the engine), the label of its report line, and whether that
// line also shows the count per second of CPU time. The report, the C++ API and the benchmark
// tools are generated from this table or read it.
#pragma once

// X(member, label, per_second)
#define KINDSAT_COUNTERS(X)                                                                        \
    X(starts, "starts", false)                                                                     \
    X(conflicts, "conflicts", true)                                                                \
    X(decisions, "decisions", true)                                                                \
    X(propagations, "propagations", true)                                                          \
    X(inspects, "inspects", true)
