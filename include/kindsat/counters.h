// The counters of a run: the member that holds the count (in kindsat::Statistics and in the
// engine), the label of its line, whether that line also shows the count per second of CPU
// time, and the search the row belongs to: both (the lines of the program's report, which
// either search counts) or modern (the modern search's own, in the statistics at the end of a
// run). The report, the statistics, the C++ API and the benchmark tools are generated from this
// table or read it.
#pragma once

// X(member, label, per_second, search)
#define KINDSAT_COUNTERS(X)                                                                        \
    X(starts, "starts", false, both)                                                               \
    X(conflicts, "conflicts", true, both)                                                          \
    X(decisions, "decisions", true, both)                                                          \
    X(propagations, "propagations", true, both)                                                    \
    X(inspects, "inspects", true, both)                                                            \
    X(ticks, "propagation ticks", true, modern)                                                    \
    X(restarts, "restarts", false, modern)                                                         \
    X(reductions, "reductions", false, modern)                                                     \
    X(learnt_clauses, "learnt clauses", false, modern)                                             \
    X(eliminated, "eliminated variables", false, modern)                                           \
    X(factored, "factored variables", false, modern)                                               \
    X(substituted, "substituted variables", false, modern)                                         \
    X(congruent_gates, "congruent gates", false, modern)                                           \
    X(probes, "probes", false, modern)                                                             \
    X(failed_literals, "failed literals", false, modern)                                           \
    X(hyper_binaries, "hyper-binary clauses", false, modern)                                       \
    X(lifted, "lifted literals", false, modern)                                                    \
    X(swept_units, "swept units", false, modern)                                                   \
    X(swept_equivalences, "swept equivalences", false, modern)                                     \
    X(subsumed, "subsumed learnts", false, modern)                                                 \
    X(vivified, "vivified learnts", false, modern)                                                 \
    X(vivified_problem, "vivified irredundant", false, modern)                                     \
    X(shrunk, "shrunk literals", false, modern)                                                    \
    X(rephases, "rephases", false, modern)                                                         \
    X(walks, "walks", false, modern)                                                               \
    X(walk_flips, "walk flips", true, modern)                                                      \
    X(recovered_xors, "recovered xors", false, modern)                                             \
    X(reduced_rows, "reduced xor rows", false, modern)                                             \
    X(row_trials, "trials of the rows", false, modern)                                             \
    X(rows_kept, "rows kept on trial", false, modern)                                              \
    X(recovered_atmosts, "recovered atmost lines", false, modern)                                  \
    X(counting_refutations, "counting refutations", false, modern)                                 \
    X(atmost_counters, "atmost counters", false, modern)                                           \
    X(counter_trials, "trials of the counters", false, modern)                                     \
    X(counters_kept, "counters kept on trial", false, modern)                                      \
    X(linear_analyses, "linear analyses", false, modern)                                           \
    X(linear_steps, "linear steps", false, modern)                                                 \
    X(linear_learnts, "learnt linears", false, modern)                                             \
    X(linear_visits, "linear term visits", false, modern)
