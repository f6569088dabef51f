"""Peak memory on large problems: kindsat's two searches beside kissat and cadical.

    python3 bench/peak_memory.py [--kindsat PATH] [--kissat PATH] [--cadical PATH]

Three problems, each run once per solver under /usr/bin/time (peak resident set, MiB):
planted1m (the 'large' family of the generators: 300,000 variables, 1,000,000 clauses,
solved by propagation), read1m (1,000,000 random 3-clauses over 250,000 variables, then the
units 1 and -1: reading is all the work) and open1m (the same clauses without the units,
stopped after 2,000 conflicts: reading plus the search's own structures). Runs one at a time,
so that the figures of a row come from the same state of the machine.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run  # noqa: E402

CONFLICTS = 2000
SOLVERS = ["modern", "classic", "kissat", "cadical"]


def random_clauses(path, contradiction):
    rng = random.Random(7)
    n, m = 250000, 1000000
    with open(path, "w") as f:
        f.write("p cnf %d %d\n" % (n, m + (2 if contradiction else 0)))
        for _ in range(m):
            f.write(" ".join(str(v if rng.random() < 0.5 else -v) for v in rng.sample(range(1, n + 1), 3)) + " 0\n")
        if contradiction:
            f.write("1 0\n-1 0\n")


def command(solver, paths, problem, limited):
    if solver in ("modern", "classic"):
        return [paths["kindsat"], problem, "--search=" + solver] + (["--conflicts=%d" % CONFLICTS] if limited else [])
    if solver == "kissat":
        return [paths["kissat"], "-q", problem] + (["--conflicts=%d" % CONFLICTS] if limited else [])
    return [paths["cadical"], "-q", problem] + (["-c", str(CONFLICTS)] if limited else [])


def peak_mib(cmd):
    out = subprocess.run([run.TIME, "-f", "%M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(out.stderr.strip().splitlines()[-1]) / 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kindsat", default=os.path.join(run.ROOT, "build", "kindsat"))
    ap.add_argument("--kissat", default=os.environ.get("KISSAT") or shutil.which("kissat"))
    ap.add_argument("--cadical", default=shutil.which("cadical"))
    args = ap.parse_args()
    paths = {"kindsat": args.kindsat, "kissat": args.kissat, "cadical": args.cadical}
    program = {"modern": args.kindsat, "classic": args.kindsat, "kissat": args.kissat, "cadical": args.cadical}
    solvers = [s for s in SOLVERS if program[s] and os.access(program[s], os.X_OK)]
    for s in SOLVERS:
        if s not in solvers:
            print("warning: %s not found; skipping it" % s)

    planted = run.generated_problems("large", False, 1)
    problems = [("planted1m", [p for p in planted if p.name == "planted1m"][0].paths["cnf"], False)]
    folder = os.path.join(run.TMP, "problems", "memory")
    os.makedirs(folder, exist_ok=True)
    for name, contradiction in (("read1m", True), ("open1m", False)):
        path = os.path.join(folder, name + ".cnf")
        if not os.path.exists(path):
            random_clauses(path, contradiction)
        problems.append((name, path, not contradiction))

    print("machine: %s" % run.machine())
    print("| problem | " + " | ".join(solvers) + " | modern / kissat |")
    print("|---" * (len(solvers) + 2) + "|")
    for name, path, limited in problems:
        peaks = {s: peak_mib(command(s, paths, path, limited)) for s in solvers}
        ratio = "%.2f" % (peaks["modern"] / peaks["kissat"]) if "kissat" in peaks and "modern" in peaks else "-"
        print("| %s | " % name + " | ".join("%.1f" % peaks[s] for s in solvers) + " | %s |" % ratio, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
