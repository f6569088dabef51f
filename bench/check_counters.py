#!/usr/bin/env python3
"""Before/after check for engine optimisations.

Runs kindsat on a fixed set of problems (public corpus problems that take 0.1 to 5 s,
plus seeded problems written with atmost, xor and matrix lines) and records, per problem,
the five counters, the model line and the verdict. CPU time and the per-second rates are
never compared: they depend on the clock.

    python3 bench/check_counters.py record [--kindsat build/kindsat] [--record FILE]
    python3 bench/check_counters.py check  [--kindsat build/kindsat] [--record FILE]
    python3 bench/check_counters.py time --kindsat A --kindsat B [--repeat N]

check exits 1 and names every problem whose result differs from the record.
"""

import argparse
import hashlib
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from settings import CORPUS, ROOT

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_RECORD = os.path.join(HERE, "counters.json")

CORPUS_PROBLEMS = [
    "uf200/uf200-09.cnf",
    "uf250/uf250-04.cnf",
    "uf225/uf225-013.cnf",
    "uf200/uf200-05.cnf",
    "uf250/uf250-08.cnf",
    "uf200/uf200-013.cnf",
    "uf250/uf250-013.cnf",
    "uuf250/uuf250-05.cnf",
    "crafted-cadical/add128.cnf",
    "crafted-cadical/prime65537.cnf",
    "sudoku/sudoku16.cnf",
    "g2sat/minor032.cnf",
    "g2sat/mrpp_4x4_8_8.cnf",
    "g2sat/cmu-bmc-barrel6.cnf",
    "g2sat/countbitssrl016.cnf",
    "blocksworld/bw_large.d.cnf",
]


# --- generated problems: each is a function of its parameters and seed only -------------


def queens(n):
    """n queens, one per row and column, at most one per diagonal (atmost lines)."""
    q = lambda r, c: r * n + c + 1
    lines = []
    for r in range(n):
        row = [q(r, c) for c in range(n)]
        col = [q(c, r) for c in range(n)]
        lines += [row, ["xatmost", 1] + row, col, ["xatmost", 1] + col]
    for d in range(-n + 2, n - 1):
        diag = [q(r, r - d) for r in range(n) if 0 <= r - d < n]
        anti = [q(r, d + n - 1 - r) for r in range(n) if 0 <= d + n - 1 - r < n]
        lines += [["xatmost", 1] + diag, ["xatmost", 1] + anti]
    return lines


def pigeons(holes):
    """holes + 1 pigeons into holes (unsatisfiable); each hole holds at most one."""
    p = lambda i, h: i * holes + h + 1
    lines = [[p(i, h) for h in range(holes)] for i in range(holes + 1)]
    lines += [["xatmost", 1] + [p(i, h) for i in range(holes + 1)] for h in range(holes)]
    return lines


def parity(n, m, k, clauses, seed):
    """m random xor lines of k variables (random parity) over n variables, plus random
    3-clauses."""
    rng = random.Random(seed)
    lines = []
    for _ in range(m):
        vs = rng.sample(range(1, n + 1), k)
        if rng.random() < 0.5:
            vs[0] = -vs[0]
        lines.append(["xxor"] + vs)
    for _ in range(clauses):
        lines.append([v if rng.random() < 0.5 else -v for v in rng.sample(range(1, n + 1), 3)])
    return lines


def latin(n, holes, seed):
    """Latin-square completion: a cyclic square with holes cells cleared, rows and columns
    shuffled; each cell's value is one matrix line, rows and columns are atmost lines."""
    rng = random.Random(seed)
    x = lambda r, c, v: (r * n + c) * n + v + 1
    rp, cp, vp = (rng.sample(range(n), n) for _ in range(3))
    square = [[vp[(rp[r] + cp[c]) % n] for c in range(n)] for r in range(n)]
    cleared = set(rng.sample(range(n * n), holes))
    one_hot = [e for i in range(n) for e in [3 if j == i else 1 for j in range(n)]]
    lines = []
    for r in range(n):
        for c in range(n):
            lines.append(["xmatrix", n] + [x(r, c, v) for v in range(n)] + one_hot)
            if r * n + c not in cleared:
                lines.append([x(r, c, square[r][c])])
    for v in range(n):
        for i in range(n):
            row = [x(i, c, v) for c in range(n)]
            col = [x(r, i, v) for r in range(n)]
            lines += [row, ["xatmost", 1] + row, col, ["xatmost", 1] + col]
    return lines


def tables(n, m, clauses, seed):
    """m random matrix lines (3 to 5 columns, 3 to 8 rows of false, any or true entries) over n
    variables, plus random 3-clauses."""
    rng = random.Random(seed)
    lines = []
    for _ in range(m):
        k = rng.randint(3, 5)
        cols = [v if rng.random() < 0.5 else -v for v in rng.sample(range(1, n + 1), k)]
        entries = [rng.choice((1, 2, 2, 3)) for _ in range(k * rng.randint(3, 8))]
        lines.append(["xmatrix", k] + cols + entries)
    for _ in range(clauses):
        lines.append([v if rng.random() < 0.5 else -v for v in rng.sample(range(1, n + 1), 3)])
    return lines


def easy(n, m, seed):
    """m random 3-clauses over n variables, each with a negative literal: large, and solved
    by the first decisions, so reading and propagation take the time."""
    rng = random.Random(seed)
    lines = []
    for _ in range(m):
        lits = [v if rng.random() < 0.5 else -v for v in rng.sample(range(1, n + 1), 3)]
        if min(lits) > 0:
            lits[0] = -lits[0]
        lines.append(lits)
    return lines


