"""Mallob with kind lines: the parity and cardinality studies' problems solved by Mallob with
kindsat through integrations/mallob/solve.sh, each solver reading the kind lines itself
(mallob) or Mallob's CNF translation of them (mallob-cnf), beside kindsat alone on the kind
lines with --threads set to the same solver count (threads), in one run with one time limit.

    python3 bench/mallob_kinds.py --mallob DIR [--processes 2] [--threads 2] [--timeout S]
                                  [--families a,b] [--kindsat PATH] [--out PREFIX]

DIR is a Mallob source folder built by integrations/mallob/build.sh. The runs go one at a
time (each takes processes x threads cores). Writes PREFIX.csv and PREFIX-summary.md (solved
counts and PAR-2 per family); every model is checked by kindsat-check against the kind lines,
every verdict against the generator's.
"""

import argparse
import datetime
import os
import sys

import problems
import runner

SOLVERS = ["threads", "mallob", "mallob-cnf"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_solver_arguments(ap, 60)
    ap.add_argument("--mallob", required=True, help="a Mallob source folder built by integrations/mallob/build.sh")
    ap.add_argument("--processes", type=int, default=2)
    ap.add_argument("--threads", type=int, default=2, help="solver threads per Mallob process")
    ap.add_argument("--families", help="comma list of the parity and cardinality families")
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "mallob-kinds-" + datetime.date.today().isoformat()))
    args = ap.parse_args()
    fams = dict(problems.parity_families(), **problems.cardinality_families())
    keep = args.families.split(",") if args.families else list(fams)
    made = [p for f in keep for p in fams[f]]
    problems.generate(made, os.path.join(runner.TMP, "mallob-kinds"), 1)
    paths = runner.programs(args)
    members = args.processes * args.threads

    def one(solver, p):
        path = p.paths["native"]
        if solver == "threads":
            return runner.solve([paths["kindsat"], path, "--search=modern", "--threads=%d" % members], args.timeout,
                                True, paths["kindsat-check"], path)
        return runner.solve_mallob(args.mallob, args.processes, args.threads, path, args.timeout,
                                   paths["kindsat-check"], "cnf" if solver == "mallob-cnf" else "native")

    rows = []
    for p in made:
        for solver in SOLVERS:
            r = one(solver, p)
            if r.verdict and p.expected and r.verdict != p.expected:
                r.status = "wrong"
            rows.append({"family": p.family, "problem": p.name, "solver": solver, "wall_s": "%.3f" % r.wall,
                         "cpu_s": "%.2f" % (r.cpu or 0), "maxrss_kb": r.maxrss_kb or "", "verdict": r.verdict or "",
                         "status": r.status, "expected": p.expected or ""})
            print("%-12s %-18s %-11s %8.2f %s" % (p.family, p.name[:18], solver, r.wall, r.status), flush=True)
    text = ("%d kindsat solvers each: --threads=%d, and Mallob with %d processes of %d threads\n\n"
            % (members, members, args.processes, args.threads) + runner.par2_tables(rows, SOLVERS, args.timeout))
    return runner.write_results(rows, args.out, text)


if __name__ == "__main__":
    sys.exit(main())
