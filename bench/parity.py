"""The parity family: Tseitin formulas on random 3-regular graphs (60 to 200
vertices, unsatisfiable) and planted random 3-XOR systems (300 to 2000
variables, as many equations, a few clauses), solved in one run by kindsat's
modern search on the kind lines (xxor), the same on the CNF translation, and
kissat and cadical on the CNF, with one time limit.

    python3 bench/parity.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                            [--cadical PATH] [--timeout S] [--jobs N] [--out PREFIX]

Peers are found as by hard.py. Writes PREFIX.csv (one row per run) and
PREFIX-summary.md: the hard set's table, plus the geometric mean of PAR-2 of
kindsat on the kind lines over the better of kissat and cadical per problem.
Every kindsat model is checked by kindsat-check, every verdict against the
generator's.
"""

import argparse
import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402
import hard  # noqa: E402
import run  # noqa: E402

SOLVERS = ["modern", "modern-cnf", "kissat", "cadical"]


def solve(solver, paths, p, timeout):
    # The CNF run of kindsat gets a name of its own for hard.solve's output files.
    variant = "native" if solver == "modern" else "cnf"
    name = p.name + "-cnf" if solver == "modern-cnf" else p.name
    row = hard.solve("modern" if solver == "modern-cnf" else solver, paths,
                     (p.family, name, p.paths[variant], p.expected), timeout)
    row["solver"] = solver
    row["problem"] = p.name
    return row


def better_peer_ratio(rows, timeout):
    par2 = {}
    for r in rows:
        t = float(r["wall_s"]) if r["status"] == "ok" else 2 * timeout
        par2[(r["solver"], r["family"], r["problem"])] = max(t, 0.01)
    keys = sorted({(r["family"], r["problem"]) for r in rows})
    peers = [s for s in ("kissat", "cadical") if any((s,) + k in par2 for k in keys)]
    if not peers:
        return None
    ratios = [par2[("modern",) + k] / min(par2[(s,) + k] for s in peers if (s,) + k in par2)
              for k in keys]
    return hard.gmean(ratios)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    hard.add_solver_arguments(ap, 60)
    ap.add_argument("--out", default=os.path.join(run.RESULTS, "parity-" + datetime.date.today().isoformat()))
    args = ap.parse_args()
    paths = hard.solver_paths(args)
    solvers = [s for s in SOLVERS if s.startswith("modern") or paths[s]]
    problems = [p for ps in gen.parity_families().values() for p in ps]
    gen.generate(problems, os.path.join(run.TMP, "parity"), 1)
    os.makedirs(os.path.join(run.TMP, "out"), exist_ok=True)
    todo = [(s, p) for p in problems for s in solvers]
    rows = hard.run_all(todo, lambda s, p: solve(s, paths, p, args.timeout), args.jobs, "%-8s %-8s %-11s %8s %s")
    text = hard.summary(rows, solvers, args.timeout)
    ratio = better_peer_ratio(rows, args.timeout)
    if ratio is not None:
        text += "\nPAR-2 geometric mean of modern (kind lines) over the better CNF peer: %.4f\n" % ratio
    return hard.write_results(rows, args.out, text)


if __name__ == "__main__":
    sys.exit(main())
