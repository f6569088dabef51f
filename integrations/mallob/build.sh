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
# Mallob's bundled solvers and its other applications download their sources while they build:
# every MALLOB_USE_, MALLOB_APP_ and MALLOB_BUILD_ option named in Mallob's own CMake files is
# switched off, except kindsat and the SAT application.
off=()
while read -r option; do
  case $option in
  MALLOB_USE_KINDSAT | MALLOB_APP_SAT) ;;
  *) off+=("-D$option=0") ;;
  esac
done < <(find "$mallob" -path "$mallob/build" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) \
  -print0 | xargs -0 grep -ohE '\bMALLOB_(USE|APP|BUILD)_[A-Z0-9_]+' | sort -u)
# Mallob's own messages and compiler warnings go to a log, shown when its build fails.
log=$mallob/build/mallob-build.log
mkdir -p "$mallob/build"
if ! { cmake -S "$mallob" -B "$mallob/build" -DCMAKE_BUILD_TYPE=RELEASE --no-warn-unused-cli \
  "${off[@]}" -DMALLOB_USE_KINDSAT=1 -DCMAKE_PREFIX_PATH="$prefix" \
  -DMALLOB_SUBPROC_DISPATCH_PATH=\""$mallob/build/"\" &&
  make -C "$mallob/build" -j "$jobs" mallob mallob_sat_process mallob_process_dispatcher; } \
  >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "Mallob's build failed; its output is in $log" >&2
  exit 1
fi
echo "built $mallob/build/mallob (Mallob's build output: $log)"
