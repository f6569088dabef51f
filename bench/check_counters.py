#!/usr/bin/env python3
"""The behaviour check around engine optimisations.

Runs kindsat on a fixed set of problems (public corpus problems that take 0.1 to 5 s, plus
seeded problems written with atmost, xor and matrix lines) and records, per problem, its
counters, the model line and the verdict. CPU time and the per-second rates are never
compared: they depend on the clock.

    python3 bench/check_counters.py record [--kindsat build/kindsat] [--record FILE]
    python3 bench/check_counters.py check  [--kindsat build/kindsat] [--record FILE]
    python3 bench/check_counters.py time --kindsat A --kindsat B [--repeat N]

check exits 1 and names every problem whose result differs from the record.
"""

import argparse
import json
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import problems
import runner

DEFAULT_RECORD = os.path.join(runner.HERE, "counters.json")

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

# The generated problems, as kind lines, each of a fixed seed: name -> (generator's result, seed).
GENERATED = {
    "queens-120": (problems.queens(120), 1),
    "pigeons-8": (problems.hole(8), 1),
    "parity-170": (problems.parity(170, 85, 4, clauses=510), 1),
    "latin-30": (problems.latin(30, 0.89, True), 3),
    "tables-sat": (problems.tables(400, 200, 1300), 7),
    "tables-unsat": (problems.tables(400, 200, 1400), 6),
    "easy-1m": (problems.easy(250000, 1000000), 4),
}


def the_set(workdir):
    """The (name, path) pairs of the set; the generated problems are written to workdir."""
    chosen = problems.corpus_problems(",".join(CORPUS_PROBLEMS)) if CORPUS_PROBLEMS else []
    found = {p.key.removeprefix("corpus/"): p.paths["cnf"] for p in chosen}
    # A missing corpus would read as a changed search (every such problem an error).
    missing = [name for name in CORPUS_PROBLEMS if name not in found]
    if missing:
        sys.exit("corpus problem not found: %s (set KINDSAT_CORPUS_DIR)" % missing[0])
    made = [problems.Problem("counters", name, m, variants=("native",), seed=seed) for name, (m, seed) in GENERATED.items()]
    problems.generate(made, workdir)
    return [(name, found[name]) for name in CORPUS_PROBLEMS] + [(p.name, p.paths["native"]) for p in made]


def run(kindsat, path):
    """kindsat's behaviour on one problem and the CPU time it reports."""
    r = runner.solve([kindsat, path], None, kindsat=True)
    return r.behaviour or {"status": r.status}, r.reported_cpu


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", choices=["record", "check", "time"])
    ap.add_argument("--kindsat", action="append", help="binary (twice for time)")
    ap.add_argument("--record", default=DEFAULT_RECORD)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--repeat", type=int, default=3, help="runs per problem in time mode")
    args = ap.parse_args()
    binaries = args.kindsat or [runner.KINDSAT]
    runner.need_time()

    with tempfile.TemporaryDirectory() as workdir:
        todo = the_set(workdir)
        if args.mode == "time":
            return time_side_by_side(binaries, todo, args.repeat)
        with ThreadPoolExecutor(args.jobs) as pool:
            now = dict(zip([name for name, _ in todo], (e for e, _ in pool.map(lambda t: run(binaries[0], t[1]), todo))))

    if args.mode == "record":
        with open(args.record, "w") as f:
            json.dump(now, f, indent=1, sort_keys=True)
            f.write("\n")
        print("recorded %d problems in %s" % (len(now), args.record))
        return 0
    with open(args.record) as f:
        return 1 if runner.compare(json.load(f), now) else 0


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
