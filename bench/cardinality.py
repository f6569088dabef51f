"""The cardinality study: pigeon holes (plain, functional, onto, two places a hole), relativised
pigeon holes, subset cardinality, queens, set cover under a budget and scheduling with
per-slot capacities, every one with xatmost lines, solved in one run by kindsat's modern
search on the kind lines (modern; modern-nolin without linear learning, modern-nocount
without the counting refutation), the same search on the CNF that kindsat-cnf writes for them
(atmost as a sequential counter; modern-cnf, and modern-cnf-nolin without linear learning), kissat and cadical on that CNF, and clasp on the
pseudo-Boolean form (OPB: a clause is a sum of at least 1, an atmost line of bound k over n
literals a sum of their negations of at least n - k), with one time limit.

    python3 bench/cardinality.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                                 [--cadical PATH] [--timeout S] [--jobs N] [--out PREFIX]
                                 [--kindsat-before PATH] [--families LIST] [--no-cnf]

--kindsat-before adds another kindsat build's modern search on the kind lines (the column
"before"), to compare a change side by side in the same run. --families keeps some families
(comma list); --no-cnf leaves out modern-cnf and modern-cnf-nolin.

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

# The columns beside modern and modern-cnf: the file they read (the kind lines or the CNF) and
# their extra options.
VARIANTS = {"modern-nolin": ("native", ["--linear-learning=0"]), "modern-nocount": ("native", ["--counting=off"]),
            "modern-cnf-nolin": ("cnf", ["--linear-learning=0"])}


def opb(native, path):
    """Writes the kind-line file native as OPB: clauses and xatmost lines only."""
    constraints, top = [], 0
    with open(native) as f:
        words = [w for line in f if not line.startswith(("c", "p")) for w in line.split()]
    i = 0
    while i < len(words):
        atmost = words[i] == "xatmost"
        if atmost:
            i += 1
        nums = []
        while words[i] != "0":
            nums.append(int(words[i]))
            i += 1
        i += 1
        if atmost:
            bound, lits = nums[0], [-x for x in nums[1:]]
            degree = len(lits) - bound
        else:
            lits, degree = nums, 1
        top = max([top] + [abs(x) for x in lits])
        constraints.append(" ".join("+1 %sx%d" % ("~" if x < 0 else "", abs(x)) for x in lits) + " >= %d ;" % degree)
    with open(path + ".part", "w") as f:
        f.write("* #variable= %d #constraint= %d\n" % (top, len(constraints)))
        f.write("\n".join(constraints) + "\n")
    os.replace(path + ".part", path)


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


def command(paths, before):
    """The parity study's commands, the kind-line variants and clasp on the OPB form."""
    base = parity.command(paths, before)

    def make(solver, p):
        if solver in VARIANTS:
            path = p.paths[VARIANTS[solver][0]]
            return [paths["kindsat"], path, "--search=modern"] + VARIANTS[solver][1], path, True
        if solver == "clasp":
            return [paths["clasp"], p.paths["opb"]], p.paths["opb"], False
        return base(solver, p)

    return make


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_solver_arguments(ap, 60)
    ap.add_argument("--out", default=os.path.join(runner.RESULTS, "cardinality-" + datetime.date.today().isoformat()))
    ap.add_argument("--kindsat-before")
    ap.add_argument("--families")
    ap.add_argument("--no-cnf", action="store_true")
    args = ap.parse_args()
    fams = problems.cardinality_families()
    keep = args.families.split(",") if args.families else list(fams)
    made = [p for f in keep for p in fams[f]]
    problems.generate(made, os.path.join(runner.TMP, "cardinality"), 1)
    translate(made, args.kindsat)
    for p in made:
        p.paths["opb"] = p.paths["native"].replace(".kinds.cnf", ".opb")
        opb(p.paths["native"], p.paths["opb"])
    paths = runner.programs(args)
    paths["clasp"] = runner.find_peer("clasp")
    solvers = ["modern"] + (["before"] if args.kindsat_before else []) + list(VARIANTS)
    solvers = [s for s in solvers if not (args.no_cnf and VARIANTS.get(s, ("native",))[0] == "cnf")]
    solvers += [] if args.no_cnf else ["modern-cnf"]
    solvers += [s for s in ("kissat", "cadical", "clasp") if paths[s]]
    todo = [(s, p) for p in made for s in solvers]
    rows = runner.run_set(todo, command(paths, args.kindsat_before), args.timeout, paths["kindsat-check"], args.jobs,
                          "%-9s %-18s %-11s %8s %s")
    text = runner.par2_tables(rows, solvers, args.timeout)
    ratio = runner.better_peer_ratio(rows, args.timeout)
    if ratio is not None:
        text += "\nPAR-2 geometric mean of modern (kind lines) over the better CNF peer: %.4f\n" % ratio
    return runner.write_results(rows, args.out, text)


if __name__ == "__main__":
    sys.exit(main())
