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
import sys

import problems
import runner

CONFLICTS = 2000
SOLVERS = ["modern", "classic", "kissat", "cadical"]


def command(solver, program, path, limited):
    if solver in ("modern", "classic"):
        return [program, path, "--search=" + solver] + (["--conflicts=%d" % CONFLICTS] if limited else [])
    if solver == "kissat":
        return runner.peer_command(program, solver, path) + (["--conflicts=%d" % CONFLICTS] if limited else [])
    return runner.peer_command(program, solver, path) + (["-c", str(CONFLICTS)] if limited else [])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kindsat", default=runner.KINDSAT)
    ap.add_argument("--kissat", default=runner.find_peer("kissat"))
    ap.add_argument("--cadical", default=runner.find_peer("cadical"))
    args = ap.parse_args()
    runner.need_time()
    program = {"modern": args.kindsat, "classic": args.kindsat, "kissat": args.kissat, "cadical": args.cadical}
    solvers = [s for s in SOLVERS if program[s] and os.access(program[s], os.X_OK)]
    for s in SOLVERS:
        if s not in solvers:
            print("warning: %s not found; skipping it" % s)
    made = problems.generate(problems.memory_problems(), os.path.join(runner.TMP, "problems"))

    print("machine: %s" % runner.machine())
    print("| problem | " + " | ".join(solvers) + " | modern / kissat |")
    print("|---" * (len(solvers) + 2) + "|")
    os.makedirs(os.path.join(runner.TMP, "out"), exist_ok=True)
    out = os.path.join(runner.TMP, "out", "peak_memory.%d" % os.getpid())
    for p in made:
        peaks = {}
        for s in solvers:
            kb = runner.measure(command(s, program[s], p.paths["cnf"], p.name == "open1m"), None, out)[3]
            peaks[s] = kb / 1024
        ratio = "%.2f" % (peaks["modern"] / peaks["kissat"]) if "kissat" in peaks and "modern" in peaks else "-"
        print("| %s | " % p.name + " | ".join("%.1f" % peaks[s] for s in solvers) + " | %s |" % ratio, flush=True)
    for suffix in ("", ".err"):
        os.remove(out + suffix)
    return 0


if __name__ == "__main__":
    sys.exit(main())
