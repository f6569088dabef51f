"""The hard set: structured and random problems that need a modern search, each solved by
kindsat's two searches and by the peers kissat and cadical with one time limit, in one run.

    python3 bench/hard.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                          [--cadical PATH] [--timeout S] [--jobs N] [--only a,b]
                          [--out PREFIX]

Writes PREFIX.csv (one row per run), PREFIX-summary.md (solved counts, PAR-2, geometric-mean
ratios) and PREFIX.png (the cactus plot); see README.md. Every kindsat model is checked by
kindsat-check, and every verdict against the known one (the corpus manifest's or the
generator's).
"""

import argparse
import datetime
import os
import sys

import problems
import runner

# Corpus families of the set, every problem of each.
CORPUS_FAMILIES = [
    "sc21", "satrace2015", "blocksworld", "sudoku", "bf", "crafted-cadical", "crafted-kissat", "uf250", "uuf250"
]
# Generated families of the hard configuration, as plain CNF: random 3-SAT near the
# threshold, 3-colouring of random graphs near the threshold, random k-XOR systems
# (parity), pigeon holes and the parity study's Tseitin formulas (tseitin).
GENERATED_FAMILIES = ["random3", "colouring", "parity", "hole", "tseitin"]
# And the crafted combinatorial families (problems.crafted_families).
CRAFTED_FAMILIES = ["clique-colouring", "k-clique", "dominating-set", "ramsey"]
SOLVERS = ["modern", "classic", "kissat", "cadical"]


def select(only):
    corpus = [f for f in CORPUS_FAMILIES if only is None or f in only]
    fams = problems.families(hard=True)
    fams.update(problems.crafted_families())
    made = [p for name in GENERATED_FAMILIES + CRAFTED_FAMILIES if only is None or name in only for p in fams[name]]
    problems.generate(made, os.path.join(runner.TMP, "problems"), 1)
    return (problems.corpus_problems(",".join(corpus)) if corpus else []) + made


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_solver_arguments(ap, 120)
    ap.add_argument("--only", help="comma list of families")
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "hard-" + datetime.date.today().isoformat()))
    args = ap.parse_args()
    paths = runner.programs(args)
    solvers = [s for s in SOLVERS if s in ("modern", "classic") or paths[s]]

    def command(solver, p):
        path = p.paths["cnf"]
        if solver == "modern":
            return [paths["kindsat"], path, "--search=modern"], path, True
        if solver == "classic":
            return [paths["kindsat"], path], path, True
        return runner.peer_command(paths[solver], solver, path), path, False

    todo = [(s, p) for p in select(set(args.only.split(",")) if args.only else None) for s in solvers]
    rows = runner.run_set(todo, command, args.timeout, paths["kindsat-check"], args.jobs, "%-12s %-40s %-8s %8s %s")
    runner.cactus(rows, solvers, args.out + ".png", "hard set, %g s limit" % args.timeout)
    return runner.write_results(rows, args.out, runner.par2_tables(rows, solvers, args.timeout))


if __name__ == "__main__":
    sys.exit(main())
