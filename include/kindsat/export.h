/* KINDSAT_API marks what the shared library exports: the C++ API and IPASIR. Everything else
 * in it is hidden, so that calls inside the library stay direct. */
#ifndef KINDSAT_EXPORT_H
#define KINDSAT_EXPORT_H

#if defined(__GNUC__)
#define KINDSAT_API __attribute__((visibility("default")))
#else
#define KINDSAT_API
#endif

#endif
