/* The standard incremental C interface (IPASIR) to kindsat. Literals are signed nonzero
 * variable numbers; a clause is added one literal at a time and ended by 0. Assumptions hold
 * for the next ipasir_solve only. Input the library cannot represent (a number of magnitude
 * above 2^30) makes ipasir_solve answer 0: for a clause from then on, for an assumption once.
 * It runs the C++ API's default search: the modern one, which eliminates variables before the
 * first solve and gives an eliminated variable back when a later clause or assumption names it
 * (see kindsat/solver.h). */
#ifndef KINDSAT_IPASIR_H
#define KINDSAT_IPASIR_H

#include "kindsat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The name and version of the solver. */
KINDSAT_API const char* ipasir_signature(void);

/* A new solver with no clauses; release it with ipasir_release. */
KINDSAT_API void* ipasir_init(void);
KINDSAT_API void ipasir_release(void* solver);

/* Adds a literal to the clause being built, or ends it with 0. */
KINDSAT_API void ipasir_add(void* solver, int lit_or_zero);

/* Assumes a literal for the next ipasir_solve. */
KINDSAT_API void ipasir_assume(void* solver, int lit);

/* 10: satisfiable, 20: unsatisfiable (under the assumptions), 0: stopped by the terminate
 * callback or refused input. */
KINDSAT_API int ipasir_solve(void* solver);

/* After 10: lit when lit is true in the model, -lit when it is false, 0 when the variable is
 * in no clause or assumption. */
KINDSAT_API int ipasir_val(void* solver, int lit);

/* After 20: 1 when the assumption lit is among those the proof of unsatisfiability used,
 * 0 otherwise. The used assumptions alone are unsatisfiable with the clauses. */
KINDSAT_API int ipasir_failed(void* solver, int lit);

/* terminate(data) is called during ipasir_solve; a nonzero answer stops it (the result is 0).
 * A null terminate unsets it. */
KINDSAT_API void ipasir_set_terminate(void* solver, void* data, int (*terminate)(void* data));

/* learn(data, clause) is called for every learnt clause of at most max_length literals; the
 * clause is 0-terminated and valid only during the call. A null learn unsets it. */
KINDSAT_API void ipasir_set_learn(void* solver, void* data, int max_length,
                                  void (*learn)(void* data, int* clause));

#ifdef __cplusplus
}
#endif

#endif
