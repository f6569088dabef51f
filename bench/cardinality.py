"""The cardinality families: pigeon holes, queens, set cover under a budget and scheduling
with per-slot capacities, every one with xatmost lines, solved in one run by kindsat's
modern search on the kind lines, the same search on the CNF that kindsat-cnf writes for them
(atmost as a sequential counter), and kissat and cadical on that CNF, with one time limit.

    python3 bench/cardinality.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                                 [--cadical PATH] [--timeout S] [--jobs N] [--out PREFIX]
                                 [--kindsat-before PATH]

--kindsat-before adds another kindsat build's modern search on the kind lines (the column
"before"), to compare a change side by side in the same run.

Peers are found as by hard.py. Writes PREFIX.csv (one row per run) and PREFIX-summary.md:
the hard set's table, plus the geometric mean of PAR-2 of kindsat on the kind lines over the
better of kissat and cadical per problem. Every kindsat model is checked by kindsat-check,
every verdict against the known one (by construction, or from a matching for scheduling) or
else against the other solvers'.
"""

import argparse
import datetime
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402
import hard  # noqa: E402
import parity  # noqa: E402
import run  # noqa: E402
from settings import kindsat_tool  # noqa: E402


def translate(problems, kindsat):
    """Points each problem's CNF variant at kindsat-cnf's translation of its kind lines."""
    tool = kindsat_tool(kindsat, "kindsat-cnf")
    if tool is None:
        sys.exit("kindsat-cnf not found beside %s or in its tools/" % kindsat)
    for p in problems:
        path = p.paths["native"].replace(".kinds.cnf", ".translated.cnf")
        if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(p.paths["native"]):
            with open(path + ".part", "w") as f:
                subprocess.run([tool, p.paths["native"]], stdout=f, check=True)
            os.replace(path + ".part", path)
        p.paths["cnf"] = path


def solve(solver, paths, p, args):
    if solver != "before":
        return parity.solve(solver, paths, p, args.timeout)
    # A name of its own for hard.solve's output files, beside the modern run of the same problem.
    row = hard.solve("modern", dict(paths, kindsat=args.kindsat_before),
                     (p.family, p.name + "-before", p.paths["native"], p.expected), args.timeout)
    row["solver"] = "before"
    row["problem"] = p.name
    return row


def disagreements(rows):
    """Marks as wrong the runs whose verdict differs from another solver's on a problem
    without a known verdict."""
    by = {}
    for r in rows:
        if r["verdict"]:
            by.setdefault((r["family"], r["problem"]), set()).add(r["verdict"])
    for r in rows:
        if len(by.get((r["family"], r["problem"]), ())) > 1 and r["status"] == "ok":
            r["status"] = "wrong"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    hard.add_solver_arguments(ap, 60)
    ap.add_argument("--out", default=os.path.join(run.RESULTS, "cardinality-" + datetime.date.today().isoformat()))
    ap.add_argument("--kindsat-before")
    args = ap.parse_args()
    paths = hard.solver_paths(args)
    solvers = [s for s in parity.SOLVERS if s.startswith("modern") or paths[s]]
    if args.kindsat_before:
        solvers.insert(1, "before")
    problems = [p for ps in gen.cardinality_families().values() for p in ps]
    gen.generate(problems, os.path.join(run.TMP, "cardinality"), 1)
    translate(problems, args.kindsat)
    os.makedirs(os.path.join(run.TMP, "out"), exist_ok=True)
    todo = [(s, p) for p in problems for s in solvers]
    rows = hard.run_all(todo, lambda s, p: solve(s, paths, p, args), args.jobs, "%-9s %-18s %-11s %8s %s")
    disagreements(rows)
    text = hard.summary(rows, solvers, args.timeout)
    text += ("\nPAR-2 geometric mean of modern (kind lines) over the better CNF peer: %.4f\n"
             % parity.better_peer_ratio(rows, args.timeout))
    return hard.write_results(rows, args.out, text)


if __name__ == "__main__":
    sys.exit(main())
