#!/usr/bin/env python3
"""Study: the Python module against the program. Each run is a process of its own, timed
from outside (wall time, peak memory) and, for the Python runs, from inside (the seconds of
the step measured). Needs the module (PYTHONPATH=build/python, or installed) for the
interpreter that runs this script.

    python3 bench/python_module.py binding [--clauses 1000000] [--repeat 5]
        add_clause called once per clause, append_formula of the same list and kindsat.read of
        the same problem's file, against the program reading that file; "list" builds the
        clauses in Python and adds nothing, the cost every Python run carries.
    python3 bench/python_module.py solve [--repeat 5] [PROBLEM ...]
        kindsat.read(P).solve() against the program's --search=modern on corpus problems (five
        by default), with the counters of both, which must agree.
    python3 bench/python_module.py holes [--sizes 8,10,12,20,40] [--timeout 60] [--search S]
        pigeon holes from Python: add_atmost per hole against pairwise clauses per hole.
"""
import argparse
import json
import os
import random
import re
import statistics
import subprocess
import sys

import runner
from problems import CORPUS

HERE = os.path.dirname(os.path.abspath(__file__))
TMP = os.path.join(HERE, "results", "tmp")
SOLVE_PROBLEMS = ["g2sat/minor032.cnf", "blocksworld/bw_large.d.cnf", "uuf250/uuf250-01.cnf",
                  "satrace2015/38bits_10.dimacs.cnf", "g2sat/cmu-bmc-longmult15.cnf"]


