"""The parity study: Tseitin formulas on random 3-regular graphs (60 to 200 vertices,
unsatisfiable) and planted random 3-XOR systems (300 to 2000 variables, as many equations, a
few clauses), solved in one run by kindsat's modern search on the kind lines (xxor), the same
on the CNF translation, and kissat and cadical on the CNF, with one time limit.

    python3 bench/parity.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                            [--cadical PATH] [--timeout S] [--jobs N] [--out PREFIX]

Writes PREFIX.csv (one row per run) and PREFIX-summary.md: the hard set's tables, plus the
geometric mean of PAR-2 of kindsat on the kind lines over the better of kissat and cadical per
problem. Every kindsat model is checked by kindsat-check, every verdict against the
generator's.
"""

import argparse
import datetime
import os
import sys

import problems
import runner

SOLVERS = ["modern", "modern-cnf", "kissat", "cadical"]


def command(paths, before):
    """The commands of the solvers modern (the kind lines), modern-cnf (the CNF variant) and the
    peers (the CNF), and of before: the kindsat build given, on the kind lines."""
    def make(solver, p):
        if solver in ("modern", "before"):
            path = p.paths["native"]
            return [before if solver == "before" else paths["kindsat"], path, "--search=modern"], path, True
        path = p.paths["cnf"]
        if solver == "modern-cnf":
            return [paths["kindsat"], path, "--search=modern"], path, True
        return runner.peer_command(paths[solver], solver, path), path, False

    return make


def run(args, problem_set, line, before=None):
    """Runs a set of kind-line problems with the parity study's solvers, and with before where
    a kindsat build is given; returns the exit code."""
    paths = runner.programs(args)
    solvers = [s for s in SOLVERS if s.startswith("modern") or paths[s]]
    if before:
        solvers.insert(1, "before")
    todo = [(s, p) for p in problem_set for s in solvers]
    rows = runner.run_set(todo, command(paths, before), args.timeout, paths["kindsat-check"], args.jobs, line)
    text = runner.par2_tables(rows, solvers, args.timeout)
    ratio = runner.better_peer_ratio(rows, args.timeout)
    if ratio is not None:
        text += "\nPAR-2 geometric mean of modern (kind lines) over the better CNF peer: %.4f\n" % ratio
    return runner.write_results(rows, args.out, text)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_solver_arguments(ap, 60)
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "parity-" + datetime.date.today().isoformat()))
    args = ap.parse_args()
    made = [p for ps in problems.parity_families().values() for p in ps]
    problems.generate(made, os.path.join(runner.TMP, "parity"), 1)
    return run(args, made, "%-8s %-8s %-11s %8s %s")


if __name__ == "__main__":
    sys.exit(main())
