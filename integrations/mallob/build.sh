#!/usr/bin/env bash
# Builds Mallob with kindsat as its solver x and no other bundled solver:
#   integrations/mallob/build.sh MALLOB_SOURCE_DIR
# builds kindsat (library, headers, tools) and installs it into MALLOB_SOURCE_DIR/build/kindsat
# (or KINDSAT_PREFIX), adds the adapter and the lines that register it to the Mallob tree
# (again on a tree that already has them: nothing changes), and builds Mallob, leaving
# MALLOB_SOURCE_DIR/build/mallob. JOBS sets the parallel build jobs (default: all cores).
set -euo pipefail
if [ $# -ne 1 ] || [ ! -f "$1/src/app/sat/execution/engine.cpp" ]; then
  echo "usage: $0 MALLOB_SOURCE_DIR (a Mallob checkout)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
mallob=$(cd "$1" && pwd)
prefix=${KINDSAT_PREFIX:-$mallob/build/kindsat}
jobs=${JOBS:-$(nproc)}

echo "== kindsat into $prefix"
cmake -S "$project" -B "$mallob/build/kindsat-build" -DCMAKE_BUILD_TYPE=Release \
  -DKINDSAT_TESTS=OFF -DKINDSAT_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
cmake --build "$mallob/build/kindsat-build" -j "$jobs" >/dev/null
cmake --install "$mallob/build/kindsat-build" >/dev/null

echo "== the adapter into $mallob"
cp "$here/kindsat_solver.hpp" "$here/kindsat_solver.cpp" "$mallob/src/app/sat/solvers/"
if ! patch -d "$mallob" -p1 -R -f -s --dry-run < "$here/mallob.patch" >/dev/null 2>&1; then
  patch -d "$mallob" -p1 -f -s --no-backup-if-mismatch < "$here/mallob.patch"
fi

echo "== Mallob"
cmake -S "$mallob" -B "$mallob/build" -DCMAKE_BUILD_TYPE=RELEASE \
  -DMALLOB_APP_INCSAT=0 -DMALLOB_APP_KMEANS=0 -DMALLOB_APP_MAXSAT=0 -DMALLOB_APP_SMT=0 \
  -DMALLOB_APP_PALRUPCHECK=0 -DMALLOB_APP_SATCNC=0 -DMALLOB_APP_SATWITHPRE=0 \
  -DMALLOB_BUILD_IMPCHECK=0 -DMALLOB_BUILD_CHECKER=0 -DMALLOB_USE_ASAN=0 -DMALLOB_USE_JEMALLOC=0 \
  -DMALLOB_USE_CADICAL=0 -DMALLOB_USE_LINGELING=0 -DMALLOB_USE_KISSAT=0 \
  -DMALLOB_USE_KINDSAT=1 -DCMAKE_PREFIX_PATH="$prefix" \
  -DMALLOB_SUBPROC_DISPATCH_PATH=\""$mallob/build/"\" >/dev/null
make -C "$mallob/build" -j "$jobs" mallob mallob_sat_process mallob_process_dispatcher >/dev/null
echo "built $mallob/build/mallob"
