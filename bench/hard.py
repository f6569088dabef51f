"""The hard set: structured and random problems that need a modern search, each
solved by kindsat's two searches and by the peers kissat and cadical with one
time limit, in one run.

    python3 bench/hard.py [--kindsat PATH] [--kindsat-check PATH] [--kissat PATH]
                          [--cadical PATH] [--timeout S] [--jobs N] [--only a,b]
                          [--out PREFIX]

kissat is found through --kissat, else the KISSAT setting of the environment,
else PATH (build it from ../shared/peers/kissat-4.0.4.tar.gz into a build
folder: ./configure && make). The corpus is found as by the other bench tools
(KINDSAT_CORPUS_DIR, else ../shared/corpus beside the project). Writes PREFIX.csv
(one row per run), PREFIX-summary.md (solved counts, PAR-2, geometric-mean
ratios) and PREFIX.png (the cactus plot); see README.md.

Every kindsat model is checked by kindsat-check (found beside kindsat or in its
build's tools/ unless named), and every verdict against the known one (the
corpus manifest's or the generator's).
"""

import argparse
import concurrent.futures
import csv
import datetime
import math
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import gen  # noqa: E402
import run  # noqa: E402
from settings import CORPUS, kindsat_tool  # noqa: E402

# Corpus families of the set, every problem of each.
CORPUS_FAMILIES = [
    "sc21", "satrace2015", "blocksworld", "sudoku", "bf", "crafted-cadical", "crafted-kissat", "uf250", "uuf250"
]
# Generated families of the hard configuration, as plain CNF: random 3-SAT near the
# threshold, 3-colouring of random graphs near the threshold, random k-XOR systems
# (parity), pigeon holes and the parity family's Tseitin formulas (tseitin).
GENERATED_FAMILIES = ["random3", "colouring", "parity", "hole", "tseitin"]
SOLVERS = ["modern", "classic", "kissat", "cadical"]


def problems(corpus, only):
    out = []
    manifest = os.path.join(corpus, "manifest.tsv")
    with open(manifest) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            fam = row["path"].split("/")[0]
            if fam in CORPUS_FAMILIES and (only is None or fam in only):
                verdict = row["verdict"] if row["verdict"] in ("SAT", "UNSAT") else None
                out.append((fam, os.path.basename(row["path"]), os.path.join(corpus, row["path"]), verdict))
    fams = gen.families(hard=True)
    made = [p for name in GENERATED_FAMILIES if only is None or name in only for p in fams[name]]
    gen.generate(made, os.path.join(run.TMP, "problems"), 1)
    for p in made:
        out.append((p.family, p.name, p.paths["cnf"], p.expected))
    return out


def command(solver, paths, path):
    if solver == "modern":
        return [paths["kindsat"], path, "--search=modern"]
    if solver == "classic":
        return [paths["kindsat"], path]
    return [paths[solver], "-q", path]


def solve(solver, paths, problem, timeout):
    fam, name, path, expected = problem
    out_path = os.path.join(run.TMP, "out", "hard.%s.%s.%s" % (fam, name, solver))
    code, wall, kb = run.measure(command(solver, paths, path), timeout, out_path)
    row = {"family": fam, "problem": name, "solver": solver, "wall_s": "%.3f" % wall,
           "maxrss_kb": kb or "", "verdict": "", "status": "timeout", "expected": expected or ""}
    if code is not None:
        with open(out_path, errors="replace") as f:
            text = f.read()
        lines = [l.strip() for l in text.splitlines() if l.strip()]
        words = {"SATISFIABLE": "SAT", "UNSATISFIABLE": "UNSAT", "s SATISFIABLE": "SAT", "s UNSATISFIABLE": "UNSAT"}
        verdicts = [words[l] for l in lines if l in words]
        row["verdict"] = verdicts[-1] if verdicts else ""
        row["status"] = "ok" if verdicts else "error"
        if solver in ("modern", "classic") and row["verdict"] == "SAT":
            check = subprocess.run([paths["kindsat-check"], path, out_path], capture_output=True)
            if check.returncode != 0:
                row["status"] = "badmodel"
        if expected and row["verdict"] and row["verdict"] != expected:
            row["status"] = "wrong"
    for suffix in ("", ".err"):
        if os.path.exists(out_path + suffix):
            os.remove(out_path + suffix)
    return row


def gmean(xs):
    return math.exp(sum(map(math.log, xs)) / len(xs)) if xs else float("nan")