def clauses(count, seed=1):
    """count random clauses of three literals over count / 4 variables."""
    rng = random.Random(seed)
    n = max(3, count // 4)
    return [[rng.choice((-1, 1)) * rng.randint(1, n) for _ in range(3)] for _ in range(count)]


# What a child process runs: the step, timed inside, printed as one JSON line.
CHILD = """
import json, sys, time
sys.path.insert(0, sys.argv[1])
mode, count, path = sys.argv[2], int(sys.argv[3]), sys.argv[4]
import kindsat
if mode in ("list", "add", "append"):
    from python_module import clauses  # the kit's modules take a while to import
    formula = clauses(count)
start = time.perf_counter()
s = kindsat.Solver()
if mode == "add":
    for clause in formula:
        s.add_clause(clause)
elif mode == "append":
    s.append_formula(formula)
elif mode == "read":
    s = kindsat.read(path)
elif mode == "solve":
    s = kindsat.read(path)
    s.solve()
seconds = time.perf_counter() - start
print(json.dumps({"seconds": seconds, "constraints": s.nof_clauses(), "stats": s.accum_stats()}))
"""


def python_run(mode, count, path):
    out = os.path.join(TMP, "python_module.out")
    status, wall, _, kb = runner.measure(
        [sys.executable, "-c", CHILD, HERE, mode, str(count), path], 3600, out)
    if status != 0:
        sys.exit(open(out + ".err").read())
    return json.loads(open(out).read()), wall, kb


def program_run(kindsat, args):
    out = os.path.join(TMP, "python_module.out")
    status, wall, _, kb = runner.measure([kindsat] + args, 3600, out)
    return open(out).read(), wall, kb


def medians(runs):
    return [statistics.median(column) for column in zip(*runs)]


def binding(args):
    path = os.path.join(TMP, f"random3-{args.clauses}.cnf")
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write(f"p cnf {max(3, args.clauses // 4)} {args.clauses}\n")
            for clause in clauses(args.clauses):
                f.write(" ".join(map(str, clause)) + " 0\n")
    rows = {mode: [] for mode in ("program", "list", "add", "append", "read")}
    for _ in range(args.repeat):
        # --conflicts=0: the search stops at once, so the run is the read and the set-up.
        _, wall, kb = program_run(args.kindsat, [path, "--conflicts=0"])
        rows["program"].append((0.0, wall, kb / 1024))
        for mode in ("list", "add", "append", "read"):
            result, wall, kb = python_run(mode, args.clauses, path)
            assert mode == "list" or result["constraints"] == args.clauses
            rows[mode].append((result["seconds"], wall, kb / 1024))
    print(f"{args.clauses} clauses of 3 literals, medians of {args.repeat} runs")
    print("| run | the step (s) | whole process (s) | peak memory (MB) |")
    print("|---|---|---|---|")
    for mode, runs in rows.items():
        step, wall, mb = medians(runs)
        step = "-" if mode in ("program", "list") else f"{step:.3f}"
        print(f"| {mode} | {step} | {wall:.3f} | {mb:.1f} |")


def counters(report):
    return {label: int(n) for label, n in re.findall(r"^([a-z ]+?) +: (\d+)", report, re.M)}


def solve(args):
    problems = args.problems or [os.path.join(CORPUS, p) for p in SOLVE_PROBLEMS]
    print(f"medians of {args.repeat} runs, whole processes")
    print("| problem | conflicts | program (s) | Python (s) | ratio | same counters |")
    print("|---|---|---|---|---|---|")
    for path in problems:
        runs = []
        for _ in range(args.repeat):
            report, program_wall, _ = program_run(args.kindsat, [path, "--search=modern", "-v", "1"])
            result, python_wall, _ = python_run("solve", 0, path)
            runs.append((program_wall, python_wall, program_wall and python_wall / program_wall))
        printed = counters(report)
        stats = result["stats"]
        same = all(printed.get(label.replace("_", " "), stats[label]) == stats[label]
                   for label in ("starts", "conflicts", "decisions", "propagations", "inspects",
                                 "restarts", "reductions"))
        program_wall, python_wall, ratio = medians(runs)
        print(f"| {os.path.relpath(path, CORPUS)} | {stats['conflicts']} | {program_wall:.3f} "
              f"| {python_wall:.3f} | {ratio:.3f} | {'yes' if same else 'NO'} |")


HOLES = """
import json, sys, time, itertools
import kindsat
n, native, search = int(sys.argv[1]), sys.argv[2] == "atmost", sys.argv[3]
var = lambda p, h: p * n + h + 1
start = time.perf_counter()
s = kindsat.Solver(search)
for p in range(n + 1):
    s.add_clause([var(p, h) for h in range(n)])
for h in range(n):
    pigeons = [var(p, h) for p in range(n + 1)]
    if native:
        s.add_atmost(pigeons, 1)
    else:
        for a, b in itertools.combinations(pigeons, 2):
            s.add_clause([-a, -b])
answer = s.solve()
print(json.dumps({"seconds": time.perf_counter() - start, "answer": answer,
                  "stats": s.accum_stats()}))
"""


def holes(args):
    print(f"pigeon holes (n + 1 pigeons, n holes) from Python, the {args.search} search, "
          f"timeout {args.timeout:g} s; seconds to add and solve, conflicts, counting refutations")
    print("| n | add_atmost (s) | conflicts | counted | pairwise clauses (s) | conflicts | counted |")
    print("|---|---|---|---|---|---|---|")
    for n in map(int, args.sizes.split(",")):
        cells = []
        for encoding in ("atmost", "pairwise"):
            try:
                run = subprocess.run([sys.executable, "-c", HOLES, str(n), encoding, args.search],
                                     capture_output=True, text=True, timeout=args.timeout,
                                     check=True)
                result = json.loads(run.stdout)
                assert result["answer"] is False
                stats = result["stats"]
                cells += [f"{result['seconds']:.3f}", str(stats["conflicts"]),
                          str(stats["counting_refutations"])]
            except subprocess.TimeoutExpired:
                cells += [f"> {args.timeout:g}", "-", "-"]
        print(f"| {n} | " + " | ".join(cells) + " |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kindsat", default=os.path.join(HERE, "..", "build", "kindsat"))
    sub = ap.add_subparsers(dest="study", required=True)
    b = sub.add_parser("binding")
    b.add_argument("--clauses", type=int, default=1000000)
    b.add_argument("--repeat", type=int, default=5)
    s = sub.add_parser("solve")
    s.add_argument("--repeat", type=int, default=5)
    s.add_argument("problems", nargs="*")
    h = sub.add_parser("holes")
    h.add_argument("--sizes", default="8,10,12,20,40")
    h.add_argument("--timeout", type=float, default=60)
    h.add_argument("--search", default="modern")
    args = ap.parse_args()
    runner.need_time()
    os.makedirs(TMP, exist_ok=True)
    {"binding": binding, "solve": solve, "holes": holes}[args.study](args)


if __name__ == "__main__":
    main()