GENERATED = {
    "queens-120": lambda: queens(120),
    "pigeons-8": lambda: pigeons(8),
    "parity-170": lambda: parity(170, 85, 4, 510, 1),
    "latin-30": lambda: latin(30, 800, 3),
    "tables-sat": lambda: tables(400, 200, 1300, 7),
    "tables-unsat": lambda: tables(400, 200, 1400, 6),
    "easy-1m": lambda: easy(250000, 1000000, 4),
}


def write_problem(path, name, lines):
    # Only kindsat reads these files, and it skips the problem line: none is written.
    with open(path, "w") as f:
        f.write("c %s, written by bench/check_counters.py\n" % name)
        for line in lines:
            f.write(" ".join(str(v) for v in line) + " 0\n")


# --- running -----------------------------------------------------------------------------

from counter_table import COUNTERS  # noqa: E402


def run(kindsat, path):
    """Runs kindsat on one problem; returns its record entry and the CPU time it reports."""
    out = subprocess.run([kindsat, path], capture_output=True, text=True).stdout
    entry, cpu = {}, None
    lines = out.splitlines()
    for k, line in enumerate(lines):
        m = re.match(r"(\w+)\s+: (\d+)", line)
        if m and m.group(1) in COUNTERS:
            entry[m.group(1)] = int(m.group(2))
        elif line.startswith("CPU time"):
            cpu = float(line.split(":")[1].split()[0])
        elif line == "MODEL:" and k + 1 < len(lines):
            model = lines[k + 1]
            # Long model lines are kept as a digest, so the record stays small.
            entry["model"] = model if len(model) <= 4096 else "sha256 " + hashlib.sha256(model.encode()).hexdigest()
        elif line in ("SATISFIABLE", "UNSATISFIABLE"):
            entry["verdict"] = line
    if "verdict" not in entry:
        entry["output"] = out  # trivial problems and errors: the whole text is the result
    return entry, cpu


def problems(workdir):
    """The (name, path) pairs of the set; the generated problems are written to workdir."""
    result = [(p, os.path.join(CORPUS, p)) for p in CORPUS_PROBLEMS]
    # A missing corpus would read as a changed search (every such problem an error).
    missing = [path for _, path in result if not os.path.exists(path)]
    if missing:
        sys.exit("corpus problem not found: %s (set KINDSAT_CORPUS_DIR)" % missing[0])
    for name, make in GENERATED.items():
        path = os.path.join(workdir, name + ".cnf")
        write_problem(path, name, make())
        result.append((name, path))
    return result


def run_all(kindsat, todo, jobs):
    with ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(lambda item: run(kindsat, item[1]), todo))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", choices=["record", "check", "time"])
    ap.add_argument("--kindsat", action="append", help="binary (twice for time)")
    ap.add_argument("--record", default=DEFAULT_RECORD)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--repeat", type=int, default=3, help="runs per problem in time mode")
    args = ap.parse_args()
    binaries = args.kindsat or [os.path.join(ROOT, "build", "kindsat")]

    with tempfile.TemporaryDirectory() as workdir:
        todo = problems(workdir)
        if args.mode == "time":
            return time_side_by_side(binaries, todo, args.repeat)
        results = run_all(binaries[0], todo, args.jobs)

    if args.mode == "record":
        record = {name: entry for (name, _), (entry, _) in zip(todo, results)}
        with open(args.record, "w") as f:
            json.dump(record, f, indent=1, sort_keys=True)
            f.write("\n")
        print("recorded %d problems in %s" % (len(record), args.record))
        return 0

    with open(args.record) as f:
        record = json.load(f)
    bad = 0
    for (name, _), (entry, _) in zip(todo, results):
        want = record.get(name)
        if entry != want:
            bad += 1
            keys = sorted(set(entry) | set(want or {}))
            diff = [k for k in keys if entry.get(k) != (want or {}).get(k)]
            print("DIFFERS %s: %s" % (name, ", ".join(diff)))
    print("%d of %d problems as recorded" % (len(todo) - bad, len(todo)))
    return 1 if bad else 0


def time_side_by_side(binaries, todo, repeat):
    """Runs every binary on every problem, one run at a time and alternating the binaries,
    repeat times; each problem counts with its least CPU time (the least disturbed run)."""
    total = {b: [0.0, 0] for b in binaries}
    names = [os.path.basename(os.path.dirname(os.path.abspath(b))) for b in binaries]
    print("%-28s" % "inspects/sec, least of %d" % repeat + "".join("%16s" % n for n in names))
    for name, path in todo:
        best = {b: None for b in binaries}
        for _ in range(repeat):
            for b in binaries:
                entry, cpu = run(b, path)
                if best[b] is None or cpu < best[b][1]:
                    best[b] = (entry.get("inspects", 0), cpu)
        row = "%-28s" % name[-28:]
        for b in binaries:
            inspects, cpu = best[b]
            total[b][0] += cpu
            total[b][1] += inspects
            row += "%16s" % ("%.0f" % (inspects / cpu) if cpu else "-")
        print(row, flush=True)
    print("%-28s" % "total CPU s" + "".join("%16.2f" % total[b][0] for b in binaries))
    print("%-28s" % "inspects/sec" + "".join("%16.0f" % (total[b][1] / total[b][0]) for b in binaries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
