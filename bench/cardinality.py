"""The cardinality study: pigeon holes, queens, set cover under a budget and scheduling with
per-slot capacities, every one with xatmost lines, solved in one run by kindsat's modern
search on the kind lines, the same search on the CNF that kindsat-cnf writes for them (atmost
as a sequential counter), and kissat and cadical on that CNF, with one time limit.

    python3 bench/cardinality.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                                 [--cadical PATH] [--timeout S] [--jobs N] [--out PREFIX]
                                 [--kindsat-before PATH]

--kindsat-before adds another kindsat build's modern search on the kind lines (the column
"before"), to compare a change side by side in the same run.

Writes PREFIX.csv (one row per run) and PREFIX-summary.md as the parity study does. Every
kindsat model is checked by kindsat-check, every verdict against the known one (by
construction, or from a matching for scheduling) or else against the other solvers'.
"""

import argparse
import datetime
import os
import subprocess
import sys

import parity
import problems
import runner


def translate(made, kindsat):
    """Points each problem's CNF variant at kindsat-cnf's translation of its kind lines."""
    tool = runner.kindsat_tool(kindsat, "kindsat-cnf")
    if tool is None:
        sys.exit("kindsat-cnf not found beside %s or in its tools/" % kindsat)
    for p in made:
        path = p.paths["native"].replace(".kinds.cnf", ".translated.cnf")
        if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(p.paths["native"]):
            with open(path + ".part", "w") as f:
                subprocess.run([tool, p.paths["native"]], stdout=f, check=True)
            os.replace(path + ".part", path)
        p.paths["cnf"] = path


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_solver_arguments(ap, 60)
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "cardinality-" + datetime.date.today().isoformat()))
    ap.add_argument("--kindsat-before")
    args = ap.parse_args()
    made = [p for ps in problems.cardinality_families().values() for p in ps]
    problems.generate(made, os.path.join(runner.TMP, "cardinality"), 1)
    translate(made, args.kindsat)
    return parity.run(args, made, "%-9s %-18s %-11s %8s %s", args.kindsat_before)


if __name__ == "__main__":
    sys.exit(main())
