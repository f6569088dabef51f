#!/usr/bin/env bash
# Reading speed of kindsat next to cadical on the parse benchmark's text written to a file
# (about a million random clauses, ending in a contradiction, so both stop right after
# reading). Prints the mean wall time and MB/s of each.
# Usage: bench/parse/compare.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

# Both from Debian's packages of the same names.
for tool in hyperfine cadical; do
  command -v "$tool" >/dev/null || { echo "compare.sh needs $tool (apt-get install $tool)" >&2; exit 1; }
done

cmake --build "$build" --target kindsat kindsat_parse_bench >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
problem=$dir/random.cnf
"$build/bench/parse/kindsat_parse_bench" --write-cnf "$problem"
bytes=$(stat -c %s "$problem")

# Both exit with 20 (unsatisfiable) on this text, hence --ignore-failure.
hyperfine --warmup 2 --runs 10 --shell=none --ignore-failure --export-json "$dir/times.json" \
  -n kindsat "$build/kindsat $problem" -n cadical "cadical -q $problem"

python3 - "$dir/times.json" "$bytes" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
mb = int(sys.argv[2]) / 1e6
print(f"\nfile: {mb:.1f} MB")
for r in results:
    print(f"{r['command']:8s} {r['mean']:.3f} s ± {r['stddev']:.3f}  {mb / r['mean']:.1f} MB/s")
PY