def summary(rows, solvers, timeout):
    by = {}
    for r in rows:
        t = float(r["wall_s"]) if r["status"] == "ok" else 2 * timeout
        by.setdefault(r["solver"], {})[(r["family"], r["problem"])] = max(t, 0.01)
    problems_all = sorted({(r["family"], r["problem"]) for r in rows})
    lines = ["| solver | solved (of %d) | PAR-2 total (s) | PAR-2 geometric mean (s) | "
             "geometric-mean ratio to kissat | to cadical |" % len(problems_all),
             "|---|---:|---:|---:|---:|---:|"]
    for s in solvers:
        solved = sum(1 for r in rows if r["solver"] == s and r["status"] == "ok")
        ts = [by[s][p] for p in problems_all]
        ratio = {}
        for peer in ("kissat", "cadical"):
            ratio[peer] = gmean([by[s][p] / by[peer][p] for p in problems_all]) if peer in by else float("nan")
        lines.append("| %s | %d | %.1f | %.2f | %.2f | %.2f |" % (s, solved, sum(ts), gmean(ts), ratio["kissat"], ratio["cadical"]))
    lines += ["", "| family | problems | " + " | ".join("%s solved" % s for s in solvers) + " | "
              + " | ".join("%s PAR-2 (s)" % s for s in solvers) + " |",
              "|---|---:|" + "---:|" * (2 * len(solvers))]
    for fam in sorted({p[0] for p in problems_all}):
        ps = [p for p in problems_all if p[0] == fam]
        solved = [sum(1 for r in rows if r["solver"] == s and r["family"] == fam and r["status"] == "ok") for s in solvers]
        par2 = [sum(by[s][p] for p in ps) for s in solvers]
        lines.append("| %s | %d | %s | %s |" % (fam, len(ps), " | ".join(map(str, solved)), " | ".join("%.1f" % x for x in par2)))
    return "\n".join(lines) + "\n"


def cactus(rows, solvers, dst, title):
    py = run.plot_python()
    if py is None:
        print("warning: no matplotlib; no plot")
        return
    series = {s: sorted(float(r["wall_s"]) for r in rows if r["solver"] == s and r["status"] == "ok") for s in solvers}
    script = (
        "import matplotlib; matplotlib.use('Agg'); import matplotlib.pyplot as plt\n"
        "series = %r\n"
        "fig, ax = plt.subplots(figsize=(8, 5))\n"
        "for s, ts in series.items(): ax.step(ts, range(1, len(ts) + 1), where='post', label=s)\n"
        "ax.set_xscale('log'); ax.set_xlabel('time limit per problem (s)'); ax.set_ylabel('problems solved')\n"
        "ax.set_title(%r); ax.legend(); ax.grid(alpha=0.3); fig.tight_layout(); fig.savefig(%r, dpi=110)\n"
    ) % (series, title, dst)
    subprocess.run([py, "-c", script], check=True)


def add_solver_arguments(ap, timeout):
    """The options that name the solvers and bound their runs, shared by the set runners."""
    ap.add_argument("--kindsat", default=os.path.join(ROOT, "build", "kindsat"))
    ap.add_argument("--kindsat-check")
    ap.add_argument("--kissat", default=os.environ.get("KISSAT") or shutil.which("kissat"))
    ap.add_argument("--cadical", default=shutil.which("cadical"))
    ap.add_argument("--timeout", type=float, default=timeout)
    ap.add_argument("--jobs", type=int, default=4)


def solver_paths(args):
    """The programs the options name; exits when the model checker is missing."""
    paths = {"kindsat": args.kindsat, "kissat": args.kissat, "cadical": args.cadical,
             "kindsat-check": args.kindsat_check or kindsat_tool(args.kindsat, "kindsat-check")}
    if paths["kindsat-check"] is None:
        sys.exit("kindsat-check not found beside %s or in its tools/" % args.kindsat)
    return paths


def run_all(todo, solve_one, jobs, line):
    """Solves every (solver, problem) pair of todo on jobs threads, printing a line per run."""
    rows = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for row in pool.map(lambda sp: solve_one(*sp), todo):
            print(line % (row["family"], row["problem"][:40], row["solver"], row["wall_s"], row["status"]), flush=True)
            rows.append(row)
    return rows


def write_results(rows, out, text):
    """Writes the runs as OUT.csv and the summary text as OUT-summary.md, prints the summary and
    every wrong verdict or bad model; the exit code is 1 when there is one."""
    with open(out + ".csv", "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        w.writerows(rows)
    with open(out + "-summary.md", "w") as f:
        f.write(text)
    print(text)
    bad = [r for r in rows if r["status"] in ("wrong", "badmodel")]
    for r in bad:
        print("%s: %s %s on %s/%s" % (r["status"].upper(), r["solver"], r["verdict"], r["family"], r["problem"]))
    return 1 if bad else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_solver_arguments(ap, 120)
    ap.add_argument("--only", help="comma list of families")
    ap.add_argument("--out", default=os.path.join(run.RESULTS, "hard-" + datetime.date.today().isoformat()))
    args = ap.parse_args()
    paths = solver_paths(args)
    solvers = [s for s in SOLVERS if s in ("modern", "classic") or paths[s]]
    for s in ("kissat", "cadical"):
        if s not in solvers:
            print("warning: %s not found; left out" % s)
    os.makedirs(os.path.join(run.TMP, "out"), exist_ok=True)
    only = set(args.only.split(",")) if args.only else None
    todo = [(s, p) for p in problems(CORPUS, only) for s in solvers]
    rows = run_all(todo, lambda s, p: solve(s, paths, p, args.timeout), args.jobs, "%-12s %-40s %-8s %8s %s")
    cactus(rows, solvers, args.out + ".png", "hard set, %g s limit" % args.timeout)
    return write_results(rows, args.out, summary(rows, solvers, args.timeout))


if __name__ == "__main__":
    sys.exit(main())
