#!/usr/bin/env bash
# Solves a kindsat problem, kind lines and all, with Mallob and kindsat in one command:
#   integrations/mallob/solve.sh MALLOB_SOURCE_DIR PROCESSES PROBLEM [MALLOB OPTIONS...]
# for example solve.sh ~/mallob 4 problem.cnf -t=2 -T=60 (4 processes of 2 solver threads, at
# most 60 seconds). Mallob reads plain DIMACS only and misreads kind lines without an error, so
# Mallob is given the problem translated by kindsat-cnf (which reads it as kindsat does; a plain
# CNF keeps its clauses), and each kindsat solver reads the problem itself, kind lines and all,
# from the path in KINDSAT_PROBLEM (set here for every process): atmost, xor and matrix lines
# keep their own reasoning, and the solvers share clauses over the problem's variables. With
# KINDSAT_KIND_LINES=cnf the solvers take Mallob's translation instead. The model on the v
# lines is cut to the problem's own variables. The answer comes from Mallob's solution file,
# printed after its log: on standard output the processes' log lines may cut into the model's
# lines. PROBLEM "-" is standard input.
# kindsat-cnf is taken from KINDSAT_PREFIX (default MALLOB_SOURCE_DIR/build/kindsat, where
# build.sh installs it), else from PATH. MPIRUN_OPTIONS adds options to mpirun, for example
# "--hostfile hosts" (as root, --allow-run-as-root is added); on several machines the problem's
# path must name the same file on each. Exit code 10 satisfiable, 20 unsatisfiable, 0 no answer
# (a time limit), 1 an error (also mpirun failing without an answer).
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 MALLOB_SOURCE_DIR PROCESSES PROBLEM [MALLOB OPTIONS...]" >&2
  exit 1
fi
mallob=$(cd "$1" && pwd)
processes=$2
problem=$3
shift 3
cnf_tool=${KINDSAT_PREFIX:-$mallob/build/kindsat}/bin/kindsat-cnf
[ -x "$cnf_tool" ] || cnf_tool=$(command -v kindsat-cnf) || {
  echo "kindsat-cnf not found: run build.sh first or set KINDSAT_PREFIX" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$problem" = - ]; then
  cat > "$work/input"
  problem=$work/input
fi
problem=$(realpath "$problem")
"$cnf_tool" "$problem" > "$work/problem.cnf" || exit 1
case ${KINDSAT_KIND_LINES:-native} in
native) export KINDSAT_PROBLEM=$problem ;;
cnf) export KINDSAT_PROBLEM= ;;
*)
  echo "KINDSAT_KIND_LINES is native or cnf, not $KINDSAT_KIND_LINES" >&2
  exit 1
  ;;
esac
original=$(head -n 1 "$work/problem.cnf" | sed -n 's/^c original variables: \([0-9]*\)$/\1/p')

# Mallob reads its configuration from its source folder. mpirun refuses to start as root
# without its flag.
cd "$mallob"
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--allow-run-as-root)
status=0
# shellcheck disable=SC2086 # MPIRUN_OPTIONS is a list of options
mpirun --bind-to none "${as_root[@]}" -x KINDSAT_PROBLEM ${MPIRUN_OPTIONS:-} -np "$processes" build/mallob \
  -mono="$work/problem.cnf" -satsolver=x -s2f="$work/solution" "$@" > "$work/out" || status=$?
grep -v '^s ' "$work/out" || true
touch "$work/solution"
# mpirun that could not start Mallob leaves no answer: that is an error, not "no answer".
if [ "$status" -ne 0 ] && ! grep -q '^s ' "$work/solution"; then
  echo "mpirun failed with exit code $status (its messages are above)" >&2
  exit 1
fi
awk -v n="${original:-0}" '
  /^v / { line = "v"; for (i = 2; i <= NF; i++) if (n == 0 || ($i < 0 ? -$i : $i) <= n) line = line " " $i
          if (line != "v") print line; next }
  { print }' "$work/solution"
case $(grep -m 1 '^s ' "$work/solution" || true) in
"s SATISFIABLE") exit 10 ;;
"s UNSATISFIABLE") exit 20 ;;
*) exit 0 ;;
esac
